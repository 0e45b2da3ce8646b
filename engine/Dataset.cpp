/*
 * Keeps a cursor over a store's rows: a page of records (m_page) with a position in it, an edit
 * buffer (m_edit) for inserts and edits, and a window of rows by position that recordAt() fills.
 * Navigation reads the store in pages by key, from one row in one direction, through
 * fetchFiltered(). Each row gets its calculated and lookup fields from calculate(), and accept()
 * drops the rows the filter rejects. post() writes the buffer through storeInsert() or
 * storeUpdate(), then lands on the stored row again. Signals are held while controls are disabled,
 * and DataSource passes the dataset's signals on while it is enabled.
 */
#include "engine/Dataset.h"

#include "engine/WriteRules.h"

#include <algorithm>
#include <atomic>

namespace engine {

// Stops the current operation by throwing AbortException. requestUpdateRecord() uses it when an
// update of the record was rejected.
void Abort()
{
    throw AbortException();
}

namespace {

// Splits a ';'-separated list of field names and trims each one, so "Code; Name" gives ["Code",
// "Name"].
QStringList splitFields(const QString &fields)
{
    QStringList out;
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << f.trimmed();
    return out;
}

// Compares a stored value a with a searched key b. Two nulls match, and a null matches an empty
// text. When either side is text, both are compared as text, and partial means a starts with b.
// Dates come next, then bools, then numbers as doubles, so an int 3 matches a double 3.0. Because
// text is checked first, a date compared with a text key is compared as text.
bool sameValue(const QVariant &a, const QVariant &b, bool caseInsensitive, bool partial)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn) {
        // A blank text key matches a NULL text, as a blank field reads empty.
        const QString as = an ? QString() : a.toString();
        const QString bs = bn ? QString() : b.toString();
        return (an && bn) || (as.isEmpty() && bs.isEmpty());
    }
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        const QString as = a.toString(), bs = b.toString();
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return partial ? as.startsWith(bs, cs) : as.compare(bs, cs) == 0;
    }
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    return a.toDouble() == b.toDouble();
}

} // namespace

// ---- construction and fields ---------------------------------------------

namespace {

// Generations of field sets, unique in the process: a FieldRef never takes
// one dataset's fields for another's.
quint64 nextFieldsGeneration()
{
    // Counts up for the whole process, starting at 1, and is safe to call from any thread.
    static std::atomic<quint64> last{0};
    return ++last;
}

[[noreturn]] void rowNotFound()
{
    throw EngineError(QStringLiteral("Record non trovato."), EngineError::Kind::NotFound);
}

} // namespace

// Each dataset starts with a field generation of its own.
Dataset::Dataset(QObject *parent) : QObject(parent), m_fieldsGeneration(nextFieldsGeneration()) {}

Dataset::~Dataset()
{
    // Clears each source's pointer back to this dataset, so a DataSource that outlives it does not
    // unregister from a dataset that is gone.
    for (DataSource *s : m_sources)
        s->m_dataset = nullptr;
}

Field *Dataset::findField(const QString &name) const
{
    // The names asked for are few and asked again on every row: each spelling
    // is matched once, then found by hash.
    if (const auto it = m_fieldByName.constFind(name); it != m_fieldByName.constEnd())
        return *it >= 0 ? m_fields[size_t(*it)].get() : nullptr;
    // A missing name is cached as -1, so asking again for an unknown name costs no new scan. The
    // cache is keyed by exact spelling, so "code" and "CODE" are two entries, and it is cleared
    // whenever the field list changes its indexes.
    int found = -1;
    for (const auto &f : m_fields) {
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) {
            found = f->index();
            break;
        }
    }
    m_fieldByName.insert(name, found);
    return found >= 0 ? m_fields[size_t(found)].get() : nullptr;
}

Field &Dataset::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    throw EngineError(QStringLiteral("Campo %1 non trovato in %2.").arg(name, objectName()),
                      EngineError::Kind::NotFound);
}

QList<Field *> Dataset::fields() const
{
    QList<Field *> out;
    for (const auto &f : m_fields)
        out << f.get();
    return out;
}

// Calculated fields go at the end, after the data fields, with the current size as their index.
// They can only be added while the dataset is closed, because every record holds one value per
// field.
Field &Dataset::addCalculatedField(const QString &name, FieldType type, int size, int decimals)
{
    if (isActive())
        throw EngineError(QStringLiteral("Impossibile aggiungere campi a un archivio aperto."));
    m_fields.push_back(std::make_unique<Field>(*this, int(m_fields.size()),
                                               FieldDef{name, type, size, decimals},
                                               FieldKind::Calculated));
    m_fieldByName.clear();
    // Any change to the field set takes a new generation and clears the name cache, so old indexes
    // are never trusted.
    m_fieldsGeneration = nextFieldsGeneration();
    return *m_fields.back();
}

// The field is made as a calculated field and then turned into a lookup. calculate() fills it from
// lookup().dataset.
Field &Dataset::addLookupField(const QString &name, FieldType type, int size,
                               const Field::Lookup &lookup)
{
    Field &f = addCalculatedField(name, type, size);
    f.m_kind = FieldKind::Lookup;
    f.setLookup(lookup);
    return f;
}

void Dataset::removeCalculatedFields()
{
    if (isActive())
        throw EngineError(QStringLiteral("Impossibile togliere campi da un archivio aperto."));
    // Calculated fields always sit after the data fields, so removing them leaves the data fields'
    // indexes as they were.
    m_fields.erase(std::remove_if(m_fields.begin(), m_fields.end(),
                                  [](const auto &f) { return f->isCalculated(); }),
                   m_fields.end());
    m_fieldByName.clear();
    m_fieldsGeneration = nextFieldsGeneration();
}

