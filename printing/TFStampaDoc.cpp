/*
 * Prints a document from a report template over the print copies Test01 (the header) and Dett01
 * (the lines) in the temporary folder: the open document, or in batch mode each stored document of
 * DocumentNumbers. FormShow restores the lines per page kept for the document type in
 * Tarvello.ini, loads the template and looks up the customer's mail; FormHide writes the lines and
 * the template name back. Each print button first runs ApplyPrintOptions on Dett01, then RunReport
 * builds pages from both copies and a computed "Stampa" row, through hooks that hide padding rows
 * and footer items, then previews, prints, mails or archives a PDF copy. Button1 opens the
 * designer and can make a saved template the type's DLLSTAMPA.
 */
#include "printing/TFStampaDoc.h"

#include "core/CompanyData.h"
#include "core/Dati.h"
#include "core/Util.h"
#include "core/WorkingCopy.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/RowWriter.h"
#include "engine/Statement.h"
#include "engine/Table.h"
#include "platform/IniFile.h"
#include "platform/UserInteraction.h"
#include "printing/PrintDispatch.h"
#include "reports/FieldAliasMap.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportPainter.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportTemplate.h"
#include "reports/TFDesigner.h"
#include "reports/TFMapReport.h"
#include "reports/TFPreview.h"
#include "ui/FormUtil.h"
#include "ui/NumberBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace printing {

using namespace reports;

namespace {

const QString NoTemplate = QStringLiteral("Impossibile proseguire la stampa. Report non esistente.");

// With autoDefault off, no button becomes the dialog's default, so Enter in a number box does not
// start a print.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The built-in layout: empty header, detail and footer bands on A4, in millimetres.
ReportLayout builtInLayout()
{
    ReportLayout l;
    l.ensureBand(BandType::PageHeader).height = 60;
    l.ensureBand(BandType::Detail).height = 6;
    l.ensureBand(BandType::PageFooter).height = 60;
    return l;
}

QString fieldText(engine::Table *t, const char *name)
{
    if (!t || !t->isActive() || t->isEmpty())
        return {};
    const engine::Field *f = t->findField(QLatin1String(name));
    return f ? f->asString() : QString();
}

// The designer's fields of a print copy: the map's aliases, else the field names.
QList<DesignerField> aliasFields(const QString &mapPath, const QString &source, engine::Dataset &data)
{
    QList<DesignerField> out;
    FieldAliasMap map;
    bool haveMap = false;
    if (QFileInfo::exists(mapPath)) {
        try {
            map = FieldAliasMap::load(mapPath);
            haveMap = true;
        } catch (const TemplateError &) {
        }
    }
    if (haveMap) {
        for (const FieldAlias &r : map.rows)
            out << DesignerField{source + u'.' + (r.alias.isEmpty() ? r.field : r.alias), source + u'.' + r.field};
    } else {
        for (int i = 0; i < data.fieldCount(); ++i)
            out << DesignerField{source + u'.' + data.field(i).name(), source + u'.' + data.field(i).name()};
    }
    return out;
}

} // namespace

