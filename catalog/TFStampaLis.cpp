/*
 * Prints one supplier price list through the host's report viewer. The dialog takes a list name, a
 * supplier-code range and four price switches. Stampa puts the chosen switches in force, loads the
 * matching mag00 rows into an in-memory table and hands that table to the viewer. The table's
 * calculated fields give each row its price, cost and price with VAT, using a VAT-rate cache that
 * is emptied before each load. The constructor defines the table's columns from mag00 once, and
 * FormShow refills the list box on every show. On the first print the default layout is written to
 * the program folder and registered in Tarvello.ini.
 */
#include "catalog/TFStampaLis.h"

#include "catalog/CatalogHost.h"
#include "core/Dati.h"
#include "core/Util.h"
#include "core/VatInclusion.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "platform/IniFile.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportTemplate.h"
#include "ui/DBSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace catalog {

const char *const kPriceListReport = "Stampa_Listino";

namespace {

// Upper end for an open range: thirty 'Z's, the highest of the upper-case letters and digits that
// codes keep.
const QString kAllCodes = QString(30, QLatin1Char('Z'));

// The mag00 fields the print carries; the prices are calculated.
const char *const kFields[] = {"LISTINO", "CODICE", "CODICE2", "BARCODE", "SIGF", "CODF", "UM", "DESCRIZION",
                               "IVA", "VALUTA", "NPEZZI", "PREZZOL", "PREZZO", "CODFSS", "SCONTO1", "SCONTO2",
                               "SCONTO3", "CATEGORIA", "FAMIGLIA", "SENZASCON", "CONFMIN", "STATO", "IMP"};

} // namespace

PriceListRange MakePriceListRange(const QString &from, const QString &to)
{
    // Both ends keep only letters and digits and are upper-cased, so "ab-1" and "AB1" give the
    // same end.
    PriceListRange r{core::KeepAlphaNum(from).toUpper(), core::KeepAlphaNum(to).toUpper()};
    // The swap needs a non-empty upper end: "B" to "A" becomes "A" to "B", but "X" to "" is left
    // for the next step.
    if (r.from > r.to && !r.to.isEmpty())
        std::swap(r.from, r.to);
    // An empty upper end reaches every code from the start onwards, so two empty boxes cover the
    // whole list. Equal ends "AB1" and "AB1" become "AB1" to "AB1ZZZ…", which takes in "AB1",
    // "AB10" and "AB1X".
    if (r.to.isEmpty())
        r.to = kAllCodes;
    else if (r.from == r.to)
        r.to += kAllCodes;
    return r;
}

reports::ReportLayout PriceListLayout()
{
    using reports::BandType;
    using reports::SystemVar;
    const QString money = QStringLiteral("#,0.00;-#,0.00");
    reports::ReportBuilder b(QString::fromLatin1(kPriceListReport));
    // Margins of 10 on each side leave a printable width of 190, which is where the header rule
    // and the last column end.
    b.page({210, 297}).margins(10, 10, 10, 10);
    // Rows are grouped by CATEGORIA. The query sorts by categoria first, so each category's rows
    // arrive together under one header.
    b.group(QStringLiteral("CATEGORIA"), QStringLiteral("CATEGORIA"));
    b.band(BandType::PageHeader, 18)
        .font(13, true).label(QStringLiteral("Listino "), {0, 0, 22, 8}).name(QStringLiteral("Titolo"))
        .field(QStringLiteral("LISTINO"), {22, 0, 60, 8})
        .font(8).system(SystemVar::Date, {130, 0, 60, 6}, Qt::AlignRight, QStringLiteral("Stampato il "))
        .font(8, true)
        .label(QStringLiteral("Sigla"), {0, 11, 12, 5})
        .label(QStringLiteral("Codice"), {12, 11, 34, 5})
        .label(QStringLiteral("Descrizione"), {46, 11, 84, 5})
        .label(QStringLiteral("UM"), {130, 11, 8, 5})
        .label(QStringLiteral("Pz."), {138, 11, 10, 5}, Qt::AlignRight)
        .label(QStringLiteral("Prezzo"), {148, 11, 20, 5}, Qt::AlignRight)
        .label(QStringLiteral("Con IVA"), {168, 11, 22, 5}, Qt::AlignRight)
        .line({0, 17, 190, 0}, 0.3);
    b.band(BandType::GroupHeader, 7, QStringLiteral("CATEGORIA"))
        .font(9, true).field(QStringLiteral("CATEGORIA"), {0, 1, 190, 5}).name(QStringLiteral("CATEGORIA"));
    // Each detail item is named after its field.
    b.band(BandType::Detail, 5).font(8);
    // These columns start at the same x positions and have the same widths as the header labels
    // above: 0, 12, 46, 130, 138, 148 and 168.
    const struct {
        const char *field;
        QRectF rect;
        QString format;
        int alignment;
    } columns[] = {
        {"SIGF", {0, 0, 12, 5}, {}, 0},
        {"CODF", {12, 0, 34, 5}, {}, 0},
        {"DESCRIZION", {46, 0, 84, 5}, {}, 0},
        {"UM", {130, 0, 8, 5}, {}, 0},
        {"NPEZZI", {138, 0, 10, 5}, QStringLiteral("0"), Qt::AlignRight},
        {"PRZ", {148, 0, 20, 5}, money, Qt::AlignRight},
        {"PRZIVA", {168, 0, 22, 5}, money, Qt::AlignRight},
    };
    // Naming each item after its field lets an edited template still find the item by that name.
    for (const auto &c : columns)
        b.field(QString::fromLatin1(c.field), c.rect, c.format, c.alignment).name(QString::fromLatin1(c.field));
    b.band(BandType::PageFooter, 8).font(8).system(SystemVar::PageNofM, {130, 2, 60, 5}, Qt::AlignRight);
    return b.layout();
}

