/*
 * Prints a work voucher for one site through the report engine. The template path comes from
 * [Report] BuonoLavoro in Tarvello.ini in the program folder, with a fallback under the program
 * folder. FormShow fills in that path and resets the date, technician and code each time the
 * dialog is shown. MemoNote is left as it was. When the code field gets focus, it is filled from
 * the date and technician if it is empty. Both the design button and the print button build the
 * same P1/P2 data through VoucherData. After a successful design or print, the template path used
 * is written back to the ini file.
 */
#include "worksites/TWStampaBuono.h"

#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/UserInteraction.h"
#include "printing/PrintDispatch.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportData.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportTemplate.h"
#include "reports/TFDesigner.h"
#include "reports/TFPreview.h"
#include "ui/DateEdit.h"
#include "ui/TypedInput.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace worksites {

namespace {

const QString TemplateName = QStringLiteral("BuonoLavoro.Rtm");
const QString CannotLoad = QStringLiteral("Impossibile caricare dati compatibili con il modulo.");

// The column order here must match the order of the values in VoucherData's addRow.
QStringList voucherFields()
{
    return {QStringLiteral("CODICE"), QStringLiteral("RAGIONE"), QStringLiteral("INDIRIZZO"), QStringLiteral("CAP"),
            QStringLiteral("TEL1"), QStringLiteral("PIVA"), QStringLiteral("TECNICO"), QStringLiteral("DOCLAVORO"),
            QStringLiteral("DATA"), QStringLiteral("NOTE")};
}

} // namespace

TWStampaBuono::TWStampaBuono(const VoucherSite &site, QString programFolder, QString shippedFolder,
                             reports::IReportDialogs &dialogs, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_site(site), m_programFolder(std::move(programFolder)),
      m_shippedFolder(std::move(shippedFolder)), m_dialogs(dialogs), m_ui(ui)
{
    setObjectName(QStringLiteral("TWStampaBuono"));
    setWindowTitle(QStringLiteral("Stampa buono di lavoro/verbale"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nome del file di report:"), this));
    FE = new QLineEdit(this);
    FE->setObjectName(QStringLiteral("FE"));
    FE->setMinimumWidth(420);
    layout->addWidget(FE);
    auto *form = new QFormLayout;
    EdData = new ui::DateEdit(this, m_ui);
    EdData->setObjectName(QStringLiteral("EdData"));
    EdData->setCalendarPopup(true);
    EdData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EdTecnico = new QLineEdit(this);
    EdTecnico->setObjectName(QStringLiteral("EdTecnico"));
    EdTecnico->setMaxLength(20);
    EdCodice = new QLineEdit(this);
    EdCodice->setObjectName(QStringLiteral("EdCodice"));
    // The dialog filters the code field's events so that entering the field runs EdCodiceEnter.
    EdCodice->installEventFilter(this);
    form->addRow(QStringLiteral("Data intervento"), EdData);
    form->addRow(QStringLiteral("Tecnico/Operaio:"), EdTecnico);
    form->addRow(QStringLiteral("Codice lavoro:"), EdCodice);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Lavori da effettuare"), this));
    MemoNote = new QPlainTextEdit(this);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    layout->addWidget(MemoNote);
    auto *buttons = new QHBoxLayout;
    BModifica = new QPushButton(QStringLiteral("&Modifica il report"), this);
    BModifica->setObjectName(QStringLiteral("BModifica"));
    BStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    BStampa->setObjectName(QStringLiteral("BStampa"));
    BEsci = new QPushButton(QStringLiteral("&Esci"), this);
    BEsci->setObjectName(QStringLiteral("BEsci"));
    for (QPushButton *b : {BModifica, BStampa, BEsci}) {
        // Without this, pressing Enter in a line edit would trigger the first button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(BModifica, &QPushButton::clicked, this, &TWStampaBuono::BModificaClick);
    connect(BStampa, &QPushButton::clicked, this, &TWStampaBuono::BStampaClick);
    connect(BEsci, &QPushButton::clicked, this, &QDialog::reject);
    ui::markLeaving(BEsci); // leaves the date being typed
}

TWStampaBuono::~TWStampaBuono() = default;

// The year, month and day are joined without padding. For example, month 3 and day 5 add "35"
// after the year. A technician "ABCDEF" then adds "/ABCD". A technician shorter than four
// characters is taken whole, and an empty one leaves only "/".
QString TWStampaBuono::VoucherCode(const QDate &date, const QString &technician)
{
    return QString::number(date.year()) + QString::number(date.month()) + QString::number(date.day())
         + QLatin1Char('/') + technician.left(4);
}

void TWStampaBuono::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

QString TWStampaBuono::settingsFile() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("Tarvello.ini"));
}

void TWStampaBuono::FormShow()
{
    // The shipped template is copied into the program folder on first use.
    const QString fallback = printing::ResolveOutputFile(TemplateName, m_programFolder, m_shippedFolder);
    platform::IniFile ini(settingsFile());
    QString path = fallback;
    // A missing file or a missing key both give the fallback. A value of only spaces is also
    // replaced by the fallback.
    if (ini.load())
        path = ini.readString(QStringLiteral("Report"), QStringLiteral("BuonoLavoro"), fallback);
    if (path.trimmed().isEmpty())
        path = fallback;
    FE->setText(path);
    EdData->setDate(platform::clock().today());
    // Clearing the code means entering the code field later builds a new code from the new date
    // and technician.
    EdTecnico->clear();
    EdCodice->clear();
    EdData->setFocus();
}

bool TWStampaBuono::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdCodice && event->type() == QEvent::FocusIn)
        EdCodiceEnter();
    // The event is passed on unchanged, so the code field still receives its focus.
    return QDialog::eventFilter(watched, event);
}