// m_layout starts as the built-in layout, so ComputedLinesPerPage has bands to measure before any
// template loads. The lines box allows 0, which ApplyPrintOptions reads as no padding. Copies run
// from 1 to 100 with 2 as the default; the box is shown only in batch mode.
TFStampaDoc::TFStampaDoc(PrintServices services, QWidget *parent)
    : QDialog(parent ? parent : services.parent), m_services(std::move(services)), m_layout(builtInLayout())
{
    setObjectName(QStringLiteral("TFStampaDoc"));
    setWindowTitle(QStringLiteral("Stampa documento"));
    auto *grid = new QGridLayout;
    RxSpinEdit1 = new ::ui::IntegerBox(this, m_services.ui);
    RxSpinEdit1->setObjectName(QStringLiteral("RxSpinEdit1"));
    RxSpinEdit1->setRange(0, 9999);
    RxSpinEdit2 = new ::ui::IntegerBox(this, m_services.ui);
    RxSpinEdit2->setObjectName(QStringLiteral("RxSpinEdit2"));
    RxSpinEdit2->setRange(1, 100);
    RxSpinEdit2->setValue(2);
    auto *copiesLabel = new QLabel(QStringLiteral("Numero copie"), this);
    copiesLabel->setObjectName(QStringLiteral("LabelCopie"));
    grid->addWidget(new QLabel(QStringLiteral("Numero righe dettaglio"), this), 0, 0);
    grid->addWidget(RxSpinEdit1, 0, 1);
    grid->addWidget(copiesLabel, 1, 0);
    grid->addWidget(RxSpinEdit2, 1, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("Stampa CODICE ARTICOLO"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Stampa PREZZI"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    CheckBox3 = new QCheckBox(QStringLiteral("4 decimali x prezzo unitario"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    Label3 = new QLabel(QStringLiteral("Il cliente autorizza il documento via email"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));
    Label3->hide();
    Button1 = button(this, "Button1", QStringLiteral("Modifica"));
    Button2 = button(this, "Button2", QStringLiteral("Anteprima"));
    Button3 = button(this, "Button3", QStringLiteral("Stampa"));
    Button4 = button(this, "Button4", QStringLiteral("EMail"));
    Button5 = button(this, "Button5", QStringLiteral("Map Testata"));
    Button6 = button(this, "Button6", QStringLiteral("Map Dettaglio"));
    auto *buttons = new QGridLayout;
    buttons->addWidget(Button2, 0, 0);
    buttons->addWidget(Button3, 0, 1);
    buttons->addWidget(Button4, 0, 2);
    buttons->addWidget(Button1, 1, 0);
    buttons->addWidget(Button5, 1, 1);
    buttons->addWidget(Button6, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addWidget(CheckBox3);
    layout->addWidget(Label3);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TFStampaDoc::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFStampaDoc::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFStampaDoc::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFStampaDoc::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFStampaDoc::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TFStampaDoc::Button6Click);
    // The copies label is kept so that FormShow can show or hide it together with RxSpinEdit2.
    m_copiesLabel = copiesLabel;
}

TFStampaDoc::~TFStampaDoc() = default;

// FormHide writes to this file only when DirPrg is set; FormShow reads it in any case.
QString TFStampaDoc::settingsFile() const
{
    return QDir(m_services.text("DirPrg")).filePath(QStringLiteral("Tarvello.ini"));
}

void TFStampaDoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFStampaDoc::hideEvent(QHideEvent *event)
{
    if (m_shown) {
        m_shown = false;
        FormHide();
    }
    QDialog::hideEvent(event);
}

// A blank ReportFile warns and gives false. A load error warns, gives false and keeps the previous
// m_layout. RunReport stops on false; FormShow ignores the result.
bool TFStampaDoc::loadTemplate()
{
    if (ReportFile.trimmed().isEmpty()) {
        if (m_services.ui)
            m_services.ui->showWarning(NoTemplate);
        return false;
    }
    try {
        m_layout = ReportTemplate::load(ReportFile);
        return true;
    } catch (const TemplateError &e) {
        if (m_services.ui)
            m_services.ui->showWarning(e.message());
        return false;
    }
}

// Every visible band other than the detail band counts once against the printable height. Example:
// a page 297 tall with top margin 10, bottom margin 12 and a header and footer of 60 each leaves
// 155; with a detail band of 6 that is 25.83, truncated to 25. A missing or zero-height detail
// band, less than one row of room, or a non-finite result gives 1.
int TFStampaDoc::ComputedLinesPerPage() const
{
    const Band *detail = m_layout.band(BandType::Detail);
    double others = 0;
    for (const Band &b : m_layout.bands)
        if (b.type != BandType::Detail && b.visible)
            others += b.height;
    const double room = m_layout.page.size.height() - m_layout.page.bottom - m_layout.page.top - others;
    if (!detail || detail->height <= 0)
        return 1;
    const double n = std::trunc(room / detail->height);
    return n < 1 || !std::isfinite(n) ? 1 : int(n);
}

// The path is made absolute so that the name kept in Tarvello.ini compares the same whichever way
// ReportFile was written; "-" stands for no template.
QString TFStampaDoc::templateName() const
{
    return ReportFile.trimmed().isEmpty() ? QStringLiteral("-") : QFileInfo(ReportFile.trimmed()).absoluteFilePath();
}

// Example: type "FT" reads [Stampe] StampaFT, the lines per page, and ModelloFT, the template they
// were kept for. A stored 0, or a ModelloFT naming another template, makes the lines computed from
// the template now loaded. When ModelloFT is absent, the stored number is used as it is.
void TFStampaDoc::FormShow()
{
    core::TDatiTmp &tmp = *m_services.tmp;
    setWindowTitle(QStringLiteral("Stampa : ") + TypeDescription);
    tmp.Test01->open();
    const QString type = fieldText(tmp.Test01, "TIPODOC");
    platform::IniFile ini(settingsFile());
    ini.load();
    int stored = ini.readInteger(QStringLiteral("Stampe"), QStringLiteral("Stampa") + type, 0);
    // The lines per page were kept for the template the type had then; when
    // the type has another template now (one was attached, or changed) they
    // are computed again from it.
    const QString templateKey = QStringLiteral("Modello") + type;
    if (ini.hasKey(QStringLiteral("Stampe"), templateKey)
        && ini.readString(QStringLiteral("Stampe"), templateKey, QString()).compare(templateName(), Qt::CaseInsensitive)
               != 0)
        stored = 0;
    tmp.Dett01->open();
    if (ReportFile.trimmed().isEmpty()) {
        if (m_services.ui)
            m_services.ui->showWarning(NoTemplate);
    } else {
        loadTemplate();
    }
    RxSpinEdit1->setValue(stored != 0 ? stored : ComputedLinesPerPage());
    CheckBox3->setChecked(m_services.flag("DueDecimali"));
    CustomerMail.clear();
    Label3->hide();
    // In batch mode the designer and preview buttons are off and the copies box is shown; outside
    // batch mode the copies stay hidden and RunReport passes 0.
    Button1->setEnabled(!batchMode());
    Button2->setEnabled(!batchMode());
    RxSpinEdit2->setVisible(batchMode());
    m_copiesLabel->setVisible(batchMode());
    // The customer is looked up in CLI00 by the header's CODCLI. EMAIL becomes CustomerMail, and a
    // DOCEMAIL other than 0 shows Label3. With no row, or a null EMAIL, the mail stays empty and
    // Button4 stays disabled.
    if (!batchMode() && m_services.dati) {
        engine::Database &db = m_services.dati->database();
        engine::Statement st = db.prepare(QStringLiteral("SELECT EMAIL, DOCEMAIL FROM %1 WHERE CODICE = ?")
                                              .arg(db.qualifiedName(db.table(QStringLiteral("CLI00.DBF")))));
        st.bind(1, fieldText(tmp.Test01, "CODCLI"));
        if (st.next()) {
            if (!st.isNull(0))
                CustomerMail = st.value(0).toString();
            if (!st.isNull(1))
                Label3->setVisible(st.value(1).toLongLong() != 0);
        }
    }
    // Mail needs the mail layer.
    Button4->setEnabled(!CustomerMail.trimmed().isEmpty() && bool(m_services.sendMail));
    ui::FitFormHeight(this);
}

// The type is read before Test01 closes. The lines and the template name are written together
// under the type, so FormShow can tell whether the lines belong to the template it loads.
void TFStampaDoc::FormHide()
{
    core::TDatiTmp &tmp = *m_services.tmp;
    const QString type = fieldText(tmp.Test01, "TIPODOC");
    if (!m_services.text("DirPrg").isEmpty()) {
        const int lines = RxSpinEdit1->value();
        const QString templateText = templateName();
        platform::IniFile::update(settingsFile(), [&](platform::IniFile &ini) {
            ini.writeInteger(QStringLiteral("Stampe"), QStringLiteral("Stampa") + type, lines);
            ini.writeString(QStringLiteral("Stampe"), QStringLiteral("Modello") + type, templateText);
        });
    }
    tmp.Dett01->close();
    tmp.Test01->close();
}

// Blanking codes, blanking prices and padding run in one transaction. Padding fills the last page:
// with 25 lines per page and 53 rows it adds 22 rows numbered after MAX(RIGA), 75 rows in all; 50
// rows add none; 0 rows add a full page of 25. Only RIGA is set on the added rows. A second call
// adds nothing, because the count is then a multiple of n.
void TFStampaDoc::ApplyPrintOptions()
{
    core::TDatiTmp &tmp = *m_services.tmp;
    engine::Database &db = tmp.database();
    const QString dett01 = db.qualifiedName(db.table(QStringLiteral("Dett01.dbf")));
    {
        engine::Transaction t(db);
        if (!CheckBox1->isChecked())
            db.exec(QStringLiteral("UPDATE %1 SET CODFORN=NULL").arg(dett01));
        if (!CheckBox2->isChecked())
            db.exec(QStringLiteral("UPDATE %1 SET PREZZO1=NULL, SCONTO1=NULL, PREZZO2=NULL").arg(dett01));
        const int n = RxSpinEdit1->value();
        if (n > 0) {
            const int c = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(dett01)).toInt();
            const int pad = c == 0 ? n : (c % n == 0 ? 0 : n - c % n);
            const double last = db.scalar(QStringLiteral("SELECT MAX(RIGA) FROM %1").arg(dett01)).toDouble();
            engine::RowWriter row(db, db.table(QStringLiteral("Dett01.dbf")), {QStringLiteral("RIGA")});
            for (int k = 1; k <= pad; ++k) {
                row.set(0, last + k);
                row.insert();
            }
        }
        t.commit();
    }
    // The open Dett01 dataset is refreshed so it sees the rows changed by SQL.
    if (tmp.Dett01->isActive())
        tmp.Dett01->refresh();
}

// The 4-decimals choice is read now, when the hooks are made, not when each band prints.
ReportHooks TFStampaDoc::Hooks() const
{
    ReportHooks h;
    const bool fourDecimals = CheckBox3->isChecked();
    h.beforeDetail = [fourDecimals](BandInstance &b) {
        // Padding rows (no AUTOINC) print blank, and only where the page has
        // room for them: when wrapped descriptions made rows taller, the
        // last page is filled, not followed by a page of blank rows.
        const bool padding = b.value(QStringLiteral("AUTOINC")).isNull();
        b.setDataBoundVisible(!padding);
        // The 1e-6 margin keeps a row that fits exactly from being dropped by rounding of the
        // heights.
        if (padding && b.roomLeft() < b.designHeight() - 1e-6) {
            b.visible = false;
            return;
        }
        const double price = b.value(QStringLiteral("PREZZO1")).toDouble();
        // Four decimals where the price has them: 1,20 stays 1,20, 1,2345 shows all four.
        if (price != 0 && fourDecimals)
            for (ReportItem *i : b.itemsBoundTo(QStringLiteral("PREZZO1")))
                i->format = QStringLiteral("#,0.00##;-#,0.00##");
        // A line with no price shows neither its pieces nor its currency.
        if (price == 0) {
            for (ReportItem *i : b.itemsBoundTo(QStringLiteral("NPEZZI")))
                i->visible = false;
            for (ReportItem *i : b.itemsBoundTo(QStringLiteral("VALUTA")))
                i->visible = false;
        }
        // A comment line is text only: no VAT code beside it.
        if (b.value(QStringLiteral("LISTINO")).toString().trimmed() == QLatin1String("Commento"))
            for (ReportItem *i : b.itemsBoundTo(QStringLiteral("IVA")))
                i->visible = false;
    };
    // Totals, VAT table and instalments on the last page only; the pages
    // before it carry no empty boxes or titles, only their page number.
    h.beforeFooter = [](BandInstance &b) {
        // On every page but the last, data-bound footer items are hidden; once the page count is
        // known, every item except system variables such as the page number is hidden too.
        b.setDataBoundVisible(b.isLastPage());
        if (!b.isLastPage() && b.absolutePageCount() > 0)
            for (ReportItem &i : b.items())
                if (i.kind != ItemKind::SystemVar)
                    i.visible = false;
    };
    return h;
}

// The copies are opened if closed, and Test01 is moved to its first row, the header the report
// prints. Controls are off while the engine walks Dett01, and Dett01 is put back on its first row
// before they come back on. The title set here names the job.
PageModel TFStampaDoc::BuildModel()
{
    core::TDatiTmp &tmp = *m_services.tmp;
    if (!tmp.Test01->isActive())
        tmp.Test01->open();
    if (!tmp.Dett01->isActive())
        tmp.Dett01->open();
    tmp.Test01->first();
    ReportData data;
    data.add(std::make_unique<DatasetSource>(QStringLiteral("Testata"), *tmp.Test01));
    data.add(std::make_unique<DatasetSource>(QStringLiteral("Dettaglio"), *tmp.Dett01), true);
    data.add(PrintExtras());
    tmp.Dett01->disableControls();
    PageModel model = ReportEngine::build(m_layout, data, Hooks());
    tmp.Dett01->first();
    tmp.Dett01->enableControls();
    model.title = QStringLiteral("Stampa : ") + TypeDescription;
    return model;
}

// Builds the one-row "Stampa" source: the document type, the seller, the charges outside the VAT
// slots and the rows of DocumentTotalRows.
std::unique_ptr<RowsSource> TFStampaDoc::PrintExtras()
{
    core::TDatiTmp &tmp = *m_services.tmp;
    // The seller: the company data of the data folder; a folder without them
    // keeps the sender name of the mail settings.
    core::CompanyData company;
    if (m_services.dati)
        company = core::ReadCompanyData(m_services.dati->database());
    if (company.name.isEmpty())
        company.name = m_services.text("DittaMittente");
    // The charges outside the VAT slots (stamp duty, document expenses, bank
    // charges without VAT) make a line of the VAT summary of their own, so the
    // summary adds up to the total.
    const double excluded = fieldText(tmp.Test01, "TOTSPDOC").toDouble();
    QString excludedText;
    if (excluded != 0) {
        excludedText = QStringLiteral("Escl. art. 15");
        const QString code = fieldText(tmp.Test01, "IVASPBANCA").trimmed();
        if (m_services.dati && !code.isEmpty()) {
            engine::Database &db = m_services.dati->database();
            engine::Statement st = db.prepare(QStringLiteral("SELECT DESCBREVE, IVA FROM %1 WHERE CODICEIVA = ?")
                                                  .arg(db.qualifiedName(db.table(QStringLiteral("IVA.dbf")))));
            st.bind(1, code);
            // The VAT code's short description replaces "Escl. art. 15" only when that code's rate
            // is 0 and its description is not blank.
            if (st.next() && st.value(1).toDouble() == 0 && !st.value(0).toString().trimmed().isEmpty())
                excludedText = st.value(0).toString().trimmed();
        }
    }
    QStringList fields{QStringLiteral("TIPO"), QStringLiteral("DITTA"), QStringLiteral("DITTA_INDIRIZZO"),
                       QStringLiteral("DITTA_LOCALITA"), QStringLiteral("DITTA_PIVA"), QStringLiteral("DITTA_CF"),
                       QStringLiteral("DITTA_BANCA"), QStringLiteral("DITTA_IBAN"), QStringLiteral("ALIVA_ESCL"),
                       QStringLiteral("IMPONIB_ESCL")};
    QVariantList row{TypeDescription, company.name, company.address, company.townLine(), company.vatNumber,
                     company.fiscalCode, company.bankName, company.iban, excludedText,
                     excluded != 0 ? QVariant(excluded) : QVariant()};
    // Every amount between the goods' total and the amount due, each on a
    // row of its own (those that are 0 left out), so that the printed
    // figures add up to the total: TOTn_TESTO and TOTn, then TOTALE_TESTO.
    const QList<std::pair<QString, double>> totals = DocumentTotalRows(tmp.Test01);
    // All total rows but the last fill TOT1, TOT2 and so on; the last row's label becomes
    // TOTALE_TESTO, and rows beyond kTotalRows are left out. Example: Totale merce, Imponibile,
    // IVA and Totale fill TOT1 to TOT3 and give TOTALE_TESTO "Totale"; the higher TOTn fields stay
    // null.
    for (int n = 1; n <= kTotalRows; ++n) {
        fields << QStringLiteral("TOT%1_TESTO").arg(n) << QStringLiteral("TOT%1").arg(n);
        if (n <= totals.size() - 1)
            row << totals[n - 1].first << totals[n - 1].second;
        else
            row << QVariant() << QVariant();
    }
    fields << QStringLiteral("TOTALE_TESTO");
    row << (totals.isEmpty() ? QStringLiteral("Totale") : totals.last().first);
    auto extra = std::make_unique<RowsSource>(QStringLiteral("Stampa"), fields);
    extra->addRow(row);
    // Column 9 is IMPONIB_ESCL. TOTn sits at column 10 + 2n − 1, after its text at 10 + 2n − 2:
    // TOT1 is column 11 and TOT2 is column 13.
    extra->setDecimals(9, 2);
    for (int n = 1; n <= kTotalRows; ++n)
        extra->setDecimals(10 + 2 * n - 1, 2);
    return extra;
}

// Derives the printed total rows from the header's fields, rounding differences to cents so float
// noise adds no row. Example: TOTMERCE 100, NETTOMERCE 95, SCPAG 5, IMPONIBILE 105, IVA 23.10,
// BOLLI 2, TOTSPDOC 2 and no withholding give Totale merce 100, "Sconto pag. 5%" −5, Spese con IVA
// 10, Imponibile 105, IVA 23.10, Bolli 2 and Totale; Spese senza IVA is 2 − 2 = 0 and is left out.
QList<std::pair<QString, double>> DocumentTotalRows(engine::Table *header)
{
    const auto number = [header](const char *field) { return fieldText(header, field).toDouble(); };
    const auto cents = [](double v) { return std::round(v * 100) / 100; };
    // Italian locale with up to 6 significant digits: 5 gives "5%" and 2.5 gives "2,5%".
    const auto percent = [](double v) -> QString { return QLocale(QLocale::Italian).toString(v, 'g', 6) + QLatin1Char('%'); };
    QList<std::pair<QString, double>> rows;
    const double goods = number("TOTMERCE"), net = number("NETTOMERCE"), taxable = number("IMPONIBILE");
    const double stamps = number("BOLLI"), outside = number("TOTSPDOC"), withholding = number("IMP_RIT");
    rows << std::pair{QStringLiteral("Totale merce"), goods};
    if (const double discount = cents(net - goods); discount != 0)
        rows << std::pair{QStringLiteral("Sconto pag. ") + percent(number("SCPAG")), discount};
    if (const double charges = cents(taxable - net); charges != 0)
        rows << std::pair{QStringLiteral("Spese con IVA"), charges};
    rows << std::pair{QStringLiteral("Imponibile"), taxable};
    rows << std::pair{QStringLiteral("IVA"), number("IVA")};
    if (stamps != 0)
        rows << std::pair{QStringLiteral("Bolli"), stamps};
    if (const double charges = cents(outside - stamps); charges != 0)
        rows << std::pair{QStringLiteral("Spese senza IVA"), charges};
    // With a withholding, the total before it, the withholding as a negative amount and the net
    // due replace the single Totale row.
    if (withholding != 0) {
        rows << std::pair{QStringLiteral("Totale documento"), number("TOTPRIRIT")};
        const double rate = number("AL_RIT");
        rows << std::pair{rate != 0 ? QStringLiteral("Ritenuta ") + percent(rate) : QStringLiteral("Ritenuta"),
                          -withholding};
        rows << std::pair{QStringLiteral("Netto a pagare"), number("TOTALE")};
    } else {
        rows << std::pair{QStringLiteral("Totale"), number("TOTALE")};
    }
    return rows;
}

namespace {

// The total of an archive copy, kept in a small file beside it when the copy
// is written; none for a copy written before, or when it cannot be read.
QString archiveTotalPath(const QString &pdf)
{
    return pdf + QStringLiteral(".totale");
}

// A missing or unreadable file, or text that is not a number, gives no total.
std::optional<double> archivedTotal(const QString &pdf)
{
    QFile f(archiveTotalPath(pdf));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const double total = QString::fromLatin1(f.readAll()).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(total) : std::nullopt;
}

QString money(double v)
{
    // Example: 1234.5 gives "1.234,50".
    return QLocale(QLocale::Italian).toString(v, 'f', 2);
}

} // namespace

// The path is handed back even on failure, so a mail step can still check for the file. The old
// total file is removed before the export, so a failed export or a total that cannot be written
// leaves the total unknown rather than stale. With no ui, an existing copy is overwritten without
// asking. The total written is the header's TOTALE with two decimals.
TFStampaDoc::ArchiveCopy TFStampaDoc::writeArchiveCopy(const PageModel &model, const QString &year,
                                                       const QString &type, const QString &number, QString *written)
{
    const QString path =
        DocumentPdfPath(year, type, number, m_services.text("TarvelloDir"), m_services.text("DirPrgLoc"));
    if (written)
        *written = path;
    try {
        core::ForceFolders(QFileInfo(path).absolutePath());
    } catch (const std::exception &) {
        if (m_services.ui)
            m_services.ui->showWarning(QStringLiteral("Impossibile creare la cartella di %1.").arg(path));
        return ArchiveCopy::Failed;
    }
    if (QFileInfo::exists(path) && m_services.ui &&
        !m_services.ui->askYesNo(QStringLiteral("Copia conforme del documento già esistente. Vuoi sovrascrivere?")))
        return ArchiveCopy::Kept;
    QFile::remove(archiveTotalPath(path));
    if (!exportPdf(model, path)) {
        if (m_services.ui)
            m_services.ui->showWarning(QStringLiteral("Impossibile salvare il file %1.").arg(path));
        return ArchiveCopy::Failed;
    }
    QFile total(archiveTotalPath(path));
    if (total.open(QIODevice::WriteOnly | QIODevice::Truncate))
        total.write(QByteArray::number(fieldText(m_services.tmp->Test01, "TOTALE").toDouble(), 'f', 2));
    return ArchiveCopy::Written;
}

// Runs when the user kept an existing archive copy. Its recorded total is compared with the
// header's TOTALE in cents; when they differ, or the recorded total is unknown, the user chooses
// whether to send the stored document. The document is exported under the archive copy's file name
// into a temporary folder, which is removed when this method returns, after the mail step.
void TFStampaDoc::mailStoredDocument(const PageModel &model, const QString &address, const QString &archived)
{
    const double stored = std::round(fieldText(m_services.tmp->Test01, "TOTALE").toDouble() * 100) / 100;
    const std::optional<double> copy = archivedTotal(archived);
    if ((!copy || std::round(*copy * 100) / 100 != stored) && m_services.ui) {
        const QString said =
            copy ? QStringLiteral("La copia conforme archiviata è diversa dal documento salvato: la copia ha totale %1, "
                                  "il documento salvato ha totale %2.")
                       .arg(money(*copy), money(stored))
                 : QStringLiteral("La copia conforme archiviata può essere diversa dal documento salvato: il suo totale "
                                  "non è noto, il documento salvato ha totale %1.")
                       .arg(money(stored));
        if (!m_services.ui->askYesNo(said + QStringLiteral("\nInviare il documento salvato? La copia archiviata resta "
                                                           "com'è."))) {
            m_services.ui->showMessage(QStringLiteral("Documento non inviato."));
            return;
        }
    }
    // The stored document, in a file of the archive copy's name.
    QTemporaryDir folder;
    const QString path = folder.filePath(QFileInfo(archived).fileName());
    if (!folder.isValid() || !exportPdf(model, path)) {
        if (m_services.ui)
            m_services.ui->showWarning(QStringLiteral("Impossibile inviare il documento allegato. Riprovare."));
        return;
    }
    SendDocumentMail(address, path);
}

// The template is reloaded on each run, so a file saved since FormShow is used.
void TFStampaDoc::RunReport(bool preview, const QString &mailAddress)
{
    if (!loadTemplate())
        return;
    core::TDatiTmp &tmp = *m_services.tmp;
    const QString jobName = QStringLiteral("Stampa : ") + TypeDescription;
    const int copies = batchMode() ? RxSpinEdit2->value() : 0;
    IReportDialogs &dialogs = *m_services.dialogs;

    if (!batchMode()) {
        const QString year = fieldText(tmp.Test01, "ANNO"), type = fieldText(tmp.Test01, "TIPODOC"),
                      number = fieldText(tmp.Test01, "NUMDOC");
        const PageModel model = BuildModel();
        // Only the document as stored is archived or mailed: a draft, or
        // changes not saved, are printed and no more.
        const bool asStored = !Draft && !Unsaved;
        // Only a calculated and saved document may be mailed; the message tells which of Draft or
        // Unsaved stopped it.
        if (!mailAddress.trimmed().isEmpty() && !asStored) {
            if (m_services.ui)
                m_services.ui->showWarning(
                    Draft ? QStringLiteral("Documento non calcolato: la bozza non viene inviata. Calcolare e salvare il "
                                           "documento prima di inviarlo.")
                          : QStringLiteral("Documento modificato e non salvato: salvarlo prima di inviarlo."));
            return;
        }
        // The mail goes out without printing. When the user keeps an existing copy,
        // mailStoredDocument checks it against the document; when the copy was written, or failed,
        // the archive path is sent, and SendDocumentMail warns when no file is there.
        if (!mailAddress.trimmed().isEmpty()) {
            QString path;
            if (writeArchiveCopy(model, year, type, number, &path) == ArchiveCopy::Kept)
                mailStoredDocument(model, mailAddress, path);
            else
                SendDocumentMail(mailAddress, path);
            return;
        }
        bool printed = false;
        // A preview counts as printed only when its afterPrint callback runs.
        if (preview) {
            TFPreview window(model, dialogs, m_services.ui, this);
            window.setJobName(jobName);
            window.afterPrint = [&] { printed = true; };
            dialogs.runModal(window);
        } else {
            ReportPrinter printer(dialogs, this);
            const auto result = printer.print(model, jobName, copies);
            printed = result == ReportPrinter::Result::Printed;
            if (result == ReportPrinter::Result::Failed && m_services.ui)
                m_services.ui->showWarning(QStringLiteral("Impossibile stampare il documento."));
        }
        // The archive copy is written only after a real print of the stored document, and only
        // when cEsportaPDF is set.
        if (printed && asStored && m_services.flag("cEsportaPDF"))
            writeArchiveCopy(model, year, type, number, nullptr);
        return;
    }

    // Batch: every document read from the stored tables, one printer set-up.
    engine::Database &db = m_services.dati->database();
    engine::Query header(db), lines(db);
    header.setSql(QStringLiteral("select * from doct00 where numero=:pNumero"));
    lines.setSql(QStringLiteral("select * from docd00 where numero=:pNumero order by riga"));
    // A batch printed to a file holds every document, each with its copies.
    ReportPrinter printer(dialogs, this);
    // One batch brackets every document, so the printer is set up once. For each number, the
    // queries open, the print copies are rebuilt from them and the print options applied before
    // the model is built; the queries close before the result is checked. Cancelled stops quietly,
    // Failed stops and warns. Each document printed gets an archive copy when cEsportaPDF is set.
    printer.beginBatch();
    bool failed = false;
    for (qint64 numero : DocumentNumbers) {
        header.setParam(QStringLiteral("pNumero"), numero);
        lines.setParam(QStringLiteral("pNumero"), numero);
        header.open();
        lines.open();
        LoadPrintCopies(header, lines);
        ApplyPrintOptions();
        const QString year = fieldText(tmp.Test01, "ANNO"), type = fieldText(tmp.Test01, "TIPODOC"),
                      number = fieldText(tmp.Test01, "NUMDOC");
        const PageModel model = BuildModel();
        const auto result = printer.print(model, jobName, copies);
        header.close();
        lines.close();
        if (result == ReportPrinter::Result::Cancelled)
            break;
        if (result == ReportPrinter::Result::Failed) {
            failed = true;
            break;
        }
        if (m_services.flag("cEsportaPDF"))
            writeArchiveCopy(model, year, type, number, nullptr);
    }
    if ((!printer.endBatch() || failed) && m_services.ui)
        m_services.ui->showWarning(QStringLiteral("Impossibile stampare il documento."));
}

// The copies are closed while BuildPrintCopies rebuilds them, then reopened. No working totals are
// passed, so the stored header values print.
void TFStampaDoc::LoadPrintCopies(engine::Dataset &header, engine::Dataset &lines)
{
    core::TDatiTmp &tmp = *m_services.tmp;
    tmp.Test01->close();
    tmp.Dett01->close();
    BuildPrintCopies(tmp, header, lines);
    tmp.Test01->open();
    tmp.Dett01->open();
}

// Sends nothing when no mail sender is wired. The subject is NomeFile, a space and DittaMittente;
// the sender's result is not checked.
void TFStampaDoc::SendDocumentMail(const QString &address, const QString &attachment)
{
    if (!QFileInfo::exists(attachment)) {
        if (m_services.ui)
            m_services.ui->showWarning(QStringLiteral("Impossibile inviare il documento allegato. Riprovare."));
        return;
    }
    if (!m_services.sendMail)
        return;
    const QString name = m_services.text("NomeFile");
    const QString subject = name + u' ' + m_services.text("DittaMittente");
    const QString body = QStringLiteral("Gentile utente,\r\nin allegato può trovare la stampa del documento ") + name +
                         QStringLiteral(".\r\n\r\nCordiali saluti");
    m_services.sendMail(address, subject, body, attachment);
}

// The print options go into Dett01 before the run. The dialog closes whatever the outcome, and
// hiding it runs FormHide, which stores the settings.
void TFStampaDoc::Button2Click()
{
    ApplyPrintOptions();
    RunReport(true, {});
    accept();
}

void TFStampaDoc::Button3Click()
{
    ApplyPrintOptions();
    RunReport(false, {});
    accept();
}

void TFStampaDoc::Button4Click()
{
    ApplyPrintOptions();
    RunReport(false, CustomerMail);
    accept();
}

// The header's map file doct00 under TarvelloDir, the same file aliasFields reads for the
// designer.
void TFStampaDoc::Button5Click()
{
    TFMapReport::Show(*m_services.dialogs,
                      FieldAliasMap::pathFor(m_services.text("TarvelloDir"), QStringLiteral("doct00")),
                      *m_services.tmp->Test01, m_services.ui, this);
}

// The lines' map file docd00, edited over Dett01's fields.
void TFStampaDoc::Button6Click()
{
    TFMapReport::Show(*m_services.dialogs,
                      FieldAliasMap::pathFor(m_services.text("TarvelloDir"), QStringLiteral("docd00")),
                      *m_services.tmp->Dett01, m_services.ui, this);
}

// The designer opens the current template, or the built-in layout when that file fails to load,
// under a save name in a folder that can be written. With no ReportFile it opens with no report.
// Its field list joins the header and line fields, by their aliases, and the "Stampa" fields of
// PrintExtras.
void TFStampaDoc::Button1Click()
{
    core::TDatiTmp &tmp = *m_services.tmp;
    const QString dirPrg = m_services.text("DirPrg");
    TFDesigner designer(*m_services.dialogs, m_services.ui, this);
    designer.setCaption(QStringLiteral("Stampa Documento"));
    designer.templateFolder = dirPrg;
    if (!ReportFile.trimmed().isEmpty()) {
        QString fileName = ReportFile;
        // A template whose folder is missing or cannot be written is saved in the program folder.
        const QFileInfo folder(QFileInfo(ReportFile).absolutePath());
        if (!folder.exists() || !folder.isWritable())
            fileName = QDir(dirPrg).filePath(QFileInfo(ReportFile).fileName());
        ReportLayout l = builtInLayout();
        try {
            l = ReportTemplate::load(ReportFile);
        } catch (const TemplateError &e) {
            if (m_services.ui)
                m_services.ui->showWarning(e.message());
        }
        designer.setReport(l, fileName);
    }
    QList<DesignerField> fields =
        aliasFields(FieldAliasMap::pathFor(m_services.text("TarvelloDir"), QStringLiteral("doct00")),
                    QStringLiteral("Testata"), *tmp.Test01);
    fields << aliasFields(FieldAliasMap::pathFor(m_services.text("TarvelloDir"), QStringLiteral("docd00")),
                          QStringLiteral("Dettaglio"), *tmp.Dett01);
    fields << DesignerField{QStringLiteral("Stampa.Tipo documento"), QStringLiteral("Stampa.TIPO")}
           << DesignerField{QStringLiteral("Stampa.Ditta"), QStringLiteral("Stampa.DITTA")}
           << DesignerField{QStringLiteral("Stampa.Ditta indirizzo"), QStringLiteral("Stampa.DITTA_INDIRIZZO")}
           << DesignerField{QStringLiteral("Stampa.Ditta CAP, città e provincia"),
                            QStringLiteral("Stampa.DITTA_LOCALITA")}
           << DesignerField{QStringLiteral("Stampa.Ditta partita IVA"), QStringLiteral("Stampa.DITTA_PIVA")}
           << DesignerField{QStringLiteral("Stampa.Ditta codice fiscale"), QStringLiteral("Stampa.DITTA_CF")}
           << DesignerField{QStringLiteral("Stampa.Ditta banca"), QStringLiteral("Stampa.DITTA_BANCA")}
           << DesignerField{QStringLiteral("Stampa.Ditta IBAN"), QStringLiteral("Stampa.DITTA_IBAN")}
           << DesignerField{QStringLiteral("Stampa.Spese escluse descrizione"), QStringLiteral("Stampa.ALIVA_ESCL")}
           << DesignerField{QStringLiteral("Stampa.Spese escluse importo"), QStringLiteral("Stampa.IMPONIB_ESCL")};
    for (int n = 1; n <= kTotalRows; ++n)
        fields << DesignerField{QStringLiteral("Stampa.Totali riga %1 descrizione").arg(n), QStringLiteral("Stampa.TOT%1_TESTO").arg(n)}
               << DesignerField{QStringLiteral("Stampa.Totali riga %1 importo").arg(n), QStringLiteral("Stampa.TOT%1").arg(n)};
    fields << DesignerField{QStringLiteral("Stampa.Totale descrizione"), QStringLiteral("Stampa.TOTALE_TESTO")};
    designer.setFields(fields);
    // The designer's preview swaps in the layout being designed, builds the pages from the current
    // copies and then restores m_layout.
    designer.preview = [this](const ReportLayout &l) {
        const ReportLayout saved = m_layout;
        m_layout = l;
        TFPreview window(BuildModel(), *m_services.dialogs, m_services.ui, this);
        window.setJobName(QStringLiteral("Stampa : ") + TypeDescription);
        m_services.dialogs->runModal(window);
        m_layout = saved;
    };
    m_services.dialogs->runModal(designer);

    const QString saved = designer.fileName();
    // A save under the current name changes nothing here: ReportFile already names it, and the
    // next loadTemplate reads the new contents.
    if (saved.isEmpty() || saved.compare(ReportFile, Qt::CaseInsensitive) == 0)
        return;
    if (!QFileInfo::exists(saved))
        return;
    if (m_services.ui && !m_services.ui->askYesNo(QStringLiteral("Report di stampa modificato. Renderlo effettivo?")))
        return;
    // The lines per page follow the new template rather than the number stored for the old one.
    ReportFile = QFileInfo(saved).absoluteFilePath();
    loadTemplate();
    // The new template has its own room for lines.
    RxSpinEdit1->setValue(ComputedLinesPerPage());
    // A template in the program folder is stored by its bare name, which every
    // workstation resolves in its own program folder.
    QString stored = ReportFile;
    // Example: with DirPrg "C:/Prog", a template saved as "C:/Prog/Fattura.rtm" is stored as
    // "Fattura.rtm"; one saved in another folder is stored with its full path.
    if (QFileInfo(ReportFile).absolutePath() == QFileInfo(dirPrg).absoluteFilePath())
        stored = QFileInfo(ReportFile).fileName();
    // Without dati or a TypeCode, the new template applies to this dialog only. Doc00 is refreshed
    // so the open table sees the new DLLSTAMPA.
    if (m_services.dati && !TypeCode.isEmpty()) {
        engine::Database &db = m_services.dati->database();
        db.exec(QStringLiteral("UPDATE %1 SET DLLSTAMPA = ? WHERE DOC = ?")
                    .arg(db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))),
                {stored, TypeCode});
        if (m_services.dati->Doc00 && m_services.dati->Doc00->isActive())
            m_services.dati->Doc00->refresh();
    }
}

} // namespace printing
