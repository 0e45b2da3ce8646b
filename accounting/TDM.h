#pragma once

#include "accounting/Books.h"
#include "accounting/Period.h"
#include "accounting/RegistrationService.h"
#include "core/ComponentRegistry.h"
#include "core/Currency.h"
#include "core/SqlGateway.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <optional>

namespace engine {
class Database;
class Dataset;
class DataSource;
class MemTable;
class Table;
} // namespace engine

namespace platform {
class IProgress;
class IUserInteraction;
} // namespace platform

namespace accounting {

// The accounting program's data module (global DM): the accounting tables of
// the data folder, the memory tables the windows work on, the registration
// being edited (TUnaReg), the currency table, the numbering rules and the SQL
// gateway through which every query of the program runs.
class TDM : public QObject {
    Q_OBJECT
public:
    TDM(engine::Database &db, platform::IUserInteraction *ui, platform::IProgress *progress,
        QObject *parent = nullptr);
    ~TDM() override;

    engine::Database &database() const { return m_db; }
    platform::IUserInteraction *ui() const { return m_ui; }
    platform::IProgress *progress() const { return m_progress; }
    core::SqlGateway &gateway() { return m_gateway; }
    Books &books() { return m_books; }
    RegistrationService &registrations() { return m_service; }

    // What the main window holds and the module reads.
    QDate EuroDate = QDate(2002, 1, 1);
    bool ProtocolloAutomatico = true;
    void setProtocolloAutomatico(bool on);
    Period period;
    // The filter range of TRegistrazioni.
    QDate DateFrom, DateTo;

    // ---- gateway -----------------------------------------------------------------
    // Server mode, host and port as the workstation's settings hold them.
    void ConfigureServer(bool on, const QString &host, const QString &port, bool compress);
    bool ServerMode() const { return m_gateway.serverMode(); }
    // Runs a statement without result; false (after the message) when it failed.
    [[nodiscard]] bool ExecSql(const QString &sql);
    // Replaces the target's rows by the query's; false (after the message)
    // when it failed, and then the caller must not read the target.
    [[nodiscard]] bool OpenSql(const QString &sql, engine::MemTable *target, bool withStructure);

    // ---- start-up ----------------------------------------------------------------
    // Adds CodiceFiscale to PDC.DB and Registrazioni.DB when missing, and
    // ANNOREG (the year of the booking registration) to RIBAT.DB and
    // PAGRISC.DB, filling it for what is already booked (BookingYears).
    void UpgradeTables();
    // Opens the tables that the windows show (the chart; registrations filtered).
    void OpenTables();
    void CloseTables();
    // Closes every table; the database is the connection's (there is one data folder).
    void SwitchDatabase(const QString &databaseName);

    // ---- numbering and look-ups -----------------------------------------------------
    static int LibroIVAForCausale(int causale);
    int LastRegistrationNumber(const QString &year);
    qint64 NextKeyValue(const QString &tableName, const QString &fieldName);
    bool HasPartitari(const QString &csp);
    bool IsContoEconomico(const QString &csp);
    static bool IsEuroDate(const QDate &date, const QDate &euroDate) { return date >= euroDate; }
    // The currency of a date: "EUR" from the euro date on, "LIT" before.
    QString CurrencyOf(const QDate &date) const { return IsEuroDate(date, EuroDate) ? QStringLiteral("EUR") : QStringLiteral("LIT"); }
    double ConvertAmount(const QString &from, const QString &to, double step, const QString &mode, double amount);
    QString ConvertAmountText(const QString &from, const QString &to, double step, const QString &mode, double amount);
    // 0 = the date may take a new registration of the causal; 1 = a later VAT
    // register print, 3 = later protocols, 2 = a later journal print.
    int CheckNumberingAfter(int causale, const QDate &date);
    // The date of the year's last line printed final on the journal; none when none.
    QDate LastJournalPrintDate(int year);

    // ---- the registration being edited ----------------------------------------------
    // Empties TUnaReg for a new registration.
    void NewRegistration();
    // Loads a stored registration into TUnaReg; false when the read failed.
    bool LoadRegistration(int nReg, const QDate &data);
    // Stores TUnaReg's lines as the registration loaded last (or as a new one),
    // in one change; with vatRows the document's VAT rows are replaced.
    // False after the message when it failed: the books are as they were and
    // TUnaReg keeps what was typed.
    bool SaveRegistration(const std::optional<QList<Row>> &vatRows = std::nullopt,
                          bool requireBalance = false);
    // The stored registration that TUnaReg replaces on save; none for a new one.
    std::optional<RegistrationKey> LoadedRegistration() const { return m_loaded; }
    // Whether TUnaReg holds anything to store: a new registration's lines,
    // or lines or VAT rows other than those loaded or stored last.
    bool RegistrationChanged();
    // Whether the last save or restore was refused because another had
    // printed the registration on the official books or changed it since it
    // was read: what TUnaReg holds can then no longer be stored.
    bool ChangedMeanwhile() const { return m_changedMeanwhile; }
    // Deletes a stored registration and its VAT rows.
    bool DeleteRegistration(int nReg, const QDate &data);
    // The stored state of the registration in TUnaReg: that of the one
    // loaded last, nothing for a new one.
    std::optional<RegistrationService::Stored> StoredState();
    // Puts that state back in one change, replacing what was saved since;
    // false after the message when it failed (the books are as they were).
    bool RestoreRegistration(const RegistrationService::Stored &before);
    // While set (by the registration editor), a line posted into TUnaReg
    // without its number, date, line number or account is refused: the
    // message is shown, this is told the field ("NReg", "Data", "NRiga",
    // "ContoSottoconto") and the post is abandoned.
    std::function<void(const QString &field)> lineIncomplete;
    // The first value a registration line lacks, of its number, date, line
    // number and account: the field's name and the message that says so.
    static std::optional<std::pair<QString, QString>> MissingLineValue(engine::Dataset &line);
    // TUnaReg's lines as rows.
    Registration CurrentRegistration();
    // Replaces TUnaReg's lines by rows (stored field names).
    void SetCurrentLines(const QList<Row> &lines);
    // The VAT rows typed for the registration being edited, stored with its
    // lines by the next save; none when the stored rows stay.
    std::optional<QList<Row>> PendingVat;

