/*
 * Keeps the program's session values in the property store m_props and moves them to and from the
 * settings files. The table kFileKeys drives the work. seedDefaults fills every key from it, Read
 * loads the local file over those values, and WriteConfiguration writes back only the rows marked
 * as options. Every write goes through ChangeSettingsFile, which loads the file, applies one
 * change, saves only when something changed, and throws SettingsError when the file cannot be
 * loaded or saved. The settings paths come from the stored DirPrg and DirPrgLoc values, so those
 * are set before Read or any write. The mail password is kept sealed with a random key held in a
 * file of the DirPrgLoc folder.
 */
#include "shell/Session.h"

#include "core/Util.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Mail.h"
#include "platform/NumberText.h"
#include "ui/TFMail.h"
#include "core/ProgramFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>

#include <functional>
#include <limits>

namespace shell {

using core::ProgramFolders;

namespace {

using platform::IniFile;

// Sections of the settings files.
const QString kTarvello = QStringLiteral("Tarvello");
const QString kConfig = QStringLiteral("Config");
const QString kServer = QStringLiteral("Server");
const QString kBde = QStringLiteral("BDE");
const QString kMail = QStringLiteral("Mail");
const QString kModuli = QStringLiteral("Moduli");
const QString kListino = QStringLiteral("Listino");
const QString kFormMain = QStringLiteral("FormMain");
const QString kDataBase = QStringLiteral("DataBase");

// Used by Read when the file's MaxRiga is below 1. It matches the table's "50" fallback.
constexpr int kDefaultMaxRiga = 50;
// Written as "Versione" into the local file at close and into the registry by SaveDesktop.
constexpr int kSettingsVersion = 2000;
// Days from today to the next reminder when no usable DataNotifica is stored.
constexpr int kReminderDays = 14;

// Picks which m_props setter and which IniFile reader or writer a table row uses.
enum class Kind { Text, Bool, Int, Float };

// A session key loaded from the local Tarvello.ini.
struct FileKey {
    const char *key;      // session key
    Kind kind;
    // A reference to one of the section constants above. The table is defined after them, so the
    // references are bound to initialised strings.
    const QString &section;
    const char *name;     // key in the file
    const char *fallback; // default as the file would hold it; nullptr: computed
    bool option;          // edited and written by the settings dialog
};

// A Bool row is true only when its fallback is "S". Int and Float fallbacks are parsed from their
// text. The two rows with a nullptr fallback get a computed value in Read: AnnoDoc gets this year
// and TarvelloDir the default data folder.
const FileKey kFileKeys[] = {
    {"TipoDoc", Kind::Text, kTarvello, "TipoDoc", "", false},
    {"TarvelloDir", Kind::Text, kTarvello, "DirDBase", nullptr, false},
    {"CurrentDB", Kind::Text, kTarvello, "CurrentDB", "Database1", false},
    {"CliDoc", Kind::Text, kTarvello, "CliDoc", "", false},
    {"DescDoc", Kind::Text, kTarvello, "DescDoc", "", false},
    {"AnnoDoc", Kind::Text, kTarvello, "AnnoDoc", nullptr, false},
    {"NrDoc", Kind::Text, kTarvello, "NrDoc", "0", false},
    {"DataEuro", Kind::Text, kTarvello, "DataEuro", "01/01/2001", false},
    {"ServerName", Kind::Text, kServer, "ServerName", "localhost", true},
    {"PortNumber", Kind::Text, kServer, "PortNumber", "2106", true},
    {"NomeFile", Kind::Text, kTarvello, "NomeFile", "SenzaNome", false},
    {"DueDecimali", Kind::Bool, kTarvello, "DueDecimali", "S", false},
    {"Precisione", Kind::Bool, kTarvello, "Precisione", "S", false},
    {"ScorporoIVA", Kind::Bool, kTarvello, "Scorporo", "N", false},
    {"Promozioni", Kind::Bool, kTarvello, "Promozioni", "S", false},
    {"Calcolato", Kind::Bool, kTarvello, "Calcolato", "N", false},
    {"cAlertSottoScorta", Kind::Bool, kConfig, "AvvertiSottoScorta", "N", true},
    {"cCantieriInterno", Kind::Bool, kConfig, "CantieriInterno", "S", true},
    {"cAssArt", Kind::Bool, kConfig, "AssociaArticolo", "N", true},
    {"cSaveArt", Kind::Bool, kConfig, "SalvaRiferimento", "S", true},
    {"ScontiBase", Kind::Bool, kTarvello, "ScontiBase", "S", false},
    {"ScontiExtra", Kind::Bool, kTarvello, "ScontiExtra", "S", false},
    {"RicarichiExtra", Kind::Bool, kTarvello, "RicarichiExtra", "S", false},
    {"cSaveTarvello", Kind::Bool, kConfig, "SalvaTarvello", "S", true},
    {"cUltimoDocumento", Kind::Bool, kConfig, "UltimoDocumento", "N", true},
    {"cCreateArt", Kind::Bool, kConfig, "CreaArticolo", "N", true},
    {"cNoWarningMagazzino", Kind::Bool, kConfig, "NoWarningMagazzino", "N", true},
    {"cAlertPrezzoSup", Kind::Bool, kConfig, "AvvertiPrezzoSuperiore", "S", true},
    {"IfServer", Kind::Bool, kServer, "Attivo", "N", true},
    {"Compress", Kind::Bool, kServer, "Compress", "N", true},
    {"cViewAssistant", Kind::Bool, kConfig, "ViewAssistant", "N", true},
    {"cLookOffice2000", Kind::Bool, kConfig, "LookOffice2000", "S", true},
    {"cDbiUseIdleTime", Kind::Bool, kBde, "DbiUseIdleTime", "N", true},
    {"cConvertInUnc", Kind::Bool, kBde, "ConvertInUnc", "N", true},
    {"TotIpo", Kind::Float, kTarvello, "Totale", "0", false},
    {"NrInt", Kind::Int, kTarvello, "NrInt", "-1", false},
    {"MaxRiga", Kind::Int, kTarvello, "MaxRiga", "50", true},
    {"cIvaDefault", Kind::Text, kConfig, "IvaDefault", "FCI", true},
    {"cCalcRAEE", Kind::Bool, kConfig, "CalcRAEE", "N", true},
    {"cBloccoDoc", Kind::Bool, kConfig, "BloccoDoc", "S", true},
    {"cVisualizzaCodiceFornitore", Kind::Bool, kConfig, "VisualizzaCodiceFornitore", "N", true},
    {"cEsportaPDF", Kind::Bool, kConfig, "EsportaPDF", "N", true},
    {"ServerSMTP", Kind::Text, kMail, "ServerSMTP", "", true},
    {"PortaSMTP", Kind::Text, kMail, "PortaSMTP", "25", true},
    {"UserMail", Kind::Text, kMail, "UserMail", "", true},
    {"PassWordMail", Kind::Text, kMail, "PassWordMail", "", true},
    {"EMailMittente", Kind::Text, kMail, "EMailMittente", "", true},
    {"DittaMittente", Kind::Text, kMail, "DittaMittente", "", true},
    {"ListinoVenditaMagazzino", Kind::Text, kConfig, "ListinoVenditaMagazzino", "", true},
};

// Keys and file names in the table are plain ASCII literals.
QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// This year as four digits.
QString thisYear()
{
    // Padded to four digits, so a year 987 would read "0987".
    return core::PadZeroLeft(QString::number(platform::clock().today().year()), 4);
}

// A date is whatever core::variantToDate accepts; a conversion error means the text is not a date.
bool isDate(const QString &text)
{
    try {
        core::variantToDate(QVariant(text));
        return true;
    } catch (const core::VariantConversionError &) {
        return false;
    }
}

// The message carried by SettingsError when a settings or key file cannot be written.
QString cannotSave(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile salvare il file di configurazione \"%1\": %2").arg(path, reason);
}


// --- The mail password, sealed with a key of the workstation ----------------
// The stored form is the prefix and, in base64, a random nonce, an 8-byte
// check and the password's UTF-8 bytes combined with an HMAC-SHA-256 key stream.
// The key is 32 random bytes in a file of the per-workstation folder that only
// its owner may read. Without that key a sealed value reads as empty.

const QString kSealedPrefix = QStringLiteral("{sealed}");
constexpr int kKeySize = 32;
constexpr int kNonceSize = 16;
constexpr int kCheckSize = 8;
// Joined onto the DirPrgLoc folder by both sealPassword and openPassword.
const char kKeyFileName[] = "Tarvello.key";

// Builds the key stream from 32-byte HMAC blocks, each over the nonce plus a big-endian 4-byte
// counter. The blocks are concatenated and then cut to size. Example: size 40 takes counters 0 and
// 1, giving 64 bytes truncated to 40. Size 0 runs no block and returns empty.
QByteArray keyStream(const QByteArray &key, const QByteArray &nonce, qsizetype size)
{
    QByteArray stream;
    for (quint32 counter = 0; stream.size() < size; ++counter) {
        QByteArray block = nonce;
        for (int shift = 24; shift >= 0; shift -= 8)
            block.append(char((counter >> shift) & 0xFF));
        stream += QMessageAuthenticationCode::hash(block, key, QCryptographicHash::Sha256);
    }
    stream.truncate(size);
    return stream;
}

// The first 8 bytes of an HMAC over "check", the nonce and the plain bytes. openPassword
// recomputes it to tell a right key and intact value from a wrong one.
QByteArray sealCheck(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain)
{
    return QMessageAuthenticationCode::hash(QByteArray("check") + nonce + plain, key,
                                            QCryptographicHash::Sha256)
        .left(kCheckSize);
}

// XOR of data with stream byte by byte, so the same call seals and opens. The stream must be at
// least as long as data; both callers ask keyStream for exactly data's size.
QByteArray combine(const QByteArray &data, const QByteArray &stream)
{
    QByteArray out = data;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(out.at(i) ^ stream.at(i));
    return out;
}

// Reads one byte more than a key so that a longer file is caught. A blank path, an unreadable file
// or any size other than 32 gives an empty key.
QByteArray readKey(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = file.read(kKeySize + 1);
    return key.size() == kKeySize ? key : QByteArray();
}

// Only a blank path returns empty. A missing key, or a key file of the wrong size, is replaced by
// 32 new random bytes written atomically through QSaveFile. Passwords sealed with a replaced key
// then open as empty. A failed write throws SettingsError.
QByteArray readOrCreateKey(const QString &path)
{
    QByteArray key = readKey(path);
    if (!key.isEmpty() || path.isEmpty())
        return key;
    key.resize(kKeySize);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(key) != key.size() || !file.commit())
        throw SettingsError(cannotSave(path, file.errorString()).toStdString());
    // Restricted to owner read and write only after the commit has put the file in place.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

} // namespace

