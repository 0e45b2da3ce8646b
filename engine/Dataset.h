#pragma once

#include "engine/EngineError.h"
#include "engine/Field.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

class DataSource;

// The silent abort: thrown by Abort() inside an event handler, it cancels the
// operation under way. Whoever runs user actions catches it and shows nothing.
class AbortException : public std::exception {
public:
    const char *what() const noexcept override { return "Operazione annullata"; }
};
[[noreturn]] void Abort();

// One row of a dataset: data values in field order, then calculated ones.
struct Record {
    qint64 rowid = 0;          // the row's identity in its store (0 = not stored)
    std::vector<QVariant> values;
    // The store's stamp when the row was read (see storeStamp()); -1 unknown.
    qint64 readStamp = -1;
};

// A position that a dataset can return to.
struct Bookmark {
    qint64 rowid = 0;
    bool valid = false;
};

// The dataset model of the suite: states, navigation, editing with the old
// class library's events in their order, calculated and look-up fields,
// filters, bookmarks, locate and look-up. Subclasses provide the rows: a
// catalogue table read lazily in index order (Table), a query result (Query),
// a table of the in-memory database (MemTable).
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert, CalcFields };
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    using NotifyEvent = std::function<void(Dataset &)>;
    using FilterEvent = std::function<bool(Dataset &)>;

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    QString name() const { return objectName(); }
    void setName(const QString &name) { setObjectName(name); }

    // Fields. Data fields come from the store when the dataset opens (or from
    // the definitions made at run time); calculated and look-up fields are
    // added by the owner before opening.
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int index) const { return *m_fields[size_t(index)]; }
    Field *findField(const QString &name) const;
    // Changes whenever the fields change, and differs between datasets: a
    // field found while it is the same is still that field.
    quint64 fieldsGeneration() const { return m_fieldsGeneration; }
    Field &fieldByName(const QString &name) const; // throws "Campo %1 non trovato."
    QList<Field *> fields() const;
    Field &addCalculatedField(const QString &name, FieldType type, int size = 0, int decimals = 0);
    Field &addLookupField(const QString &name, FieldType type, int size, const Field::Lookup &lookup);
    void removeCalculatedFields();

    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty();
    int recordCount();
    int recNo(); // 1-based; 0 when empty
    void setRecNo(int recNo);

    // Editing. Insert and Append start a new record (placed by the store's
    // order once posted); Post writes it; Cancel drops the changes; Remove
    // deletes the current record.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    // Posts a pending edit, or drops it when nothing was changed; does
    // nothing in browse state.
    void checkBrowseMode();
    // Whether the record being edited or inserted was changed: the values
    // onNewRecord gives a new record do not count.
    bool isModified() const { return m_modified; }
    // Whether the record being inserted was started by append() (it goes at
    // the end) rather than insert() (at the current position).
    bool isAppending() const { return m_appending; }
    void appendRecord(const QVariantList &values);
    // Counts the records started by append() or insert(): a record being
    // inserted is the same one while this stays the same.
    quint64 insertSerial() const { return m_insertSerial; }
    // Counts the edits started by edit(): a record being edited is in the
    // same edit while this stays the same.
    quint64 editSerial() const { return m_editSerial; }

    // Moves to the first record from the start whose fields equal the values.
    bool locate(const QString &keyFields, const QVariantList &values, int options = 0);
    // Reads fields of the record whose key fields equal the values, without moving.
    // One result field gives its value; several give a QVariantList; none found
    // gives a null value.
    QVariant lookup(const QString &keyFields, const QVariantList &values,
                    const QString &resultFields);

    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark &bookmark);
    bool bookmarkValid(const Bookmark &bookmark);
    // The current row as read (an empty record when there is none), to come
    // back to with gotoRow().
    Record currentRow() const;
    // Lands on a row kept from currentRow(), without reading it again while
    // it is still what is stored: read in the store's current transaction,
    // with nothing changed since but other rows posted by this dataset.
    // Otherwise it reads the row as gotoBookmark() does, and throws as it
    // does when the row is gone.
    void gotoRow(Record row);

    // While off, the calculated fields are not computed when a new record
    // starts or a field of the record being edited changes (they still are
    // when rows are read). On by default.
    void setAutoCalcFields(bool on) { m_autoCalcFields = on; }
    bool autoCalcFields() const { return m_autoCalcFields; }

    // A filter handler that keeps or hides each record while the dataset is filtered.
    FilterEvent onFilterRecord;
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }

    // While controls are disabled the dataset tells its data sources nothing;
    // enabling them again tells them everything changed.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Reads the rows again, staying on the current record when it still exists.
    void refresh();

    // The record at a position (1-based), with its calculated fields, without
    // moving the current record: what a grid reads. Null out of range.
    const Record *recordAt(int recNo);
    // The current record (for grids and controls); null when empty or inactive.
    const Record *currentRecord() const;
    // Whether the current record is the one at `recNo` (cheap when known).
    int currentRecNoIfKnown() const { return m_recNo; }
    // A field of a record read by recordAt() as the field shows it.
    QString displayText(const Record &record, int field);

    // Called by a data-aware control, while handling updateRecord(), whose
    // pending input cannot be written (it has told the user why): the post or
    // scroll under way stops with a silent abort and the edit is kept.
    void rejectRecordUpdate() { m_updateRejected = true; }

    // Events, in the old class library's order.
    NotifyEvent beforeOpen, afterOpen, beforeClose, afterClose;
    NotifyEvent beforeInsert, afterInsert, onNewRecord;
    NotifyEvent beforeEdit, afterEdit;
    NotifyEvent beforePost, afterPost;
    NotifyEvent beforeCancel, afterCancel;
    NotifyEvent beforeDelete, afterDelete;
    NotifyEvent beforeScroll, afterScroll;
    NotifyEvent onCalcFields;
    NotifyEvent afterRefresh;

    // Whether the store accepts changes.
    virtual bool canModify() const { return true; }
    bool isReadOnly() const { return m_readOnly || !canModify(); }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Used by Field.
    QVariant activeValue(int index) const;
    void setActiveValue(int index, const QVariant &value);

