#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Database;
class Dataset;
struct Bookmark;
class RecordLocks;
} // namespace engine

namespace platform {
class IUserInteraction;
}

namespace core {

class DocumentSession;
class Stock;
class StockMoveAcrossYears;
struct StockCausal;
class TDati;
class TDatiTmp;

// The comment line that names the document another one's lines were brought
// from, "RIF. <type's description> N° <number> DEL <date>": written with the
// lines brought in, and read by whoever asks where a document went.
QString SourceReference(const QString &typeDescription, const QString &numdoc, const QDate &date);

// Moves documents between the stored tables (headers doct00, lines docd00,
// number series Num00) and the open document (session values and the
// working copy): numbering, finding, locking, opening, saving, deleting, and
// importing one document's lines into another.
//
// Saving and deleting are each one write transaction over the header, the
// lines, the counters, the stock and the working copy's states: a failure
// anywhere leaves everything as it was and is told to the user. The open
// document's header is locked from its opening (or creation) until another
// document is opened; its owner writes under that lock without ever dropping
// it. A new document takes its number from its series inside the write
// transaction that stores its header, so two workstations never give the
// same number.
class DocumentStore {
public:
    // The series' number for a new header: the next one of the series (read
    // again when the header is stored), or the number the user typed.
    enum class Numbering { TakeNext, AsTyped };

    // What the selective import dialog is shown with.
    struct SelectiveImport {
        qint64 source = 0;
        QString typeDescription;
        QString targetCurrency;
        bool sourceVatInclusive = false;
        QString defaultCounterAccount;
        // The chosen lines are to be marked as taken over (TakeSourceLine).
        bool markImported = false;
    };

    // A stored document whose lines went into the open document: it is marked
    // as taken over (lines IMP, header IMPORTATO, FATTURATO, BOLLATO) only by
    // the save of the open document, inside the save's own transaction, so an
    // abandoned or failed save leaves it as it was.
    struct PendingSource {
        qint64 target = 0;
        bool whole = false; // every line was taken (not selective)
        bool selective = false;
        bool markImported = false;
        QList<double> lines; // the RIGA of each line a selective import took
    };

    DocumentStore(TDati &dati, TDatiTmp &tmp, engine::RecordLocks &locks, DocumentSession &session,
                  platform::IUserInteraction *ui);
    ~DocumentStore();
    DocumentStore(const DocumentStore &) = delete;
    DocumentStore &operator=(const DocumentStore &) = delete;

    engine::RecordLocks &locks() const { return m_locks; }

    // --- Numbering --------------------------------------------------------------
    // The proposed next number of a type's series for a year ("42/B"), and
    // whether the type is progressive. A missing series row is created.
    void NextDocNumber(const QString &type, const QString &year, QString &number, bool &progressive);
    // Stores a number ("42" or "42/B") as the last of the type's series; a text
    // that is not a number stores nothing.
    void SetDocNumber(const QString &type, const QString &number);
    // Stores the new header that DocT00 holds in insert state (its NUMERO
    // already taken from the counters): year, type and number are set, the
    // number taken (TakeNext: the series' next, read inside the transaction;
    // AsTyped: the number given) and stored in the series, a duplicate of a
    // progressive type refused with "Documento <descrizione> già inserito.",
    // and the header locked for this workstation, all in one transaction.
    // Gives the number stored (upper-cased, not padded), or none.
    std::optional<QString> PostNewHeader(const QString &year, const QString &type, const QString &number,
                                         Numbering numbering);
    // The stored form of a document number: upper-cased, padded on the left to 15.
    static QString StoredNumber(const QString &number);

    // --- Finding and locking -----------------------------------------------------
    // True when a header of that year holds the stored number under the type,
    // or under another progressive type that numbers in the same series: the
    // types of one series share its numbers, so a number one holds is taken.
    bool NumberTaken(const QString &year, const QString &type, const QString &storedNumber);
    // The type code of the header that makes the number taken (the type's own
    // first); none when it is free.
    std::optional<QString> NumberHolder(const QString &year, const QString &type, const QString &storedNumber);
    // The description of a document type (DOC00); empty when there is none.
    QString TypeDescription(const QString &type);
    // True when a header with that year, type and stored number exists; DocT00 is then on it.
    bool FindDocument(const QString &year, const QString &type, const QString &number);
    // Takes (or already holds) the lock on a header; false when it is missing or
    // another workstation holds it.
    bool LockDocument(qint64 numero);
    // Releases the lock on a header; false when it is missing or was not held.
    bool UnlockDocument(qint64 numero);
    // True when another workstation holds the header's lock.
    bool IsDocumentLockedByOther(qint64 numero);