// One load, change and save cycle for a settings file. A blank path or a load error throws before
// change runs, so change never sees a half-read file. The file is saved only when IniFile reports
// a modification.
void ChangeSettingsFile(const QString &path, const std::function<void(IniFile &)> &change)
{
    if (path.isEmpty())
        throw SettingsError("Impossibile salvare la configurazione: cartella non indicata.");
    IniFile ini(path);
    if (!ini.errorString().isEmpty())
        throw SettingsError(cannotSave(path, ini.errorString()).toStdString());
    change(ini);
    if (ini.isModified() && !ini.save())
        throw SettingsError(cannotSave(path, ini.errorString()).toStdString());
}

// --- Creation ------------------------------------------------------------------

Session::Session()
{
    // Gives every table key, and the extra keys set below, a value before any file is read, so the
    // getters work before Read.
    seedDefaults();
#ifdef TARVELLO_VERSION
    SetVersioneTarvello(QStringLiteral(TARVELLO_VERSION));
#endif
}

void Session::seedDefaults()
{
    for (const FileKey &k : kFileKeys) {
        const QString key = latin(k.key);
        switch (k.kind) {
        case Kind::Text:
            m_props.setString(key, k.fallback ? latin(k.fallback) : QString());
            break;
        case Kind::Bool:
            m_props.setBool(key, qstrcmp(k.fallback, "S") == 0);
            break;
        case Kind::Int:
            m_props.setInt(key, QByteArray(k.fallback).toInt());
            break;
        case Kind::Float:
            m_props.setDouble(key, QByteArray(k.fallback).toDouble());
            break;
        }
    }
    // AnnoDoc's null fallback seeded an empty string; this year replaces it. TarvelloDir stays
    // empty until Read computes the default data folder.
    SetAnnoDoc(thisYear());
    SetTarvelloDir(QString());
    SetControPartita(QString());
    SetDirPrg(QString());
    SetDirPrgLoc(QString());
    SetQuiraTmpDir(QString());
    SetModificato(false);
    SetVersioneTarvello(QString());
    // The same default that Read uses when OrdineXDesc is absent from the file.
    m_ordineXDesc = true;
}