// The new data field goes after the existing data fields but before the calculated ones. For
// example, with data fields A and B and calculated C at index 2, adding D gives A, B, D, C, and C
// becomes 3. This is why every index is numbered again.
Field &Dataset::addDataField(const FieldDef &def)
{
    auto field = std::make_unique<Field>(*this, m_dataFieldCount, def, FieldKind::Data);
    m_fields.insert(m_fields.begin() + m_dataFieldCount, std::move(field));
    ++m_dataFieldCount;
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
    m_fieldByName.clear();
    m_fieldsGeneration = nextFieldsGeneration();
    return *m_fields[size_t(m_dataFieldCount - 1)];
}

void Dataset::clearDataFields()
{
    // Keeps the calculated fields and numbers them again from 0. open() calls this before
    // openStore().
    m_fields.erase(m_fields.begin(), m_fields.begin() + m_dataFieldCount);
    m_dataFieldCount = 0;
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
    m_fieldByName.clear();
    m_fieldsGeneration = nextFieldsGeneration();
}

// ---- active record ---------------------------------------------------------

const Record *Dataset::currentRecord() const
{
    // Returns null when there is no position: the dataset is closed, empty, or past a removed last
    // row.
    if (m_pos < 0 || m_pos >= int(m_page.size()))
        return nullptr;
    return &m_page[size_t(m_pos)];
}

QVariant Dataset::activeValue(int index) const
{
    // The order of precedence is: first a record being calculated, filtered or displayed
    // (m_calcRecord), then the edit buffer while editing, then the current row. This is how a
    // field reads the right record inside calculate(), accept() and displayText().
    const Record *r = nullptr;
    if (m_calcRecord)
        r = m_calcRecord;
    else if (m_state == State::Edit || m_state == State::Insert)
        r = &m_edit;
    else
        r = currentRecord();
    if (!r || index < 0 || index >= int(r->values.size()))
        return {};
    return r->values[size_t(index)];
}

void Dataset::setActiveValue(int index, const QVariant &value)
{
    Field &f = field(index);
    // While a record is being calculated, only calculated fields may be written, and a null is
    // stored as an invalid QVariant.
    if (m_calcRecord) {
        if (!f.isCalculated())
            throw EngineError(QStringLiteral("Il campo %1 non può essere modificato qui.").arg(f.name()));
        m_calcRecord->values[size_t(index)] = value.isNull() ? QVariant() : f.normalized(value);
        return;
    }
    if (m_state != State::Edit && m_state != State::Insert)
        throw EngineError(QStringLiteral("%1 non è in modifica o inserimento.").arg(objectName()));
    // A read-only field refuses a value unless it is calculated.
    if (f.isReadOnly() && !f.isCalculated())
        throw EngineError(QStringLiteral("Il campo %1 è di sola lettura.").arg(f.name()));
    m_edit.values[size_t(index)] = f.normalized(value);
    m_modified = true;
    // Only a change to a data field recalculates the record, so a handler that sets a calculated
    // field does not start another calculation.
    if (!f.isCalculated() && m_autoCalcFields)
        calculate(m_edit);
    emitRecordChanged(index);
}

void Dataset::calculate(Record &record)
{
    // Rows read with only their data values are widened here to one value per field.
    if (int(record.values.size()) < fieldCount())
        record.values.resize(size_t(fieldCount()));
    if (m_dataFieldCount == fieldCount())
        return;
    Record *saved = m_calcRecord;
    m_calcRecord = &record;
    try {
        // Calculated values are cleared first so that none left over from an earlier calculation
        // shows. Lookups are filled before onCalcFields runs, so the handler can read them.
        for (int i = m_dataFieldCount; i < fieldCount(); ++i)
            record.values[size_t(i)] = QVariant();
        for (int i = m_dataFieldCount; i < fieldCount(); ++i) {
            Field &f = field(i);
            if (f.kind() != FieldKind::Lookup || !f.lookup().dataset)
                continue;
            QVariantList key;
            // The key values are read through m_calcRecord, so they come from this record. A key
            // field that does not exist makes fieldByName() throw.
            for (const QString &k : splitFields(f.lookup().keyFields))
                key << fieldByName(k).value();
            record.values[size_t(i)] =
                f.lookup().dataset->lookup(f.lookup().lookupKeyFields, key, f.lookup().resultField);
        }
        if (onCalcFields)
            onCalcFields(*this);
    } catch (...) {
        // m_calcRecord is restored even on a throw. A saved earlier value lets calculations nest.
        m_calcRecord = saved;
        throw;
    }
    m_calcRecord = saved;
}

bool Dataset::accept(Record &record)
{
    // The record is calculated before the filter runs, so the filter can read calculated fields.
    // Rows the filter drops are calculated too.
    calculate(record);
    if (!m_filtered || !onFilterRecord)
        return true;
    Record *saved = m_calcRecord;
    m_calcRecord = &record;
    bool keep = false;
    try {
        keep = onFilterRecord(*this);
    } catch (...) {
        m_calcRecord = saved;
        throw;
    }
    m_calcRecord = saved;
    return keep;
}