Q_SIGNALS:
    void stateChanged();
    // The rows changed as a whole (open, close, refresh, filter, post, delete).
    void dataSetChanged();
    // A value of the current record changed (field index; -1 for all).
    void recordChanged(int field);
    // The current record moved.
    void currentChanged();
    // Asks data-aware controls to write their pending input into the fields;
    // sent at the start of post() and when a scroll or refresh leaves the edit.
    void updateRecord();

protected:
    // What a store provides. Positions are by the store's order.
    // Rows after (or, backwards, before) `from`, or from the start (end) when null.
    virtual std::vector<Record> fetchPage(const Record *from, bool forward, int limit) = 0;
    // Rows from a 0-based offset in order.
    virtual std::vector<Record> fetchAt(int offset, int limit) = 0;
    virtual int countRows() = 0;
    // How many rows come before the record in the store's order.
    virtual int countBefore(const Record &record) = 0;
    // The stored row with this identity, read again.
    virtual std::optional<Record> fetchRow(qint64 rowid) = 0;
    // A stamp that stays the same while no stored row can have changed: a row
    // whose readStamp equals it now is still what is stored, and is not read
    // again. -1 when the store cannot tell (rows are then always read again).
    virtual qint64 storeStamp() const { return -1; }
    // Write a record; return its identity after the write.
    virtual qint64 storeInsert(const Record &record) = 0;
    virtual void storeUpdate(const Record &before, const Record &after) = 0;
    // Whether every stored row is in the dataset but for the filter (no
    // range or condition a changed row could leave): only then is a row kept
    // or written landed on without asking the store.
    virtual bool storeShowsEveryRow() const { return false; }
    // The row as stored by storeUpdate(before, after) when the store knows it
    // without reading it again, `before` having been what was stored at
    // `stampBefore` (the storeStamp() just before the write); its readStamp
    // is the stamp now. None when the store cannot tell.
    virtual std::optional<Record> storedUpdate(const Record &before, const Record &after, qint64 stampBefore)
    {
        Q_UNUSED(before)
        Q_UNUSED(after)
        Q_UNUSED(stampBefore)
        return std::nullopt;
    }
    virtual void storeDelete(const Record &record) = 0;
    // Open the store and define the data fields (through addDataField).
    virtual void openStore() = 0;
    virtual void closeStore() = 0;
    // The values a record just started takes from the store (a detail's key
    // from its master), by field index: set before onNewRecord, also in
    // read-only fields, and no change of the person's.
    virtual std::vector<std::pair<int, QVariant>> newRecordValues() const { return {}; }
    // Whether a post only keeps the record aside for now (the rows of a
    // master not yet stored): beforePost then waits until the record is
    // written, through writeHeldRecord().
    virtual bool holdsRows() const { return false; }
    // Writes a record kept aside to the store as its post would: beforePost
    // on it, its required fields, the store's insert. The dataset is in
    // browse state and stays so, on the record where it stands.
    qint64 writeHeldRecord(Record record);
    // Called before a record is started, put in edit or deleted (after a
    // pending edit was posted), before the handlers of the change run.
    virtual void aboutToChange() {}
    // Counts the record being edited as changed by the person (a change kept
    // aside elsewhere that its post writes).
    void markModified()
    {
        if (m_state == State::Edit || m_state == State::Insert)
            m_modified = true;
    }

    // For subclasses that define their data fields.
    Field &addDataField(const FieldDef &def);
    void clearDataFields();
    int dataFieldCount() const { return m_dataFieldCount; }
    // Makes a record with the calculated and look-up values computed.
    void calculate(Record &record);
    // Tells data sources and grids that the rows changed.
    void notifyDataSetChanged();
    // Reads the rows again from the start, as after opening (`rows` read at once).
    void resetToFirst(int rows = JumpPageSize);
    // Runs a move of the current record between the scroll events.
    void doScroll(const std::function<void()> &move);
    // Makes the stored row with this identity the current one.
    void positionOn(qint64 rowid);
    // Makes a row just read from the store (filter and calculated fields not
    // yet applied) the current one.
    void positionOnRow(Record row);
    // Makes a row that the filter has accepted the current one.
    void landOn(Record row);
    // Makes the first of rows just read from the store (the landing row, then
    // those after it in order) the current one, keeping the others as its page.
    void positionOnRows(std::vector<Record> rows);
    void emitCurrentChanged();

    // Rows read at a time: opening reads only the first row; a jump to an
    // end (first, last) or a nearest seek reads the row it lands on and the
    // screenful beyond it (FirstPageSize rows, about what a grid shows) in one
    // read; moving on reads FirstPageSize rows, and each further page twice
    // as many as the one before, up to PageSize. So a grid that shows a page
    // after a jump reads about that page, and a loop over a whole table reads
    // it in large pages.
    static constexpr int PageSize = 256;
    static constexpr int FirstPageSize = 40;
    static constexpr int JumpPageSize = 1;
    static constexpr int LandingPageSize = 1 + FirstPageSize;