// --- Files ---------------------------------------------------------------------

QString Session::LocalSettingsFile() const
{
    // Uses stored() rather than the getter, because this method is const and stored() returns an
    // empty string for a missing key.
    return ProgramFolders::localSettingsFile(stored("DirPrgLoc"));
}

QString Session::ProgramSettingsFile() const
{
    return ProgramFolders::programSettingsFile(stored("DirPrg"));
}

QString Session::DataBaseFile() const
{
    return ProgramFolders::dataBaseFile(stored("DirPrgLoc"));
}

// --- Reading -------------------------------------------------------------------

StartupFlags Session::ReadStartupFlags() const
{
    // Read straight from the file, not from m_props. WriteAtClose always writes "Attivo" as false,
    // so the forced index rebuild flag is cleared by a normal close.
    const IniFile ini(LocalSettingsFile());
    StartupFlags flags;
    flags.forcedIndexRebuild = ini.readBool(kTarvello, QStringLiteral("Attivo"), false);
    flags.installed = ini.readBool(kTarvello, QStringLiteral("Installato"), false);
    flags.dataNotifica = ini.readString(kTarvello, QStringLiteral("DataNotifica"));
    return flags;
}

void Session::Read()
{
    const IniFile ini(LocalSettingsFile());
    // Computed once from DirPrg. It is the fallback for TarvelloDir, so DirPrg must be set before
    // Read.
    const QString defaultDataFolder = ProgramFolders::defaultDataFolder(DirPrg());

    for (const FileKey &k : kFileKeys) {
        const QString key = latin(k.key);
        const QString name = latin(k.name);
        switch (k.kind) {
        case Kind::Text: {
            // The table default when there is one; otherwise AnnoDoc gets this year and the only
            // other null row, TarvelloDir, gets the default data folder.
            const QString fallback = k.fallback ? latin(k.fallback)
                : key == QLatin1String("AnnoDoc") ? thisYear()
                                                  : defaultDataFolder;
            QString value = ini.readString(k.section, name, fallback);
            // The stored password is opened with the workstation key; a value that cannot be
            // opened becomes empty. A DataEuro that is not a date, for example "abc", falls back
            // to the table default. A blank TarvelloDir or CurrentDB also takes its fallback.
            if (key == QLatin1String("PassWordMail"))
                value = openPassword(value);
            else if (key == QLatin1String("DataEuro") && !isDate(value))
                value = fallback;
            else if ((key == QLatin1String("TarvelloDir") || key == QLatin1String("CurrentDB"))
                     && value.trimmed().isEmpty())
                value = fallback;
            m_props.setString(key, value);
            break;
        }
        case Kind::Bool:
            m_props.setBool(key, ini.readBool(k.section, name, qstrcmp(k.fallback, "S") == 0));
            break;
        case Kind::Int: {
            const int fallback = QByteArray(k.fallback).toInt();
            int value = ini.readInteger(k.section, name, fallback);
            // Long comments are cut into lines of MaxRiga characters: at least one.
            if (key == QLatin1String("MaxRiga") && value < 1)
                value = kDefaultMaxRiga;
            m_props.setInt(key, value);
            break;
        }
        case Kind::Float:
            m_props.setDouble(key, ini.readDouble(k.section, name, QByteArray(k.fallback).toDouble()));
            break;
        }
    }
    // The temp folder is never read from the file; it is always derived from DirPrgLoc.
    SetQuiraTmpDir(ProgramFolders::tempFolder(DirPrgLoc()));
    // OrdineXDesc has no table row, so it is read here. WriteAtClose writes it back only when
    // cSaveTarvello is set.
    m_ordineXDesc = ini.readBool(kTarvello, QStringLiteral("OrdineXDesc"), true);
    // Modificato has no table row. A fresh load counts as unmodified.
    SetModificato(false);
}