    // --- The open document ----------------------------------------------------------
    // Makes `numero` the open document: its lock taken in one step (refused
    // when another workstation holds it), the previous document's lock
    // released, its lines loaded into the working copy, the session values set
    // (Calcolato as the header's CALCOLATO).
    bool OpenDocument(qint64 previous, qint64 numero, const QString &type, const QString &typeDescription,
                      bool vatInclusive);
    // Closes the open document without saving it: its lock released, its
    // working lines emptied and no document open (NrInt -1, unchanged), as
    // when the stored documents were replaced under it.
    void CloseDocument();
    // Writes the open document's working lines back with their stock
    // movements, and into its header CALCOLATO and the values its
    // recalculations computed since the last save (TDati::workingTotals()).
    bool SaveDocument();
    // Whether the last SaveDocument that failed said why itself (a refusal or
    // an error shown): its callers then add no generic message of their own.
    bool SaveFailureShown() const { return m_saveFailureShown; }
    // Deletes a stored document that no other workstation has open, taking
    // its lines' stock movements back, in one transaction. A read-only
    // document, or one booked in the due dates or the books, is refused
    // (DocumentHold) before anything is written. True when it was deleted.
    bool DeleteDocument(qint64 numero);
    // Appends the lines of a stored document to a line table (the working copy).
    void ImportDocLines(qint64 source, qint64 target, int &lineCounter, bool sourceVatInclusive, bool selective,
                        bool markImported, bool addReference, engine::Dataset &targetLines,
                        const QString &defaultCounterAccount, const QString &targetCurrency,
                        const QString &sourceTypeDescription);

    // Records a source line that a selective import took, marked at the next save.
    void TakeSourceLine(qint64 source, double riga);
    // Whether a source (or one of its lines) waits for the open document's save.
    bool IsSourcePending(qint64 source) const;
    bool IsSourceLinePending(qint64 source, double riga) const;
    QList<qint64> PendingSources() const;
    // Forgets what the open document took over (another document is opened or made).
    void DiscardPendingSources() { m_pending.clear(); }

    // --- Queries ------------------------------------------------------------------
    bool IsInvoiceType(qint64 numero);
    bool IsDeliveryNoteType(qint64 numero);
    // Whether the current DocT00 row has any address data.
    bool HeaderHasAddress();

    // --- Hooks --------------------------------------------------------------------
    // The selective import dialog (it adds the chosen lines itself).
    std::function<void(const SelectiveImport &)> selectiveImport;
    // Called between the writes of a save or a delete with the step's name;
    // tests throw from it to check that nothing half-happens.
    std::function<void(const QString &)> faultInjection;

private:
    struct Header;
    std::optional<Header> readHeader(qint64 numero);
    // The stored header's fields by upper-case name, as their fields read them.
    QVariantMap storedHeader(qint64 numero);
    // Removes lines appended to the working copy by this import.
    static void dropAppendedLines(engine::Dataset &lines, const QList<engine::Bookmark> &appended);
    QString lockKeyOf(qint64 rowid) const;
    bool holdsHeader(qint64 numero, qint64 rowid);
    void positionHeader(qint64 numero);
    void clearOpenDocument();
    void showDocumentActions();
    void refreshBrowsing();
    void step(const QString &name);
    std::unique_ptr<Stock> stockFor(const Header &header, const std::optional<StockCausal> &causal,
                                    platform::IUserInteraction *warnings);
    // What a save or a delete does to the years after the document's.
    std::unique_ptr<StockMoveAcrossYears> stockMoveAcrossYears(platform::IUserInteraction *warnings);
    QString seriesKey(const QString &type, const QString &year, bool *progressive, bool *found);
    void loadWorkingCopy(qint64 numero);
    void markPendingSources(qint64 target, const QSet<qint64> &serverMarked);
    QSet<qint64> markPendingSourcesOnServer(qint64 target);

    TDati &m_dati;
    TDatiTmp &m_tmp;
    engine::Database &m_db;
    engine::RecordLocks &m_locks;
    DocumentSession &m_session;
    platform::IUserInteraction *m_ui;
    bool m_saveFailureShown = false;
    // The lock key taken for each header, so that a lock is released even
    // when its row has gone.
    QHash<qint64, QString> m_lockKeys;
    QMap<qint64, PendingSource> m_pending;
};

} // namespace core