// Reads up to limit accepted rows starting after from (null means from the end in that direction).
// Pages are read until limit rows are kept or a short page shows the end. For example, with a
// limit of 50 and a filter that keeps 10 rows per page, it reads five pages. Without a filter, the
// first page either fills the result or ends the loop.
std::vector<Record> Dataset::fetchFiltered(const Record *from, bool forward, int limit)
{
    std::vector<Record> out;
    std::optional<Record> cursor;
    const Record *at = from;
    for (;;) {
        std::vector<Record> page = fetchPage(at, forward, limit);
        if (page.empty())
            return out;
        // Only a filter can leave a full page short: then the next page starts after this one.
        if (m_filtered && onFilterRecord && int(page.size()) >= limit) {
            // The last row is copied before the page's records are moved out, so at still points
            // to a valid row for the next read.
            cursor = page.back();
            at = &*cursor;
        }
        for (Record &r : page) {
            if (accept(r)) {
                out.push_back(std::move(r));
                if (int(out.size()) >= limit)
                    return out;
            }
        }
        if (int(page.size()) < limit)
            return out;
    }
}

// ---- state and notifications ---------------------------------------------

void Dataset::setState(State state)
{
    // Signals only a real change of state.
    if (m_state == state)
        return;
    m_state = state;
    emitStateChanged();
}

void Dataset::emitStateChanged()
{
    // Each of these helpers sends its signal at once. While controls are disabled, it only marks a
    // change as pending, and enableControls() then sends one dataSetChanged and one stateChanged
    // in place of all the held signals.
    if (m_disableCount == 0)
        Q_EMIT stateChanged();
    else
        m_pendingChange = true;
}

void Dataset::emitRecordChanged(int field)
{
    if (m_disableCount == 0)
        Q_EMIT recordChanged(field);
    else
        m_pendingChange = true;
}

void Dataset::emitCurrentChanged()
{
    if (m_disableCount == 0)
        Q_EMIT currentChanged();
    else
        m_pendingChange = true;
}

void Dataset::notifyDataSetChanged()
{
    // The caches are dropped even while signals are held, so no later read sees an old count or
    // window.
    invalidateCaches();
    if (m_disableCount == 0)
        Q_EMIT dataSetChanged();
    else
        m_pendingChange = true;
}

void Dataset::invalidateCaches()
{
    // A count of -1 means it is counted again on the next recordCount(). A window offset of -1
    // means there is no window.
    m_count = -1;
    m_windowOffset = -1;
    m_window.clear();
}

void Dataset::disableControls()
{
    // Disabling nests. Each disableControls() needs its own enableControls().
    ++m_disableCount;
}

void Dataset::enableControls()
{
    // An extra enable is ignored. Held recordChanged and currentChanged signals are not sent one
    // by one; listeners get the full dataSetChanged instead.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_pendingChange) {
        m_pendingChange = false;
        Q_EMIT dataSetChanged();
        Q_EMIT stateChanged();
    }
}

void Dataset::requireActive() const
{
    if (!isActive())
        throw EngineError(QStringLiteral("Operazione non ammessa su un archivio chiuso (%1).").arg(objectName()));
}

// ---- open and close --------------------------------------------------------

void Dataset::open()
{
    // Opening an open dataset does nothing.
    if (isActive())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    // The data fields are cleared before the store is opened, then the first page is read in
    // Browse state.
    clearDataFields();
    openStore();
    invalidateCaches();
    m_state = State::Browse;
    m_modified = false;
    resetToFirst();
    // Sent directly, whatever the disable count is.
    Q_EMIT stateChanged();
    notifyDataSetChanged();
    if (afterOpen)
        afterOpen(*this);
    // Landing on the first row counts as a scroll, so afterScroll runs after afterOpen.
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::close()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    // A pending edit or insert is dropped without being posted.
    m_state = State::Inactive;
    m_page.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_recNo = -1;
    m_edit = Record();
    m_modified = false;
    closeStore();
    invalidateCaches();
    emitStateChanged();
    notifyDataSetChanged();
    if (afterClose)
        afterClose(*this);
}

void Dataset::resetToFirst(int rows)
{
    // Reads rows from the start. The page sizes begin again from FirstPageSize, and the record
    // number is known to be 1. eof is set only when nothing passes.
    invalidateCaches();
    m_nextPageSize = FirstPageSize;
    std::vector<Record> page = fetchFiltered(nullptr, true, rows);
    m_page = std::move(page);
    m_pos = m_page.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_page.empty();
    m_recNo = m_page.empty() ? 0 : 1;
}

// ---- navigation ------------------------------------------------------------

void Dataset::requireBrowse(const char *operation)
{
    // The operation name is unused. checkBrowseMode() posts or cancels any pending edit before the
    // move.
    Q_UNUSED(operation)
    requireActive();
    checkBrowseMode();
}

