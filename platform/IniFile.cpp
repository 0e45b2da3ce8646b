/*
 * Parses a settings file's bytes into a list of Line records and writes them back by joining them.
 * Each record keeps its original text and line end next to a parsed kind, name and value. parse()
 * decides the encoding once, and ranges() finds every occurrence of a section by a
 * case-insensitive header match. Every lookup, write and delete walks those ranges. Writes either
 * rebuild one Line through makeLine() or add lines through insertLine(), so lines that are not
 * touched keep their text and line end. m_modified tells save() and update() whether anything
 * needs writing.
 */
#include "platform/IniFile.h"
#include "platform/Windows1252.h"

#include <QStringDecoder>

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cmath>

namespace platform {

namespace {

// Length of the longest prefix of data that is well-formed UTF-8 ending on a
// character boundary.
qsizetype validUtf8Length(const QByteArray &data)
{
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = uchar(data.at(i));
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
            minimum = 0x10000;
        } else {
            return i;
        }
        // A multi-byte sequence that runs past the end stops the valid prefix here;
        // isCutUtf8Character() then decides whether it is a cut character.
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            const uchar cc = uchar(data.at(i + k));
            if ((cc & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 minimum), values past
        // U+10FFFF and UTF-16 surrogates.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += length;
    }
    return n;
}

// True when the bytes from start to the end are the beginning of one UTF-8
// character cut short (a file truncated in the middle of a character).
bool isCutUtf8Character(const QByteArray &data, qsizetype start)
{
    const qsizetype rest = data.size() - start;
    // More than 3 remaining bytes cannot be the start of a single character cut short.
    if (rest <= 0 || rest > 3)
        return false;
    const uchar lead = uchar(data.at(start));
    // A lead byte of C3 with nothing after it needs 2 bytes but has 1, so it counts as cut. A byte
    // that is no lead byte gives length 0 and is never a cut character.
    const int length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length <= rest)
        return false;
    for (qsizetype k = start + 1; k < data.size(); ++k) {
        if ((uchar(data.at(k)) & 0xC0) != 0x80)
            return false;
    }
    return true;
}

bool hasNonAscii(const QByteArray &data, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (uchar(data.at(i)) >= 0x80)
            return true;
    }
    return false;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// One pair of matching quotes around a value is taken off when read.
QString unquote(const QString &value)
{
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// The text to store so that reading gives the value back.
QString quoteForStorage(const QString &value)
{
    // A value with blanks at its ends, or one already wrapped in matching quotes, is quoted.
    // Otherwise trimming or unquote() on reading would change it.
    const bool needsQuotes = value != value.trimmed()
        || (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front());
    return needsQuotes ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

bool parseInteger(const QString &text, int *out)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v;
    // "0x1F" and "$1F" are read as hexadecimal, both giving 31. Anything toInt() rejects,
    // including overflow, leaves *out untouched.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && t.size() > 2)
        v = t.mid(2).toInt(&ok, 16);
    else if (t.startsWith(QLatin1Char('$')) && t.size() > 1)
        v = t.mid(1).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (ok)
        *out = v;
    return ok;
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    load();
}

IniFile IniFile::fromData(const QByteArray &data)
{
    IniFile ini;
    ini.parse(data);
    return ini;
}

void IniFile::clear()
{
    m_lines.clear();
    m_eol = QStringLiteral("\n");
    m_encoding = Encoding::Utf8;
    m_bom = false;
    m_modified = false;
    m_error.clear();
}

bool IniFile::load()
{
    clear();
    if (m_path.isEmpty())
        return true;
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        return false;
    }
    parse(data);
    return true;
}

void IniFile::parse(const QByteArray &rawData)
{
    clear();
    QByteArray data = rawData;
    QString text;
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        // Only the first mark is the file's: a second one is text and stays.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        text = decoder.decode(QByteArrayView(data).sliced(3));
    } else {
        const qsizetype valid = validUtf8Length(data);
        // Pure ASCII data is valid UTF-8 too, so it lands here and keeps the Utf8 encoding.
        if (valid == data.size()) {
            text = QString::fromUtf8(data);
        } else if (hasNonAscii(data, valid) && isCutUtf8Character(data, valid)) {
            // A UTF-8 file cut short inside its last character: the partial
            // character is dropped. Without any other UTF-8 character before
            // it, the last byte is a Windows-1252 letter instead.
            text = QString::fromUtf8(data.constData(), valid);
        } else {
            // Any other invalid byte makes the whole file Windows-1252, and toByteArray() writes
            // it back in that code page.
            m_encoding = Encoding::Windows1252;
            text = Windows1252::decode(data);
        }
    }

    // The first line end met sets the file's style for new lines. A file without any line end
    // keeps the "\n" set by clear().
    bool styleKnown = false;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r'))
            ++i;
        QString eol;
        if (i < n) {
            // CRLF counts as one line end. A lone CR or a lone LF each ends a line on its own.
            if (text.at(i) == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                eol = QStringLiteral("\r\n");
            else
                eol = text.at(i);
            if (!styleKnown) {
                m_eol = eol;
                styleKnown = true;
            }
        }
        // The final line gets an empty line end when the file does not end with one. A file ending
        // in a line end adds no empty last line, because the loop stops once start reaches n.
        m_lines.push_back(makeLine(text.mid(start, i - start), eol));
        start = i + eol.size();
    }
}

