/*
 * Builds the three RTF printouts of the work-site window from in-memory tables that it fills from
 * report lines and from a search statement, then hands them with named variables to an RTF
 * template. The detailed printout empties and refills LocDati from the template's move hook each
 * time the template reaches another report, so the per-report and running totals follow the
 * template's own walk. The merged printout adds every listed report's lines up per article,
 * description and VAT code before rendering once. The search printout groups the statement's rows
 * into MasterDati and DetailDati, and the hook narrows the detail table to the current group. Each
 * printout clears or reopens its tables before it starts and closes them when it ends, and
 * VatTally collects the signed amounts per VAT code along the way.
 */
#include "worksites/SitePrintouts.h"

#include "core/Dati.h"
#include "core/ProgramFolders.h"
#include "core/Rounding.h"
#include "documents/Rows.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "platform/UserInteraction.h"
#include "reports/RtfOpener.h"
#include "reports/RtfTemplate.h"
#include "reports/ValueFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

#include <map>
#include <tuple>

namespace worksites {

namespace {

// The one message shown when a statement fails to open, and also for any engine error during the
// search printout.
const QString ExportFailed = QStringLiteral("Esportazione fallita!!!");

// Shared by every temporary table made here, so each table gets a distinct object name: the first
// call gives "LocDati_1", and the next call, whatever its prefix, gets 2.
int g_tableCount = 0;

// Makes an empty in-memory table on the program's database; the caller adds the field definitions
// before it is opened.
std::unique_ptr<engine::MemTable> makeTable(core::TDati &dati, const char *name)
{
    auto table = std::make_unique<engine::MemTable>(dati.database());
    table->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(++g_tableCount));
    return table;
}

// A field that is absent from the row gives an empty string, which is how QVariant converts an
// invalid value.
QString text(const QVariantMap &row, const char *field)
{
    return row.value(QLatin1String(field)).toString();
}

// A field that is absent from the row gives 0.0.
double number(const QVariantMap &row, const char *field)
{
    return row.value(QLatin1String(field)).toDouble();
}

// The sum of an amount field over the table's rows, in cents.
double amountTotal(engine::Dataset &table, const char *field)
{
    core::AmountSum sum;
    for (table.first(); !table.eof(); table.next())
        sum.add(table.fieldByName(QLatin1String(field)).asFloat());
    // Puts the cursor back on the first row, so a template that reads the table afterwards starts
    // from the top.
    table.first();
    return sum.value();
}

// The hourglass while a statement runs, put back however it ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Copying is forbidden so that each override pushed in the constructor is matched by exactly
    // one restore.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Keeps the window painted while a printout adds its lines.
void pump()
{
    // This also delivers any pending input, so a click made while a printout runs is handled at
    // this point.
    QCoreApplication::processEvents();
}

} // namespace

// Each amount is rounded to two decimals before it is added to the entry's running sum. For
// example, 1.236 becomes 124 units and 2.004 becomes 200 units, so the entry holds 3.24. The rate
// and description come from the IVA table.
void VatTally::add(const QString &code, double amount)
{
    // A blank code leaves the tally untouched: no entry is made and its amount is lost.
    if (code.trimmed().isEmpty())
        return;
    // An entry is appended only when no code matches, so there is at most one match for each code.
    int at = -1;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].code == code)
            at = i;
    if (at < 0) {
        // A code beyond the fifth is warned about on every line that carries it, and its amount is
        // dropped; codes already in the tally keep adding up.
        if (m_entries.size() >= MaxEntries) {
            m_ui.showWarning(QStringLiteral("Totali sballati. Troppe aliq. I.V.A. differenti."));
            return;
        }
        // A new entry starts with a zero amount, a zero rate and no description until the lookup
        // below fills them.
        m_entries.append(Entry{code, 0, {}, 0});
        at = int(m_entries.size()) - 1;
    }
    Entry &entry = m_entries[at];
    entry.amount = core::FromUnits(core::ToUnits(entry.amount, 2, core::RoundRule::Commercial)
                                       + core::ToUnits(amount, 2, core::RoundRule::Commercial),
                                   2);
    // The rate and description are read again each time, as the code may have changed.
    engine::SqlStatement st(QStringLiteral("Select * from IVA WHERE CODICEIVA="));
    st.value(code);
    engine::MemTable table(m_dati.database());
    table.setObjectName(QStringLiteral("VatTally_%1").arg(++g_tableCount));
    // On a failed lookup the amount has already been added; the rate and description keep their
    // previous values.
    if (!m_dati.OpenSql(st.serverText(), &table, true)) {
        m_ui.showWarning(ExportFailed);
        return;
    }
    // The result may come back closed; it is opened here so that isEmpty and fieldByName can read
    // it.
    if (!table.isActive())
        table.open();
    // A code missing from the IVA table still counts its amount, with rate 0 and an empty
    // description.
    if (!table.isEmpty()) {
        entry.rate = table.fieldByName(QStringLiteral("IVA")).asFloat();
        entry.description = table.fieldByName(QStringLiteral("DESCRIZION")).asString();
    }
}