// The order is: beforeScroll, the move, currentChanged, afterScroll. A throwing beforeScroll stops
// the move before anything changes.
void Dataset::doScroll(const std::function<void()> &move)
{
    requireBrowse("scroll");
    if (beforeScroll)
        beforeScroll(*this);
    move();
    emitCurrentChanged();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::first()
{
    doScroll([this] { resetToFirst(LandingPageSize); });
}

void Dataset::last()
{
    // Reads the last rows backwards from the end and reverses them into ascending order. The
    // record number is known only when the count is cached; -1 leaves it for recNo() to work out.
    doScroll([this] {
        m_nextPageSize = FirstPageSize;
        std::vector<Record> page = fetchFiltered(nullptr, false, LandingPageSize);
        std::reverse(page.begin(), page.end());
        m_page = std::move(page);
        m_pos = int(m_page.size()) - 1;
        m_eof = true;
        m_bof = m_page.empty();
        m_recNo = m_page.empty() ? 0 : (m_count >= 0 ? m_count : -1);
    });
}

void Dataset::next()
{
    doScroll([this] {
        if (m_page.empty()) {
            m_eof = true;
            return;
        }
        // Inside the page it only moves the position. At the end of the page it reads the next
        // page after the last row, by key, with a growing size.
        if (m_pos + 1 < int(m_page.size())) {
            ++m_pos;
        } else {
            std::vector<Record> page = fetchFiltered(&m_page.back(), true, takePageSize());
            if (page.empty()) {
                // At the end, the position stays on the last row and only eof is set.
                m_eof = true;
                return;
            }
            m_page = std::move(page);
            m_pos = 0;
        }
        m_bof = false;
        m_eof = false;
        // The record number is kept up to date only while it is known.
        if (m_recNo > 0)
            ++m_recNo;
    });
}

void Dataset::prior()
{
    doScroll([this] {
        if (m_page.empty()) {
            m_bof = true;
            return;
        }
        if (m_pos > 0) {
            --m_pos;
        } else {
            // Reads backwards from the first row of the page, reverses the rows, and lands on the
            // last of them, which is the row just before.
            std::vector<Record> page = fetchFiltered(&m_page.front(), false, takePageSize());
            if (page.empty()) {
                m_bof = true;
                return;
            }
            std::reverse(page.begin(), page.end());
            m_page = std::move(page);
            m_pos = int(m_page.size()) - 1;
        }
        m_bof = false;
        m_eof = false;
        if (m_recNo > 1)
            --m_recNo;
    });
}

// Steps one row at a time with signals held, so listeners get one dataSetChanged and one
// stateChanged at the end. beforeScroll and afterScroll still run at every step. Returns the steps
// actually taken: moveBy(5) with 3 rows ahead returns 3.
int Dataset::moveBy(int distance)
{
    int moved = 0;
    disableControls();
    try {
        while (distance > 0 && !m_eof) {
            next();
            if (!m_eof)
                ++moved;
            --distance;
        }
        while (distance < 0 && !m_bof) {
            prior();
            if (!m_bof)
                --moved;
            ++distance;
        }
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
    return moved;
}

bool Dataset::isEmpty()
{
    requireActive();
    // A new record being inserted counts as content. Otherwise, empty means no row passed the
    // filter.
    if (m_state == State::Insert)
        return false;
    return m_page.empty();
}

int Dataset::recordCount()
{
    requireActive();
    if (m_count < 0) {
        // With a filter, every row is read through the filter (and calculated) to count the ones
        // kept. Otherwise countRows() does the count. Each following read starts after the last
        // row kept, so rows rejected at the end of a page are read again.
        if (m_filtered && onFilterRecord) {
            int n = 0;
            std::optional<Record> cursor;
            for (;;) {
                std::vector<Record> page = fetchFiltered(cursor ? &*cursor : nullptr, true, PageSize);
                n += int(page.size());
                if (int(page.size()) < PageSize)
                    break;
                cursor = page.back();
            }
            m_count = n;
        } else {
            m_count = countRows();
        }
    }
    return m_count;
}

int Dataset::recNo()
{
    requireActive();
    const Record *cur = currentRecord();
    if (!cur)
        return 0;
    // Worked out only when unknown (-1). With a filter, the kept rows are counted up to the
    // current rowid, and a row no longer kept gives 0. Otherwise it is the number of rows before
    // this one plus 1.
    if (m_recNo < 0) {
        if (m_filtered && onFilterRecord) {
            int n = 0;
            std::optional<Record> cursor;
            bool found = false;
            while (!found) {
                std::vector<Record> page = fetchFiltered(cursor ? &*cursor : nullptr, true, PageSize);
                for (const Record &r : page) {
                    ++n;
                    if (r.rowid == cur->rowid) {
                        found = true;
                        break;
                    }
                }
                if (page.size() < size_t(PageSize))
                    break;
                cursor = page.back();
            }
            m_recNo = found ? n : 0;
        } else {
            m_recNo = countBefore(*cur) + 1;
        }
    }
    return m_recNo;
}

void Dataset::setRecNo(int recNo)
{
    requireBrowse("recno");
    // Numbers below 1 mean the first record. A number past the end lands on the last record.
    if (recNo < 1)
        recNo = 1;
    const Record *target = recordAt(recNo);
    if (!target) {
        last();
        return;
    }
    const qint64 rowid = target->rowid;
    // The target is read again by rowid, so the record landed on is what is stored now.
    doScroll([this, rowid, recNo] {
        positionOn(rowid);
        m_recNo = recNo;
        m_bof = recNo == 1;
    });
}

const Record *Dataset::recordAt(int recNo)
{
    if (!isActive() || recNo < 1)
        return nullptr;
    const int offset = recNo - 1;
    if (m_windowOffset < 0 || offset < m_windowOffset
        || offset >= m_windowOffset + int(m_window.size())) {
        // The window holds PageSize rows and starts a quarter page before the target, so nearby
        // moves either way are served from it. For example, were PageSize 100, recNo 500 gives
        // offset 499 and start 474, which covers offsets 474 to 573.
        const int start = std::max(0, offset - PageSize / 4);
        std::vector<Record> rows;
        const Record *cur = currentRecord();
        const int at = m_recNo - 1;
        if (cur && m_recNo > 0 && at >= start && at < start + PageSize) {
            // The window holds the current record, whose place is known: read it
            // by key from there (no scan from the start, and the current record
            // shows on its own row whatever other workstations did meanwhile).
            const int before = at - start;
            std::vector<Record> back;
            if (before > 0)
                back = fetchFiltered(cur, false, before);
            if (int(back.size()) == before) {
                rows.reserve(size_t(PageSize));
                for (auto it = back.rbegin(); it != back.rend(); ++it)
                    rows.push_back(std::move(*it));
                rows.push_back(*cur);
                std::vector<Record> ahead = fetchFiltered(cur, true, PageSize - before - 1);
                for (Record &r : ahead)
                    rows.push_back(std::move(r));
                m_window = std::move(rows);
                m_windowOffset = start;
                const int i = offset - m_windowOffset;
                return i >= 0 && i < int(m_window.size()) ? &m_window[size_t(i)] : nullptr;
            }
            // Fewer rows before it than its place says: read by position.
        }
        // With a filter, the scan starts from the first row and counts the kept rows, keeping
        // those from start on.
        if (m_filtered && onFilterRecord) {
            int n = 0;
            std::optional<Record> cursor;
            for (;;) {
                std::vector<Record> page = fetchFiltered(cursor ? &*cursor : nullptr, true, PageSize);
                for (Record &r : page) {
                    if (n >= start && int(rows.size()) < PageSize)
                        rows.push_back(std::move(r));
                    ++n;
                }
                if (int(rows.size()) >= PageSize || page.size() < size_t(PageSize))
                    break;
                cursor = page.back();
            }
        } else {
            rows = fetchAt(start, PageSize);
            // Rows read by position do not pass through accept(), so they get their calculated
            // fields here.
            for (Record &r : rows)
                calculate(r);
        }
        m_window = std::move(rows);
        m_windowOffset = start;
    }
    const int i = offset - m_windowOffset;
    if (i < 0 || i >= int(m_window.size()))
        return nullptr;
    return &m_window[size_t(i)];
}

// A row that is gone puts the dataset back on its first row.
void Dataset::positionOn(qint64 rowid)
{
    std::optional<Record> row = fetchRow(rowid);
    if (!row) {
        resetToFirst();
        return;
    }
    positionOnRow(std::move(*row));
}

void Dataset::positionOnRow(Record row)
{
    // A row the filter rejects puts the dataset back on its first row.
    if (!accept(row)) {
        resetToFirst();
        return;
    }
    landOn(std::move(row));
}

void Dataset::landOn(Record row)
{
    // A jump reads only the row itself; moving on reads the pages around it.
    m_page.clear();
    m_page.push_back(std::move(row));
    m_pos = 0;
    m_bof = false;
    m_eof = false;
    // The record number becomes unknown, to be worked out by recNo() when asked. The page sizes
    // begin again from the smallest.
    m_recNo = -1;
    m_nextPageSize = FirstPageSize;
}

void Dataset::positionOnRows(std::vector<Record> rows)
{
    // The first row is the one landed on and must pass the filter. The rows after it are kept only
    // if they pass.
    if (rows.empty() || !accept(rows.front())) {
        resetToFirst();
        return;
    }
    std::vector<Record> page;
    page.reserve(rows.size());
    page.push_back(std::move(rows.front()));
    for (size_t i = 1; i < rows.size(); ++i)
        if (accept(rows[i]))
            page.push_back(std::move(rows[i]));
    m_page = std::move(page);
    m_pos = 0;
    m_bof = false;
    m_eof = false;
    m_recNo = -1;
    m_nextPageSize = FirstPageSize;
}

int Dataset::takePageSize()
{
    const int size = m_nextPageSize;
    // The sizes double up to PageSize: with a first size of 16 and a cap of 100, the reads are 16,
    // 32, 64, 100, 100.
    m_nextPageSize = std::min(PageSize, m_nextPageSize * 2);
    return size;
}

QString Dataset::displayText(const Record &record, int field)
{
    // An index outside the field list or the record gives empty text.
    if (field < 0 || field >= fieldCount() || field >= int(record.values.size()))
        return {};
    // Field::displayText() reads the active record: point it at this one for the call.
    Record *saved = m_calcRecord;
    m_calcRecord = const_cast<Record *>(&record);
    QString text;
    try {
        text = this->field(field).displayText();
    } catch (...) {
        m_calcRecord = saved;
        throw;
    }
    m_calcRecord = saved;
    return text;
}

// ---- editing ---------------------------------------------------------------

Record Dataset::blankRecord() const
{
    Record r;
    // Every field is null, and the rowid is left at its default.
    r.values.resize(size_t(fieldCount()));
    return r;
}

void Dataset::requestUpdateRecord()
{
    // Sent even while controls are disabled: input typed by the user is never dropped.
    m_updateRejected = false;
    // Listeners answer this signal by writing their pending input into the record. If
    // m_updateRejected is set while the signal runs, the operation that asked is stopped with
    // Abort().
    Q_EMIT updateRecord();
    if (m_updateRejected) {
        m_updateRejected = false;
        Abort();
    }
}

void Dataset::checkBrowseMode()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert) {
        requestUpdateRecord();
        // An edit nobody changed is cancelled rather than posted, so a new record left untouched
        // is never stored.
        if (m_modified)
            post();
        else
            cancel();
    }
}

