/*
 * Shared helpers used across the program. They parse numbers typed with a comma or a dot, round
 * prices, group thousands and work out due dates month by month. They check the check digits of
 * VAT numbers, IBANs and fiscal codes, pad and scan text, and step alphanumeric codes. They also
 * map network-share paths to their local mount points and back, using a list of shares that the
 * caller passes in (ForceFolders reads it from platform::networkShares() when a path needs it).
 * Parse errors go to the optional IUserInteraction and are ignored when it is null, while folder
 * failures throw FolderError.
 */
#include "core/Util.h"

#include "platform/DecimalRounding.h"
#include "platform/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace core {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Both slash kinds count, so paths typed in either style are handled alike throughout the file.
bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// A universal path: two separators in front of the server name.
bool isUncPath(const QString &path)
{
    return path.size() >= 2 && isSeparator(path.at(0)) && isSeparator(path.at(1));
}

} // namespace

// Built once on first use and shared by every caller, since a function-local static is initialised
// only once.
const QLocale &italianLocale()
{
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

// --- Numbers ---------------------------------------------------------------

double ParseDecimal(const QString &text, platform::IUserInteraction *ui)
{
    // Empty or blank text is 0 with no message; any other text that does not parse is also 0, but
    // the person is shown the text as typed.
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    // A comma is read as the decimal point, so "1,5" gives 1.5, while "1.234,5" becomes "1.234.5",
    // fails, and gives 0 with the message.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    // Text such as "inf" parses but is refused here, so the result is always a finite number.
    if (ok && std::isfinite(value))
        return value;
    if (ui)
        ui->showMessage(QStringLiteral("Errore, convertendo il numero:") + text);
    return 0.0;
}

int ParseInteger(const QString &text, platform::IUserInteraction *ui)
{
    // Moving the value 1e-7 away from zero before truncating absorbs floating error: 2.99999995
    // becomes 3.00000005 and truncates to 3, not 2.
    double value = ParseDecimal(text, ui);
    if (value > 0)
        value += 0.0000001;
    else if (value < 0)
        value -= 0.0000001;
    value = std::trunc(value);
    // Out-of-range values saturate at the int limits instead of overflowing the cast.
    value = std::clamp(value, double(std::numeric_limits<int>::min()),
                       double(std::numeric_limits<int>::max()));
    return int(value);
}

QString FloatToTrimmedStr(double value)
{
    // Twelve fixed decimals, then trailing zeros and a bare point are cut: 1.5 gives "1.5", 3.0
    // gives "3", and -1e-13 gives "-0" first and then "0".
    QString s = QString::number(value, 'f', 12);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

double RoundHalfAway(double value)
{
    // Rounds to a whole number with the HalfAway rule of platform::RoundDecimal.
    return platform::RoundDecimal(value, 0, platform::RoundRule::HalfAway);
}

double RoundPrice(int decimals, const QString &mode, double step, double value)
{
    // Any mode other than one letter D, E or V (either case) prices at 0, whereas an infinite or
    // NaN value comes back unchanged.
    if (mode.size() != 1)
        return 0.0;
    const char m = mode.at(0).toUpper().toLatin1();
    if (m != 'D' && m != 'E' && m != 'V')
        return 0.0;
    if (!std::isfinite(value))
        return value;

    // D down, E up, V to the nearest with halves up, all on the magnitude.
    const platform::RoundRule rule = m == 'D'   ? platform::RoundRule::Down
                                     : m == 'E' ? platform::RoundRule::Up
                                                : platform::RoundRule::HalfAway;
    // The sign is set aside and put back at the end, so D and E move the magnitude: with mode E, 2
    // decimals and step 0.05, -1.234 rounds up to 1.24, then 1.24/0.05 = 24.8 rounds up to 25,
    // times 0.05 gives 1.25, and the result is -1.25.
    const bool negative = value < 0;
    double result = platform::RoundDecimal(std::fabs(value), std::max(decimals, 0), rule);
    step = std::fabs(step);
    if (step != 0.0 && std::isfinite(step))
        result = platform::ReadableValue(platform::RoundDecimal(result / step, 0, rule) * step);
    // A result of zero is returned as plain 0, so a negative input never yields -0.
    if (result == 0.0)
        return 0.0;
    return negative ? -result : result;
}

double MaxFloat(double a, double b)
{
    return a > b ? a : b;
}

double MinFloat(double a, double b)
{
    return a < b ? a : b;
}

QString GroupThousands(const QString &digits, const QLocale &locale)
{
    // The text is expected to hold digits only, with an optional leading sign that is kept aside
    // so it is not grouped.
    QString t = digits.trimmed();
    QString sign;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        sign = t.left(1);
        t.remove(0, 1);
    }
    const QString separator = locale.groupSeparator();
    // Separators go in from the right end leftwards, so earlier insertions do not shift the later
    // positions: "-1234567" gets one at 4 and then at 1, giving "-1.234.567" with the Italian
    // separator.
    for (qsizetype pos = t.size() - 3; pos > 0; pos -= 3)
        t.insert(pos, separator);
    return sign + t;
}

// --- Dates -----------------------------------------------------------------

QString DateToSqlText(const QDate &date)
{
    // Month first and zero padded, the form the database text expects; an invalid date gives an
    // empty string.
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QString DateToMdyText(const QDate &date, const QLocale &locale)
{
    // The date separator is the first character of the short date format
    // that is not part of a field.
    QString separator = QStringLiteral("/");
    // Quote characters are skipped along with letters, so a quoted literal in the format is not
    // taken as the separator.
    for (QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && c != QLatin1Char('\'')) {
            separator = c;
            break;
        }
    }
    if (!date.isValid())
        return QString();
    // Unlike DateToSqlText, the numbers are not zero padded.
    return QString::number(date.month()) + separator + QString::number(date.day()) + separator
        + QString::number(date.year());
}

bool IsLeapYear(int year)
{
    // Gregorian rule: century years are leap only when divisible by 400.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysPerMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months outside 1..12 give 0 rather than failing.
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return kDays[month - 1];
}

QDate AddDueDays(int days, bool endOfMonth, const QDate &date)
{
    // Without end of month the days are plain calendar days, whereas with it every 30 days count
    // as one month.
    if (!endOfMonth)
        return date.addDays(days);
    if (!date.isValid())
        return date;
    // Floor division, so that a negative count goes back month by month.
    int k = days / 30;
    int d = days % 30;
    if (d < 0) {
        d += 30;
        --k;
    }
    if (d != 0)
        ++k;
    // Counting months from year 0 lets k cross year ends. The floor division on the next line
    // keeps a negative month index on the right year.
    const qint64 monthIndex = qint64(date.year()) * 12 + (date.month() - 1) + k;
    const int year = int(monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12);
    const int month = int(monthIndex - qint64(year) * 12) + 1;
    const int last = DaysPerMonth(year, month);
    // A day beyond the month's end (29 in a common February) is its last day.
    return QDate(year, month, d != 0 ? std::min(d, last) : last);
}

// --- Checks ----------------------------------------------------------------

bool IsAllDigits(const QString &text)
{
    return HasOnlyDigits(text.trimmed());
}

bool HasOnlyDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

bool CheckVatNumber(const QString &text)
{
    const QString t = text.trimmed();
    // The number must be exactly 11 digits after trimming.
    if (t.size() != 11 || !HasOnlyDigits(t))
        return false;
    int sum = 0;
    // Digits at even positions (counted from 0) add as they are, and those at odd positions add
    // doubled, minus 9 when above 9. The check digit makes the total a multiple of 10.
    for (int i = 0; i < 10; ++i) {
        const int digit = t.at(i).unicode() - '0';
        if (i % 2 == 0) {
            sum += digit;
        } else {
            const int twice = digit * 2;
            sum += twice > 9 ? twice - 9 : twice;
        }
    }
    const int check = (10 - sum % 10) % 10;
    if (check != t.at(10).unicode() - '0')
        return false;
    // The office that issued the number: the provincial offices and the
    // central ones up to 150, and 888 and 999 of the central registrations.
    const int office = t.mid(7, 3).toInt();
    return (office >= 1 && office <= 150) || office == 888 || office == 999;
}

bool CheckIban(const QString &text)
{
    // Spaces are dropped and letters upper-cased first, so a grouped, lower-case IBAN checks the
    // same as the compact one.
    QString t = text.toUpper();
    t.remove(QLatin1Char(' '));
    if (t.size() < 15 || t.size() > 34)
        return false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // The shape is enforced before the checksum: two letters, two digits, then letters or
        // digits only.
        if ((i < 2 && !letter) || (i >= 2 && i < 4 && !digit) || (!letter && !digit))
            return false;
    }
    if (t.startsWith(QLatin1String("IT")) && t.size() != 27)
        return false;
    // The first four characters go to the end; letters count as 10 to 35.
    const QString moved = t.mid(4) + t.left(4);
    int rest = 0;
    for (const QChar c : moved) {
        const int value = c.isDigit() ? c.unicode() - '0' : c.unicode() - 'A' + 10;
        // Computes the remainder modulo 97 of the long number without building it: a letter stands
        // for two digits, so the running rest shifts by 100 for a letter and by 10 for a digit.
        // The IBAN is valid when the remainder is 1.
        rest = value >= 10 ? (rest * 100 + value) % 97 : (rest * 10 + value) % 97;
    }
    return rest == 1;
}