IniFile::Line IniFile::makeLine(const QString &text, const QString &eol)
{
    Line line;
    line.text = text;
    line.eol = eol;
    const QString trimmed = text.trimmed();
    // Blank lines and ";" comments stay Other, so lookups never see them, but they are still
    // written back.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
        return line;
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        line.kind = Line::Section;
        // "[ Main ]" gives "Main". A header without "]" takes the rest of the line as the name,
        // and text after "]" is ignored.
        line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
        return line;
    }
    // The first "=" splits the line, so "a=b=c" has key "a" and value "b=c". A line with an empty
    // key, such as "=x", stays Other.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    const QString key = text.left(eq).trimmed();
    if (key.isEmpty())
        return line;
    line.kind = Line::Key;
    line.name = key;
    line.value = unquote(text.mid(eq + 1).trimmed());
    return line;
}

QString IniFile::joinedText() const
{
    QString text;
    for (const Line &line : m_lines)
        text += line.text + line.eol;
    return text;
}

QByteArray IniFile::toByteArray() const
{
    const QString text = joinedText();
    QByteArray out;
    // A Windows-1252 file stays so unless a value holds a character that the
    // code page lacks; it is then written as UTF-8 rather than lose it.
    if (m_encoding == Encoding::Windows1252 && Windows1252::fits(text)) {
        out = Windows1252::encode(text);
    } else {
        // The byte order mark is written only when the file was read with one. A Windows-1252 file
        // that turns UTF-8 has m_bom false, so it gets none.
        if (m_bom)
            out = QByteArray("\xEF\xBB\xBF");
        out += text.toUtf8();
    }
    return out;
}

bool IniFile::save()
{
    m_error.clear();
    if (m_path.isEmpty()) {
        // The error for an object with no path, such as one from fromData() or the default
        // constructor.
        m_error = QStringLiteral("Nessun file indicato per le impostazioni");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit().
    // cancelWriting() discards the temporary and leaves the old file as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray data = toByteArray();
    if (file.write(data) != data.size() || !file.commit()) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    m_modified = false;
    // After a Windows-1252 file was written as UTF-8, the encoding follows, so encoding() and
    // later saves match the bytes now on disk.
    if (m_encoding == Encoding::Windows1252 && !Windows1252::fits(joinedText()))
        m_encoding = Encoding::Utf8;
    return true;
}

std::vector<IniFile::Range> IniFile::ranges(const QString &section) const
{
    std::vector<Range> result;
    const qsizetype n = qsizetype(m_lines.size());
    for (qsizetype i = 0; i < n; ++i) {
        const Line &line = m_lines[size_t(i)];
        if (line.kind != Line::Section)
            continue;
        // Each header closes the range still open. For lines [A], k, [B], [a], k2, asking for "a"
        // gives the ranges {0,2} and {3,5}. Lines before the first header belong to no section.
        if (!result.empty() && result.back().end < 0)
            result.back().end = i;
        if (line.name.compare(section, Qt::CaseInsensitive) == 0)
            result.push_back({i, -1});
    }
    if (!result.empty() && result.back().end < 0)
        result.back().end = n;
    return result;
}

QStringList IniFile::sections() const
{
    QStringList result;
    for (const Line &line : m_lines) {
        if (line.kind == Line::Section && !result.contains(line.name, Qt::CaseInsensitive))
            result.append(line.name);
    }
    return result;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList result;
    for (const Range &r : ranges(section)) {
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            const Line &line = m_lines[size_t(i)];
            if (line.kind == Line::Key && !result.contains(line.name, Qt::CaseInsensitive))
                result.append(line.name);
        }
    }
    return result;
}

bool IniFile::hasSection(const QString &section) const
{
    return !ranges(section).empty();
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findKey(section, key) != nullptr;
}

const IniFile::Line *IniFile::findKey(const QString &section, const QString &key) const
{
    const QString wanted = key.trimmed();
    for (const Range &r : ranges(section)) {
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            const Line &line = m_lines[size_t(i)];
            // The first match wins, across occurrences in file order, so a duplicated key reads as
            // its first copy.
            if (line.kind == Line::Key && line.name.compare(wanted, Qt::CaseInsensitive) == 0)
                return &line;
        }
    }
    return nullptr;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const Line *line = findKey(section, key);
    return line ? line->value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const Line *line = findKey(section, key);
    return line ? line->value == QLatin1String("S") : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const Line *line = findKey(section, key);
    int value = defaultValue;
    // value starts as the default, and parseInteger() changes it only on success.
    if (line && parseInteger(line->value, &value))
        return value;
    return defaultValue;
}

