/*
 * Reads and writes a supplier's price-list settings through an IniFile and turns its field-limit
 * lines into FieldDefinition values that locate and convert one field of a fixed-column data line.
 * ParseFieldDefinition splits a "NAME=from,to,type[,default]" line. ReadFieldText then uses the
 * type's first letter to return a default, plain columns, an implied-decimal number or a converted
 * date. LisSettingsFile getters read the general section with fallbacks. Field lookups parse the
 * limits section again on each call, so they follow the last write made through the setters.
 */
#include "pricelistimport/LisSettings.h"

#include <QDate>
#include <QFile>

namespace pricelistimport {

namespace {

// Only the ASCII digits count, so digits of other scripts are refused as number characters.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Surrounding blanks are ignored; anything that is not a whole int, such as "", "1a" or a value
// out of int range, gives 0.
int toIntOrZero(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Only space and tab are padding; other control characters are not.
bool isBlankChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

// The default is appended only when it is non-empty: from 10, to 19, type "N2" writes "10,19,N2",
// and with default "0,5" writes "10,19,N2,0,5". ParseFieldDefinition reads both back to the same
// values.
QString FieldDefinition::value() const
{
    QString v = QString::number(from) + QLatin1Char(',') + QString::number(to) + QLatin1Char(',') + type;
    if (!defaultValue.isEmpty())
        v += QLatin1Char(',') + defaultValue;
    return v;
}

// Only the first character decides and case matters: "N2" and "Nx" give 'N', while "n2" or "X"
// give a null QChar, which ReadFieldText treats as an unknown field.
QChar FieldDefinition::kind() const
{
    if (type.isEmpty())
        return {};
    const QChar k = type.at(0);
    if (k == QLatin1Char('A') || k == QLatin1Char('N') || k == QLatin1Char('D'))
        return k;
    return {};
}

// Reads the single character after the kind letter: "N2" gives 2, "N" or "N " give 0, and "N12"
// gives 1 since only one digit is read.
int FieldDefinition::decimals() const
{
    if (type.size() < 2 || !isDigit(type.at(1)))
        return 0;
    return type.at(1).unicode() - '0';
}

FieldDefinition ParseFieldDefinition(const QString &line)
{
    FieldDefinition def;
    // Without "=" the whole line is the name and every number stays 0.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    def.name = eq < 0 ? line : line.left(eq);
    const QString rest = eq < 0 ? QString() : line.mid(eq + 1);
    // from, to and type end at the next comma; the default is all that follows
    // the third comma, commas included.
    QString parts[3];
    qsizetype pos = 0;
    // "PRZ=10,19,N2,0,5" yields parts "10", "19" and "N2" with pos just after the third comma, so
    // the default is "0,5"; in "PRZ=10,19,N2" the third part runs to the end of the text.
    for (int i = 0; i < 3; ++i) {
        if (pos > rest.size())
            break;
        const qsizetype comma = rest.indexOf(QLatin1Char(','), pos);
        if (comma < 0) {
            parts[i] = rest.mid(pos);
            // Moving pos past the end marks the text as used up: later parts stay empty and no
            // default is taken.
            pos = rest.size() + 1;
        } else {
            parts[i] = rest.mid(pos, comma - pos);
            pos = comma + 1;
        }
    }
    def.from = toIntOrZero(parts[0]);
    def.to = toIntOrZero(parts[1]);
    def.type = parts[2].trimmed();
    // A trailing comma, as in "10,19,N2,", leaves pos equal to the size and gives an empty
    // default, which hasDefault treats as none.
    if (pos <= rest.size())
        def.defaultValue = rest.mid(pos);
    return def;
}

std::optional<QString> ParseImpliedDecimal(QStringView text, int decimals, const QString &thousands,
                                           const QString &decimal)
{
    // A separator setting of "No", or any text that is not exactly one character, removes nothing.
    const QChar th = thousands.size() == 1 ? thousands.at(0) : QChar();
    const QChar dec = decimal.size() == 1 ? decimal.at(0) : QChar();
    QString digits;
    digits.reserve(text.size());
    // With thousands "." and decimal ",", the text " 1.234,5 " becomes " 12345 ", which with 2
    // decimals gives "123.45".
    for (const QChar c : text) {
        if ((!th.isNull() && c == th) || (!dec.isNull() && c == dec))
            continue;
        digits.append(c);
    }
    // Blanks around the digits are padding; anything else must be a digit.
    qsizetype b = 0, e = digits.size();
    while (b < e && isBlankChar(digits.at(b)))
        ++b;
    while (e > b && isBlankChar(digits.at(e - 1)))
        --e;
    QStringView core = QStringView(digits).mid(b, e - b);
    for (const QChar c : core)
        if (!isDigit(c))
            return std::nullopt;
    // Leading zeros are dropped but one digit is kept: "007" with 2 decimals becomes "7", is
    // padded to "007" and gives "0.07"; a blank text becomes "0" and gives "0.00".
    while (core.size() > 1 && core.front() == QLatin1Char('0'))
        core = core.mid(1);
    QString out = core.isEmpty() ? QStringLiteral("0") : core.toString();
    if (decimals > 0) {
        if (out.size() < decimals + 1)
            out = QString(decimals + 1 - out.size(), QLatin1Char('0')) + out;
        out.insert(out.size() - decimals, QLatin1Char('.'));
    }
    return out;
}

// Width 6 turns "240315" into "03/15/24"; width 8 turns "20240315" into "03/15/2024".
QString ConvertFileDate(QStringView text, int width)
{
    if (width == 6)
        return text.mid(2, 2).toString() + QLatin1Char('/') + text.mid(4, 2).toString() + QLatin1Char('/')
               + text.mid(0, 2).toString();
    return text.mid(4, 2).toString() + QLatin1Char('/') + text.mid(6, 2).toString() + QLatin1Char('/')
           + text.mid(0, 4).toString();
}

// Width 6 reads YYMMDD with the year 2000 + YY. Any other width needs eight digits YYYYMMDD
// followed only by blanks, so a 10-column "20240229  " passes while "2024-02-29" fails. QDate then
// rejects days such as 20230229.
bool IsValidFileDate(QStringView text, int width)
{
    if (text.trimmed().isEmpty())
        return true;
    const int need = width == 6 ? 6 : 8;
    if (text.size() < need)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i < need ? !isDigit(c) : !isBlankChar(c))
            return false;
    }
    auto num = [&](int at, int len) { return text.mid(at, len).toInt(); };
    const int year = width == 6 ? 2000 + num(0, 2) : num(0, 4);
    const int month = width == 6 ? num(2, 2) : num(4, 2);
    const int day = width == 6 ? num(4, 2) : num(6, 2);
    return QDate(year, month, day).isValid();
}

QStringView FieldColumns(QStringView line, int from, int to)
{
    // Columns count from 1 and include to: from 3, to 5 on "abcdefg" gives "cde". A line ending at
    // column 4 gives "cd", and one ending before column 3 gives nothing. A from below 1 starts at
    // the first column, but the count still uses the given from.
    const qsizetype count = qsizetype(to) - from + 1;
    const qsizetype start = qMax(from, 1) - 1;
    if (count <= 0 || start >= line.size())
        return {};
    return line.mid(start, qMin(count, line.size() - start));
}

std::optional<QString> ReadFieldText(const FieldDefinition &def, QStringView line,
                                     const QString &thousands, const QString &decimal)
{
    // Order matters: an unknown type gives empty text before anything else, and a non-blank
    // default is returned as written, unparsed, even for a number or date field.
    const QChar kind = def.kind();
    if (kind.isNull())
        return QString();
    if (def.hasDefault())
        return def.defaultValue;
    const QStringView columns = FieldColumns(line, def.from, def.to);
    if (kind == QLatin1Char('A'))
        return columns.toString();
    if (kind == QLatin1Char('N'))
        return ParseImpliedDecimal(columns, def.decimals(), thousands, decimal);
    // The width decides the date layout, so a 6-column field is read as YYMMDD; no validity check
    // is made here.
    return ConvertFileDate(columns, def.to - def.from + 1);
}

LisSettingsFile::LisSettingsFile(const QString &path) : m_ini(path) {}

LisSettingsFile LisSettingsFile::fromData(const QByteArray &data)
{
    LisSettingsFile s;
    s.m_ini = platform::IniFile::fromData(data);
    return s;
}

bool LisSettingsFile::load()
{
    // With no path there is nothing to read, so the settings count as loaded.
    if (m_ini.path().isEmpty())
        return true;
    // A missing file fails here instead of being left to IniFile::load.
    if (!QFile::exists(m_ini.path()))
        return false;
    return m_ini.load();
}

bool LisSettingsFile::save()
{
    return m_ini.save();
}

QString LisSettingsFile::supplierName() const
{
    return m_ini.readString(QLatin1String(GeneralSection), QLatin1String(KeySupplier));
}

int LisSettingsFile::startLine() const
{
    return m_ini.readInteger(QLatin1String(GeneralSection), QLatin1String(KeyStartLine), 1);
}

QString LisSettingsFile::dataFile() const
{
    return m_ini.readString(QLatin1String(GeneralSection), QLatin1String(KeyDataFile),
                            QLatin1String(DefaultDataFile));
}

QString LisSettingsFile::thousandsSeparator() const
{
    // Without the key a separator reads as "No", which makes ParseImpliedDecimal remove nothing.
    return m_ini.readString(QLatin1String(GeneralSection), QLatin1String(KeyThousands),
                            QLatin1String(NoSeparator));
}

QString LisSettingsFile::decimalSeparator() const
{
    return m_ini.readString(QLatin1String(GeneralSection), QLatin1String(KeyDecimal),
                            QLatin1String(NoSeparator));
}

QStringList LisSettingsFile::sectionLines(const char *section) const
{
    QStringList lines;
    const QString s = QLatin1String(section);
    // Each entry is rebuilt as "key=value", so fields() and captions() can parse it like a raw
    // file line.
    for (const QString &key : m_ini.keys(s))
        lines << key + QLatin1Char('=') + m_ini.readString(s, key);
    return lines;
}

QStringList LisSettingsFile::limitLines() const
{
    return sectionLines(LimitsSection);
}

QStringList LisSettingsFile::captionLines() const
{
    return sectionLines(CaptionsSection);
}

QList<FieldDefinition> LisSettingsFile::fields() const
{
    QList<FieldDefinition> out;
    // The lines are parsed anew on each call; nothing is cached.
    for (const QString &line : limitLines())
        out << ParseFieldDefinition(line);
    return out;
}

QStringList LisSettingsFile::captions() const
{
    QStringList out;
    for (const QString &line : captionLines()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The caption ends at the first comma, so "SIGLA=Sigla,10" gives "Sigla".
        QString text = eq < 0 ? QString() : line.mid(eq + 1);
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma >= 0)
            text.truncate(comma);
        out << text;
    }
    return out;
}