QList<ExternalModule> Session::ReadExternalModules() const
{
    const IniFile ini(ProgramSettingsFile());
    QList<ExternalModule> modules;
    // Each key of the Moduli section names a section of its own. Only modules whose section has
    // Installato = "S" are kept, in the order ini.keys returns them.
    for (const QString &name : ini.keys(kModuli)) {
        if (ini.readString(name, QStringLiteral("Installato"), QStringLiteral("N")) != QLatin1String("S"))
            continue;
        ExternalModule module;
        module.name = name;
        // The caption is the key's value in Moduli, capped at 255 characters; the executable comes
        // from the module's own section.
        module.caption = ini.readString(kModuli, name).left(255);
        module.executable = ini.readString(name, QStringLiteral("Eseguibile"));
        modules.append(module);
    }
    return modules;
}

QList<ListinoIndexDefinition> Session::ReadListinoIndexDefinitions() const
{
    const IniFile ini(ProgramSettingsFile());
    QList<ListinoIndexDefinition> definitions;
    for (const QString &key : ini.keys(kListino)) {
        const QString value = ini.readString(kListino, key);
        // Blank entries are skipped, so they produce no definition.
        if (value.trimmed().isEmpty())
            continue;
        // Five comma-separated fields; the sixth is the rest of the line.
        QStringList parts = value.split(QLatin1Char(','));
        // Example: "AL,TAB,IDX,F1,F,T,x" splits into 7 parts. The sixth becomes "T,x", so first is
        // false because "T,x" is not "T". With fewer than six parts the missing ones are empty, so
        // the flags read false.
        while (parts.size() > 6)
            parts[5] += QLatin1Char(',') + parts.takeAt(6);
        while (parts.size() < 6)
            parts.append(QString());
        ListinoIndexDefinition d;
        d.alias = parts[0].trimmed();
        d.table = parts[1].trimmed();
        d.index = parts[2].trimmed();
        d.fields = parts[3].trimmed();
        d.expression = parts[4].trimmed() == QLatin1String("T");
        d.first = parts[5].trimmed() == QLatin1String("T");
        definitions.append(d);
    }
    return definitions;
}

std::optional<WindowPlacement> Session::ReadPlacement() const
{
    const IniFile ini(LocalSettingsFile());
    // Left and top may be negative, so the smallest int marks a missing key. A missing width or
    // height also reads as this value and fails the "<= 0" test.
    constexpr int kMissing = std::numeric_limits<int>::min();
    const int left = ini.readInteger(kFormMain, QStringLiteral("Left"), kMissing);
    const int top = ini.readInteger(kFormMain, QStringLiteral("Top"), kMissing);
    const int width = ini.readInteger(kFormMain, QStringLiteral("Width"), kMissing);
    const int height = ini.readInteger(kFormMain, QStringLiteral("Height"), kMissing);
    if (left == kMissing || top == kMissing || width <= 0 || height <= 0)
        return std::nullopt;
    WindowPlacement placement;
    placement.geometry = QRect(left, top, width, height);
    // Any state outside Normal..Maximized, including an unknown number, is treated as Normal.
    const int state = ini.readInteger(kFormMain, QStringLiteral("State"), WindowPlacement::Normal);
    placement.state = state >= WindowPlacement::Normal && state <= WindowPlacement::Maximized
        ? state
        : int(WindowPlacement::Normal);
    return placement;
}