void Dataset::startNew(bool append)
{
    requireActive();
    if (isReadOnly())
        throw EngineError(QStringLiteral("%1 è di sola lettura.").arg(objectName()));
    // Any pending edit is ended before aboutToChange() and the before-handlers run.
    checkBrowseMode();
    aboutToChange();
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    m_appending = append;
    ++m_insertSerial;
    m_edit = blankRecord();
    m_modified = false;
    setState(State::Insert);
    try {
        // The starting values from newRecordValues() are normalized by their fields, and nulls
        // stay invalid.
        for (const auto &[index, value] : newRecordValues())
            m_edit.values[size_t(index)] = value.isNull() ? QVariant() : field(index).normalized(value);
        if (m_autoCalcFields)
            calculate(m_edit);
        if (onNewRecord)
            onNewRecord(*this);
        // The values a new record starts with are not a change of the
        // person's: left untouched, the record is dropped, not stored.
        m_modified = false;
    } catch (...) {
        // If anything fails, the dataset goes back to Browse with no record being edited.
        m_edit = Record();
        m_modified = false;
        setState(State::Browse);
        throw;
    }
    emitRecordChanged(-1);
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::append()
{
    startNew(true);
}

void Dataset::insert()
{
    startNew(false);
}

void Dataset::edit()
{
    requireActive();
    // Already editing or inserting: it does nothing. With no current record, editing becomes an
    // insert.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (!currentRecord()) {
        insert();
        return;
    }
    if (isReadOnly())
        throw EngineError(QStringLiteral("%1 è di sola lettura.").arg(objectName()));
    aboutToChange();
    // Checked again after aboutToChange(). With no current record by then, it inserts.
    if (!currentRecord()) {
        insert();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    // Read the row again so that the edit starts from what is stored now,
    // unless it was read in the store's current transaction with nothing
    // changed since (a jump to a row, then its edit, read it once).
    Record &shown = m_page[size_t(m_pos)];
    if (isCurrent(shown)) {
        calculate(shown);
    } else if (std::optional<Record> fresh = fetchRow(shown.rowid)) {
        calculate(*fresh);
        m_page[size_t(m_pos)] = std::move(*fresh);
    }
    m_edit = *currentRecord();
    m_modified = false;
    ++m_editSerial;
    setState(State::Edit);
    emitRecordChanged(-1);
    if (afterEdit)
        afterEdit(*this);
}

void Dataset::post()
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    requestUpdateRecord();
    // beforePost is skipped for datasets that hold their rows.
    if (beforePost && !holdsRows())
        beforePost(*this);
    checkRequired();
    qint64 rowid = 0;
    // The row as now stored, when the store knows it without a read.
    std::optional<Record> stored;
    if (m_state == State::Insert) {
        // If storeInsert() or storeUpdate() throws, the state and the buffer are left as they
        // were, so the edit can be corrected and posted again.
        rowid = storeInsert(m_edit);
    } else {
        rowid = m_edit.rowid;
        const Record &before = *currentRecord();
        // The stamp before the write is taken only when the store shows every row and the shown
        // row is still current. The stored row may then come back without a read, and
        // noteOwnUpdate() records the step, so other rows read at earlier stamps stay current.
        const qint64 stampBefore = storeShowsEveryRow() && isCurrent(before) ? storeStamp() : -1;
        storeUpdate(before, m_edit);
        if (stampBefore != -1)
            stored = storedUpdate(before, m_edit, stampBefore);
        if (stored)
            noteOwnUpdate(stampBefore, stored->readStamp, rowid);
    }
    m_edit = Record();
    m_modified = false;
    m_state = State::Browse;
    invalidateCaches();
    // The dataset lands on the row as stored. A row the filter now rejects puts it back on the
    // first row.
    if (stored)
        positionOnRow(std::move(*stored));
    else
        positionOn(rowid);
    emitStateChanged();
    notifyDataSetChanged();
    emitCurrentChanged();
    if (afterPost)
        afterPost(*this);
}