SitePrintouts::SitePrintouts(core::TDati &dati, platform::IUserInteraction &ui, reports::IRtfOpener &opener,
                             const QString &outputFolder, const QString &programFolder)
    : m_dati(dati), m_ui(ui), m_opener(opener), m_outputFolder(outputFolder), m_programFolder(programFolder),
      m_vat(dati, ui)
{
    using engine::FieldType;
    // One printout line per record. Both fillReportLines and mergeReportLines append values
    // positionally in exactly this field order, so a field added here must be added there too.
    m_locDati = makeTable(dati, "LocDati");
    m_locDati->addFieldDef(QStringLiteral("CODFORN"), FieldType::Char, 23);
    m_locDati->addFieldDef(QStringLiteral("DESCRIZION"), FieldType::Char, 80);
    m_locDati->addFieldDef(QStringLiteral("UM"), FieldType::Char, 2);
    m_locDati->addFieldDef(QStringLiteral("QTA"), FieldType::Float);
    m_locDati->addFieldDef(QStringLiteral("PREZZO"), FieldType::Float);
    m_locDati->addFieldDef(QStringLiteral("PREZZOQTA"), FieldType::Float);
    m_locDati->addFieldDef(QStringLiteral("IVA"), FieldType::Char, 4);

    // One record per group of the search: ROTTURA is the group number counted from 0, and
    // DESCROTTURA is the group's title.
    m_masterDati = makeTable(dati, "MasterDati");
    m_masterDati->addFieldDef(QStringLiteral("ROTTURA"), FieldType::Integer);
    m_masterDati->addFieldDef(QStringLiteral("DESCROTTURA"), FieldType::Char, 100);
    m_masterDati->addIndexDef({QStringLiteral("ROTTURA"), {QStringLiteral("ROTTURA")}});
    m_masterDati->setIndexName(QStringLiteral("ROTTURA"));

    // The lines of the search, each carrying its group number. The ROTTURA index lets printSearch
    // restrict the table to one group with setRange.
    m_detailDati = makeTable(dati, "DetailDati");
    m_detailDati->addFieldDef(QStringLiteral("ROTTURA"), FieldType::Integer);
    m_detailDati->addFieldDef(QStringLiteral("DATA"), FieldType::Timestamp);
    m_detailDati->addFieldDef(QStringLiteral("CODART"), FieldType::Char, 23);
    m_detailDati->addFieldDef(QStringLiteral("DESCRIZION"), FieldType::Char, 80);
    m_detailDati->addFieldDef(QStringLiteral("UM"), FieldType::Char, 2);
    m_detailDati->addFieldDef(QStringLiteral("QTA"), FieldType::Float);
    m_detailDati->addFieldDef(QStringLiteral("NETTO"), FieldType::Float);
    m_detailDati->addFieldDef(QStringLiteral("PREZZO2"), FieldType::Float);
    m_detailDati->addFieldDef(QStringLiteral("IVA"), FieldType::Char, 4);
    m_detailDati->addIndexDef({QStringLiteral("ROTTURA"), {QStringLiteral("ROTTURA")}});
    m_detailDati->setIndexName(QStringLiteral("ROTTURA"));
}

SitePrintouts::~SitePrintouts() = default;

// The type is compared after trimming: " Buono di lavoro " gives 1, while "Buono di rientro" or an
// empty type gives -1.
int SitePrintouts::signOf(const QString &commesse)
{
    return commesse.trimmed() == QLatin1String(WorkReport) ? 1 : -1;
}

// Only the last suffix is kept apart: "a.b.Rtf" gives "~~a.b~~.Rtf".
QString SitePrintouts::outputName(const QString &templateName)
{
    const QFileInfo info(templateName);
    return QStringLiteral("~~") + info.completeBaseName() + QStringLiteral("~~.") + info.suffix();
}