    // ---- totals and protocols ---------------------------------------------------------
    // TotDare, TotAvere and Valuta of every account from the registrations of
    // the range; mode 1 leaves out the causals 95, 98 and 99. Each line adds
    // to every level of its key (partitario, sottoconto, conto) once, so a
    // conto holds all the lines below it and its own.
    bool TotalizzaPDC(int mode, const QDate &from, const QDate &to);
    // Shows (true) and hides (false) the wait window around the remote calls.
    std::function<void(bool shown)> remoteWait;
    // The wait window stays up while one lives; scopes inside another (the
    // totalling inside a statement) neither show it again nor hide it early.
    class RemoteWaitScope {
    public:
        explicit RemoteWaitScope(TDM &dm);
        ~RemoteWaitScope();
        RemoteWaitScope(const RemoteWaitScope &) = delete;
        RemoteWaitScope &operator=(const RemoteWaitScope &) = delete;

    private:
        TDM &m_dm;
    };
    bool TotalizePeriod();
    bool TotalizePeriodWithoutClosing();
    // Gives the protocol numbers of the working year again, register by register.
    bool RenumberProtocols();

    // ---- components ---------------------------------------------------------------
    engine::Table *TRegistrazioni, *TPDC, *TFatt, *TIva, *TGruppi, *Gruppi, *BilancioCEE,
        *TTutteCausali, *TCausali;
    engine::MemTable *Valute, *TUnaReg, *Bilancio, *Query, *QPS2, *QLookGruppi;
    engine::DataSource *DSRegistrazioni, *DSPDC, *DSTutteCausali, *DSCausali, *DSUnaReg;
    engine::Table *GetTable(const QString &name) { return m_components.table(name); }
    engine::MemTable *GetMemTable(const QString &name) { return m_components.memTable(name); }

    // Handlers.
    bool TRegistrazioniFilterRecord(engine::Dataset &d);
    void TRegistrazioniCalcFields(engine::Dataset &d);
    void TPDCBeforePost(engine::Dataset &d);
    void KeyBeforePost(engine::Dataset &d, const char *field, const char *table);
    void TTutteCausaliBeforePost(engine::Dataset &d);
    void TTutteCausaliBeforeDelete(engine::Dataset &d);
    void TUnaRegBeforePost(engine::Dataset &d);

Q_SIGNALS:
    // A registration was stored or deleted: lists showing registrations refresh.
    void registrationsChanged();

private:
    // Adds a field to a table of the remote data server when its tables lack
    // it (the programs' own dialect: ALTER TABLE "t" ADD f type); failed set
    // when the server could not say or not add it. True when it was added.
    bool addServerField(const QString &table, const QString &field, const QString &type, bool *failed);
    // The document a registration books (NumeroDoc) beside its identity, and
    // its value for the registrations imported before: one change, the data
    // folder left as it was when any step fails.
    void upgradeDocumentReferences();
    void defineMemTables();
    void wireHandlers();
    void warn(const QString &text) const;
    QString accountTitle(const QString &csp);

    engine::Database &m_db;
    platform::IUserInteraction *m_ui;
    platform::IProgress *m_progress;
    core::ComponentRegistry m_components;
    core::SqlGateway m_gateway;
    Books m_books;
    core::Currency m_currency;
    RegistrationService m_service;
    std::optional<RegistrationKey> m_loaded;
    // The stored lines of m_loaded as read or written last, and TUnaReg's
    // lines as they then were.
    std::optional<QList<Row>> m_read;
    QList<Row> m_loadedLines;
    bool m_changedMeanwhile = false;
    // Account titles by key, as read at m_titleStamp: any change to the data
    // folder (an account added by a statement, another workstation's rename)
    // empties it before the next title is read.
    QHash<QString, QString> m_titleCache;
    qint64 m_titleStamp = -1;
    int m_remoteWaitDepth = 0;
};

} // namespace accounting