TFStampaLis::TFStampaLis(CatalogHost &host, QWidget *parent) : PriceSwitchesDialog(host, parent)
{
    setObjectName(QStringLiteral("TFStampaLis"));
    setWindowTitle(QStringLiteral("Stampa listino"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Listino"), ComboBox1);
    form->addRow(QStringLiteral("Da codice fornitore"), Edit1);
    form->addRow(QStringLiteral("A codice fornitore"), Edit2);

    auto *options = new QGroupBox(QStringLiteral("Opzioni di stampa listino"), this);
    const auto check = [options](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, options);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    CheckBox1 = check("CheckBox1", QStringLiteral("Sconti base"));
    CheckBox2 = check("CheckBox2", QStringLiteral("Sconti extra"));
    CheckBox3 = check("CheckBox3", QStringLiteral("Ricarichi extra"));
    CheckBox4 = check("CheckBox4", QStringLiteral("Precisione"));
    auto *optionLayout = new QVBoxLayout(options);
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        optionLayout->addWidget(c);

    BitBtn1 = new QPushButton(QStringLiteral("&Stampa"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(options);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFStampaLis::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Without a data module, Query1 stays null, and BitBtn1Click then returns without doing
    // anything.
    if (m_host.dati) {
        engine::Database &db = m_host.dati->database();
        m_query = std::make_unique<engine::MemTable>(db);
        Query1 = m_query.get();
        Query1->setObjectName(QStringLiteral("Query1"));
        const engine::TableDef &mag = db.table(QStringLiteral("mag00.dbf"));
        // Columns follow the order of kFields and keep mag00's own spelling of each name. A name
        // that mag00 lacks is skipped.
        for (const char *name : kFields)
            for (const engine::FieldDef &f : mag.fields)
                if (f.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    Query1->addFieldDef(f.name, f.type, f.size, f.decimals);
        // The calculated columns are filled row by row by Query1CalcFields, through the handler
        // set below.
        Query1->addCalculatedField(QStringLiteral("COSTO"), engine::FieldType::Float);
        Query1->addCalculatedField(QStringLiteral("PRZ"), engine::FieldType::Float);
        Query1->addCalculatedField(QStringLiteral("PROMO"), engine::FieldType::Boolean);
        Query1->addCalculatedField(QStringLiteral("PRZIVA"), engine::FieldType::Float);
        Query1->onCalcFields = [this](engine::Dataset &d) { Query1CalcFields(d); };
    }
}

TFStampaLis::~TFStampaLis() = default;

void TFStampaLis::FormShow()
{
    // Leaving the index at -1 means no list is preselected. currentText() then stays empty, and
    // Stampa refuses to print until the user picks a list.
    ComboBox1->clear();
    if (m_host.dati)
        ui::runUserAction(m_host.ui, [&] {
            engine::Statement st = m_host.dati->database().prepare(
                QStringLiteral("SELECT DESCRIZION FROM lis00 WHERE DESCRIZION IS NOT NULL ORDER BY DESCRIZION"));
            while (st.next())
                ComboBox1->addItem(st.textValue(0).trimmed());
        });
    ComboBox1->setCurrentIndex(-1);
    // The four boxes start from the switches that keepSwitches returns.
    const core::PriceSwitches s = keepSwitches();
    CheckBox1->setChecked(s.baseDiscounts);
    CheckBox2->setChecked(s.extraDiscounts);
    CheckBox3->setChecked(s.extraMarkups);
    CheckBox4->setChecked(s.precision);
}

void TFStampaLis::ensureTemplate()
{
    // Without a program folder there is nowhere to write a template, so the report runs with
    // whatever the viewer finds.
    const QString folder = m_host.programFolder ? m_host.programFolder() : QString();
    if (folder.isEmpty())
        return;
    const QString settings = QDir(folder).filePath(QStringLiteral("Tarvello.ini"));
    platform::IniFile ini(settings);
    ini.load();
    // If Tarvello.ini already names a template for this report, the user's choice is kept as it
    // is.
    if (!ini.readString(QStringLiteral("Report"), QString::fromLatin1(kPriceListReport), QString()).trimmed().isEmpty())
        return;
    // The first print writes its layout where the user may change it.
    const QString file = QDir(folder).filePath(QString::fromLatin1(kPriceListReport) + QStringLiteral(".rtm"));
    // An existing .rtm file, possibly edited by the user, is never overwritten. It is only
    // registered.
    if (!QFileInfo::exists(file))
        reports::ReportTemplate::save(PriceListLayout(), file);
    platform::IniFile::writeStringTo(settings, QStringLiteral("Report"), QString::fromLatin1(kPriceListReport), file);
}

void TFStampaLis::BitBtn1Click()
{
    if (!m_host.dati || !Query1)
        return;
    const QString list = ComboBox1->currentText().trimmed();
    if (list.isEmpty()) {
        ui::showError(m_host.ui, QStringLiteral("Scegliere il listino da stampare."));
        return;
    }
    // 1. The prices as the boxes say, without promotions.
    core::PriceSwitches s;
    s.baseDiscounts = CheckBox1->isChecked();
    s.extraDiscounts = CheckBox2->isChecked();
    s.extraMarkups = CheckBox3->isChecked();
    s.precision = CheckBox4->isChecked();
    // Promotions are always off in the print, whatever the session had.
    s.promotions = false;
    useSwitches(s);
    // 2.-4. The range, with every value bound.
    const PriceListRange range = MakePriceListRange(Edit1->text(), Edit2->text());
    // The list name and both range ends are bound as values, not pasted into the text. The sort
    // order matches the CATEGORIA grouping of the layout.
    engine::SqlStatement sql(QStringLiteral("select * from mag00 where (Listino="));
    sql.value(list).add(QStringLiteral(") and (Codfss>=")).value(range.from).add(QStringLiteral(") and (Codfss<="))
        .value(range.to).add(QStringLiteral(") order by categoria,sigf,descrizion"));
    // 5. The rows into the print's own table, keeping its fields.
    m_vatRates.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool loaded = false;
    // On an exception the wait cursor is restored before the exception is rethrown, so the cursor
    // is not left busy.
    try {
        if (m_host.dati->ServerMode()) {
            loaded = m_host.dati->OpenSql(sql.serverText(), Query1, false);
        } else {
            loaded = ui::runUserAction(m_host.ui, [&] {
                engine::Statement st = m_host.dati->database().prepareDialect(sql);
                Query1->loadFromStatement(st, false);
                if (!Query1->isActive())
                    Query1->open();
            });
        }
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // If the load failed, no report is shown and no template is written.
    if (!loaded)
        return;
    // 6. The report wizard over the rows.
    ui::runUserAction(m_host.ui, [this] { ensureTemplate(); });
    if (m_host.showMemTableReport)
        m_host.showMemTableReport(*Query1, QStringLiteral("_mag00.dbf"), QString::fromLatin1(kPriceListReport));
    Query1->close();
}

void TFStampaLis::Query1CalcFields(engine::Dataset &row)
{
    // Without a pricing service, the calculated columns of the row are left unset.
    if (!m_host.pricing)
        return;
    // The price is computed under the switches the pricing service's session holds, not under the
    // check boxes read directly.
    const core::PriceSwitches s = m_host.pricing->SessionSwitches();
    const double prz = m_host.pricing->MagazzinoPrice(row, 0, s.precision, s.promotions, s.extraMarkups,
                                                      s.extraDiscounts, s.baseDiscounts, 1);
    row.fieldByName(QStringLiteral("PRZ")).setValue(prz);
    row.fieldByName(QStringLiteral("COSTO"))
        .setValue(m_host.pricing->ArticleCalcFields(core::ArticleRow::fromSupplier(row)).cost);
    const QString vat = row.fieldByName(QStringLiteral("IVA")).asString().trimmed();
    // Each VAT code's rate is looked up once per print and then served from the cache.
    auto rate = m_vatRates.find(vat);
    if (rate == m_vatRates.end())
        rate = m_vatRates.insert(vat, core::GetVatRate(m_host.dati->database(), vat).rate);
    // Example: a price of 100 with a rate of 22 gives 100 × 1.22 = 122.
    row.fieldByName(QStringLiteral("PRZIVA")).setValue(prz * (1 + *rate / 100));
}

} // namespace catalog
