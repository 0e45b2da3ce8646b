#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {

// A settings file of sections and "key=value" lines, read and written the
// way the suite's programs have always kept them:
// - section and key names compare without regard to case;
// - a rewrite keeps the order of the lines, comments (";"), blank lines and
//   lines it does not understand, and each line's own line end; new lines take
//   the file's style (CRLF or LF);
// - a value is everything after the first "=", trimmed; commas and further
//   "=" stay in it, and one pair of surrounding quotes is taken off;
// - the file may be UTF-8 or Windows-1252 (told apart by whether it is valid
//   UTF-8) and is written back in the same encoding (a Windows-1252 file
//   that comes to hold a character the code page lacks turns UTF-8 rather
//   than lose it); new files are UTF-8;
// - a missing file, missing sections or keys, a missing final line end, a
//   truncated file and junk lines all read as the defaults;
// - changes stay in memory until save(), which replaces the file atomically.
class IniFile {
public:
    enum class Encoding { Utf8, Windows1252 };

    IniFile() = default;
    // Reads the file; a missing file behaves as an empty one.
    explicit IniFile(const QString &path);
    // A settings file held in memory only (no path): for parsing and tests.
    static IniFile fromData(const QByteArray &data);

    // Reads the file again, dropping unsaved changes. False when the file
    // exists but cannot be read (the settings are then empty).
    bool load();
    // Writes the settings to the file atomically; false on failure (see errorString()).
    bool save();
    // The file's bytes as save() would write them.
    QByteArray toByteArray() const;

    const QString &path() const { return m_path; }
    Encoding encoding() const { return m_encoding; }
    bool isModified() const { return m_modified; }
    const QString &errorString() const { return m_error; }

    // Section names in file order, each once, spelt as first met.
    QStringList sections() const;
    // Key names of a section in file order, each once.
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // True only for the exact value "S".
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // A value that is no number gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    double readDouble(const QString &section, const QString &key, double defaultValue) const;

    // Sets a value, adding the key and the section when missing. Line breaks
    // in the value become blanks; a value that would not read back as written
    // (blanks at its ends, surrounding quotes) is stored in quotes.
    void writeString(const QString &section, const QString &key, const QString &value);
    // "S" or "N".
    void writeBool(const QString &section, const QString &key, bool value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeDouble(const QString &section, const QString &key, double value);

    // Removes a section with all its lines (every occurrence of it).
    void eraseSection(const QString &section);
    // Removes a key from a section.
    void deleteKey(const QString &section, const QString &key);

    // One-shot changes: read the file, change it, save it when anything changed.
    static bool update(const QString &path, const std::function<void(IniFile &)> &change);
    static bool writeStringTo(const QString &path, const QString &section, const QString &key,
                              const QString &value);
    static bool writeBoolTo(const QString &path, const QString &section, const QString &key,
                            bool value);
    static bool writeIntegerTo(const QString &path, const QString &section, const QString &key,
                               int value);

private:
    struct Line {
        enum Kind { Other, Section, Key };
        QString text;   // the line as in the file, without its line end
        QString eol;    // "\r\n", "\n", "\r" or empty for a last line without one
        Kind kind = Other;
        QString name;   // section or key name
        QString value;  // key value, trimmed and unquoted
    };
    // Lines [first, end) of one occurrence of a section: its header and body.
    struct Range {
        qsizetype header;
        qsizetype end;
    };

    void clear();
    QString joinedText() const;
    void parse(const QByteArray &data);
    static Line makeLine(const QString &text, const QString &eol);
    std::vector<Range> ranges(const QString &section) const;
    const Line *findKey(const QString &section, const QString &key) const;
    void insertLine(qsizetype index, const QString &text);

    QString m_path;
    std::vector<Line> m_lines;
    QString m_eol = QStringLiteral("\n");
    Encoding m_encoding = Encoding::Utf8;
    bool m_bom = false;
    bool m_modified = false;
    QString m_error;
};

} // namespace platform