QString Session::LocalDataFolder() const
{
    const IniFile ini(LocalSettingsFile());
    // Read from the file rather than the session, so FallBackFromServer gets the local folder even
    // after TarvelloDir held a server path.
    const QString fallback = ProgramFolders::defaultDataFolder(stored("DirPrg"));
    const QString folder = ini.readString(kTarvello, QStringLiteral("DirDBase"), fallback);
    return folder.trimmed().isEmpty() ? fallback : folder;
}

QString Session::GetWorkingYear() const
{
    const IniFile ini(ProgramSettingsFile());
    bool ok = false;
    // The Anno value of the program-wide file. Example: " 1999 " gives "1999"; "99", or text that
    // is not a number, gives this year.
    const int year = ini.readString(kTarvello, QStringLiteral("Anno")).trimmed().toInt(&ok);
    if (ok && year >= 1000 && year <= 9999)
        return QString::number(year);
    return thisYear();
}

QString Session::GetDatabaseCaption(const QString &key) const
{
    const IniFile ini(DataBaseFile());
    // The key's caption from the database list file; when the entry is missing the key itself is
    // shown.
    return ini.readString(kDataBase, key, key);
}

QString Session::DataLocationText()
{
    // Server mode shows server:port; local mode shows the caption of the current database entry.
    if (IfServer())
        return QStringLiteral("[") + ServerName() + QStringLiteral(":") + PortNumber()
            + QStringLiteral("]  Path : [") + TarvelloDir() + QStringLiteral("]");
    return QStringLiteral("Database : [") + GetDatabaseCaption(CurrentDB())
        + QStringLiteral("]  Path : [") + TarvelloDir() + QStringLiteral("]");
}

int Session::ServerPort()
{
    // The port text is read as a whole number with bounds 1 and 65535. When no value comes back
    // the port is 0, for example for "abc".
    return int(platform::ReadWholeNumber(PortNumber(), 1, 65535).value_or(0));
}

// Parses DataNotifica in the DDMMYYYY layout that WriteReminderDate writes.
QDate Session::ReminderDate(const QString &dataNotifica, const QDate &today)
{
    if (dataNotifica.trimmed().isEmpty())
        return today.addDays(kReminderDays);
    // A part that does not parse, including one past the end of the text, takes its fallback: day
    // 1, month 1, year 2002. Example: "99" gives day 99, month 1, year 2002, which is no valid
    // date, so the result is today plus 14 days.
    const auto part = [&](qsizetype from, qsizetype length, int fallback) {
        bool ok = false;
        const int value = dataNotifica.mid(from, length).trimmed().toInt(&ok);
        return ok ? value : fallback;
    };
    const QDate date(part(4, 4, 2002), part(2, 2, 1), part(0, 2, 1));
    // Parts that make no calendar date: the reminder starts again from today.
    return date.isValid() ? date : today.addDays(kReminderDays);
}

// --- Writing -------------------------------------------------------------------

void Session::WriteAtClose()
{
    // The view toggles and the sort order are written only when the user chose to save them.
    const bool saveView = cSaveTarvello();
    QString total = core::FloatToTrimmedStr(TotIpo());
    // The total is written with the system decimal point, so "12.5" becomes "12,5" under a locale
    // whose decimal point is a comma.
    total.replace(QLatin1Char('.'), QLocale::system().decimalPoint());

    ChangeSettingsFile(LocalSettingsFile(), [&](IniFile &ini) {
        ini.writeString(kTarvello, QStringLiteral("NomeFile"), NomeFile());
        if (saveView) {
            ini.writeBool(kTarvello, QStringLiteral("ScontiBase"), ScontiBase());
            ini.writeBool(kTarvello, QStringLiteral("ScontiExtra"), ScontiExtra());
            ini.writeBool(kTarvello, QStringLiteral("RicarichiExtra"), RicarichiExtra());
            ini.writeBool(kTarvello, QStringLiteral("Promozioni"), Promozioni());
            ini.writeBool(kTarvello, QStringLiteral("Precisione"), Precisione());
            ini.writeBool(kTarvello, QStringLiteral("DueDecimali"), DueDecimali());
            ini.writeBool(kTarvello, QStringLiteral("OrdineXDesc"), m_ordineXDesc);
        }
        ini.writeBool(kTarvello, QStringLiteral("Scorporo"), ScorporoIVA());
        ini.writeString(kTarvello, QStringLiteral("TipoDoc"), TipoDoc());
        ini.writeString(kTarvello, QStringLiteral("DescDoc"), DescDoc());
        ini.writeString(kTarvello, QStringLiteral("NrDoc"), NrDoc());
        ini.writeInteger(kTarvello, QStringLiteral("NrInt"), NrInt());
        ini.writeString(kTarvello, QStringLiteral("AnnoDoc"), AnnoDoc());
        ini.writeString(kTarvello, QStringLiteral("CliDoc"), CliDoc());
        ini.writeString(kTarvello, QStringLiteral("Totale"), total);
        // Modificato and Attivo are always stored as false at close, whatever the session holds.
        ini.writeBool(kTarvello, QStringLiteral("Modificato"), false);
        ini.writeBool(kTarvello, QStringLiteral("Calcolato"), Calcolato());
        ini.writeInteger(kTarvello, QStringLiteral("Versione"), kSettingsVersion);
        // A euro date the user cleared stays cleared: meanwhile the session
        // works by the usual start, which is not written back over it.
        const bool euroCleared = ini.hasKey(kTarvello, QStringLiteral("DataEuro"))
            && ini.readString(kTarvello, QStringLiteral("DataEuro"), QString()).trimmed().isEmpty()
            && DataEuro() == QLatin1String("01/01/2001");
        if (!euroCleared)
            ini.writeString(kTarvello, QStringLiteral("DataEuro"), DataEuro());
        ini.writeBool(kTarvello, QStringLiteral("Attivo"), false);
    });
}

