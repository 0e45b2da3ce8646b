#pragma once

#include "core/ComponentRegistry.h"
#include "core/Currency.h"
#include "core/DataAccess.h"
#include "core/PropertyList.h"
#include "core/Recalc.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QStringList>

#include <array>
#include <functional>

namespace engine {
class Database;
class Dataset;
class MemTable;
class Table;
} // namespace engine

namespace platform {
class IUserInteraction;
}

namespace core {

class DocumentSession;

// The unit price of a line (working line or merged line) as the line holds
// it: its price PREZZO1 less its discount SCONTO1, per piece (NPEZZI); a line
// without a price of its own gives its amount over its quantity.
double LineUnitPrice(engine::Dataset &line);

// The working-copy module (DatiTmp): the open document's lines in the
// per-workstation temporary folder (alias QUIRATMP) with their states, the
// print copies, the scratch memory tables, the currency conversions every
// price goes through, and the running total of the open document.
//
// Line states in STATO: "I" inserted and not stored yet, "M" a stored line
// changed, "C" deleted (kept, hidden by the filter, removed at the next save),
// empty as stored. The running total (session value TotIpo) follows the
// lines' events and never counts NOCALC lines nor hidden "C" lines.
class TDatiTmp : public QObject, public IDataAccess {
    Q_OBJECT
public:
    TDatiTmp(engine::Database &db, DocumentSession &session, platform::IUserInteraction *ui,
             QObject *parent = nullptr);
    ~TDatiTmp() override;

    engine::Database &database() const { return m_db; }
    DocumentSession &session() const { return m_session; }
    platform::IUserInteraction *ui() const { return m_ui; }
    // Where the module's warnings go; the document store collects them while
    // a write transaction is open and shows them afterwards.
    void setUi(platform::IUserInteraction *ui)
    {
        m_ui = ui;
        m_currency.setUi(ui);
    }

    // Opens the working lines (the start-up does this once the aliases are set).
    void OpenTables();
    void CloseTables();

    // IDataAccess. The module runs no SQL: OpenSql and ExecSql do nothing.
    bool OpenSql(const QString &sql, engine::MemTable *table, bool withStructure,
                 bool ignored = false) override;
    bool ExecSql(const QString &sql) override;
    engine::Table *GetTable(const QString &name) override;
    engine::MemTable *GetMemTable(const QString &name) override;
    engine::DataSource *GetDataSource(const QString &name) override;
    TPropertyList *GetPropertyList() override { return &m_properties; }
    TDataSetNotifyEventList *GetCalcEvents() override { return &m_events; }

    // Published properties, kept in the module's named values.
    bool CheckDelRiga() { return m_properties.getBool(QStringLiteral("CheckDelRiga")); }
    void setCheckDelRiga(bool v) { m_properties.setBool(QStringLiteral("CheckDelRiga"), v); }
    bool AggiornaIpo() { return m_properties.getBool(QStringLiteral("AggiornaIpo")); }
    void setAggiornaIpo(bool v) { m_properties.setBool(QStringLiteral("AggiornaIpo"), v); }
    bool AggiornaStato() { return m_properties.getBool(QStringLiteral("AggiornaStato")); }
    void setAggiornaStato(bool v) { m_properties.setBool(QStringLiteral("AggiornaStato"), v); }
    bool IpoOk() { return m_properties.getBool(QStringLiteral("IpoOk")); }
    void setIpoOk(bool v) { m_properties.setBool(QStringLiteral("IpoOk"), v); }

    // Converts an amount between currencies ("LIT", "EUR") and rounds it to the
    // target currency's decimals by mode ("D" down, "E" up, "V" nearest) and
    // step (in units of the target's last decimal). A pair that is not in the
    // currency table warns "Tasso di conversione non trovato." and gives 0.
    double ConvertAmount(const QString &from, const QString &to, double value, const QString &mode,
                         double step);
    // The same for a unit price: with the session's DueDecimali, two decimals more.
    double ConvertPrice(const QString &from, const QString &to, double value, const QString &mode,
                        double step);
    // The conversions over the shared currency table, warning through this module.
    const Currency &currency() const { return m_currency; }