void Dataset::checkRequired() const
{
    // Only data fields are checked. A null, or text made only of blanks such as "  ", fails a
    // required field.
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const Field &f = field(i);
        if (f.isRequired() && (m_edit.values[size_t(i)].isNull()
                               || (isTextType(f.type()) && m_edit.values[size_t(i)].toString().trimmed().isEmpty())))
            throw EngineError(QStringLiteral("Il campo %1 deve avere un valore.").arg(f.displayLabel()),
                              EngineError::Kind::Constraint);
    }
}

// Inserts a record while the dataset stays in Browse, without moving the position. The rowid is
// cleared so the store makes a new row. beforePost and the required-field check see the record as
// the one being posted, and Back restores Browse even on a throw. Returns the new rowid.
qint64 Dataset::writeHeldRecord(Record record)
{
    requireActive();
    if (m_state != State::Browse)
        throw EngineError(QStringLiteral("Operazione non ammessa durante una modifica (%1).").arg(objectName()));
    // The record is the one being posted while its handlers run, then the
    // dataset is back where it stood, whatever happens.
    record.rowid = 0;
    m_edit = std::move(record);
    m_modified = true;
    m_state = State::Insert;
    const struct Back {
        Dataset &d;
        ~Back()
        {
            d.m_edit = Record();
            d.m_modified = false;
            d.m_state = State::Browse;
        }
    } back{*this};
    if (beforePost)
        beforePost(*this);
    checkRequired();
    return storeInsert(m_edit);
}

void Dataset::cancel()
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    // The buffer is dropped and nothing reaches the store.
    m_edit = Record();
    m_modified = false;
    setState(State::Browse);
    emitRecordChanged(-1);
    if (afterCancel)
        afterCancel(*this);
}