// The program folder's copy is used only when the file exists there. A set shippedFolder is used
// without checking the file; otherwise the path comes from ProgramFolders.
QString SitePrintouts::templatePath(const QString &templateName) const
{
    if (!m_programFolder.isEmpty()) {
        const QString own = QDir(m_programFolder).filePath(templateName);
        if (QFileInfo::exists(own))
            return own;
    }
    if (!shippedFolder.isEmpty())
        return QDir(shippedFolder).filePath(templateName);
    return core::ProgramFolders::shippedFile(templateName);
}

// Every line of the report with this NUMERO, ordered by RIGA.
QList<QVariantMap> SitePrintouts::reportLines(int number)
{
    engine::SqlStatement st(QStringLiteral("SELECT * FROM DOCD00 WHERE NUMERO="));
    st.value(number).add(QStringLiteral(" ORDER BY RIGA"));
    return documents::ReadRows(m_dati, st);
}

// With costs, the price is COSTUNI and the amount is COSTTOT times the sign. With prices, the unit
// price is PREZZO2 divided by QTA: PREZZO2 30 and QTA 4 give 7.5. On a return report the line adds
// QTA -4 and amount -30, while the price stays 7.5. A zero quantity gives price 0 instead of
// dividing by zero.
void SitePrintouts::fillReportLines(int reportNumber, int sign, const ReportOptions &options)
{
    for (const QVariantMap &line : reportLines(reportNumber)) {
        const double qta = number(line, "QTA");
        const double prezzo2 = number(line, "PREZZO2");
        const QString codforn = text(line, "CODFORN");
        double price, amount;
        if (options.costs) {
            price = number(line, "COSTUNI");
            amount = number(line, "COSTTOT") * sign;
        } else {
            price = qta == 0 ? 0 : prezzo2 / qta;
            amount = prezzo2 * sign;
        }
        // The supplier code is shown only when showCodes is set and the code is not blank;
        // otherwise the column is empty.
        m_locDati->appendRecord({options.showCodes && !codforn.trimmed().isEmpty() ? codforn : QString(),
                                 text(line, "DESCRIZION"), text(line, "UM"), qta * sign, price, amount,
                                 text(line, "IVA")});
        // The tally receives the signed amount, so material brought back lowers the totals of its
        // VAT code.
        m_vat.add(text(line, "IVA"), amount);
        pump();
    }
}

// Steps in order: load the template, bind the datasets and variables, install the hook, make sure
// the output folder exists, render, record the output, open it. Each failure shows its own warning
// and gives false.
bool SitePrintouts::run(const QString &templateName, const QList<QPair<QString, engine::Dataset *>> &dataSets,
                        const QList<QPair<QString, QVariant>> &variables,
                        const MoveHook &onMove)
{
    reports::RtfTemplate rtf;
    if (!rtf.load(templatePath(templateName))) {
        m_ui.showWarning(rtf.error());
        return false;
    }
    for (const auto &ds : dataSets)
        rtf.addDataSet(ds.first, ds.second);
    for (const auto &v : variables)
        rtf.setVariable(v.first, v.second);
    if (onMove)
        rtf.onMove = [&](const QString &name, engine::Dataset &ds) { onMove(rtf, name, ds); };
    // An empty folder setting is refused before mkpath is tried. mkpath also succeeds when the
    // folder already exists.
    if (m_outputFolder.isEmpty() || !QDir().mkpath(m_outputFolder)) {
        m_ui.showWarning(QStringLiteral("Impossibile scrivere nella cartella %1.").arg(m_outputFolder));
        return false;
    }
    const QString output = QDir(m_outputFolder).filePath(outputName(templateName));
    if (!rtf.renderToFile(output)) {
        m_ui.showWarning(QStringLiteral("Modello %1: %2").arg(templateName, rtf.error()));
        return false;
    }
    // Set as soon as the file is written, so it names the document even when no program opens it.
    m_lastOutput = output;
    if (!m_opener.open(output)) {
        m_ui.showWarning(
            QStringLiteral("Nessun programma apre i documenti RTF: il documento è stato salvato in %1.").arg(output));
        return false;
    }
    return true;
}