bool CheckFiscalCode(const QString &text)
{
    // Values of the characters in odd positions (1st, 3rd, ...), A to Z; a
    // digit counts as the letter of the same index (0 as A).
    static constexpr int kOdd[26] = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                     20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};
    // Lower-case input is accepted; any character other than A-Z or 0-9 in the first 15 makes the
    // code invalid.
    const QString t = text.trimmed().toUpper();
    if (t.size() != 16)
        return false;
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar c = t.at(i);
        int index;
        if (isAsciiDigit(c))
            index = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            index = c.unicode() - 'A';
        else
            return false;
        // Characters at even indexes, the odd positions counted from 1, take the table value,
        // while the others add their own index. The sixteenth character must be the letter whose
        // index is the total modulo 26.
        sum += (i % 2 == 0) ? kOdd[index] : index;
    }
    return t.at(15) == QLatin1Char(char('A' + sum % 26));
}

// --- Paths, files and network shares ----------------------------------------

QString JoinPath(const QString &folder, const QString &name)
{
    QString f = folder;
    // Only one separator is dropped on each side, and the parts are always joined with '/'. An
    // empty folder gives "/name".
    if (!f.isEmpty() && isSeparator(f.back()))
        f.chop(1);
    QString n = name;
    if (!n.isEmpty() && isSeparator(n.front()))
        n.remove(0, 1);
    return f + QLatin1Char('/') + n;
}

