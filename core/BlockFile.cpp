/*
 * Writes a dataset's working-line rows to a block file and reads such a file back into a dataset.
 * Format keeps only the known working-line fields, in their declared order, skips the left-out
 * ones, quotes every value through ExchangeText and encodes the comma-separated CRLF text as
 * Windows-1252; Write saves that text through QSaveFile. Load parses the file, maps the header
 * names to fields and appends one record per value line. It skips, and reports in its warnings,
 * lines that are short, that hold a value a field refuses or that throw.
 */
#include "core/BlockFile.h"

#include "core/ExchangeText.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "platform/Windows1252.h"

#include <QFile>
#include <QSaveFile>

namespace core {

namespace {

// The working line's fields in their declared order: the only fields a block holds.
const char *const WorkingLineOrder[] = {
    "AUTOINC", "NUMERO", "RIGA", "LISTEST", "LISTINO", "CODART", "CODARTF", "CODFORN",
    "DESCRIZION", "UM", "QTA", "NPEZZI", "PREZZO", "RICEXT", "SCOEXT", "PREZZO1", "SCONTO1",
    "RICARICO", "IVA", "PREZZO2", "FIX", "IMP", "PREZZO3", "RAEE", "STATO", "CCOMMESSA", "NOTE",
    "CSP", "COSTUNI", "COSTTOT", "UTILE", "UTILEPERC", "NOPRINT", "NOCALC"};

} // namespace

bool BlockFile::IsLeftOut(const QString &fieldName)
{
    static const QStringList leftOut{QStringLiteral("NUMERO"), QStringLiteral("RIGA"), QStringLiteral("AUTOINC"),
                                     QStringLiteral("DISPO"),  QStringLiteral("ORDINE"), QStringLiteral("STATO")};
    // The name is matched after upper-casing, so "numero" is left out too.
    return leftOut.contains(fieldName.toUpper());
}

QStringList BlockFile::FieldOrder(const engine::Dataset &dataset)
{
    // Fields that a window adds to the lines (a grid's picture column) or
    // that a tool adds to its rows are not working-line fields: a reader
    // that finds a name it does not know drops every line.
    QStringList order;
    // Example: a dataset with CODART, QTA and a picture column yields CODART and QTA in the order
    // of the table above, spelled as the dataset names them, with the picture column dropped.
    for (const char *name : WorkingLineOrder)
        if (const engine::Field *f = dataset.findField(QLatin1String(name)))
            order << f->name();
    return order;
}

QByteArray BlockFile::Format(engine::Dataset &dataset)
{
    QList<engine::Field *> fields;
    QStringList header;
    for (const QString &name : FieldOrder(dataset)) {
        // Skipping a field here drops both its header and its values, so each line keeps as many
        // columns as the header.
        if (IsLeftOut(name))
            continue;
        fields << &dataset.fieldByName(name);
        header << ExchangeText::Quote(name);
    }
    QString text = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    // The cursor is bookmarked before the walk over every row and moved back afterwards, but only
    // if that bookmark is still valid.
    const engine::Bookmark place = dataset.bookmark();
    dataset.disableControls();
    try {
        for (dataset.first(); !dataset.eof(); dataset.next()) {
            QStringList values;
            for (const engine::Field *f : fields)
                values << ExchangeText::Quote(f->asString());
            text += values.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
        if (place.valid && dataset.bookmarkValid(place))
            dataset.gotoBookmark(place);
    } catch (...) {
        // On an exception controls are turned back on before rethrowing; the cursor is not moved
        // back in that case.
        dataset.enableControls();
        throw;
    }
    dataset.enableControls();
    return ToWindows1252(text);
}

bool BlockFile::Write(engine::Dataset &dataset, const QString &fileName, QString *error)
{
    try {
        const QByteArray bytes = Format(dataset);
        QSaveFile file(fileName);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any earlier file at that name as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            if (error)
                *error = file.errorString();
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        // Exceptions thrown by Format come back as the error text instead of escaping.
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

BlockFile::LoadResult BlockFile::Load(engine::Dataset &target, const QString &fileName,
                                      const std::function<void(engine::Dataset &)> &finish)
{
    LoadResult result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.warnings << QStringLiteral("Non posso caricare il file blocco.");
        return result;
    }
    QList<ExchangeText::Record> records;
    QString error;
    if (!ExchangeText::Parse(file.readAll(), &records, &error)) {
        result.warnings << QStringLiteral("Non posso caricare il file blocco: %1").arg(error);
        return result;
    }
    // read becomes true once the file has parsed, even if it holds no lines; a file that cannot be
    // opened or parsed leaves it false with a warning.
    result.read = true;
    if (records.isEmpty())
        return result;

    // Column i of a value line goes to fields[i]; nullptr: not read.
    const QStringList names = records.first().items;
    QList<engine::Field *> fields;
    QStringList unknown;
    for (const QString &name : names) {
        const QString upper = name.trimmed().toUpper();
        engine::Field *field = target.findField(name.trimmed());
        // AUTOINC, STATO and calculated fields map to nullptr, so their column is read but never
        // assigned; an unknown name maps to nullptr as well and is listed in the warning.
        if (upper == QLatin1String("AUTOINC") || upper == QLatin1String("STATO")
            || (field && field->isCalculated())) {
            fields << nullptr;
            continue;
        }
        if (!field)
            unknown << name.trimmed();
        fields << field;
    }
    if (!unknown.isEmpty())
        result.warnings << QStringLiteral("Colonne del blocco ignorate: %1.").arg(unknown.join(QStringLiteral(", ")));

    for (qsizetype r = 1; r < records.size(); ++r) {
        const ExchangeText::Record &record = records.at(r);
        // A line with fewer items than the header is dropped; items beyond the header's count are
        // ignored.
        if (record.items.size() < names.size()) {
            result.warnings << QStringLiteral("Riga %1 del blocco scartata: mancano dei valori.").arg(record.line);
            continue;
        }
        try {
            target.append();
            QString bad;
            // Assignment stops at the first value a field refuses, and the half-filled record is
            // then cancelled instead of posted.
            for (qsizetype i = 0; i < fields.size() && bad.isEmpty(); ++i)
                if (fields[i] && !ExchangeText::Assign(*fields[i], record.items.at(i)))
                    bad = names.at(i);
            if (!bad.isEmpty()) {
                target.cancel();
                result.warnings << QStringLiteral("Riga %1 del blocco scartata: valore non valido per %2.")
                                       .arg(record.line)
                                       .arg(bad);
                continue;
            }
            // finish runs on each accepted line just before post, after the file's values are in
            // place.
            if (finish)
                finish(target);
            target.post();
            ++result.added;
        } catch (const std::exception &e) {
            // An exception from append, finish or post cancels the record only if it is still in
            // edit; the line is reported and loading goes on with the next one.
            if (target.isEditing())
                target.cancel();
            result.warnings << QStringLiteral("Riga %1 del blocco scartata: %2").arg(record.line).arg(QString::fromUtf8(e.what()));
        }
    }
    return result;
}

QByteArray BlockFile::ToWindows1252(const QString &text)
{
    return platform::Windows1252::encode(text);
}

} // namespace core