double IniFile::readDouble(const QString &section, const QString &key, double defaultValue) const
{
    const Line *line = findKey(section, key);
    if (!line)
        return defaultValue;
    // Files written under the Italian locale use "," as decimal point.
    QString t = line->value.trimmed();
    // "3,75" is read as 3.75. Every comma is replaced, so "1,234.5" becomes "1.234.5", fails to
    // parse and gives the default.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    // "inf" and "nan" parse but are refused, and the default is returned.
    return ok && std::isfinite(value) ? value : defaultValue;
}

void IniFile::insertLine(qsizetype index, const QString &text)
{
    // The line before gets a line end when it was the last line without one.
    if (index > 0 && m_lines[size_t(index - 1)].eol.isEmpty())
        m_lines[size_t(index - 1)].eol = m_eol;
    // A new line always takes the file's line end, even when it becomes the last line.
    m_lines.insert(m_lines.begin() + index, makeLine(text, m_eol));
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    // Line breaks would split the value into extra lines when the file is read again.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString name = key.trimmed();
    if (name.isEmpty())
        return;

    const std::vector<Range> found = ranges(section);
    for (const Range &r : found) {
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            Line &line = m_lines[size_t(i)];
            if (line.kind != Line::Key || line.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // An equal value changes nothing and leaves m_modified alone, so update() skips the
            // save.
            if (line.value == clean)
                return;
            const QString eol = line.eol;
            // The line is rebuilt as name=value with the stored name spelling and its old line
            // end. Any original spacing around "=" is lost.
            line = makeLine(line.name + QLatin1Char('=') + quoteForStorage(clean), eol);
            m_modified = true;
            return;
        }
    }

    const QString keyLine = name + QLatin1Char('=') + quoteForStorage(clean);
    if (!found.empty()) {
        // After the last key of the section's first occurrence, so that the
        // blank lines and comments in front of the next section stay there.
        const Range &r = found.front();
        // In a section without keys, the new key goes right under the header.
        qsizetype at = r.header + 1;
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            if (m_lines[size_t(i)].kind == Line::Key)
                at = i + 1;
        }
        insertLine(at, keyLine);
    } else {
        qsizetype at = qsizetype(m_lines.size());
        // A new section is appended at the end, after a blank separator line unless the last line
        // is already blank.
        if (at > 0 && !m_lines.back().text.trimmed().isEmpty())
            insertLine(at++, QString());
        insertLine(at++, QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        insertLine(at, keyLine);
    }
    m_modified = true;
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("S") : QStringLiteral("N"));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeDouble(const QString &section, const QString &key, double value)
{
    // The shortest form that reads back as the same double, with "." as the decimal point.
    writeString(section, key, QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest));
}

void IniFile::eraseSection(const QString &section)
{
    const std::vector<Range> found = ranges(section);
    // Erasing from the last range back keeps the indexes of earlier ranges valid. Each range runs
    // up to the next header, so comments and blank lines before it go too.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        m_lines.erase(m_lines.begin() + it->header, m_lines.begin() + it->end);
        m_modified = true;
    }
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    const QString wanted = key.trimmed();
    const std::vector<Range> found = ranges(section);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        // Walking backwards lets erase() shift only lines already visited. Every duplicate of the
        // key is removed.
        for (qsizetype i = it->end - 1; i > it->header; --i) {
            const Line &line = m_lines[size_t(i)];
            if (line.kind == Line::Key && line.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                m_lines.erase(m_lines.begin() + i);
                m_modified = true;
            }
        }
    }
}

bool IniFile::update(const QString &path, const std::function<void(IniFile &)> &change)
{
    IniFile ini(path);
    // A file that exists but cannot be read fails before change runs.
    if (!ini.errorString().isEmpty())
        return false;
    change(ini);
    // Nothing is written when nothing changed, so a missing file is not created and an unchanged
    // one is not touched.
    return !ini.isModified() || ini.save();
}

bool IniFile::writeStringTo(const QString &path, const QString &section, const QString &key,
                            const QString &value)
{
    return update(path, [&](IniFile &ini) { ini.writeString(section, key, value); });
}

bool IniFile::writeBoolTo(const QString &path, const QString &section, const QString &key,
                          bool value)
{
    return update(path, [&](IniFile &ini) { ini.writeBool(section, key, value); });
}

bool IniFile::writeIntegerTo(const QString &path, const QString &section, const QString &key,
                             int value)
{
    return update(path, [&](IniFile &ini) { ini.writeInteger(section, key, value); });
}

} // namespace platform
