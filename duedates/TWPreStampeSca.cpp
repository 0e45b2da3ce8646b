#include "duedates/TWPreStampeSca.h"

#include "duedates/TWScadenze.h"
#include "engine/EngineError.h"
#include "engine/Query.h"
#include "platform/UserInteraction.h"
#include "printing/PrintDispatch.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPainter.h"
#include "reports/ReportTemplate.h"
#include "reports/TFDesigner.h"
#include "reports/TFPreview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace duedates {

namespace {

const QString CannotLoad = QStringLiteral("Impossibile caricare dati compatibili con il modulo.");

QStringList columns(const char *prefix, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QString::fromLatin1(prefix) + QString::number(i);
    return names;
}

// The register's list as the report reads it: the due dates listed, one at a time.
class ListSource : public reports::DatasetSource {
public:
    ListSource(engine::Dataset &dataset) : DatasetSource(QStringLiteral("Scadenze"), dataset) {}
};

} // namespace

TWPreStampeSca::TWPreStampeSca(TWScadenze &reg, reports::IReportDialogs &dialogs, platform::IUserInteraction *ui,
                               QString templateFolder, QString workstationFolder, QWidget *parent)
    : QDialog(parent), m_reg(reg), m_dialogs(dialogs), m_ui(ui), m_templateFolder(std::move(templateFolder)),
      m_workstationFolder(std::move(workstationFolder))
{
    setObjectName(QStringLiteral("TWPreStampeSca"));
    setWindowTitle(QStringLiteral("Selezione del template di stampa"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nome del file di report:"), this));
    auto *file = new QHBoxLayout;
    FE = new QLineEdit(this);
    FE->setObjectName(QStringLiteral("FE"));
    FE->setMinimumWidth(360);
    BSfoglia = new QPushButton(QStringLiteral("..."), this);
    BSfoglia->setObjectName(QStringLiteral("BSfoglia"));
    BSfoglia->setFixedWidth(28);
    file->addWidget(FE);
    file->addWidget(BSfoglia);
    layout->addLayout(file);
    auto *buttons = new QHBoxLayout;
    BStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    BStampa->setObjectName(QStringLiteral("BStampa"));
    BModifica = new QPushButton(QStringLiteral("&Modifica"), this);
    BModifica->setObjectName(QStringLiteral("BModifica"));
    BEmail = new QPushButton(QStringLiteral("&Email"), this);
    BEmail->setObjectName(QStringLiteral("BEmail"));
    BEsci = new QPushButton(QStringLiteral("&Esci"), this);
    BEsci->setObjectName(QStringLiteral("BEsci"));
    for (QPushButton *b : {BStampa, BModifica, BEmail, BEsci})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(BSfoglia, &QPushButton::clicked, this, &TWPreStampeSca::BSfogliaClick);
    connect(BStampa, &QPushButton::clicked, this, &TWPreStampeSca::BStampaClick);
    connect(BModifica, &QPushButton::clicked, this, &TWPreStampeSca::BModificaClick);
    connect(BEmail, &QPushButton::clicked, this, &TWPreStampeSca::BEmailClick);
    connect(BEsci, &QPushButton::clicked, this, &QDialog::reject);
}

TWPreStampeSca::~TWPreStampeSca() = default;

QString TWPreStampeSca::TemplateName(const QString &printKind)
{
    return printKind == QLatin1String("SCADENZE") ? QStringLiteral("StScadenze.rtm")
                                                  : QStringLiteral("StModuloRiba.rtm");
}

void TWPreStampeSca::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TWPreStampeSca::FormShow()
{
    FE->setText(templateFile(TemplateName(PrintKind)));
    BEmail->setEnabled(bool(Mail));
    buildData();
}

void TWPreStampeSca::buildData()
{
    m_data = std::make_unique<reports::ReportData>();
    if (PrintKind == QLatin1String("SCADENZE")) {
        m_data->add(std::make_unique<ListSource>(*m_reg.QScad), true);
        auto totals = std::make_unique<reports::RowsSource>(QStringLiteral("Totali"), columns("C", 64));
        QVariantList row;
        for (int i = 0; i < 64; ++i)
            row << m_reg.TotalsRow.value(i);
        totals->addRow(row);
        m_data->add(std::move(totals));
    } else {
        auto header = std::make_unique<reports::RowsSource>(QStringLiteral("Testata"), columns("C", 11));
        QVariantList h;
        for (int i = 0; i < 11; ++i)
            h << m_reg.LastBatchPrint.header.value(i);
        header->addRow(h);
        auto rows = std::make_unique<reports::RowsSource>(QStringLiteral("Dettaglio"), columns("C", 9));
        for (const QStringList &r : m_reg.LastBatchPrint.rows) {
            QVariantList v;
            for (int i = 0; i < 9; ++i)
                v << r.value(i);
            rows->addRow(v);
        }
        m_data->add(std::move(header));
        m_data->add(std::move(rows), true);
    }
}

void TWPreStampeSca::BSfogliaClick()
{
    if (const std::optional<QString> path = m_dialogs.openFileName(this, QStringLiteral("Template di stampa"),
                                                                   QStringLiteral("Template (*.rtm)"), FE->text()))
        if (!path->isEmpty())
            FE->setText(*path);
}

QString TWPreStampeSca::templateFile(const QString &typed) const
{
    const QString name = typed.trimmed();
    const QString &kept = m_reg.services().programFolder;
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    if (kept.isEmpty())
        return QDir(m_templateFolder).absoluteFilePath(name);
    if (!name.contains(u'/') && !name.contains(u'\\'))
        return printing::ResolveOutputFile(name, kept, m_templateFolder);
    return QDir(kept).absoluteFilePath(name);
}

QString TWPreStampeSca::templatePath() const
{
    return templateFile(FE->text());
}

bool TWPreStampeSca::loadLayout(reports::ReportLayout &layout)
{
    const QString path = templatePath();
    try {
        layout = QFileInfo::exists(path) ? reports::ReportTemplate::load(path) : DefaultLayout(PrintKind);
        return true;
    } catch (const reports::TemplateError &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

void TWPreStampeSca::BModificaClick()
{
    if (FE->text().trimmed().isEmpty()) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("E' necessario selezionare un file .RTM valido"));
        return;
    }
    reports::ReportLayout layout;
    if (!loadLayout(layout)) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Fonte dati non compatibile."));
        return;
    }
    const QString saved = reports::DesignReport(layout, templatePath(), *m_data, m_dialogs, m_ui, this);
    if (!saved.isEmpty())
        FE->setText(saved);
}

bool TWPreStampeSca::batchMayGoOut()
{
    if (PrintKind == QLatin1String("SCADENZE"))
        return true;
    const QString code = m_reg.LastBatchPrint.header.value(7);
    const BankRefusal refused = m_reg.store().BatchRefusal(code);
    if (refused.refused()) {
        if (m_ui)
            m_ui->showWarning(refused.message);
        return false;
    }
    m_reg.LastBatchPrint = m_reg.store().FillRibaBatchPrint(code);
    buildData();
    return true;
}

void TWPreStampeSca::BStampaClick()
{
    if (!batchMayGoOut())
        return;
    reports::ReportLayout layout;
    if (!loadLayout(layout)) {
        if (m_ui)
            m_ui->showWarning(CannotLoad);
        return;
    }
    try {
        reports::PreviewReport(layout, *m_data, m_dialogs, m_ui, this, QStringLiteral("Stampa : ") + layout.name,
                               PrintKind == QLatin1String("SCADENZE") ? QStringLiteral("Scadenze.pdf")
                                                                      : QStringLiteral("DistintaRiba.pdf"));
    } catch (const std::exception &) {
        if (m_ui)
            m_ui->showWarning(CannotLoad);
        return;
    }
    accept();
}

void TWPreStampeSca::BEmailClick()
{
    if (!batchMayGoOut())
        return;
    reports::ReportLayout layout;
    if (!loadLayout(layout)) {
        if (m_ui)
            m_ui->showWarning(CannotLoad);
        return;
    }
    const QString pdf = QDir(m_workstationFolder).filePath(QStringLiteral("Documento.pdf"));
    try {
        QFile::remove(pdf);
        reports::exportPdf(reports::ReportEngine::build(layout, *m_data), pdf, layout.name);
    } catch (const std::exception &) {
        if (m_ui)
            m_ui->showWarning(CannotLoad);
        return;
    }
    if (QFileInfo::exists(pdf) && Mail)
        Mail(pdf);
    else if (m_ui)
        m_ui->showWarning(QStringLiteral("Impossibile inviare il documento allegato. Riprovare."));
    accept();
}

reports::ReportLayout TWPreStampeSca::DefaultLayout(const QString &printKind)
{
    using reports::BandType;
    using reports::SystemVar;
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    if (printKind == QLatin1String("SCADENZE")) {
        reports::ReportBuilder b(QStringLiteral("Scadenzario"));
        b.page({210, 297}).margins(6.35, 6.35, 6.35, 6.35);
        b.band(BandType::PageHeader, 24)
            .font(14, true)
            .label(QStringLiteral("Scadenzario"), {0, 0, 80, 8})
            .font(9)
            .field(QStringLiteral("Totali.C61"), {80, 1, 60, 5})
            .field(QStringLiteral("Totali.C62"), {140, 1, 57, 5})
            .font(8, true)
            .label(QStringLiteral("Cod."), {0, 14, 16, 5})
            .label(QStringLiteral("A/P"), {16, 14, 8, 5})
            .label(QStringLiteral("Data"), {24, 14, 18, 5})
            .label(QStringLiteral("Importo"), {42, 14, 26, 5}, right)
            .label(QStringLiteral("Descrizione"), {70, 14, 52, 5})
            .label(QStringLiteral("Cliente/Fornitore"), {122, 14, 45, 5})
            .label(QStringLiteral("Pagato"), {167, 14, 22, 5}, right)
            .label(QStringLiteral("Pag."), {190, 14, 7, 5})
            .line({0, 20, 197, 0});
        b.band(BandType::Detail, 5)
            .font(8)
            .field(QStringLiteral("Scadenze.CHIAVE"), {0, 0, 16, 5})
            .field(QStringLiteral("Scadenze.TIPOSCAD"), {16, 0, 8, 5})
            .field(QStringLiteral("Scadenze.DATA"), {24, 0, 18, 5}, QStringLiteral("dd/mm/yyyy"))
            .field(QStringLiteral("Scadenze.ValutaImporto"), {42, 0, 26, 5}, {}, right)
            .field(QStringLiteral("Scadenze.DESC1"), {70, 0, 52, 5})
            .field(QStringLiteral("Scadenze.CLIENTE"), {122, 0, 45, 5})
            .field(QStringLiteral("Scadenze.Pagato"), {167, 0, 22, 5}, QStringLiteral("#,0.00;-#,0.00"), right)
            .field(QStringLiteral("Scadenze.STATOPAG"), {190, 0, 7, 5});
        b.band(BandType::Summary, 70).font(8).line({0, 2, 197, 0});
        // Three blocks of totals: a title column and four currency columns.
        for (int block = 0; block < 3; ++block) {
            const double top = 5 + block * 21;
            for (int row = 0; row < 4; ++row) {
                const int first = 1 + block * 20 + row * 5;
                b.font(8, row == 0)
                    .field(QStringLiteral("Totali.C%1").arg(first), {0, top + row * 5, 40, 5});
                for (int c = 1; c <= 4; ++c)
                    b.field(QStringLiteral("Totali.C%1").arg(first + c), {40.0 + (c - 1) * 39, top + row * 5, 38, 5}, {},
                            right);
            }
        }
        b.band(BandType::PageFooter, 8).font(8).system(SystemVar::PageNofM, {150, 2, 47, 5}, right);
        return b.layout();
    }
    reports::ReportBuilder b(QStringLiteral("Distinta Ri.Ba."));
    b.page({210, 297}).margins(6.35, 6.35, 6.35, 6.35);
    b.band(BandType::PageHeader, 44)
        .font(10)
        .field(QStringLiteral("Testata.C1"), {110, 0, 87, 5})
        .font(10, true)
        .field(QStringLiteral("Testata.C2"), {110, 5, 87, 5})
        .font(10)
        .field(QStringLiteral("Testata.C3"), {110, 10, 87, 5})
        .field(QStringLiteral("Testata.C4"), {110, 15, 87, 5})
        .field(QStringLiteral("Testata.C5"), {110, 20, 87, 5})
        .font(12, true)
        .label(QStringLiteral("Distinta di presentazione ricevute bancarie"), {0, 28, 120, 6})
        .font(9)
        .label(QStringLiteral("Distinta n."), {0, 35, 20, 5})
        .field(QStringLiteral("Testata.C8"), {20, 35, 40, 5})
        .label(QStringLiteral("presentata il"), {62, 35, 22, 5})
        .field(QStringLiteral("Testata.C7"), {84, 35, 25, 5})
        .system(SystemVar::PageNumber, {150, 35, 20, 5}, right, QStringLiteral("Pagina "))
        .field(QStringLiteral("Testata.C11"), {171, 35, 26, 5})
        .line({0, 42, 197, 0});
    b.band(BandType::Detail, 25)
        .font(9, true)
        .field(QStringLiteral("Dettaglio.C4"), {0, 1, 110, 5})
        .field(QStringLiteral("Dettaglio.C1"), {150, 1, 47, 5}, {}, right)
        .font(8)
        .field(QStringLiteral("Dettaglio.C8"), {0, 6, 110, 4})
        .field(QStringLiteral("Dettaglio.C5"), {0, 10, 110, 4})
        .field(QStringLiteral("Dettaglio.C3"), {0, 14, 110, 4})
        .field(QStringLiteral("Dettaglio.C6"), {0, 18, 60, 4})
        .field(QStringLiteral("Dettaglio.C2"), {150, 6, 47, 4}, {}, right)
        .field(QStringLiteral("Dettaglio.C7"), {110, 10, 87, 4}, {}, right)
        .field(QStringLiteral("Dettaglio.C9"), {110, 14, 87, 4}, {}, right)
        .line({0, 24, 197, 0});
    b.band(BandType::PageFooter, 10)
        .font(10, true)
        .label(QStringLiteral("Totale distinta"), {100, 2, 45, 6})
        .field(QStringLiteral("Testata.C6"), {145, 2, 52, 6}, {}, right);
    return b.layout();
}

void RunPrintTemplates(TWScadenze &reg, const QString &printKind)
{
    reports::QtReportDialogs qtDialogs;
    const DueDateServices &s = reg.services();
    reports::IReportDialogs &dialogs = s.reportDialogs ? *s.reportDialogs : qtDialogs;
    TWPreStampeSca window(reg, dialogs, s.ui, s.templateFolder, s.workstationFolder, &reg);
    window.PrintKind = printKind;
    window.Mail = s.mail;
    dialogs.runModal(window);
}

} // namespace duedates
