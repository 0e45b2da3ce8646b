#pragma once

#include "core/ComponentRegistry.h"
#include "core/DataAccess.h"
#include "core/FieldUpdate.h"
#include "core/PropertyList.h"
#include "core/SqlGateway.h"
#include "core/WorkingTotals.h"

#include <QDate>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Database;
class Dataset;
class Query;
} // namespace engine

namespace platform {
class IProgress;
class IUserInteraction;
class XmlRpcClient;
} // namespace platform

namespace core {

// The main program's shared data module (unit Archivi, global Dati): one table
// component per table of the data folder, the memory tables that SQL results
// are loaded into, the named values and calculation handlers, and the gateway
// that runs SQL locally or on the remote data server.
class TDati : public QObject, public IDataAccess {
    Q_OBJECT
public:
    // What the module asks of the main window.
    struct Host {
        std::function<bool(const QDate &)> isEuroDate;     // on or after the euro start date
        std::function<void()> refreshArticleGrids;
        std::function<void(const QString &)> showPriceList; // the price list in force
        // "Fissa scadenza": the date the user moves a closing due date to; no
        // value keeps it. Unset, the date is asked for as text.
        std::function<std::optional<QDate>(const QDate &)> fixDueDate;
    };

    TDati(engine::Database &db, platform::IUserInteraction *ui, QObject *parent = nullptr);
    ~TDati() override;

    engine::Database &database() const { return m_db; }
    platform::IUserInteraction *ui() const { return m_ui; }
    void setHost(Host host) { m_host = std::move(host); }
    const Host &host() const { return m_host; }

    // IDataAccess.
    bool OpenSql(const QString &sql, engine::MemTable *table, bool withStructure,
                 bool ignored = false) override;
    bool ExecSql(const QString &sql) override;
    engine::Table *GetTable(const QString &name) override;
    engine::MemTable *GetMemTable(const QString &name) override;
    engine::DataSource *GetDataSource(const QString &name) override;
    TPropertyList *GetPropertyList() override { return &m_properties; }
    TDataSetNotifyEventList *GetCalcEvents() override { return &m_calcEvents; }

    // Server mode: statements go to the remote data server over XML-RPC.
    void ConfigureServer(bool on, const QString &host, const QString &port, bool compress);
    bool ServerMode() const { return m_gateway.serverMode(); }
    bool Compress() const { return m_gateway.compress(); }
    platform::XmlRpcClient &Client();
    // The data folder named by the server. On failure: "Impossibile contattare
    // il SERVER.", server mode off in the workstation's Tarvello.ini and for the
    // session, and the local setting [Tarvello] DirDBase (default <program>/Doc).
    QString ServerDataPath(const QString &workstationFolder, const QString &programFolder);

    // Published properties.
    QString LisCli() const { return m_lisCli; }
    void SetLisCli(const QString &value);
    int PriceType() const { return m_priceType; }
    // Written by the pricing code when it makes a price list current.
    void setPriceListInForce(const QString &code, int priceType)
    {
        m_lisCli = code;
        m_priceType = priceType;
    }
    bool IsSemprulo() { return flag("IsSemprulo"); }
    void setIsSemprulo(bool v) { m_properties.setBool(QStringLiteral("IsSemprulo"), v); }
    bool IsLombreto() { return flag("IsLombreto"); }
    void setIsLombreto(bool v) { m_properties.setBool(QStringLiteral("IsLombreto"), v); }
    QString CodCli() { return m_properties.getString(QStringLiteral("CodCli")); }
    void setCodCli(const QString &v) { m_properties.setString(QStringLiteral("CodCli"), v); }
    bool Aggiorna() { return flag("Aggiorna"); }
    void setAggiorna(bool v) { m_properties.setBool(QStringLiteral("Aggiorna"), v); }
    double LisScontoGenerale() { return number("LisScontoGenerale"); }
    double LisRicaricoGenerale() { return number("LisRicaricoGenerale"); }
    bool LisScontiBase() { return flag("LisScontiBase"); }
    bool LisScontiExtra() { return flag("LisScontiExtra"); }
    bool LisRicarichiExtra() { return flag("LisRicarichiExtra"); }
    bool LisPromozioni() { return flag("LisPromozioni"); }
    bool LisScontiCliente() { return flag("LisScontiCliente"); }
    bool LisPrecisione() { return flag("LisPrecisione"); }
    int PMese() { return int(number("PMese")); }
    void setPMese(int v) { m_properties.setInt(QStringLiteral("PMese"), v); }