// LocDati holds only the current report's lines. The hook refills it each time the template moves
// on reportList, and updates the report's number, its total and the running total.
bool SitePrintouts::printDetailed(engine::Dataset &sites, engine::Dataset &reportList, const ReportOptions &options)
{
    // The tally and LocDati are reset so that nothing from a previous printout leaks in.
    m_vat.clear();
    m_locDati->close();
    m_locDati->open();
    // NORIF is inverted: 0 when references are included and 1 when they are not. The per-report
    // variables start empty and are set by the hook.
    const QList<QPair<QString, QVariant>> variables{
        {QStringLiteral("DAL_VER"), options.fromText},
        {QStringLiteral("AL_VER"), options.toText},
        {QStringLiteral("NORIF"), options.includeReferences ? 0 : 1},
        {QStringLiteral("NUMERO_VERBALE"), QString()},
        {QStringLiteral("TOTALE_VERBALE"), 0.0},
        {QStringLiteral("TOTALE"), 0.0}};
    // The running total counts only the reports the template has reached so far, so TOTALE grows
    // report by report.
    core::AmountSum total;
    auto onMove = [&](reports::RtfTemplate &rtf, const QString &, engine::Dataset &ds) {
        // Moves on the sites or on LocDati itself are ignored; only a new report triggers a
        // refill.
        if (&ds != &reportList)
            return;
        // Controls stay disabled while the table is emptied and refilled, and are enabled again
        // before it is summed.
        m_locDati->disableControls();
        m_locDati->emptyTable();
        fillReportLines(int(ds.fieldByName(QStringLiteral("NUMERO")).asInteger()),
                        signOf(ds.fieldByName(QStringLiteral("COMMESSE")).asString()), options);
        m_locDati->enableControls();
        // Lines of 30 and 12.50 give 42.50. On a return report they give -42.50, which lowers
        // TOTALE.
        const double reportTotal = amountTotal(*m_locDati, "PREZZOQTA");
        total.add(reportTotal);
        // The number is stored aligned right among blanks; the heading shows it bare.
        rtf.setVariable(QStringLiteral("NUMERO_VERBALE"), ds.fieldByName(QStringLiteral("NUMDOC")).asString().trimmed());
        rtf.setVariable(QStringLiteral("TOTALE_VERBALE"), reportTotal);
        rtf.setVariable(QStringLiteral("TOTALE"), total.value());
        m_locDati->first();
    };
    bool ok = false;
    try {
        ok = run(QLatin1String(DetailedTemplate),
                 {{QStringLiteral("TCantieri"), &sites}, {QStringLiteral("Verbali"), &reportList},
                  {QStringLiteral("LocDati"), m_locDati.get()}},
                 variables, onMove);
    } catch (const engine::EngineError &e) {
        // Enabling controls again here covers an error thrown between disable and enable in the
        // hook; the printout then gives false after the warning.
        m_locDati->enableControls();
        m_ui.showWarning(e.message());
    }
    // LocDati is closed whether the printout succeeded or not.
    m_locDati->close();
    return ok;
}

