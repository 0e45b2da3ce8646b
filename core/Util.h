#pragma once

#include "platform/NetworkShares.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class QSettings;

namespace platform {
class IUserInteraction;
}

namespace core {

// Display formats of numbers with thousands grouping: three, two, one and no
// decimals. The two-decimal one shows the running document total in euro.
inline constexpr char DisplayFormat3[] = "#,##0.000";
inline constexpr char DisplayFormat2[] = "#,##0.00";
inline constexpr char DisplayFormat1[] = "#,##0.0";
inline constexpr char DisplayFormat0[] = "#,##0";

// The locale the programs run in: Italian (Italy).
const QLocale &italianLocale();

// The user's settings of the suite ("vardo"/"Tarvello"), or the settings
// file that stands for them (tests, a second user).
std::unique_ptr<QSettings> OpenSuiteSettings(const QString &file = QString());

// Raised when a folder cannot be created.
class FolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- Numbers ---------------------------------------------------------------

// The trimmed text as a decimal number; "," is read as the decimal point, an
// exponent is allowed, empty text gives 0. A text that is no number is
// reported through ui ("Errore, convertendo il numero:" + text) and gives 0.
double ParseDecimal(const QString &text, platform::IUserInteraction *ui = nullptr);
// ParseDecimal truncated toward zero after a nudge of 1e-7 away from zero, so
// that 2.9999999 reads as 3. Clamped to the int range.
int ParseInteger(const QString &text, platform::IUserInteraction *ui = nullptr);
// Fixed notation with up to 12 decimals, "." as decimal point, no trailing zeros.
QString FloatToTrimmedStr(double value);
// The nearest whole number, halves away from zero (on the decimal the value
// stands for, as every rounding of amounts).
double RoundHalfAway(double value);
// Commercial rounding to a number of decimals and then to a multiple of step.
// Mode "D" rounds down, "E" up, "V" to the nearest (halves up); lower case is
// accepted, any other mode gives 0. Negative values round their magnitude
// (down = toward zero). Values are rounded on the decimal they stand for
// (platform/DecimalRounding), so 100 * 1.1 rounded up to 2 decimals is 110
// and 1.7 * 0.85 rounded to the nearest cent is 1.45.
double RoundPrice(int decimals, const QString &mode, double step, double value);
double MaxFloat(double a, double b);
double MinFloat(double a, double b);
// Digits grouped by three from the right with the locale's thousands separator
// (a leading sign stays in front).
QString GroupThousands(const QString &digits, const QLocale &locale = italianLocale());

// --- Dates -----------------------------------------------------------------

// "MM/DD/YYYY", the form of date constants in SQL statements.
QString DateToSqlText(const QDate &date);
// Month, day and year without leading zeros, joined by the locale's date separator.
QString DateToMdyText(const QDate &date, const QLocale &locale = italianLocale());
bool IsLeapYear(int year);
// Length of a month (1 to 12) of a year; 0 for a month out of range.
int DaysPerMonth(int year, int month);
// The due date N days after a date; with endOfMonth, N counts 30 days per
// month to the end of the month (30: end of next month, 45: the 15th of the
// second month). A day beyond the target month's length becomes its last day.
QDate AddDueDays(int days, bool endOfMonth, const QDate &date);

// --- Checks ----------------------------------------------------------------

// True when the trimmed text is empty or only digits 0 to 9.
bool IsAllDigits(const QString &text);
// True when every character is a digit 0 to 9 (empty text too), untrimmed.
bool HasOnlyDigits(const QString &text);
// Italian VAT number (partita IVA): 11 digits, check digit, an issuing office
// code (1 to 150, 888 or 999).
bool CheckVatNumber(const QString &text);
// Italian personal fiscal code (codice fiscale): 16 characters and check letter.
bool CheckFiscalCode(const QString &text);
// International bank account number: country letters, check digits and the
// account, blanks ignored, 15 to 34 characters (27 for Italy), modulo 97 = 1.
bool CheckIban(const QString &text);

// --- Paths, files and network shares ----------------------------------------
// Paths are native; "/" and "\" are both accepted as separators.

// folder + "/" + name with exactly one separator between them.
QString JoinPath(const QString &folder, const QString &name);
// The path without one final separator; the root "/" stays.
QString StripTrailingBackslash(const QString &path);
// True when the path names an existing folder (or file).
bool FolderExists(const QString &path);
// Creates every missing folder of the path; throws FolderError when one cannot
// be created. A universal path is created inside the folder where its share
// is mounted; one whose share is not mounted here fails.
void ForceFolders(const QString &path);
void ForceFolders(const QString &path, const QList<platform::NetworkShare> &shares);
// Copies a file over the target (replaced at once, never left half-written); true on success.
bool CopyFileOver(const QString &source, const QString &target);

// The network shares mounted here, as "//server/share", added to list.
void ListNetworkShares(QStringList &list,
                       const QList<platform::NetworkShare> &shares = platform::networkShares());
// The server of a universal path ("//server/share/rest" or "\\server\share\rest");
// path is replaced by what follows the server and its separator.
QString SplitUncServer(QString &path);
// The local folder where a share of a server is mounted; "***Error***" when none.
QString GetSharePath(const QString &server, const QString &share,
                     const QList<platform::NetworkShare> &shares = platform::networkShares());
// The local path of a universal path "//server/share/rest" whose share is
// mounted here; any other path is returned as given.
QString UncToLocalPath(const QString &path,
                       const QList<platform::NetworkShare> &shares = platform::networkShares());
// The universal form "//server/share/rest" of a path inside a network mount;
// a path already universal, or outside every network mount, is returned as given.
QString LocalToUncPath(const QString &path,
                       const QList<platform::NetworkShare> &shares = platform::networkShares());

// --- Text and codes --------------------------------------------------------

QString CapitalizeFirst(const QString &text);
// Trimmed, then every blank removed.
QString RemoveBlanks(const QString &text);
// RemoveBlanks(text) followed by a random number of 6 digits.
QString RandomSuffixName(const QString &text);
// Letters a to z upper-cased, other characters unchanged.
QString UpCaseText(const QString &text);
// Blanks added on the right (left) up to width; a longer text is cut to width.
QString PadRight(const QString &text, int width);
QString PadLeft(const QString &text, int width);
// The trimmed text with "0" added on the left up to width; a longer text is cut to width.
QString PadZeroLeft(const QString &text, int width);
// Only 0-9, A-Z and a-z, in order.
QString KeepAlphaNum(const QString &text);
// The UTF-8 characters of a buffer up to its terminating zero (at most size bytes).
QString BufferToString(const char *buffer, qsizetype size);
// Skips separators from pos (0-based), returns the characters up to the next
// separator or the end and moves pos past that separator.
QString NextToken(const QString &text, QChar separator, qsizetype &pos);
// Adds the tokens of NextToken to list: runs of separators count as one,
// leading ones are skipped, and two or more at the end add one empty item.
void SplitToList(const QString &text, QChar separator, QStringList &list);
// "A" after "9", otherwise the next character.
QChar NextCodeChar(QChar c);
// The progressive successor of a code (0099 -> 0100, 99 -> A0, AZ -> B0). A
// code of only "Z" (or empty) has none: "Errore." is reported and the result is empty.
QString NextCode(const QString &code, platform::IUserInteraction *ui = nullptr);

} // namespace core