std::optional<FieldDefinition> LisSettingsFile::findFieldDefinition(const QString &name) const
{
    for (const QString &line : limitLines()) {
        FieldDefinition def = ParseFieldDefinition(line);
        // The match is exact and case-sensitive; when a name repeats, the first line wins.
        if (def.name == name)
            return def;
    }
    return std::nullopt;
}

std::optional<QString> LisSettingsFile::extractField(QStringView line, const QString &name,
                                                     const QString &thousands,
                                                     const QString &decimal) const
{
    const std::optional<FieldDefinition> def = findFieldDefinition(name);
    // An unknown name reads as empty text, not as a failure.
    if (!def)
        return QString();
    return ReadFieldText(*def, line, thousands, decimal);
}

void LisSettingsFile::setSupplierName(const QString &name)
{
    m_ini.writeString(QLatin1String(GeneralSection), QLatin1String(KeySupplier), name);
}

void LisSettingsFile::setStartLine(int line)
{
    m_ini.writeInteger(QLatin1String(GeneralSection), QLatin1String(KeyStartLine), line);
}

void LisSettingsFile::setDataFile(const QString &file)
{
    m_ini.writeString(QLatin1String(GeneralSection), QLatin1String(KeyDataFile), file);
}

void LisSettingsFile::setThousandsSeparator(const QString &separator)
{
    m_ini.writeString(QLatin1String(GeneralSection), QLatin1String(KeyThousands), separator);
}

void LisSettingsFile::setDecimalSeparator(const QString &separator)
{
    m_ini.writeString(QLatin1String(GeneralSection), QLatin1String(KeyDecimal), separator);
}

void LisSettingsFile::setField(const FieldDefinition &def)
{
    // The field's name is the key, so writing a definition with an existing name replaces that
    // entry's value.
    m_ini.writeString(QLatin1String(LimitsSection), def.name, def.value());
}

bool LisSettingsFile::isSeparatorChoice(const QString &value)
{
    // The comparison is exact: "no" or " ." are not choices.
    return value == QLatin1String(NoSeparator) || value == QLatin1String(".") || value == QLatin1String(",");
}

} // namespace pricelistimport