void Session::WritePlacement(const WindowPlacement &placement)
{
    ChangeSettingsFile(LocalSettingsFile(), [&](IniFile &ini) {
        // The same keys that ReadPlacement reads back.
        ini.writeInteger(kFormMain, QStringLiteral("Left"), placement.geometry.left());
        ini.writeInteger(kFormMain, QStringLiteral("Top"), placement.geometry.top());
        ini.writeInteger(kFormMain, QStringLiteral("Width"), placement.geometry.width());
        ini.writeInteger(kFormMain, QStringLiteral("Height"), placement.geometry.height());
        ini.writeInteger(kFormMain, QStringLiteral("State"), placement.state);
    });
}

void Session::SaveDesktop(const WindowPlacement &placement) const
{
    // The platform's per-user settings store, under these organisation and application names.
    QSettings registry(QStringLiteral("vardo"), QStringLiteral("Tarvello"));
    SaveDesktop(placement, registry);
}

// Takes the QSettings from the caller, so the values can be written to a store other than the
// default one.
void Session::SaveDesktop(const WindowPlacement &placement, QSettings &registry) const
{
    // Stored as text, as the values always were; nothing reads them back.
    registry.beginGroup(QStringLiteral("Desktop"));
    registry.setValue(QStringLiteral("Height"), QString::number(placement.geometry.height()));
    registry.setValue(QStringLiteral("Top"), QString::number(placement.geometry.top()));
    registry.setValue(QStringLiteral("Width"), QString::number(placement.geometry.width()));
    registry.setValue(QStringLiteral("Left"), QString::number(placement.geometry.left()));
    registry.setValue(QStringLiteral("State"), QString::number(placement.state));
    registry.endGroup();
    registry.beginGroup(QStringLiteral("Programma"));
    registry.setValue(QStringLiteral("Path"),
                      core::StripTrailingBackslash(stored("DirPrg")));
    registry.setValue(QStringLiteral("Versione"), QString::number(kSettingsVersion));
    registry.endGroup();
    // Flushes the values to the store before returning.
    registry.sync();
}

void Session::WriteConfiguration()
{
    // Sealed before the settings file is touched: a key that cannot be
    // written leaves the file as it was.
    const QString password = sealPassword(PassWordMail());
    // Only rows marked as options are written. The password is written in its sealed form, and an
    // empty password is written as an empty string.
    ChangeSettingsFile(LocalSettingsFile(), [&](IniFile &ini) {
        for (const FileKey &k : kFileKeys) {
            if (!k.option)
                continue;
            const QString key = latin(k.key);
            const QString name = latin(k.name);
            switch (k.kind) {
            case Kind::Text:
                ini.writeString(k.section, name,
                                key == QLatin1String("PassWordMail") ? password : m_props.getString(key));
                break;
            case Kind::Bool:
                ini.writeBool(k.section, name, m_props.getBool(key));
                break;
            case Kind::Int:
                ini.writeInteger(k.section, name, m_props.getInt(key));
                break;
            case Kind::Float:
                ini.writeDouble(k.section, name, m_props.getDouble(key));
                break;
            }
        }
    });
}

void Session::WriteDataFolder()
{
    // Copied before the change runs, so the lambda writes the values the session held at the call.
    const QString folder = TarvelloDir();
    const QString entry = CurrentDB();
    ChangeSettingsFile(LocalSettingsFile(), [&](IniFile &ini) {
        ini.writeString(kTarvello, QStringLiteral("DirDBase"), folder);
        ini.writeString(kTarvello, QStringLiteral("CurrentDB"), entry);
    });
}

void Session::WriteDataEuro()
{
    // Only DataEuro is written; the other keys of the file are left as they are.
    const QString date = DataEuro();
    ChangeSettingsFile(LocalSettingsFile(),
               [&](IniFile &ini) { ini.writeString(kTarvello, QStringLiteral("DataEuro"), date); });
}

// Unlike Read, this does not fall back to the default: a blank or invalid stored value gives an
// empty string, so the caller can see that the date was cleared.
QString Session::StoredDataEuro() const
{
    const IniFile ini(LocalSettingsFile());
    const QString value = ini.readString(kTarvello, QStringLiteral("DataEuro"), QString()).trimmed();
    return isDate(value) ? value : QString();
}