// Lines are merged on the key of CODART, DESCRIZION and IVA, so the same article with another
// description or VAT code stays on its own line. Amounts are summed as signed integers to avoid
// drift. The code, description and unit shown come from the first line met for each key.
bool SitePrintouts::mergeReportLines(engine::Dataset &reportList, const ReportOptions &options)
{
    struct Merged {
        QVariantMap line; // the first line of the key, with its sign applied
        double qta = 0;
        qint64 prezzo2 = 0; // cents
        qint64 costtot = 0; // ten-thousandths, as stored
        double costuni = 0;
    };
    // Ordered as the working table's index CODART;DESCRIZION;IVA.
    std::map<std::tuple<QString, QString, QString>, Merged> merged;
    using core::RoundRule;
    for (reportList.first(); !reportList.eof(); reportList.next()) {
        const int sign = signOf(reportList.fieldByName(QStringLiteral("COMMESSE")).asString());
        const int numero = int(reportList.fieldByName(QStringLiteral("NUMERO")).asInteger());
        for (const QVariantMap &line : reportLines(numero)) {
            // An empty CODART still makes a key, so lines without an article merge only with lines
            // of the same description and VAT code.
            const auto key = std::make_tuple(text(line, "CODART"), text(line, "DESCRIZION"), text(line, "IVA"));
            const qint64 prezzo2 = core::ToUnits(number(line, "PREZZO2") * sign, 2, RoundRule::Commercial);
            const qint64 costtot = core::ToUnits(number(line, "COSTTOT") * sign, 4, RoundRule::Commercial);
            auto found = merged.find(key);
            if (found != merged.end()) {
                Merged &m = found->second;
                m.prezzo2 += prezzo2;
                m.costtot += costtot;
                m.qta += number(line, "QTA") * sign;
                // The unit cost is recomputed from the totals: a work line of qty 2 costing 10 and
                // a return line of qty -1 costing 5 give cost 5 over qty 1, so 5.0.
                const double cost = core::FromUnits(m.costtot, 4);
                // When the quantities cancel to zero, the unit cost holds the total cost instead
                // of a division.
                m.costuni = m.qta == 0 ? cost : cost / m.qta;
            } else {
                Merged m;
                m.line = line;
                m.qta = number(line, "QTA") * sign;
                m.prezzo2 = prezzo2;
                m.costtot = costtot;
                // The first line of a key keeps its stored unit cost times the sign, until a
                // second line recomputes it.
                m.costuni = number(line, "COSTUNI") * sign;
                merged.emplace(key, m);
            }
            // The tally gets each line's rounded, signed amount as it is read, before any merging,
            // using costs or prices as chosen.
            m_vat.add(text(line, "IVA"), options.costs ? core::FromUnits(costtot, 4) : core::FromUnits(prezzo2, 2));
            pump();
        }
    }
    m_locDati->disableControls();
    m_locDati->emptyTable();
    // The map is ordered by its key, so LocDati receives the merged lines sorted by code, then
    // description, then VAT code.
    for (const auto &[key, m] : merged) {
        const double prezzo2 = core::FromUnits(m.prezzo2, 2);
        const double costtot = core::FromUnits(m.costtot, 4);
        double price, amount;
        if (options.costs) {
            price = m.costuni;
            amount = costtot;
        } else {
            // The price is derived from the merged totals: 45.00 over a quantity of 3 gives 15. A
            // zero quantity gives 0.
            price = m.qta == 0 ? 0 : prezzo2 / m.qta;
            amount = prezzo2;
        }
        m_locDati->appendRecord({text(m.line, "CODFORN"), text(m.line, "DESCRIZION"), text(m.line, "UM"), m.qta,
                                 price, amount, text(m.line, "IVA")});
    }
    m_locDati->enableControls();
    m_locDati->first();
    // The result is always true; failures reach the caller only as engine exceptions.
    return true;
}

bool SitePrintouts::printMerged(engine::Dataset &sites, engine::Dataset &reportList, const ReportOptions &options)
{
    m_vat.clear();
    m_locDati->close();
    m_locDati->open();
    bool ok = false;
    try {
        // The merge runs before run, so the TOTALE argument below sums the already filled LocDati.
        mergeReportLines(reportList, options);
        ok = run(QLatin1String(MergedTemplate),
                 {{QStringLiteral("TCantieri"), &sites}, {QStringLiteral("LocDati"), m_locDati.get()}},
                 {{QStringLiteral("DAL_VER"), options.fromText},
                  {QStringLiteral("AL_VER"), options.toText},
                  {QStringLiteral("NORIF"), options.includeReferences ? 0 : 1},
                  {QStringLiteral("TOTALE"), amountTotal(*m_locDati, "PREZZOQTA")}},
                 {});
    } catch (const engine::EngineError &e) {
        m_locDati->enableControls();
        m_ui.showWarning(e.message());
    }
    m_locDati->close();
    return ok;
}

// Returns the text that separates the search's groups, for example "Cantiere: " followed by the
// site's code, a space and its name. An order outside the three cases gives an empty title.
QString SitePrintouts::groupTitle(SearchOrder order, const QString &siteCode, const QString &siteName,
                                  const QDate &date, const QString &article)
{
    switch (order) {
    case SearchOrder::SiteReport:
        return QStringLiteral("Cantiere: ") + siteCode + u' ' + siteName;
    case SearchOrder::ReportDate:
        return QStringLiteral("Data: ") + reports::formatValue(date, {});
    case SearchOrder::ArticleReport:
        return QStringLiteral("Articolo: ") + article;
    }
    return {};
}

