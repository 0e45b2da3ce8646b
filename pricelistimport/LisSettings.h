#pragma once

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace pricelistimport {

// Section and key names of a supplier's price-list settings file (".LIS").
inline constexpr const char *GeneralSection = "DEFINIZIONE_GENERALE";
inline constexpr const char *LimitsSection = "DEFINIZIONE_LIMITI";
inline constexpr const char *CaptionsSection = "DEFINIZIONE_CAMPI";
inline constexpr const char *KeySupplier = "NOMEFORNITORE";
inline constexpr const char *KeyStartLine = "INIZIADARIGA";
inline constexpr const char *KeyDataFile = "DEFAULTARCHIVIO";
inline constexpr const char *KeyThousands = "SEPARATOREM";
inline constexpr const char *KeyDecimal = "SEPARATORED";
inline constexpr const char *DefaultDataFile = "a:\\";
inline constexpr const char *NoSeparator = "No";

// One line of the field limits: "NAME=from,to,type[,default]".
struct FieldDefinition {
    QString name;
    int from = 0;          // first column, counted from 1
    int to = 0;            // last column, included
    QString type;          // "A", "N", "Nd" (d implied decimals) or "D"
    QString defaultValue;  // used instead of the line's text when not blank

    bool operator==(const FieldDefinition &) const = default;
    // The value written back to the settings file.
    QString value() const;
    // "A", "N" or "D"; empty for any other type.
    QChar kind() const;
    // The implied decimals of an "N" type (0 when no digit follows).
    int decimals() const;
    bool hasDefault() const { return !defaultValue.trimmed().isEmpty(); }
};

// Splits a definition line; from and to are 0 when they are not numbers.
FieldDefinition ParseFieldDefinition(const QString &line);

// The digits of a number with implied decimals, as text with exactly
// `decimals` decimals and "." as decimal point. The thousands and decimal
// separators ("No", "." or ",") are removed first; blanks around the digits
// are ignored and an empty text is 0. No value when anything but digits is
// left (a sign, inner blanks, letters).
std::optional<QString> ParseImpliedDecimal(QStringView text, int decimals, const QString &thousands,
                                           const QString &decimal);

// A file date as month-first text: YYMMDD (width 6) gives "MM/DD/YY", any
// other width is read as YYYYMMDD and gives "MM/DD/YYYY".
QString ConvertFileDate(QStringView text, int width);
// Whether a file date names a real day; an all-blank date counts as none (true).
bool IsValidFileDate(QStringView text, int width);

// The columns from..to of a line: what the line holds of them, possibly nothing.
QStringView FieldColumns(QStringView line, int from, int to);

// The value of one field of a data line as text (see ExtractField).
// No value when a number field does not hold a number.
std::optional<QString> ReadFieldText(const FieldDefinition &def, QStringView line,
                                     const QString &thousands, const QString &decimal);

// A supplier's settings file: where its data file is, how numbers are written
// and where each field lies on a line. Read and written through IniFile, so a
// file that is not changed writes back byte for byte.
class LisSettingsFile {
public:
    LisSettingsFile() = default;
    explicit LisSettingsFile(const QString &path);
    static LisSettingsFile fromData(const QByteArray &data);

    // Reads the file; false when it is missing or cannot be read.
    bool load();
    bool save();
    const QString &path() const { return m_ini.path(); }
    platform::IniFile &ini() { return m_ini; }
    const platform::IniFile &ini() const { return m_ini; }

    QString supplierName() const;
    int startLine() const;
    QString dataFile() const;
    QString thousandsSeparator() const;
    QString decimalSeparator() const;

    // The lines of the field sections, "NAME=value", in file order.
    QStringList limitLines() const;
    QStringList captionLines() const;
    // Every field definition, in file order.
    QList<FieldDefinition> fields() const;
    // The captions paired by position with fields(): the text after "=" up to
    // the first comma of the n-th caption line (empty when there is none).
    QStringList captions() const;

    // The first definition with this name (exact, case-sensitive).
    std::optional<FieldDefinition> findFieldDefinition(const QString &name) const;
    // The value of a field of a data line as text, read with the given
    // separators; a missing or unknown-typed field reads as empty text.
    // No value when a number field does not hold a number.
    std::optional<QString> extractField(QStringView line, const QString &name,
                                        const QString &thousands, const QString &decimal) const;

    void setSupplierName(const QString &name);
    void setStartLine(int line);
    void setDataFile(const QString &file);
    void setThousandsSeparator(const QString &separator);
    void setDecimalSeparator(const QString &separator);
    void setField(const FieldDefinition &def);

    // Whether a separator setting is one of "No", "." and ",".
    static bool isSeparatorChoice(const QString &value);

private:
    QStringList sectionLines(const char *section) const;
    platform::IniFile m_ini;
};

} // namespace pricelistimport
