/*
 * Data module of the cash book: it owns the tables of movements, areas, objects, means,
 * instalments, documents and clients, a document query, and the handlers the tables call back.
 * Movements open through openContab, which turns the date range of View into a condition. Areas,
 * objects and means are read and extended as vocabularies, matched through core::ListedCode.
 * Instalments are shown per document: openInstalments stores the document key, which
 * ScadenzeFilterRecord compares with each row until closeInstalments. PostTypedMovement raises a
 * flag for one post, so TContabBeforePost applies the typed-movement checks only then.
 */
#include "cashbook/Dati.h"

#include "core/ListedCode.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Query.h"
#include "engine/Table.h"

namespace cashbook {

using engine::Dataset;

// EUR from the euro date on, that day included; a movement the day before, or with either date
// invalid, gets LIT.
QString CurrencyFor(const QDate &dtem, const QDate &euroDate)
{
    return dtem.isValid() && euroDate.isValid() && dtem >= euroDate ? QStringLiteral("EUR")
                                                                      : QStringLiteral("LIT");
}

// The tables are children of this object, so the handlers capturing this never outlive it. Doc00
// and Cli00 are opened read-only.
TDati::TDati(engine::Database &db, QObject *parent) : QObject(parent), m_db(db)
{
    setObjectName(QStringLiteral("Dati"));
    TContab = makeTable(QStringLiteral("TContab"), QStringLiteral("MOVIMENT.DBF"), QStringLiteral("DTEM"));
    TAree = makeTable(QStringLiteral("TAree"), QStringLiteral("AREE.DBF"), QStringLiteral("AREA"));
    TOggetti = makeTable(QStringLiteral("TOggetti"), QStringLiteral("OGGETTI.DBF"), QStringLiteral("OGGETTI"));
    TMezzi = makeTable(QStringLiteral("TMezzi"), QStringLiteral("MEZZI.DBF"), QStringLiteral("MEZZ"));
    Scadenze = makeTable(QStringLiteral("Scadenze"), QStringLiteral("scadenze.DBF"), QStringLiteral("IMPORT"));
    Doc00 = makeTable(QStringLiteral("Doc00"), QStringLiteral("DOC00.DBF"), QStringLiteral("DOC"), true);
    Cli00 = makeTable(QStringLiteral("Cli00"), QStringLiteral("CLI00.DBF"), QStringLiteral("RAGIONE"), true);
    Query = new engine::Query(db, this);
    Query->setObjectName(QStringLiteral("Query"));
    // :tipo is left for the caller to bind.
    Query->setSql(QStringLiteral("select * from doct00\nwhere tipodoc=:tipo"));

    // TS is one character, filled by TContabCalcFields from SOSPESO.
    TContab->addCalculatedField(QStringLiteral("TS"), engine::FieldType::Char, 1);
    TContab->onCalcFields = [this](Dataset &ds) { TContabCalcFields(ds); };
    TContab->afterInsert = [this](Dataset &ds) { TContabAfterInsert(ds); };
    TContab->afterEdit = [this](Dataset &ds) { TContabAfterEdit(ds); };
    TContab->beforePost = [this](Dataset &ds) { TContabBeforePost(ds); };
    Scadenze->onFilterRecord = [this](Dataset &ds) { return ScadenzeFilterRecord(ds); };
    Scadenze->beforePost = [this](Dataset &ds) { ScadenzeBeforePost(ds); };

    DSContab = new engine::DataSource(TContab, this);
    DSScadenze = new engine::DataSource(Scadenze, this);
}

TDati::~TDati() = default;

// Parented to this object, so each table is deleted with the module.
engine::Table *TDati::makeTable(const QString &name, const QString &fileName, const QString &index,
                                bool readOnly)
{
    auto *t = new engine::Table(m_db, this);
    t->setObjectName(name);
    t->setTableName(fileName);
    t->setIndexName(index);
    t->setReadOnly(readOnly);
    return t;
}

void TDati::openContab()
{
    // Closed first so that the condition is in place when the table opens again; the CIFR display
    // format is set again after each opening.
    TContab->close();
    applyView();
    TContab->open();
    TContab->fieldByName(QStringLiteral("CIFR")).setDisplayFormat(QLatin1String(core::DisplayFormat2));
}

// BETWEEN includes both ends of the range.
void TDati::applyView()
{
    // The view limits the rows by date with bound values: the same rows that
    // MovementView::accepts keeps, read straight in date order.
    if (const auto range = View.range())
        TContab->setCondition(QStringLiteral("\"DTEM\" BETWEEN ? AND ?"), {range->first, range->second});
    else
        TContab->clearCondition();
}

// A separate table object, so reading the list never moves TAree's cursor; the names come in the
// order of the AREA index.
QStringList TDati::areas() const
{
    engine::Table t(m_db);
    t.setTableName(QStringLiteral("AREE.DBF"));
    t.setIndexName(QStringLiteral("AREA"));
    t.open();
    QStringList list;
    for (t.first(); !t.eof(); t.next())
        list << t.fieldByName(QStringLiteral("AREA")).asString();
    return list;
}

QStringList TDati::means() const
{
    engine::Table t(m_db);
    t.setTableName(QStringLiteral("MEZZI.DBF"));
    t.setIndexName(QStringLiteral("MEZZ"));
    t.open();
    QStringList list;
    for (t.first(); !t.eof(); t.next())
        list << t.fieldByName(QStringLiteral("MEZZ")).asString();
    return list;
}

// Text that matches a listed area in another form is replaced by the listed code; otherwise its
// trimmed text is used.
QStringList TDati::objectsOf(const QString &area) const
{
    // The objects of the listed area that the text names.
    const QString key = core::ListedCode(areas(), area).value_or(area.trimmed());
    QStringList list;
    // An empty key gives an empty list without opening the table.
    if (key.isEmpty())
        return list;
    engine::Table t(m_db);
    t.setTableName(QStringLiteral("OGGETTI.DBF"));
    t.setIndexName(QStringLiteral("OGGETTI"));
    t.setCondition(QStringLiteral("\"AREA\" = ?"), {key});
    t.open();
    for (t.first(); !t.eof(); t.next())
        list << t.fieldByName(QStringLiteral("OGGE")).asString();
    return list;
}

void TDati::addToVocabularies(const QString &area, const QString &object, const QString &means)
{
    // A text typed with other blanks or letters of another case is the
    // listed one, never a second entry beside it.
    const QString a = core::ListedCode(areas(), area).value_or(area.trimmed());
    // Objects are matched only among those of the resolved area, so the same text can name
    // different objects in different areas.
    const QString o = core::ListedCode(objectsOf(a), object).value_or(object.trimmed());
    const QString m = core::ListedCode(this->means(), means).value_or(means.trimmed());
    // The three inserts share one transaction; the commit is reached only if every lookup and post
    // went through.
    engine::Transaction tx(m_db);
    auto addIfMissing = [this](const QString &file, const QString &index, const QStringList &fields,
                               const QVariantList &values) {
        engine::Table t(m_db);
        t.setTableName(file);
        t.setIndexName(index);
        t.open();
        // An entry already found on the index with these values is left alone, so repeated calls
        // add nothing.
        if (t.findKey(values))
            return;
        t.append();
        for (int i = 0; i < fields.size(); ++i)
            t.fieldByName(fields.at(i)).setValue(values.at(i));
        t.post();
    };
    if (!a.isEmpty())
        addIfMissing(QStringLiteral("AREE.DBF"), QStringLiteral("AREA"), {QStringLiteral("AREA")}, {a});
    // An object is stored under its area, so it needs both.
    if (!a.isEmpty() && !o.isEmpty())
        addIfMissing(QStringLiteral("OGGETTI.DBF"), QStringLiteral("OGGETTI"),
                     {QStringLiteral("AREA"), QStringLiteral("OGGE")}, {a, o});
    if (!m.isEmpty())
        addIfMissing(QStringLiteral("MEZZI.DBF"), QStringLiteral("MEZZ"), {QStringLiteral("MEZZ")}, {m});
    tx.commit();
    // Open vocabulary tables are refreshed so they show the entries just added.
    for (engine::Table *t : {TAree, TOggetti, TMezzi}) {
        if (t->isActive())
            t->refresh();
    }
}

void TDati::openInstalments(const QString &tipoDoc, const QString &anno, const QString &nmro)
{
    // Padded to widths 2, 4 and 10 before ScadenzeFilterRecord compares them with the stored
    // fields.
    ScadTipoDoc = core::PadLeft(tipoDoc, 2);
    ScadAnno = core::PadLeft(anno, 4);
    ScadNmro = core::PadLeft(nmro, 10);
    // Closed and reopened so that the filter runs on a fresh open with the new key.
    Scadenze->close();
    Scadenze->setFiltered(true);
    Scadenze->open();
}

void TDati::closeInstalments()
{
    // Filtering is turned off first, so the next opening shows every instalment.
    Scadenze->setFiltered(false);
    Scadenze->close();
}

void TDati::TContabCalcFields(Dataset &ds)
{
    // "S" for a suspended movement, empty otherwise.
    ds.fieldByName(QStringLiteral("TS"))
        .setValue(ds.fieldByName(QStringLiteral("SOSPESO")).asBoolean() ? QStringLiteral("S") : QString());
}

void TDati::TContabAfterInsert(Dataset &ds)
{
    // A new movement starts not suspended. The detail form gets false for an insert and true for
    // an edit, and only when ShowDetail is on and a callback is set.
    ds.fieldByName(QStringLiteral("SOSPESO")).setValue(false);
    if (ShowDetail && showDetailForm)
        showDetailForm(false);
}

void TDati::TContabAfterEdit(Dataset &)
{
    if (ShowDetail && showDetailForm)
        showDetailForm(true);
}

void TDati::PostTypedMovement()
{
    if (!TContab->isEditing())
        return;
    // The flag is cleared on both paths, a failed post included, so a later post from elsewhere
    // does not get the typed-movement checks.
    m_postingTyped = true;
    try {
        TContab->post();
    } catch (...) {
        m_postingTyped = false;
        throw;
    }
    m_postingTyped = false;
}

void TDati::TContabBeforePost(Dataset &ds)
{
    if (m_postingTyped) {
        const engine::Field &cifr = ds.fieldByName(QStringLiteral("CIFR"));
        // A movement is its amount: one typed without it is not kept.
        if (cifr.isNull())
            throw engine::EngineError(MissingAmount);
        // A zero amount passes only with a description in SPEC.
        if ((cifr.isNull() || cifr.asFloat() == 0) && ds.fieldByName(QStringLiteral("SPEC")).asString().trimmed().isEmpty())
            throw engine::EngineError(QStringLiteral("Il movimento non ha né importo né descrizione e non viene "
                                                     "registrato.\nScrivere l'importo o la descrizione, oppure "
                                                     "scegliere Annulla."));
    }
    // Area, object and means are kept as their vocabularies keep them,
    // without surrounding blanks, so that " CASA" and "CASA" are one area.
    for (const char *name : {"AREA", "OGGE", "MEZZ"}) {
        engine::Field &f = ds.fieldByName(QLatin1String(name));
        // Only a field that really has leading or trailing blanks is written.
        if (!f.isNull() && f.asString() != f.asString().trimmed())
            f.setValue(f.asString().trimmed());
    }
    engine::Field &valuta = ds.fieldByName(QStringLiteral("VALUTA"));
    // A blank currency is filled from the movement date: EUR on or after EuroDate, LIT before it
    // or with no date.
    if (valuta.asString().trimmed().isEmpty())
        valuta.setValue(CurrencyFor(ds.fieldByName(QStringLiteral("DTEM")).asDate(), EuroDate));
}

namespace {

// Text made only of blanks counts as empty.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// Refused only when all three fields are blank; any one of them set is enough to keep the
// instalment.
void TDati::ScadenzeBeforePost(Dataset &ds)
{
    // An instalment belongs to its document's movement through these three
    // fields; one without them would show under every movement typed by hand.
    if (isBlank(ds.fieldByName(QStringLiteral("TIPODOC")).asString())
        && isBlank(ds.fieldByName(QStringLiteral("ANNO")).asString())
        && isBlank(ds.fieldByName(QStringLiteral("NMRO")).asString()))
        throw engine::EngineError(QStringLiteral(
            "La scadenza non appartiene a nessun documento importato (mancano tipo, anno e numero): "
            "non viene registrata."));
}

bool TDati::ScadenzeFilterRecord(Dataset &ds)
{
    // A movement typed by hand has no document, so no instalments.
    if (isBlank(ScadTipoDoc) && isBlank(ScadAnno) && isBlank(ScadNmro))
        return false;
    // Stored text keeps its leading blanks and loses its trailing ones.
    auto same = [&ds](const char *field, const QString &value) {
        QString stored = ds.fieldByName(QLatin1String(field)).asString();
        QString wanted = value;
        // Trailing blanks are dropped on both sides, so "FA" matches "FA  ", while leading blanks
        // still have to match.
        while (stored.endsWith(QLatin1Char(' ')))
            stored.chop(1);
        while (wanted.endsWith(QLatin1Char(' ')))
            wanted.chop(1);
        return stored == wanted;
    };
    // All three fields must match for the instalment to show.
    return same("TIPODOC", ScadTipoDoc) && same("ANNO", ScadAnno) && same("NMRO", ScadNmro);
}

} // namespace cashbook