void Dataset::remove()
{
    requireActive();
    // Removing a new record that was never stored only cancels it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (!currentRecord())
        throw EngineError(QStringLiteral("Operazione non ammessa su un archivio vuoto."));
    if (isReadOnly())
        throw EngineError(QStringLiteral("%1 è di sola lettura.").arg(objectName()));
    // A pending edit of the row is dropped before the row is deleted.
    if (m_state == State::Edit)
        cancel();
    aboutToChange();
    if (!currentRecord())
        throw EngineError(QStringLiteral("Operazione non ammessa su un archivio vuoto."));
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const Record victim = *currentRecord();
    // The record that follows takes its place; the one before when it was the last.
    std::optional<qint64> follower;
    // The neighbours are found by the victim's key before it is deleted. The next row is
    // preferred, and the previous one is used only when there is no next.
    if (m_pos + 1 < int(m_page.size())) {
        follower = m_page[size_t(m_pos + 1)].rowid;
    } else {
        std::vector<Record> after = fetchFiltered(&victim, true, 1);
        if (!after.empty())
            follower = after.front().rowid;
    }
    std::optional<qint64> predecessor;
    if (!follower) {
        if (m_pos > 0) {
            predecessor = m_page[size_t(m_pos - 1)].rowid;
        } else {
            std::vector<Record> before = fetchFiltered(&victim, false, 1);
            if (!before.empty())
                predecessor = before.front().rowid;
        }
    }
    storeDelete(victim);
    invalidateCaches();
    if (follower) {
        const int recNo = m_recNo;
        positionOn(*follower);
        // The next row takes the deleted row's place, so it keeps its record number.
        m_recNo = recNo;
    } else if (predecessor) {
        positionOn(*predecessor);
        // The previous row was the new last row, so eof is set.
        m_eof = true;
    } else {
        m_page.clear();
        m_pos = -1;
        m_bof = m_eof = true;
        m_recNo = 0;
    }
    notifyDataSetChanged();
    emitCurrentChanged();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::appendRecord(const QVariantList &values)
{
    // The values fill the data fields in order. Extra values are ignored, and missing ones keep
    // the starting values. A failure cancels the insert and then rethrows.
    append();
    try {
        for (int i = 0; i < values.size() && i < m_dataFieldCount; ++i)
            field(i).setValue(values[i]);
        post();
    } catch (...) {
        if (m_state == State::Insert)
            cancel();
        throw;
    }
}

// ---- locate, look-up, bookmarks, filter -----------------------------------

bool Dataset::locate(const QString &keyFields, const QVariantList &values, int options)
{
    requireBrowse("locate");
    const QStringList names = splitFields(keyFields);
    // An empty key list finds nothing and does not move.
    if (names.isEmpty())
        return false;
    QList<int> indexes;
    for (const QString &n : names)
        indexes << fieldByName(n).index();
    const bool ci = options & CaseInsensitive;
    const bool partial = options & PartialKey;
    std::optional<Record> cursor;
    for (;;) {
        // Scans the kept rows from the first, page by page. A key field with no value given is
        // compared with null. The first row where every field matches is landed on; partial and
        // case-insensitive matching apply to every key field.
        std::vector<Record> page = fetchFiltered(cursor ? &*cursor : nullptr, true, PageSize);
        for (const Record &r : page) {
            bool match = true;
            for (int i = 0; i < indexes.size() && match; ++i)
                match = sameValue(r.values[size_t(indexes[i])], i < values.size() ? values[i] : QVariant(), ci, partial);
            if (match) {
                doScroll([this, &r] { positionOnRow(r); });
                return true;
            }
        }
        if (page.size() < size_t(PageSize))
            return false;
        cursor = page.back();
    }
}

QVariant Dataset::lookup(const QString &keyFields, const QVariantList &values,
                         const QString &resultFields)
{
    // Finds the first kept row with these values and does not move. The match is exact and
    // case-sensitive. One result field gives its value, several give a list, and an empty result
    // list gives an empty list. No match gives null.
    requireActive();
    const QStringList names = splitFields(keyFields);
    QList<int> indexes;
    for (const QString &n : names)
        indexes << fieldByName(n).index();
    QList<int> results;
    for (const QString &n : splitFields(resultFields))
        results << fieldByName(n).index();
    std::optional<Record> cursor;
    for (;;) {
        std::vector<Record> page = fetchFiltered(cursor ? &*cursor : nullptr, true, PageSize);
        for (const Record &r : page) {
            bool match = true;
            for (int i = 0; i < indexes.size() && match; ++i)
                match = sameValue(r.values[size_t(indexes[i])], i < values.size() ? values[i] : QVariant(), false, false);
            if (match) {
                if (results.size() == 1)
                    return r.values[size_t(results.first())];
                QVariantList out;
                for (int i : results)
                    out << r.values[size_t(i)];
                return out;
            }
        }
        if (page.size() < size_t(PageSize))
            return {};
        cursor = page.back();
    }
}

Bookmark Dataset::bookmark() const
{
    const Record *r = currentRecord();
    // Invalid when there is no current record.
    if (!r)
        return {};
    return {r->rowid, true};
}

bool Dataset::bookmarkValid(const Bookmark &bookmark)
{
    if (!bookmark.valid || !isActive())
        return false;
    // Valid only while the row exists and passes the filter now.
    std::optional<Record> r = fetchRow(bookmark.rowid);
    return r && accept(*r);
}

void Dataset::gotoBookmark(const Bookmark &bookmark)
{
    std::optional<Record> row;
    if (bookmark.valid && isActive())
        row = fetchRow(bookmark.rowid);
    // Fails before any move, so a pending edit stays pending.
    if (!row || !accept(*row))
        rowNotFound();
    // The row just read is the one landed on, unless a pending edit is posted
    // or a handler runs before the move: then it is read again after them.
    const bool readAgain = isEditing() || beforeScroll;
    doScroll([this, bookmark, readAgain, &row] {
        if (readAgain)
            positionOn(bookmark.rowid);
        else
            landOn(std::move(*row));
    });
}

Record Dataset::currentRow() const
{
    const Record *r = currentRecord();
    return r ? *r : Record();
}

void Dataset::gotoRow(Record row)
{
    // A row kept before the fields changed (the dataset closed and opened
    // again) no longer fits them: it is read again.
    const bool fits = row.values.size() == size_t(fieldCount());
    // Lands on the kept row without reading it only when it is still current in the store, nothing
    // runs before the move, and the store shows every row. Otherwise it goes through the bookmark,
    // which reads the row again.
    if (!isActive() || row.rowid == 0 || !fits || isEditing() || beforeScroll || !storeShowsEveryRow()
        || !isCurrent(row)) {
        gotoBookmark(Bookmark{row.rowid, row.rowid != 0});
        return;
    }
    if (!accept(row))
        rowNotFound();
    doScroll([this, &row] { landOn(std::move(row)); });
}

bool Dataset::isCurrent(const Record &row) const
{
    // A stamp of -1 on either side means currency is unknown, so the row is not current.
    if (row.readStamp == -1)
        return false;
    const qint64 now = storeStamp();
    if (now == -1)
        return false;
    if (row.readStamp == now)
        return true;
    // A row read before the latest stamp is still current only if each step since was this
    // dataset's own update and none of them wrote this row. For example, a row is read at 10, then
    // an update of row 7 moves the stamp to 11, giving step {10:0, 11:1} and written {7:1}. Row 5
    // read at 10 is current; row 7 read at 10 is not; row 7 read at 11 is.
    if (now != m_ownUpdates.now)
        return false;
    const auto step = m_ownUpdates.step.constFind(row.readStamp);
    if (step == m_ownUpdates.step.cend())
        return false;
    const auto written = m_ownUpdates.written.constFind(row.rowid);
    return written == m_ownUpdates.written.cend() || *written <= *step;
}

void Dataset::noteOwnUpdate(qint64 stampBefore, qint64 stampAfter, qint64 rowid)
{
    // When the chain of own updates is broken (the stamp before is not the last one noted), it
    // starts again with stampBefore at place 0.
    if (m_ownUpdates.now != stampBefore) {
        m_ownUpdates.step.clear();
        m_ownUpdates.written.clear();
        m_ownUpdates.step.insert(stampBefore, 0);
    }
    const int place = int(m_ownUpdates.step.size());
    m_ownUpdates.step.insert(stampAfter, place);
    m_ownUpdates.written.insert(rowid, place);
    m_ownUpdates.now = stampAfter;
}

void Dataset::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    // When the dataset is open, any pending edit is ended and the rows are read again under the
    // new filter.
    if (isActive()) {
        checkBrowseMode();
        refresh();
    }
}