    // Warns when adding the quantity to the open document would take a
    // warehouse article under its minimum stock, or when it does not exist.
    void CheckLineStock(const QString &articleCode, double quantity);
    // Writes the dataset as a work-block file; "Non posso salvare il file blocco." on failure.
    bool SaveBlockFile(engine::Dataset &dataset, const QString &fileName);
    // Appends the lines of a block file to the open document, numbered 100
    // apart after its last line, with the document's job code when it has
    // one; the lines are new lines of the document. Dropped lines and
    // ignored columns are shown as one warning. The number of lines added;
    // -1 when the file could not be read.
    int InsertBlockFile(const QString &fileName);
    // Loads a block file into Blocco for its preview.
    bool LoadBlockPreview(const QString &fileName);
    // Adds the source's lines to Clip, merging equal lines at the same unit amount.
    void MergeIntoClip(engine::Dataset &source, bool withComments);

    // The running total as the idle handler computes it: the sum of PREZZO2
    // over the visible lines that are not NOCALC.
    double TotaleIpotetico();
    // The idle handler's recomputation: TotIpo from the lines, IpoOk true, shown.
    void RecomputeRunningTotal();
    // Removes every working line (also hidden ones).
    void EmptyWorkingCopy();
    // The highest RIGA among the lines the document shows (cancelled ones are
    // left out); 0 when none.
    double MaxRiga();

    // Whether the open document's lines may change now: false after the
    // refusal has told the person why (a read-only document, one already
    // taken over by the due dates or the books). Set by the document commands;
    // every write of a working line asks it first.
    std::function<bool()> linesMayChange;
    // Whether lines may be added to or changed in the open document now
    // (true with no document open); false after the refusal has been told.
    // A tool that adds lines asks it before it starts.
    bool MayChangeLines();
    // Throws "Impossibile modificare le righe del documento." when the open
    // document takes no change to its lines; the store's own loading and
    // saving of the lines pass.
    void RequireLinesChangeable();

    // Components.
    engine::Table *Documento, *Test01, *Dett01;
    engine::MemTable *Valute, *Clip, *Esistenze, *Blocco, *QT, *QD;

    // Event handlers of the working lines (DocumentoAfterInsert is also
    // registered by name for other line tables).
    void DocumentoAfterInsert(engine::Dataset &d);
    void DocumentoAfterEdit(engine::Dataset &d);
    void DocumentoBeforePost(engine::Dataset &d);
    void DocumentoAfterPost(engine::Dataset &d);
    void DocumentoBeforeCancel(engine::Dataset &d);
    void DocumentoAfterCancel(engine::Dataset &d);
    void DocumentoBeforeDelete(engine::Dataset &d);
    void DocumentoAfterDelete(engine::Dataset &d);
    void DocumentoCalcFields(engine::Dataset &d);
    bool DocumentoFilterRecord(engine::Dataset &d);
    void ClipCalcFields(engine::Dataset &d);

private:
    engine::Table *makeTable(const char *name, const char *table, const char *index)
    {
        return m_components.makeTable(name, table, index);
    }
    engine::MemTable *makeMemTable(const char *name) { return m_components.makeMemTable(name); }
    void defineMemTables();
    void wireHandlers();
    void addToTotal(double amount);
    // A working line written with a change to what the calculation reads,
    // added or taken away: the open document is not calculated any more.
    void lineChanged();
    // What the calculation reads of the line being edited, as it was: kept
    // only while the document is calculated (else no post can change that).
    using CalculationValues = std::array<QVariant, std::size(CalculationLineFields)>;
    std::optional<CalculationValues> m_lineBefore;
    QString openHeaderJob();
    void fillCurrencies();
    std::optional<Currency::Rate> rate(const QString &from, const QString &to);

    engine::Database &m_db;
    DocumentSession &m_session;
    platform::IUserInteraction *m_ui;
    TPropertyList m_properties;
    TDataSetNotifyEventList m_events;
    ComponentRegistry m_components;
    Currency m_currency;
    // The pairs of Valute as last read ("from\x1fto"), read again after a change.
    QHash<QString, Currency::Rate> m_rates;
    bool m_ratesRead = false;
    bool m_cancellingEdit = false;
};

} // namespace core