void TWStampaBuono::EdCodiceEnter()
{
    // A code already there (typed or made before) is kept.
    if (EdCodice->text().isEmpty())
        EdCodice->setText(VoucherCode(EdData->date(), EdTecnico->text()));
}

std::unique_ptr<reports::ReportData> TWStampaBuono::VoucherData() const
{
    auto voucher = std::make_unique<reports::RowsSource>(QStringLiteral("P1"), voucherFields());
    // Postcode, town and province are joined with spaces into one string. The template prints that
    // string through the CAP field.
    const QString place = m_site.postcode + QLatin1Char(' ') + m_site.town + QLatin1Char(' ') + m_site.province;
    // TEL1, PIVA and DOCLAVORO are left empty. The date is passed as a date value, not as text.
    voucher->addRow({EdCodice->text(), m_site.addressee, m_site.address, place, QString(), QString(),
                     EdTecnico->text(), QString(), EdData->date(), MemoNote->toPlainText()});
    auto lines = std::make_unique<reports::RowsSource>(QStringLiteral("P2"), QStringList{QStringLiteral("C1")});
    lines->addRow({QStringLiteral("01")});
    auto data = std::make_unique<reports::ReportData>();
    data->add(std::move(voucher));
    data->add(std::move(lines), true);
    return data;
}

void TWStampaBuono::rememberTemplate(const QString &path)
{
    // The ini file is loaded before writing, so the other keys in the file are kept when it is
    // saved.
    platform::IniFile ini(settingsFile());
    ini.load();
    ini.writeString(QStringLiteral("Report"), QStringLiteral("BuonoLavoro"), path);
    ini.save();
}

bool TWStampaBuono::loadLayout(reports::ReportLayout &layout) const
{
    const QString path = FE->text().trimmed();
    try {
        // The assignment happens only after load returns, so a thrown error leaves the caller's
        // layout untouched.
        layout = reports::ReportTemplate::load(path);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TWStampaBuono::BModificaClick()
{
    // This check uses the untrimmed text, so a path of only spaces gets past it. With that path,
    // QFileInfo::exists is false and the design starts from DefaultLayout.
    if (FE->text().isEmpty()) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("E' necessario selezionare un file .RTM valido"));
        return;
    }
    const std::unique_ptr<reports::ReportData> data = VoucherData();
    reports::ReportLayout layout;
    const QString path = FE->text().trimmed();
    // A template not yet written starts from the shipped layout.
    if (!path.isEmpty() && QFileInfo::exists(path) && !loadLayout(layout)) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Fonte dati non compatibile."));
        return;
    }
    if (!QFileInfo::exists(path))
        layout = DefaultLayout();
    // An empty return means nothing was saved, so the field and the ini file are left unchanged.
    const QString saved = reports::DesignReport(layout, path, *data, m_dialogs, m_ui, this);
    if (!saved.isEmpty()) {
        FE->setText(saved);
        rememberTemplate(saved);
    }
}

