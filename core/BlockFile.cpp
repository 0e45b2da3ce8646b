#include "core/BlockFile.h"

#include "engine/Dataset.h"

#include <QSaveFile>

namespace core {

namespace {

// The working line's fields in their declared order, calculated ones included.
const char *const WorkingLineOrder[] = {
    "AUTOINC", "NUMERO", "RIGA", "LISTEST", "LISTINO", "CODART", "CODARTF", "CODFORN",
    "DESCRIZION", "UM", "QTA", "NPEZZI", "PREZZO", "RICEXT", "SCOEXT", "PREZZO1", "SCONTO1",
    "RICARICO", "IVA", "PREZZO2", "FIX", "IMP", "PREZZO3", "RAEE", "STATO", "CCOMMESSA", "NOTE",
    "CSP", "COSTUNI", "COSTTOT", "UTILE", "UTILEPERC", "NOPRINT", "NOCALC"};

// Windows-1252 characters 0x80 to 0x9F.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('"'), QStringLiteral("''"));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace

bool BlockFile::IsLeftOut(const QString &fieldName)
{
    static const QStringList leftOut{QStringLiteral("NUMERO"), QStringLiteral("RIGA"), QStringLiteral("AUTOINC"),
                                     QStringLiteral("DISPO"),  QStringLiteral("ORDINE"), QStringLiteral("STATO")};
    return leftOut.contains(fieldName.toUpper());
}

QStringList BlockFile::FieldOrder(const engine::Dataset &dataset)
{
    QStringList order;
    QList<engine::Field *> rest = dataset.fields();
    for (const char *name : WorkingLineOrder) {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i]->name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                order << rest[i]->name();
                rest.removeAt(i);
                break;
            }
        }
    }
    for (const engine::Field *f : rest)
        order << f->name();
    return order;
}

QByteArray BlockFile::Format(engine::Dataset &dataset)
{
    QList<engine::Field *> fields;
    QStringList header;
    for (const QString &name : FieldOrder(dataset)) {
        if (IsLeftOut(name))
            continue;
        fields << &dataset.fieldByName(name);
        header << quoted(name);
    }
    QString text = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    const engine::Bookmark place = dataset.bookmark();
    dataset.disableControls();
    try {
        for (dataset.first(); !dataset.eof(); dataset.next()) {
            QStringList values;
            for (const engine::Field *f : fields)
                values << quoted(f->asString());
            text += values.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
        if (place.valid && dataset.bookmarkValid(place))
            dataset.gotoBookmark(place);
    } catch (...) {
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
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            if (error)
                *error = file.errorString();
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

QByteArray BlockFile::ToWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i) {
            if (Cp1252High[i] == u) {
                byte = char(0x80 + i);
                break;
            }
        }
        out += byte;
    }
    return out;
}

} // namespace core