void Dataset::refresh()
{
    requireActive();
    checkBrowseMode();
    // The pointer is still valid after invalidateCaches(), which leaves the page alone. The
    // dataset stays on the row if it is still there and kept, and goes to the first row otherwise.
    const Record *cur = currentRecord();
    invalidateCaches();
    if (cur)
        positionOn(cur->rowid);
    else
        resetToFirst();
    notifyDataSetChanged();
    emitCurrentChanged();
    if (afterRefresh)
        afterRefresh(*this);
}

// ---- data sources ----------------------------------------------------------

void Dataset::registerSource(DataSource *source)
{
    // A source is registered only once.
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void Dataset::unregisterSource(DataSource *source)
{
    m_sources.removeAll(source);
}

DataSource::DataSource(Dataset *dataset, QObject *parent) : QObject(parent)
{
    setDataset(dataset);
}

DataSource::~DataSource()
{
    if (m_dataset)
        m_dataset->unregisterSource(this);
}

void DataSource::setDataset(Dataset *dataset)
{
    if (m_dataset == dataset)
        return;
    // The old dataset is left completely, both its registration and its signals.
    if (m_dataset) {
        m_dataset->unregisterSource(this);
        disconnect(m_dataset, nullptr, this, nullptr);
    }
    m_dataset = dataset;
    if (m_dataset) {
        m_dataset->registerSource(this);
        // The five signals are passed on only while the source is enabled.
        connect(m_dataset, &Dataset::dataSetChanged, this, [this] {
            if (m_enabled)
                Q_EMIT dataSetChanged();
        });
        connect(m_dataset, &Dataset::recordChanged, this, [this](int f) {
            if (m_enabled)
                Q_EMIT recordChanged(f);
        });
        connect(m_dataset, &Dataset::currentChanged, this, [this] {
            if (m_enabled)
                Q_EMIT currentChanged();
        });
        connect(m_dataset, &Dataset::stateChanged, this, [this] {
            if (m_enabled)
                Q_EMIT stateChanged();
        });
        connect(m_dataset, &Dataset::updateRecord, this, [this] {
            if (m_enabled)
                Q_EMIT updateRecord();
        });
        // A destroyed dataset clears the pointer, so the destructor does not unregister from it.
        connect(m_dataset, &QObject::destroyed, this, [this] { m_dataset = nullptr; });
    }
    // Listeners reload, also when the dataset is set to null.
    Q_EMIT dataSetChanged();
}

void DataSource::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Signals dropped while disabled are not replayed, so enabling asks listeners to reload
    // everything.
    if (enabled)
        Q_EMIT dataSetChanged();
}

} // namespace engine