namespace {

// Joins each site to its reports through CCOMMESSA, each report to its lines through NUMERO, and
// each report to its document type, keeping only types whose COMMESSE starts with "Buono". The
// price list is left-joined for the category, so lines without a listed article still appear.
// Every fragment ends in a space so the next one can follow.
engine::SqlStatement searchStatement(const SitePrintouts::SearchOptions &o)
{
    using Order = SitePrintouts::SearchOrder;
    engine::SqlStatement st(QStringLiteral("SELECT "));
    st.add(QStringLiteral("D.NUMERO, D.CCOMMESSA, D.RAGSOC1, D.DATAAPE, "))
        .add(QStringLiteral("D1.NUMERO AS NUMERO1, D1.DATA, D1.CCOMMESSA AS COMMESSA1, "))
        .add(QStringLiteral("D2.CODART, D2.DESCRIZION, D2.QTA, D2.UM, D2.PREZZO2, D2.IVA, "))
        .add(QStringLiteral("D3.CATEGORIA, "))
        .add(QStringLiteral("D4.COMMESSE "))
        .add(QStringLiteral("FROM Cantieri.DB D, DocT00 D1, Doc00 D4, DocD00 D2 LEFT JOIN LISTINO D3 "))
        .add(QStringLiteral("ON D2.CODART=D3.CODICE "))
        .add(QStringLiteral("WHERE (D.CCOMMESSA=D1.CCOMMESSA) AND (D1.NUMERO=D2.NUMERO) "))
        .add(QStringLiteral("AND (D1.TIPODOC=D4.DOC) AND (D4.COMMESSE LIKE \"Buono%\") "));
    if (o.onlySite)
        st.add(QStringLiteral("AND D.NUMERO=")).value(o.siteNumber).add(QStringLiteral(" "));
    // Both ends of the date range are inclusive.
    st.add(QStringLiteral("AND D1.DATA>=")).value(o.from).add(QStringLiteral(" and D1.DATA<=")).value(o.to).add(
        QStringLiteral(" "));
    // Category and article are exclusive. In category mode "Tutte" or an empty category means no
    // filter and the article is ignored; otherwise a blank article means every article.
    if (o.byCategory) {
        if (!o.category.isEmpty() && o.category != u"Tutte")
            st.add(QStringLiteral("AND D3.CATEGORIA=")).value(o.category).add(QStringLiteral(" "));
    } else if (!o.articleCode.trimmed().isEmpty()) {
        st.add(QStringLiteral("AND D3.CODICE=")).value(o.articleCode.trimmed()).add(QStringLiteral(" "));
    }
    // Ordering by article drops the lines with an empty article code, which would otherwise form a
    // group of their own.
    if (o.order == Order::ArticleReport)
        st.add(QStringLiteral("AND D2.CODART<>\"\" "));
    // Each order sorts first on what groupTitle uses, so the rows of a group arrive one after
    // another.
    switch (o.order) {
    case Order::SiteReport:
        st.add(QStringLiteral("order by D.RAGSOC1, D.DATAAPE, D1.DATA"));
        break;
    case Order::ReportDate:
        st.add(QStringLiteral("order by D1.DATA, D.RAGSOC1, D.DATAAPE"));
        break;
    case Order::ArticleReport:
        st.add(QStringLiteral("order by D2.CODART, D1.DATA"));
        break;
    }
    return st;
}

} // namespace

// Gives exactly the text that loadSearchRows runs.
QString SitePrintouts::searchStatementText(const SearchOptions &options)
{
    return searchStatement(options).serverText();
}