void TWStampaBuono::BStampaClick()
{
    reports::ReportLayout layout;
    if (!loadLayout(layout)) {
        if (m_ui)
            m_ui->showWarning(CannotLoad);
        return;
    }
    // Errors from building the data or from previewing show the same warning as a failed load. The
    // template path is then not remembered.
    try {
        const std::unique_ptr<reports::ReportData> data = VoucherData();
        // The preview's title is "Stampa : " followed by the layout's name. "Buono di lavoro.pdf"
        // is passed as the file name.
        reports::PreviewReport(layout, *data, m_dialogs, m_ui, this, QStringLiteral("Stampa : ") + layout.name,
                               QStringLiteral("Buono di lavoro.pdf"));
    } catch (const std::exception &) {
        if (m_ui)
            m_ui->showWarning(CannotLoad);
        return;
    }
    rememberTemplate(FE->text().trimmed());
}

reports::ReportLayout TWStampaBuono::DefaultLayout()
{
    using reports::BandType;
    reports::ReportBuilder b(QStringLiteral("Buono di lavoro"));
    // The page is 210 by 297 with left and right margins of 12. That leaves a printable width of
    // 210 - 12 - 12 = 186, which is w.
    b.page({210, 297}).margins(12, 10, 12, 10);
    const double w = 186;
    b.band(BandType::PageHeader, 62)
        .font(16, true)
        .label(QStringLiteral("BUONO DI LAVORO / VERBALE DI INTERVENTO"), {0, 0, w, 9})
        .font(10)
        .label(QStringLiteral("Codice lavoro"), {0, 14, 30, 6})
        .font(11, true)
        .field(QStringLiteral("P1.CODICE"), {30, 14, 50, 6})
        .font(10)
        .label(QStringLiteral("Data intervento"), {100, 14, 32, 6})
        .font(11, true)
        .field(QStringLiteral("P1.DATA"), {132, 14, 54, 6}, QStringLiteral("dd/mm/yyyy"))
        .font(10)
        .frame({0, 23, w, 30})
        .label(QStringLiteral("Cliente"), {2, 25, 28, 6})
        .font(11, true)
        .field(QStringLiteral("P1.RAGIONE"), {30, 25, 154, 6})
        .font(10)
        .label(QStringLiteral("Luogo di lavoro"), {2, 33, 28, 6})
        .field(QStringLiteral("P1.INDIRIZZO"), {30, 33, 154, 6})
        .field(QStringLiteral("P1.CAP"), {30, 40, 154, 6})
        .label(QStringLiteral("Tecnico"), {2, 46, 28, 6})
        .field(QStringLiteral("P1.TECNICO"), {30, 46, 80, 6})
        .line({0, 58, w, 0});
    // The detail band appears once, because P2 holds a single row.
    b.band(BandType::Detail, 120)
        .font(10, true)
        .label(QStringLiteral("Lavori da effettuare"), {0, 0, w, 6})
        .font(10)
        .field(QStringLiteral("P1.NOTE"), {0, 7, w, 42}, {}, int(Qt::AlignLeft | Qt::AlignTop))
        .wrap(false)
        .font(10, true)
        .label(QStringLiteral("Materiali impiegati / ore di lavoro"), {0, 52, w, 6})
        .frame({0, 59, w, 58});
    // The frame starts at 59 and is 58 high. Seven inner lines at 59 + row × 7.25 (66.25 up to
    // 109.75) split it into eight rows of 7.25, since 8 × 7.25 = 58.
    for (int row = 1; row < 8; ++row)
        b.line({0, 59.0 + row * 7.25, w, 0}, 0.1);
    b.band(BandType::PageFooter, 30)
        .font(10)
        .label(QStringLiteral("Ora inizio ______   Ora fine ______"), {0, 2, 100, 6})
        .label(QStringLiteral("Firma del tecnico"), {0, 14, 80, 6})
        .label(QStringLiteral("Firma del cliente"), {110, 14, 76, 6})
        .line({0, 26, 70, 0})
        .line({110, 26, 76, 0});
    return b.layout();
}

} // namespace worksites