void Session::WriteWorkingYear(const QString &year)
{
    ChangeSettingsFile(ProgramSettingsFile(),
               [&](IniFile &ini) { ini.writeString(kTarvello, QStringLiteral("Anno"), year); });
}

void Session::WriteReminderDate(const QDate &date)
{
    // Day, month and year at offsets 0, 2 and 4, the positions ReminderDate parses.
    const QString text = QString::asprintf("%02d%02d%04d", date.day(), date.month(), date.year());
    ChangeSettingsFile(LocalSettingsFile(),
               [&](IniFile &ini) { ini.writeString(kTarvello, QStringLiteral("DataNotifica"), text); });
}

QString Session::FallBackFromServer()
{
    // Switches both the session and the file to local mode, then returns the data folder stored in
    // the file.
    SetIfServer(false);
    ChangeSettingsFile(LocalSettingsFile(),
               [](IniFile &ini) { ini.writeBool(kServer, QStringLiteral("Attivo"), false); });
    return LocalDataFolder();
}

// --- Forced structure check ------------------------------------------------------

QString Session::StructureMarkerFile(const QString &dataFolder)
{
    // Dots become underscores, so version "1.2.3" names the file "1_2_3.txt" in the data folder.
    QString version = VersioneTarvello();
    version.replace(QLatin1Char('.'), QLatin1Char('_'));
    return core::JoinPath(dataFolder, version + QStringLiteral(".txt"));
}

bool Session::ForceStructureCheck(const QString &dataFolder)
{
    const QString marker = StructureMarkerFile(dataFolder);
    // A blank folder, or a marker that is missing or not a regular file, means no forced check.
    if (dataFolder.trimmed().isEmpty() || !QFileInfo(marker).isFile())
        return false;
    QFile::remove(marker); // a marker that stays only means no new check
    return true;
}

// --- Mail password -------------------------------------------------------------

QString Session::sealPassword(const QString &password)
{
    // An empty password stays empty, so no key file is created for it.
    if (password.isEmpty())
        return QString();
    // A blank DirPrgLoc gives an empty path, so readOrCreateKey returns no key and the throw below
    // follows.
    const QByteArray key = readOrCreateKey(
        DirPrgLoc().trimmed().isEmpty() ? QString() : core::JoinPath(DirPrgLoc(), latin(kKeyFileName)));
    if (key.isEmpty())
        throw SettingsError("Impossibile salvare la password della posta: cartella non indicata.");
    // A new nonce for each seal, so the same password seals to a different value each time.
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
    const QByteArray plain = password.toUtf8();
    // Layout: nonce (16 bytes), then check (8), then the combined bytes. Example: a 5-byte
    // password makes 29 bytes, which is 40 base64 characters after the prefix.
    const QByteArray sealed =
        nonce + sealCheck(key, nonce, plain) + combine(plain, keyStream(key, nonce, plain.size()));
    return kSealedPrefix + QString::fromLatin1(sealed.toBase64());
}

QString Session::openPassword(const QString &value) const
{
    // A value written before passwords were sealed reads as it stands.
    if (!value.startsWith(kSealedPrefix))
        return value;
    // Uses stored() because this is const. Read calls it with the DirPrgLoc value already in the
    // store.
    const QString folder = stored("DirPrgLoc");
    const QByteArray key =
        readKey(folder.trimmed().isEmpty() ? QString() : core::JoinPath(folder, latin(kKeyFileName)));
    const QByteArray sealed = QByteArray::fromBase64(value.mid(kSealedPrefix.size()).toLatin1());
    // No key, or too few bytes for the nonce and the check, reads as empty. A check mismatch below
    // does the same.
    if (key.isEmpty() || sealed.size() < kNonceSize + kCheckSize)
        return QString();
    const QByteArray nonce = sealed.left(kNonceSize);
    const QByteArray check = sealed.mid(kNonceSize, kCheckSize);
    const QByteArray cipher = sealed.mid(kNonceSize + kCheckSize);
    const QByteArray plain = combine(cipher, keyStream(key, nonce, cipher.size()));
    if (sealCheck(key, nonce, plain) != check)
        return QString();
    return QString::fromUtf8(plain);
}

// --- Session keys --------------------------------------------------------------

QString Session::stored(const char *key) const
{
    // A missing key gives an empty string; otherwise the stored variant is converted to text.
    const int index = m_props.IndexOf(latin(key));
    return index < 0 ? QString() : core::variantToString(m_props.ObjectAt(index)->GetValue());
}

QString Session::text(const char *key)
{
    return m_props.getString(latin(key));
}

bool Session::boolean(const char *key)
{
    return m_props.getBool(latin(key));
}