// The result is copied into maps first and closed before the groups are built. A new master record
// starts whenever a row's title differs from the previous row's: titles A, A, B, A give groups 0,
// 0, 1, 2, so a title that comes back later forms a new group.
bool SitePrintouts::loadSearchRows(const SearchOptions &options)
{
    // The rows of the statement; a statement that fails prints nothing.
    engine::MemTable result(m_dati.database());
    result.setObjectName(QStringLiteral("RicercaArticoli_%1").arg(++g_tableCount));
    bool opened = false;
    {
        const WaitCursor wait;
        opened = m_dati.OpenSql(searchStatement(options).serverText(), &result, true);
    }
    if (!opened) {
        m_ui.showWarning(ExportFailed);
        return false;
    }
    if (!result.isActive())
        result.open();
    QList<QVariantMap> rows;
    for (result.first(); !result.eof(); result.next()) {
        QVariantMap row;
        for (int i = 0; i < result.fieldCount(); ++i)
            row.insert(result.field(i).name().toUpper(), result.field(i).value());
        rows << row;
    }
    result.close();
    int group = -1;
    QString title;
    m_masterDati->disableControls();
    m_detailDati->disableControls();
    for (const QVariantMap &row : rows) {
        const QString rowTitle = groupTitle(options.order, text(row, "CCOMMESSA"), text(row, "RAGSOC1"),
                                            row.value(QStringLiteral("DATA")).toDate(), text(row, "CODART"));
        // group < 0 makes the first row open a group even when its title is empty.
        if (group < 0 || rowTitle != title) {
            title = rowTitle;
            m_masterDati->appendRecord({++group, title});
        }
        // A row without an article code can open a group but adds no detail line to it.
        if (!text(row, "CODART").trimmed().isEmpty()) {
            const int sign = signOf(text(row, "COMMESSE"));
            const double qta = number(row, "QTA");
            const double prezzo2 = number(row, "PREZZO2");
            // The unit price is rounded to two decimals and left unsigned: PREZZO2 10 over QTA 3
            // gives 3.33. Quantity and amount take the report's sign.
            const double netto = qta == 0 ? 0 : core::RoundTo(prezzo2 / qta, 2, core::RoundRule::Commercial);
            m_detailDati->appendRecord({group, row.value(QStringLiteral("DATA")).toDate().startOfDay(),
                                        text(row, "CODART"), text(row, "DESCRIZION"), text(row, "UM"), qta * sign,
                                        netto, prezzo2 * sign, text(row, "IVA")});
        }
        pump();
    }
    m_masterDati->enableControls();
    m_detailDati->enableControls();
    return true;
}

// Both tables are reopened empty, then loaded. The hook restricts DetailDati to the group the
// template has reached and puts that group's sum into TOTALE_GRUPPO. TOTALE is taken over every
// detail line before rendering.
bool SitePrintouts::printSearch(const SearchOptions &options)
{
    m_masterDati->close();
    m_detailDati->close();
    m_masterDati->open();
    m_detailDati->open();
    bool ok = false;
    try {
        if (!loadSearchRows(options)) {
            m_masterDati->close();
            m_detailDati->close();
            return false;
        }
        const QString article = options.articleCode.trimmed();
        QString title;
        // The title stays empty unless the search is restricted to one site.
        if (options.onlySite)
            title = QStringLiteral("RAPPORTO SU CANTIERE: \"") + options.siteCode + u'-' + options.siteName + u'"';
        auto onMove = [this](reports::RtfTemplate &rtf, const QString &, engine::Dataset &ds) {
            if (&ds != m_masterDati.get())
                return;
            const int group = int(ds.fieldByName(QStringLiteral("ROTTURA")).asInteger());
            // With the ROTTURA index current, the range keeps only the lines of this group.
            m_detailDati->setRange({group}, {group});
            rtf.setVariable(QStringLiteral("TOTALE_GRUPPO"), amountTotal(*m_detailDati, "PREZZO2"));
            m_detailDati->first();
        };
        // Any range left over is cancelled so that TOTALE counts every group.
        m_detailDati->cancelRange();
        const double total = amountTotal(*m_detailDati, "PREZZO2");
        ok = run(QLatin1String(SearchTemplate),
                 {{QStringLiteral("MasterDati"), m_masterDati.get()}, {QStringLiteral("DetailDati"), m_detailDati.get()}},
                 {{QStringLiteral("TITOLOCANTIERE"), title},
                  {QStringLiteral("DAL_VER"), reports::formatValue(options.from, {})},
                  {QStringLiteral("AL_VER"), reports::formatValue(options.to, {})},
                  {QStringLiteral("ARTICOLO"), article.isEmpty() ? QStringLiteral("Tutti") : article},
                  {QStringLiteral("CATEGORIA"),
                   options.byCategory && !options.category.isEmpty() ? options.category : QStringLiteral("Tutte")},
                  {QStringLiteral("TOTALE_GRUPPO"), 0.0},
                  {QStringLiteral("TOTALE"), total}},
                 onMove);
    } catch (const engine::EngineError &e) {
        m_masterDati->enableControls();
        m_detailDati->enableControls();
        // The generic export message is shown instead of the engine's own text.
        m_ui.showWarning(ExportFailed);
        Q_UNUSED(e);
    }
    // The range is cancelled on both success and failure, before the tables are closed.
    m_detailDati->cancelRange();
    m_masterDati->close();
    m_detailDati->close();
    return ok;
}

} // namespace worksites