    // The open document's header values that a recalculation computed and
    // that wait for the document's save.
    WorkingTotals &workingTotals() { return m_workingTotals; }
    const WorkingTotals &workingTotals() const { return m_workingTotals; }

    // A published property read as a truth value or a number. One that
    // cannot be read (never written, or written as no such value) is said
    // through the module's messages, naming it, and reads as false or 0.
    bool flag(const char *key);
    double number(const char *key);

    // Sets IsSemprulo and IsLombreto by the tables present in the data folder.
    void DetectModules();

    // The next free code of a pattern ("A%", "%/B"); "1" when none.
    QString NextCodeByPattern(const QString &fieldName, const QString &tableName, const QString &pattern);
    // The accounting counter-account of a document: the customer's, else the type's.
    QString GetDocCSP(const QString &docType, const QString &customerCode);
    // The work-site filter's voucher tests.
    bool LastVoucherInMonth(const QString &siteCode);
    bool AnyVoucherInMonth(const QString &siteCode);

    // Brings the tables to the current layouts (see core::UpgradeTables).
    UpgradeResult UpgradeTables(const QString &programVersion, platform::IProgress *progress);

    // Opens the module's tables (the start-up does this after the upgrade).
    void OpenTables();
    void CloseTables();

    // Table components, named as the programs know them.
    engine::Table *Categorie, *Listini, *Connessioni, *Magazzino, *Fornitori, *DocT00, *DocD00,
        *Pagamenti, *Cli00, *Doc00, *Promo00, *ScoRic, *Sco00, *Causali, *Banca, *Agenti, *Num00,
        *T_IVA, *Login, *TPDC, *Commesse, *TipoListini, *TCantieri, *PagRisc, *RibaT, *ScadenzeDB;
    engine::DataSource *DataSource1, *DataSource2, *SourceQueryLis;
    // The work-site materials statement (a local query, not registered by name).
    engine::Query *Query1;
    // Memory tables that statements' results are loaded into.
    engine::MemTable *QProvv, *QSottoScorta, *QCalcInv, *QInventario, *QStorico, *QueryMag,
        *QueryLis, *QMovMag, *QImportazione, *QImportazione2, *QImpSel, *QTotCli;

    // Pricing handlers, registered by name in the calculation-event list.
    void ListiniCalcFields(engine::Dataset &dataset);
    void MagazzinoCalcFields(engine::Dataset &dataset);
    void ConnessioniCalcFields(engine::Dataset &dataset);
    void TempCalcFields(engine::Dataset &dataset);
    // Published handler bound to no component of the module.
    void NotaMatCalcFields(engine::Dataset &dataset);
    // Set by the pricing code: how the price list in force is applied.
    std::function<void(const QString &)> applyLisCli;
    // A document header was stored with a change to what its calculation
    // reads (the row now says it is not calculated): told its NUMERO, so that
    // the open document is not taken as calculated either.
    std::function<void(qint64 numero)> headerNotCalculated;
    // The pricing computations, filled in by the pricing code.
    std::function<void(engine::Dataset &)> listiniPricing, magazzinoPricing, connessioniPricing,
        tempPricing;

private:
    engine::Table *makeTable(const char *name, const char *table, const char *index)
    {
        return m_components.makeTable(name, table, index);
    }
    engine::MemTable *makeMemTable(const char *name) { return m_components.makeMemTable(name); }
    void defineMemTables();
    void wireHandlers();
    bool cantieriFilter(engine::Dataset &dataset);
    QString currencyToday() const;
    QDate today() const;
    void warn(const QString &text) const;
    // Loads a statement's result into a fresh memory table; none when it failed.
    std::unique_ptr<engine::MemTable> openTemp(const QString &sql);

    engine::Database &m_db;
    platform::IUserInteraction *m_ui;
    Host m_host;
    TPropertyList m_properties;
    TDataSetNotifyEventList m_calcEvents;
    QString m_lisCli;
    int m_priceType = 1;
    ComponentRegistry m_components;
    SqlGateway m_gateway;
    WorkingTotals m_workingTotals;
    // What the header being edited held for the calculation when its edit began.
    struct HeaderBefore;
    std::unique_ptr<HeaderBefore> m_headerBefore;
    // The key each guarded master table's row had when its edit began.
    QHash<const engine::Table *, QVariant> m_storedKeys;
    void headerBeforePost(engine::Dataset &header);
};

} // namespace core