// Defines a getter and a setter whose property key is the name itself, so a name passed here must
// match its table key exactly to share the value loaded by Read.
#define SESSION_TEXT(Name)                                                                         \
    QString Session::Name() { return text(#Name); }                                                \
    void Session::Set##Name(const QString &value) { m_props.setString(latin(#Name), value); }

// The same as SESSION_TEXT, for flags stored as bools.
#define SESSION_BOOL(Name)                                                                         \
    bool Session::Name() { return boolean(#Name); }                                                \
    void Session::Set##Name(bool value) { m_props.setBool(latin(#Name), value); }

SESSION_TEXT(TipoDoc)
SESSION_TEXT(ControPartita)
SESSION_TEXT(TarvelloDir)
SESSION_TEXT(CurrentDB)
SESSION_TEXT(DirPrg)
SESSION_TEXT(DirPrgLoc)
SESSION_TEXT(CliDoc)
SESSION_TEXT(DescDoc)
SESSION_TEXT(AnnoDoc)
SESSION_TEXT(NrDoc)
SESSION_TEXT(DataEuro)
SESSION_TEXT(QuiraTmpDir)
SESSION_TEXT(ServerName)
SESSION_TEXT(PortNumber)
SESSION_TEXT(Utente)
SESSION_TEXT(PassWord)
SESSION_TEXT(NomeFile)
SESSION_BOOL(DueDecimali)
SESSION_BOOL(Precisione)
SESSION_BOOL(ScorporoIVA)
SESSION_BOOL(Modificato)
SESSION_BOOL(Promozioni)
SESSION_BOOL(Calcolato)
SESSION_BOOL(cAlertSottoScorta)
SESSION_BOOL(cCantieriInterno)
SESSION_BOOL(cAssArt)
SESSION_BOOL(cSaveArt)
SESSION_BOOL(ScontiBase)
SESSION_BOOL(ScontiExtra)
SESSION_BOOL(RicarichiExtra)
SESSION_BOOL(cSaveTarvello)
SESSION_BOOL(cUltimoDocumento)
SESSION_BOOL(cCreateArt)
SESSION_BOOL(cNoWarningMagazzino)
SESSION_BOOL(cAlertPrezzoSup)
SESSION_BOOL(IfServer)
SESSION_BOOL(Compress)
SESSION_BOOL(cViewAssistant)
SESSION_BOOL(cLookOffice2000)
SESSION_BOOL(cDbiUseIdleTime)
SESSION_BOOL(cConvertInUnc)
SESSION_TEXT(cIvaDefault)
SESSION_BOOL(cCalcRAEE)
SESSION_BOOL(cBloccoDoc)
SESSION_BOOL(cVisualizzaCodiceFornitore)
SESSION_BOOL(cEsportaPDF)
SESSION_TEXT(ServerSMTP)
SESSION_TEXT(PortaSMTP)
SESSION_TEXT(UserMail)
SESSION_TEXT(PassWordMail)
SESSION_TEXT(EMailMittente)
SESSION_TEXT(DittaMittente)
SESSION_TEXT(VersioneTarvello)
SESSION_TEXT(ListinoVenditaMagazzino)

#undef SESSION_TEXT
#undef SESSION_BOOL

quint8 Session::LevelPassWord()
{
    // LevelPassWord has no table row and is not seeded; it holds only what SetLevelPassWord
    // stores.
    return quint8(m_props.getInt(QStringLiteral("LevelPassWord")));
}

void Session::SetLevelPassWord(quint8 value)
{
    m_props.setInt(QStringLiteral("LevelPassWord"), value);
}

double Session::TotIpo()
{
    return m_props.getDouble(QStringLiteral("TotIpo"));
}

void Session::SetTotIpo(double value)
{
    m_props.setDouble(QStringLiteral("TotIpo"), value);
}

int Session::NrInt()
{
    return m_props.getInt(QStringLiteral("NrInt"));
}

void Session::SetNrInt(int value)
{
    m_props.setInt(QStringLiteral("NrInt"), value);
}

int Session::CFDoc()
{
    // CFDoc is never seeded; a conversion error from the store reads as 0.
    try {
        return m_props.getInt(QStringLiteral("CFDoc"));
    } catch (const core::VariantConversionError &) {
        return 0;
    }
}

void Session::SetCFDoc(int value)
{
    m_props.setInt(QStringLiteral("CFDoc"), value);
}

int Session::MaxRiga()
{
    return m_props.getInt(QStringLiteral("MaxRiga"));
}

void Session::SetMaxRiga(int value)
{
    m_props.setInt(QStringLiteral("MaxRiga"), value);
}

QString Session::ModuleExecutable(const QString &componentName)
{
    // Executables are kept in the same store under "Modulo_" plus the component name, apart from
    // the table keys.
    return m_props.getString(QStringLiteral("Modulo_") + componentName);
}

void Session::SetModuleExecutable(const QString &componentName, const QString &executable)
{
    m_props.setString(QStringLiteral("Modulo_") + componentName, executable);
}

} // namespace shell

namespace shell {

// The host is trimmed and the port is read by SmtpPort. The password is the opened one that Read
// stored, not the sealed file form.
ui::MailSettings Session::MailSettings()
{
    ui::MailSettings settings;
    settings.smtp.host = ServerSMTP().trimmed();
    settings.smtp.port = platform::SmtpPort(PortaSMTP());
    settings.smtp.user = UserMail();
    settings.smtp.password = PassWordMail();
    settings.sender = EMailMittente();
    return settings;
}

} // namespace shell
