/*
 * Turns each line of a supplier's fixed-column data file into an Article, and reads such files
 * line by line. At construction, PriceLineReader binds each fixed import field name to its first
 * matching definition. readLine then reads every field in enum order through field() and stops at
 * the first failure, setting a reason. It converts counts and prices with whole() and number() and
 * fills the article. DataFileReader supplies the lines: fill() appends blocks to a buffer and
 * nextBytes() cuts lines from it while counting consumed bytes and lines, so position() can be
 * compared with size().
 */
#include "pricelistimport/PriceLineReader.h"

#include "core/Util.h"
#include "platform/Windows1252.h"

#include <QFileInfo>

#include <cmath>

namespace pricelistimport {

namespace {

// Indexed by the Field enum, so the names must stay in enum order and number FieldCount.
constexpr const char *FieldNames[] = {"SIGLA", "CODPRODUTTORE", "EAN13", "DESCRIZIONE", "UM", "IVA",
                                      "CODVALUTA", "MOLTPRZ", "PRZGROS", "PRZPUB", "FAMSCO",
                                      "QTAMINORD", "STATPROD"};

// An empty line also counts as blank.
bool isBlankLine(QStringView line)
{
    // Blanks, tabs and control characters (the end-of-file mark of old files).
    for (const QChar c : line)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

void setReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

// A plain decimal number: digits with at most one "." or ",".
bool parsePlainDecimal(const QString &text, double &value)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    int points = 0, digits = 0;
    for (const QChar c : std::as_const(t)) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            return false;
    }
    if (points > 1 || digits == 0)
        return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

QString PriceLineReader::fieldName(Field f)
{
    // f must be a real field; FieldCount lies past the end of FieldNames.
    return QLatin1String(FieldNames[f]);
}

PriceLineReader::PriceLineReader(const QList<FieldDefinition> &definitions, const Options &options)
    : m_options(options)
{
    // A name with no definition leaves its slot undefined; with repeated names the first
    // definition in the list wins.
    for (int f = 0; f < FieldCount; ++f) {
        const QString name = fieldName(Field(f));
        for (const FieldDefinition &def : definitions) {
            if (def.name == name) {
                m_slots[size_t(f)] = {true, def, def.kind()};
                break;
            }
        }
    }
}

bool PriceLineReader::field(Field f, QStringView line, QString &value, QString *reason) const
{
    const Slot &s = m_slots[size_t(f)];
    // A field the settings do not define, or whose type is unknown, reads as empty and never fails
    // the line.
    if (!s.defined || s.kind.isNull()) {
        value.clear();
        return true;
    }
    if (!s.def.hasDefault()) {
        // Text fields may be cut short by the line's end, but a number or date field needs the
        // line to reach its last column: a field ending at column 20 on a 19-character line is
        // refused.
        if (s.kind != QLatin1Char('A') && line.size() < s.def.to) {
            setReason(reason, QStringLiteral("riga troppo corta: %1 caratteri, il campo %2 arriva al carattere %3")
                                  .arg(line.size())
                                  .arg(fieldName(f))
                                  .arg(s.def.to));
            return false;
        }
        if (s.kind == QLatin1Char('D')) {
            const QStringView cols = FieldColumns(line, s.def.from, s.def.to);
            // The date is checked before ReadFieldText converts it, so an impossible date such as
            // 20230231 refuses the line; all blanks pass.
            if (!IsValidFileDate(cols, s.def.to - s.def.from + 1)) {
                setReason(reason, QStringLiteral("data non valida nel campo %1: \"%2\"")
                                      .arg(fieldName(f), cols.toString()));
                return false;
            }
        }
    }
    std::optional<QString> text = ReadFieldText(s.def, line, m_options.thousands, m_options.decimal);
    // Only a number field yields no value here.
    if (!text) {
        setReason(reason, QStringLiteral("numero non valido nel campo %1: \"%2\"")
                              .arg(fieldName(f), FieldColumns(line, s.def.from, s.def.to).toString()));
        return false;
    }
    value = std::move(*text);
    return true;
}

bool PriceLineReader::number(Field f, const QString &text, double &value, QString *reason) const
{
    // An undefined field counts as 0; a defined field with empty text fails.
    if (!m_slots[size_t(f)].defined) {
        value = 0;
        return true;
    }
    if (parsePlainDecimal(text, value))
        return true;
    setReason(reason, QStringLiteral("numero non valido nel campo %1: \"%2\"").arg(fieldName(f), text));
    return false;
}

bool PriceLineReader::whole(Field f, const QString &text, qint64 max, qint64 &value, QString *reason) const
{
    double v = 0;
    if (!number(f, text, v, reason))
        return false;
    // parsePlainDecimal accepts no sign, so values are never negative; "2.5" is refused as not
    // whole, and a MOLTPRZ above 32767 as too large.
    if (v != std::floor(v)) {
        setReason(reason, QStringLiteral("il campo %1 non è un numero intero: \"%2\"").arg(fieldName(f), text));
        return false;
    }
    if (v > double(max)) {
        setReason(reason, QStringLiteral("il campo %1 supera %2: \"%3\"").arg(fieldName(f)).arg(max).arg(text));
        return false;
    }
    value = qint64(v);
    return true;
}

PriceLineReader::Result PriceLineReader::read(QStringView line, Article &article, QString *reason) const
{
    return readLine(line, &article, reason);
}

PriceLineReader::Result PriceLineReader::check(QStringView line, QString *reason) const
{
    // The article is built and then dropped, so check and read refuse the same lines with the same
    // reasons.
    Article scratch;
    return readLine(line, &scratch, reason);
}

PriceLineReader::Result PriceLineReader::readLine(QStringView line, Article *a, QString *reason) const
{
    if (isBlankLine(line))
        return Result::Blank;
    QString v[FieldCount];
    // Fields are read in enum order, and the reason is that of the first failing one.
    for (int f = 0; f < FieldCount; ++f)
        if (!field(Field(f), line, v[f], reason))
            return Result::Bad;

    a->codice = v[Sigla] + v[CodProduttore];
    if (a->codice.trimmed().isEmpty()) {
        setReason(reason, QStringLiteral("codice vuoto"));
        return Result::Bad;
    }
    qint64 npezzi = 0, confmin = 0;
    if (!whole(MoltPrz, v[MoltPrz], 32767, npezzi, reason)
        || !whole(QtaMinOrd, v[QtaMinOrd], 2147483647, confmin, reason)
        || !number(PrzGros, v[PrzGros], a->prezzo, reason)
        || !number(PrzPub, v[PrzPub], a->prezzol, reason))
        return Result::Bad;
    a->npezzi = npezzi;
    a->confmin = double(confmin);
    // The discount is a percentage of the two prices: trade 80 and list 100 give (1 - 0.8) * 100 =
    // 20, and a list price of 0 gives 0. A result that is not finite refuses the line instead of
    // being stored.
    a->sconto1 = a->prezzol != 0 ? (1 - a->prezzo / a->prezzol) * 100 : 0;
    if (!std::isfinite(a->sconto1)) {
        setReason(reason, QStringLiteral("sconto non calcolabile dai prezzi PRZGROS e PRZPUB"));
        return Result::Bad;
    }

    // v[Sigla] is copied here and for sigf before it is moved into categoria.
    a->codice2 = m_options.siglaPlusDescription ? v[Sigla] + v[Descrizione] : v[Descrizione];
    a->barcode = std::move(v[Ean13]);
    a->sigf = v[Sigla];
    a->codf = v[CodProduttore];
    a->descrizion = std::move(v[Descrizione]);
    a->um = std::move(v[Um]);
    a->iva = std::move(v[Iva]);
    a->valuta = std::move(v[CodValuta]);
    a->codfss = core::KeepAlphaNum(a->codice);
    a->categoria = std::move(v[Sigla]);
    a->famiglia = std::move(v[FamSco]);
    bool ok = false;
    const int stat = v[StatProd].trimmed().toInt(&ok);
    // STATPROD 1 becomes 2, 3 becomes 1 and 6 becomes 3; any other value or a non-number gives 0.
    a->stato = !ok ? 0 : stat == 1 ? 2 : stat == 3 ? 1 : stat == 6 ? 3 : 0;
    return Result::Article;
}

bool DataFileReader::open(const QString &path)
{
    m_file.setFileName(path);
    m_buffer.clear();
    m_pos = 0;
    m_consumed = 0;
    m_lineNumber = 0;
    m_eof = false;
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    return true;
}

bool DataFileReader::fill()
{
    if (m_eof)
        return false;
    // Bytes already returned are dropped first, so the buffer holds only unread bytes plus the new
    // 1 MiB block.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    constexpr qint64 Block = 1 << 20;
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + Block);
    const qint64 got = m_file.read(m_buffer.data() + old, Block);
    // The buffer shrinks back to the bytes actually read. A read error (-1) is handled like the
    // end of the file: it sets m_eof, after which fill never reads again.
    m_buffer.resize(old + qMax<qint64>(got, 0));
    if (got <= 0)
        m_eof = true;
    return got > 0;
}

bool DataFileReader::nextBytes(QByteArray &line)
{
    if (!m_file.isOpen())
        return false;
    for (;;) {
        // A line longer than the buffered bytes loops back to fill until its LF arrives or the
        // file ends.
        const qsizetype nl = m_buffer.indexOf('\n', m_pos);
        if (nl >= 0) {
            qsizetype end = nl;
            // One CR before the LF is stripped: "a\r\nb" gives "a" with 3 bytes consumed, then "b"
            // with 1.
            if (end > m_pos && m_buffer.at(end - 1) == '\r')
                --end;
            line = m_buffer.mid(m_pos, end - m_pos);
            m_consumed += nl + 1 - m_pos;
            m_pos = nl + 1;
            ++m_lineNumber;
            return true;
        }
        if (!fill()) {
            // Nothing left after a final LF means no extra empty line is returned.
            if (m_pos >= m_buffer.size())
                return false;
            // The last line has no line end.
            qsizetype end = m_buffer.size();
            if (end > m_pos && m_buffer.at(end - 1) == '\r')
                --end;
            line = m_buffer.mid(m_pos, end - m_pos);
            m_consumed += m_buffer.size() - m_pos;
            m_pos = m_buffer.size();
            ++m_lineNumber;
            return true;
        }
    }
}

bool DataFileReader::next(QString &line)
{
    QByteArray bytes;
    if (!nextBytes(bytes))
        return false;
    // Splitting on bytes before decoding works because Windows-1252 encodes every character, LF
    // and CR included, as one byte.
    line = platform::Windows1252::decode(bytes);
    return true;
}

QStringList ReadFirstLines(const QString &path, int count, bool *ok)
{
    QStringList lines;
    DataFileReader reader;
    // ok is false, and no lines are read, for an empty path, a path that is not a regular file, or
    // a file that cannot be opened.
    const bool opened = !path.isEmpty() && QFileInfo(path).isFile() && reader.open(path);
    if (ok)
        *ok = opened;
    QString line;
    while (opened && lines.size() < count && reader.next(line))
        lines << line;
    return lines;
}

} // namespace pricelistimport