QString StripTrailingBackslash(const QString &path)
{
    // A path that is a single separator is kept, so a root never becomes empty.
    if (path.size() > 1 && isSeparator(path.back()))
        return path.left(path.size() - 1);
    return path;
}

bool FolderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

void ForceFolders(const QString &path)
{
    // The share list is read only when the path is UNC, so local paths never query the shares.
    if (isUncPath(path))
        ForceFolders(path, platform::networkShares());
    else
        ForceFolders(path, {});
}

void ForceFolders(const QString &path, const QList<platform::NetworkShare> &shares)
{
    QString p = path;
    if (isUncPath(p)) {
        // Here "//server" would be an ordinary folder under the root.
        p = UncToLocalPath(p, shares);
        if (isUncPath(p))
            throw FolderError(
                QStringLiteral("Impossibile creare la cartella %1: la condivisione non è collegata")
                    .arg(path)
                    .toStdString());
    }
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return;
    // The isDir check also catches a path that already exists as a file, which mkpath does not
    // report.
    if (!QDir().mkpath(p) || !QFileInfo(p).isDir())
        throw FolderError(QStringLiteral("Impossibile creare la cartella %1").arg(path).toStdString());
}

bool CopyFileOver(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Written beside the target and renamed over it, so that a failing copy
    // leaves the old target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Copies in 1 MiB blocks, so large files need no more memory than one block.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        // A read error or short write cancels the save file, so the target is left untouched; only
        // commit replaces it.
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

void ListNetworkShares(QStringList &list, const QList<platform::NetworkShare> &shares)
{
    for (const platform::NetworkShare &share : shares) {
        const QString unc = share.uncPath();
        // Appends each share's UNC path once, keeping entries already in the list and their order.
        if (!list.contains(unc))
            list.append(unc);
    }
}

QString SplitUncServer(QString &path)
{
    qsizetype start = 0;
    // At most two leading separators are skipped. For "\\srv\dati\x" the server is "srv" and the
    // path becomes "dati\x", or empty when nothing follows the server.
    while (start < path.size() && start < 2 && isSeparator(path.at(start)))
        ++start;
    qsizetype end = start;
    while (end < path.size() && !isSeparator(path.at(end)))
        ++end;
    const QString server = path.mid(start, end - start);
    path = end < path.size() ? path.mid(end + 1) : QString();
    return server;
}

QString GetSharePath(const QString &server, const QString &share,
                     const QList<platform::NetworkShare> &shares)
{
    QString wanted = share;
    wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The share name is compared without surrounding slashes and with '/' only, however the caller
    // wrote it.
    while (wanted.startsWith(QLatin1Char('/')))
        wanted.remove(0, 1);
    while (wanted.endsWith(QLatin1Char('/')))
        wanted.chop(1);
    for (const platform::NetworkShare &s : shares) {
        // SMB names ignore case, NFS export paths do not.
        const Qt::CaseSensitivity cs =
            s.fsType.startsWith(QLatin1String("nfs")) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // The server name matches in any case. The fixed "***Error***" text is returned when no
        // share matches, so the caller must test for it rather than for empty.
        if (s.server.compare(server, Qt::CaseInsensitive) == 0 && s.share.compare(wanted, cs) == 0)
            return s.localPath;
    }
    return QStringLiteral("***Error***");
}

QString UncToLocalPath(const QString &path, const QList<platform::NetworkShare> &shares)
{
    if (!isUncPath(path))
        return path;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    p = p.mid(2);
    const qsizetype slash = p.indexOf(QLatin1Char('/'));
    // A path with no server or no part after it is returned as given.
    if (slash <= 0)
        return path;
    const QString server = p.left(slash);
    const QString rest = p.mid(slash + 1);

    // The longest share that starts the rest of the path.
    const platform::NetworkShare *best = nullptr;
    for (const platform::NetworkShare &s : shares) {
        const Qt::CaseSensitivity cs =
            s.fsType.startsWith(QLatin1String("nfs")) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (s.server.compare(server, Qt::CaseInsensitive) != 0 || !rest.startsWith(s.share, cs))
            continue;
        // The share must end at a path component, so share "dati" does not match "datiold/x".
        if (rest.size() != s.share.size() && rest.at(s.share.size()) != QLatin1Char('/'))
            continue;
        // The longest match wins, so a share nested inside another maps to its own mount point.
        if (!best || s.share.size() > best->share.size())
            best = &s;
    }
    if (!best)
        return path;
    // What follows the share keeps its leading '/', so it appends straight onto the mount path;
    // trailing slashes are dropped.
    QString inner = rest.mid(best->share.size());
    while (inner.endsWith(QLatin1Char('/')))
        inner.chop(1);
    return best->localPath + inner;
}

QString LocalToUncPath(const QString &path, const QList<platform::NetworkShare> &shares)
{
    if (isUncPath(path))
        return path;
    if (path.isEmpty())
        return path;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Relative paths are made absolute and cleaned first, so "." and ".." parts cannot hide the
    // mount that holds the path.
    p = QDir::cleanPath(QFileInfo(p).absoluteFilePath());

    // The innermost mount that holds the path.
    const platform::NetworkShare *best = nullptr;
    for (const platform::NetworkShare &s : shares) {
        const QString &mount = s.localPath;
        // A mount of "/" holds every path. The p==mount test comes first, so p.at(mount.size()) is
        // read only when p is longer than the mount.
        const bool inside = p == mount || mount == QLatin1String("/")
            || (p.startsWith(mount) && p.at(mount.size()) == QLatin1Char('/'));
        if (inside && (!best || mount.size() > best->localPath.size()))
            best = &s;
    }
    if (!best)
        return path;
    // Under the root mount the whole path is the rest, and the root itself maps to the bare share.
    QString rest = best->localPath == QLatin1String("/") ? p : p.mid(best->localPath.size());
    if (rest == QLatin1String("/"))
        rest.clear();
    return best->uncPath() + rest;
}

// --- Text and codes --------------------------------------------------------

QString CapitalizeFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    // The rest of the text is lower-cased, not kept, so "ROSSI" gives "Rossi".
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString RemoveBlanks(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    return t;
}

QString RandomSuffixName(const QString &text)
{
    // Six zero-padded digits from 000000 to 999999 go after the text with its spaces removed.
    const quint32 n = QRandomGenerator::global()->bounded(1000000u);
    return RemoveBlanks(text) + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

QString UpCaseText(const QString &text)
{
    // Only ASCII letters change; accented letters stay as they are, unlike QString::toUpper.
    QString t = text;
    for (QChar &c : t) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return t;
}

QString PadRight(const QString &text, int width)
{
    width = std::max(width, 0);
    // Longer text is cut to the width, and a negative width gives an empty string.
    return text.size() >= width ? text.left(width) : text.leftJustified(width, QLatin1Char(' '));
}

QString PadLeft(const QString &text, int width)
{
    width = std::max(width, 0);
    return text.size() >= width ? text.left(width) : text.rightJustified(width, QLatin1Char(' '));
}

QString PadZeroLeft(const QString &text, int width)
{
    width = std::max(width, 0);
    // The text is trimmed before padding; when too long, the leftmost characters are kept.
    const QString t = text.trimmed();
    return t.size() >= width ? t.left(width) : t.rightJustified(width, QLatin1Char('0'));
}

QString KeepAlphaNum(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (isAsciiDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            out.append(c);
    }
    return out;
}

QString BufferToString(const char *buffer, qsizetype size)
{
    if (!buffer || size <= 0)
        return QString();
    // The text ends at the first NUL within size, and what remains is read as UTF-8.
    const void *zero = std::memchr(buffer, 0, size_t(size));
    const qsizetype length = zero ? static_cast<const char *>(zero) - buffer : size;
    return QString::fromUtf8(buffer, length);
}

QString NextToken(const QString &text, QChar separator, qsizetype &pos)
{
    qsizetype i = std::max<qsizetype>(pos, 0);
    // Runs of separators are skipped, so "a,,b" yields "a" and then "b", never an empty field
    // between them.
    while (i < text.size() && text.at(i) == separator)
        ++i;
    const qsizetype start = i;
    while (i < text.size() && text.at(i) != separator)
        ++i;
    // pos ends just past the separator that closed the token, or past the end of the text, which
    // stops SplitToList.
    pos = i + 1;
    return text.mid(start, i - start);
}

void SplitToList(const QString &text, QChar separator, QStringList &list)
{
    // Tokens are appended to the list as given, without clearing it first.
    qsizetype pos = 0;
    while (pos < text.size())
        list.append(NextToken(text, separator, pos));
}

QChar NextCodeChar(QChar c)
{
    // After '9' comes 'A', skipping the characters between them; any other character moves to the
    // next code point.
    if (c == QLatin1Char('9'))
        return QLatin1Char('A');
    return QChar(char16_t(c.unicode() + 1));
}

QString NextCode(const QString &code, platform::IUserInteraction *ui)
{
    const qsizetype length = code.size();
    // A code made only of 'Z', or an empty one, has no successor: the error is shown and an empty
    // string is returned.
    if (std::all_of(code.begin(), code.end(), [](QChar c) { return c == QLatin1Char('Z'); })) {
        if (ui)
            ui->showMessage(QStringLiteral("Errore."));
        return QString();
    }
    QString next = code;
    if (HasOnlyDigits(code)) {
        // Decimal increment on the text itself, so that codes of any length work.
        qsizetype i = length - 1;
        // Trailing 9s become 0 and carry left; when every digit is 9 the result is 'A' followed by
        // zeros of the same length, so "999" gives "A00".
        while (i >= 0 && next.at(i) == QLatin1Char('9')) {
            next[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            return QLatin1Char('A') + QString(length - 1, QLatin1Char('0'));
        next[i] = QChar(char16_t(next.at(i).unicode() + 1));
        return next;
    }
    // For other codes, 'Z' wraps to '0' and carries left: "A9Z" gives "AA0".
    for (qsizetype i = length - 1; i >= 0; --i) {
        if (next.at(i) == QLatin1Char('Z')) {
            next[i] = QLatin1Char('0');
            continue;
        }
        next[i] = NextCodeChar(next.at(i));
        break;
    }
    return next;
}

std::unique_ptr<QSettings> OpenSuiteSettings(const QString &file)
{
    // With no file, the settings go to the platform's native store for the current user under
    // fixed organization and application names; otherwise they go to that INI file. The caller
    // owns the returned object.
    if (file.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vardo"),
                                           QStringLiteral("Tarvello"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace core