private:
    friend class Field;
    friend class DataSource;

    void requireActive() const;
    void requireBrowse(const char *operation);
    void setState(State state);
    bool accept(Record &record); // filter
    std::vector<Record> fetchFiltered(const Record *from, bool forward, int limit);

    void startNew(bool append);
    // Throws when a required field of the record being posted is empty.
    void checkRequired() const;
    Record blankRecord() const;
    void emitRecordChanged(int field);
    void emitStateChanged();
    void registerSource(DataSource *source);
    void unregisterSource(DataSource *source);
    void invalidateCaches();
    int takePageSize();
    void requestUpdateRecord();
    // Whether a row read earlier is still what is stored (see gotoRow()).
    bool isCurrent(const Record &row) const;
    void noteOwnUpdate(qint64 stampBefore, qint64 stampAfter, qint64 rowid);

    std::vector<std::unique_ptr<Field>> m_fields;
    // Field index by the name as asked (-1: no such field); emptied when the fields change.
    mutable QHash<QString, int> m_fieldByName;
    quint64 m_fieldsGeneration = 0;
    int m_dataFieldCount = 0;
    State m_state = State::Inactive;
    std::vector<Record> m_page; // rows around the current one, in order
    int m_pos = -1;             // index of the current row in m_page
    bool m_bof = true;
    bool m_eof = true;
    int m_recNo = -1;           // -1 when unknown
    int m_count = -1;           // -1 when unknown
    int m_nextPageSize = FirstPageSize; // rows the next page read takes
    Record m_edit;              // the record being edited or inserted
    Record *m_calcRecord = nullptr; // the record whose calculated fields are computed
    bool m_modified = false;
    bool m_appending = false;
    quint64 m_insertSerial = 0;
    quint64 m_editSerial = 0;
    bool m_filtered = false;
    bool m_readOnly = false;
    bool m_autoCalcFields = true;
    int m_disableCount = 0;
    bool m_pendingChange = false;
    bool m_updateRejected = false;
    // This dataset's updates that were each the one change of the store at
    // their stamp, in a row: a row read at one of these stamps is still what
    // is stored while the store's stamp is `now`, unless a later one of them
    // wrote it.
    struct OwnUpdates {
        qint64 now = -1;
        QHash<qint64, int> step;    // stamp → its place in the run
        QHash<qint64, int> written; // rowid → place of its last update
    } m_ownUpdates;
    // Window of rows read for recordAt().
    int m_windowOffset = -1;
    std::vector<Record> m_window;
    QList<DataSource *> m_sources;
};

// A field named once and found again only when the dataset or its fields
// change: for handlers that read fields by name on every row.
class FieldRef {
public:
    explicit FieldRef(const char *name) : m_name(name) {}
    // The field in `d`, or null when it has none.
    Field *in(const Dataset &d) const
    {
        if (d.fieldsGeneration() != m_generation) {
            m_field = d.findField(QString::fromLatin1(m_name));
            m_generation = d.fieldsGeneration();
        }
        return m_field;
    }

private:
    const char *m_name;
    mutable Field *m_field = nullptr;
    mutable quint64 m_generation = 0;
};

// Connects a dataset to data-aware widgets and to detail datasets, and tells
// them of changes.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(Dataset *dataset = nullptr, QObject *parent = nullptr);
    ~DataSource() override;

    Dataset *dataset() const { return m_dataset; }
    void setDataset(Dataset *dataset);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void dataSetChanged();
    void recordChanged(int field);
    void currentChanged();
    void stateChanged();
    void updateRecord();

private:
    friend class Dataset;
    Dataset *m_dataset = nullptr;
    bool m_enabled = true;
};

} // namespace engine
