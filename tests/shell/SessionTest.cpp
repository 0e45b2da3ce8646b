/*
 * Tests the shell Session: its store of named values, reading and writing the workstation settings
 * file, and reading the program folder's file. It also covers database captions, reminder dates,
 * external modules, index definitions, window placement and the structure-version marker. Two
 * tables drive several tests. defaults() gives each store key's start value. storedValues() pairs
 * an entry in the file with the store key and value it should load. storedFile() turns that table
 * into the text of a settings file, and expectValues() checks a session's store against the table.
 * The fixture supplies the folders, a clock, file helpers and fresh sessions.
 */
#include "ShellFixture.h"

#include "core/PropertyList.h"

#include <QFileInfo>
#include <QLocale>
#include <QSettings>

using shell::Session;
using shell::SettingsError;
using shell::WindowPlacement;

namespace {

// Key is the name in the session's store, not in the settings file; value is what the store holds
// before anything is read.
struct Expected {
    const char *key;
    QVariant value;
};

// Every session value loaded at start-up with its default, except the folders.
const std::vector<Expected> &defaults()
{
    // The folder values are left out because they depend on the fixture's folders; tests check
    // them against prg and ws instead.
    static const std::vector<Expected> table = {
        {"TipoDoc", QString()},
        {"CurrentDB", QStringLiteral("Database1")},
        {"CliDoc", QString()},
        {"DescDoc", QString()},
        {"AnnoDoc", QStringLiteral("2024")},
        {"NrDoc", QStringLiteral("0")},
        {"DataEuro", QStringLiteral("01/01/2001")},
        {"ServerName", QStringLiteral("localhost")},
        {"PortNumber", QStringLiteral("2106")},
        {"NomeFile", QStringLiteral("SenzaNome")},
        {"DueDecimali", true},
        {"Precisione", true},
        {"ScorporoIVA", false},
        {"Modificato", false},
        {"Promozioni", true},
        {"Calcolato", false},
        {"cAlertSottoScorta", false},
        {"cCantieriInterno", true},
        {"cAssArt", false},
        {"cSaveArt", true},
        {"ScontiBase", true},
        {"ScontiExtra", true},
        {"RicarichiExtra", true},
        {"cSaveTarvello", true},
        {"cUltimoDocumento", false},
        {"cCreateArt", false},
        {"cNoWarningMagazzino", false},
        {"cAlertPrezzoSup", true},
        {"IfServer", false},
        {"Compress", false},
        {"cViewAssistant", false},
        {"cLookOffice2000", true},
        {"cDbiUseIdleTime", false},
        {"cConvertInUnc", false},
        {"TotIpo", 0.0},
        {"NrInt", -1},
        {"MaxRiga", 50},
        {"cIvaDefault", QStringLiteral("FCI")},
        {"cCalcRAEE", false},
        {"cBloccoDoc", true},
        {"cVisualizzaCodiceFornitore", false},
        {"cEsportaPDF", false},
        {"ServerSMTP", QString()},
        {"PortaSMTP", QStringLiteral("25")},
        {"UserMail", QString()},
        {"PassWordMail", QString()},
        {"EMailMittente", QString()},
        {"DittaMittente", QString()},
        {"ListinoVenditaMagazzino", QString()},
        {"ControPartita", QString()},
    };
    return table;
}

// A stored value of every key the start-up loads, none of them its default:
// section, key in the file, stored text, session key, session value.
struct Stored {
    // The first three fields describe the file side, the last two the store side. The names can
    // differ, as when Scorporo loads into ScorporoIVA or Totale into TotIpo.
    const char *section;
    const char *name;
    const char *text;
    const char *key;
    QVariant value;
};

const std::vector<Stored> &storedValues()
{
    // Booleans are stored as S or N. Totale uses a decimal comma, so "12,5" must load as 12.5.
    // Modificato is stored as S but expected false, since the load resets it.
    static const std::vector<Stored> table = {
        {"Tarvello", "TipoDoc", "FA", "TipoDoc", QStringLiteral("FA")},
        {"Tarvello", "DirDBase", "/dati/ditta", "TarvelloDir", QStringLiteral("/dati/ditta")},
        {"Tarvello", "CurrentDB", "Database2", "CurrentDB", QStringLiteral("Database2")},
        {"Tarvello", "CliDoc", "C001", "CliDoc", QStringLiteral("C001")},
        {"Tarvello", "DescDoc", "Fattura", "DescDoc", QStringLiteral("Fattura")},
        {"Tarvello", "AnnoDoc", "2023", "AnnoDoc", QStringLiteral("2023")},
        {"Tarvello", "NrDoc", "17", "NrDoc", QStringLiteral("17")},
        {"Tarvello", "DataEuro", "01/01/2002", "DataEuro", QStringLiteral("01/01/2002")},
        {"Tarvello", "NomeFile", "Fattura 17 del 2023", "NomeFile", QStringLiteral("Fattura 17 del 2023")},
        {"Tarvello", "DueDecimali", "N", "DueDecimali", false},
        {"Tarvello", "Precisione", "N", "Precisione", false},
        {"Tarvello", "Scorporo", "S", "ScorporoIVA", true},
        {"Tarvello", "Promozioni", "N", "Promozioni", false},
        {"Tarvello", "Calcolato", "S", "Calcolato", true},
        {"Tarvello", "ScontiBase", "N", "ScontiBase", false},
        {"Tarvello", "ScontiExtra", "N", "ScontiExtra", false},
        {"Tarvello", "RicarichiExtra", "N", "RicarichiExtra", false},
        {"Tarvello", "Totale", "12,5", "TotIpo", 12.5},
        {"Tarvello", "NrInt", "42", "NrInt", 42},
        {"Tarvello", "MaxRiga", "80", "MaxRiga", 80},
        {"Tarvello", "Modificato", "S", "Modificato", false}, // false at every start
        {"Config", "AvvertiSottoScorta", "S", "cAlertSottoScorta", true},
        {"Config", "CantieriInterno", "N", "cCantieriInterno", false},
        {"Config", "AssociaArticolo", "S", "cAssArt", true},
        {"Config", "SalvaRiferimento", "N", "cSaveArt", false},
        {"Config", "SalvaTarvello", "N", "cSaveTarvello", false},
        {"Config", "UltimoDocumento", "S", "cUltimoDocumento", true},
        {"Config", "CreaArticolo", "S", "cCreateArt", true},
        {"Config", "NoWarningMagazzino", "S", "cNoWarningMagazzino", true},
        {"Config", "AvvertiPrezzoSuperiore", "N", "cAlertPrezzoSup", false},
        {"Config", "ViewAssistant", "S", "cViewAssistant", true},
        {"Config", "LookOffice2000", "N", "cLookOffice2000", false},
        {"Config", "IvaDefault", "22", "cIvaDefault", QStringLiteral("22")},
        {"Config", "CalcRAEE", "S", "cCalcRAEE", true},
        {"Config", "BloccoDoc", "N", "cBloccoDoc", false},
        {"Config", "VisualizzaCodiceFornitore", "S", "cVisualizzaCodiceFornitore", true},
        {"Config", "EsportaPDF", "S", "cEsportaPDF", true},
        {"Config", "ListinoVenditaMagazzino", "L1", "ListinoVenditaMagazzino", QStringLiteral("L1")},
        {"Server", "Attivo", "S", "IfServer", true},
        {"Server", "ServerName", "dati.ditta.lan", "ServerName", QStringLiteral("dati.ditta.lan")},
        {"Server", "PortNumber", "3000", "PortNumber", QStringLiteral("3000")},
        {"Server", "Compress", "S", "Compress", true},
        {"BDE", "DbiUseIdleTime", "S", "cDbiUseIdleTime", true},
        {"BDE", "ConvertInUnc", "S", "cConvertInUnc", true},
        {"Mail", "ServerSMTP", "smtp.ditta.it", "ServerSMTP", QStringLiteral("smtp.ditta.it")},
        {"Mail", "PortaSMTP", "587", "PortaSMTP", QStringLiteral("587")},
        {"Mail", "UserMail", "ufficio", "UserMail", QStringLiteral("ufficio")},
        // A password kept in clear by an older version still reads.
        {"Mail", "PassWordMail", "segreta", "PassWordMail", QStringLiteral("segreta")},
        {"Mail", "EMailMittente", "ufficio@ditta.it", "EMailMittente", QStringLiteral("ufficio@ditta.it")},
        {"Mail", "DittaMittente", "Rossi, Bianchi & C. s.n.c.", "DittaMittente",
         QStringLiteral("Rossi, Bianchi & C. s.n.c.")},
    };
    return table;
}

QByteArray storedFile()
{
    // Each entry gets its own section header even when the section repeats, so reading this file
    // also checks that repeated sections merge.
    QByteArray data;
    for (const Stored &s : storedValues())
        data += QByteArray("[") + s.section + "]\r\n" + s.name + "=" + s.text + "\r\n";
    // OrdineXDesc has no row in the table because tests read it through its accessor; it is
    // appended so that value is also not its default.
    return data + "[Tarvello]\r\nOrdineXDesc=N\r\n";
}

void expectValues(Session &session, const std::vector<Stored> &table, const char *what)
{
    for (const Stored &s : table) {
        // Compares through the generic property store, by the session key, so the check does not
        // depend on the typed getters.
        EXPECT_EQ(session.GetProperties().GetVarObject(QString::fromLatin1(s.key))->GetValue(), s.value)
            << what << ": " << s.key;
    }
}

} // namespace

TEST_F(ShellFixture, NewSessionHoldsEveryDefaultSoNoGetterFails)
{
    // A session that has read nothing must already answer every getter, which keeps startup code
    // from failing before Read().
    Session fresh;
    for (const Expected &e : defaults())
        EXPECT_EQ(stored(fresh, e.key), e.value) << e.key;
    EXPECT_TRUE(fresh.OrdineXDesc());
    EXPECT_EQ(fresh.VersioneTarvello(), QStringLiteral(TARVELLO_VERSION));
    EXPECT_EQ(fresh.CFDoc(), 0);
}

TEST_F(ShellFixture, ReadWithoutSettingsFilesGivesTheDefaults)
{
    // The fixture creates no settings files, so this covers a first run.
    EXPECT_NO_THROW(session->Read());
    for (const Expected &e : defaults())
        EXPECT_EQ(stored(*session, e.key), e.value) << e.key;
    // With no stored data folder, the default lies under the program folder and the temporary
    // folder under the workstation folder.
    EXPECT_EQ(session->TarvelloDir(), prg + "/Doc");
    EXPECT_EQ(session->QuiraTmpDir(), ws + "/Tmp");
    EXPECT_TRUE(session->OrdineXDesc());

    // With no file, no startup flag is set and no reminder text exists.
    const shell::StartupFlags flags = session->ReadStartupFlags();
    EXPECT_FALSE(flags.installed);
    EXPECT_FALSE(flags.forcedIndexRebuild);
    EXPECT_EQ(flags.dataNotifica, QString());
}

TEST_F(ShellFixture, ReadTakesEveryStoredValue)
{
    writeFile(localIni(), storedFile());
    // Set before reading to show that Read() resets Modificato to false even though the file says
    // S.
    session->SetModificato(true);
    session->Read();
    expectValues(*session, storedValues(), "read");
    // Comes from the OrdineXDesc=N line that storedFile() appends.
    EXPECT_FALSE(session->OrdineXDesc());
    // Typed accessors read the same store.
    EXPECT_EQ(session->TipoDoc(), "FA");
    EXPECT_TRUE(session->ScorporoIVA());
    EXPECT_DOUBLE_EQ(session->TotIpo(), 12.5);
    EXPECT_EQ(session->NrInt(), 42);
    // ServerPort gives the PortNumber text as a number: "3000" reads as 3000.
    EXPECT_EQ(session->ServerPort(), 3000);
}

TEST_F(ShellFixture, WrittenSettingsReadBackInANewSession)
{
    writeFile(localIni(), storedFile());
    session->Read();
    // The file is deleted after reading, so everything the new session finds must have been
    // written by the three calls below.
    QFile::remove(localIni());

    // What the settings dialog, the close, the data-folder selection and the
    // euro dialog write is what the next start reads.
    // The view flags are written at close only while cSaveTarvello is on.
    session->SetcSaveTarvello(true);
    session->WriteAtClose();
    // Turned off before WriteConfiguration so the stored SalvaTarvello=N matches the table; the
    // view flags are already written.
    session->SetcSaveTarvello(false);
    session->WriteConfiguration();
    session->WriteDataFolder();

    // A separate session, so none of the values come from the first session's memory.
    auto next = newSession();
    next->Read();
    expectValues(*next, storedValues(), "written");
    EXPECT_FALSE(next->OrdineXDesc());
}

TEST_F(ShellFixture, OddSettingsFilesReadWithoutFailingAndFallBackToDefaults)
{
    // key is the session key checked after reading; expected is its value, or the default when the
    // entry cannot be used.
    struct Case {
        const char *name;
        QByteArray content;
        const char *key;
        QVariant expected;
    };
    const QString dataFolder = prg + "/Doc";
    // Section and key names match whatever their case, but a Boolean is true only for an
    // upper-case S. Only positive numbers are kept for MaxRiga. NrInt must be a whole number. A
    // data folder of blanks counts as none. A day that is not on the calendar falls back to the
    // default, while an ISO date is kept as written. A truncated header such as "[Conf" opens no
    // Config section.
    const Case cases[] = {
        {"no sections", "NomeFile=Fattura\n", "NomeFile", QStringLiteral("SenzaNome")},
        {"section missing", "[Tarvello]\nNomeFile=A\n", "cIvaDefault", QStringLiteral("FCI")},
        {"empty file", "", "MaxRiga", 50},
        {"names in other case", "[TARVELLO]\nnomefile=Fattura\n", "NomeFile", QStringLiteral("Fattura")},
        {"names in other case, Boolean", "[config]\nSALVATARVELLO=N\n", "cSaveTarvello", false},
        {"lower-case s is no", "[Tarvello]\nScontiBase=s\n", "ScontiBase", false},
        {"blank Boolean is no", "[Tarvello]\nPrecisione=\n", "Precisione", false},
        {"commas kept", "[Mail]\nDittaMittente=Rossi, Bianchi, Verdi\n", "DittaMittente",
         QStringLiteral("Rossi, Bianchi, Verdi")},
        {"Windows-1252", "[Mail]\r\nDittaMittente=Societ\xe0 Cooperativa \x80uro\r\n", "DittaMittente",
         QStringLiteral(u"Società Cooperativa €uro")},
        {"truncated value", "[Tarvello]\r\nNomeFile=Fattura 1\r\nTipoDoc=F", "TipoDoc", QStringLiteral("F")},
        {"truncated section header", "[Tarvello]\nNomeFile=A\n[Conf", "NomeFile", QStringLiteral("A")},
        {"truncated section header, default", "[Tarvello]\nNomeFile=A\n[Conf", "cIvaDefault",
         QStringLiteral("FCI")},
        {"junk lines", "garbage\n=no key\n\x01\x02\n[Tarvello\nNomeFile=B\n", "NomeFile", QStringLiteral("B")},
        {"total not a number", "[Tarvello]\nTotale=abc\n", "TotIpo", 0.0},
        {"total with comma", "[Tarvello]\nTotale=12,5\n", "TotIpo", 12.5},
        {"total with point", "[Tarvello]\nTotale=12.5\n", "TotIpo", 12.5},
        {"MaxRiga not a number", "[Tarvello]\nMaxRiga=molti\n", "MaxRiga", 50},
        {"MaxRiga zero", "[Tarvello]\nMaxRiga=0\n", "MaxRiga", 50},
        {"MaxRiga negative", "[Tarvello]\nMaxRiga=-5\n", "MaxRiga", 50},
        {"NrInt decimal", "[Tarvello]\nNrInt=1.5\n", "NrInt", -1},
        {"NrInt blank", "[Tarvello]\nNrInt=\n", "NrInt", -1},
        {"blank data folder", "[Tarvello]\nDirDBase=  \n", "TarvelloDir", dataFolder},
        {"blank data-folder entry", "[Tarvello]\nCurrentDB=\n", "CurrentDB", QStringLiteral("Database1")},
        {"euro date no date", "[Tarvello]\nDataEuro=31/02/2001\n", "DataEuro", QStringLiteral("01/01/2001")},
        {"euro date ISO kept", "[Tarvello]\nDataEuro=2002-01-01\n", "DataEuro", QStringLiteral("2002-01-01")},
        {"sealed password without its key", "[Mail]\nPassWordMail={sealed}AAAA\n", "PassWordMail", QString()},
    };
    // Each case writes its own file and reads it into a new session, so no value carries over from
    // the case before.
    for (const Case &c : cases) {
        writeFile(localIni(), c.content);
        auto s = newSession();
        EXPECT_NO_THROW(s->Read()) << c.name;
        EXPECT_EQ(stored(*s, c.key), c.expected) << c.name;
    }
}

TEST_F(ShellFixture, UnreadableSettingsFileGivesDefaultsAndIsNeverOverwritten)
{
    // A folder where the file should be: it cannot be read as a file.
    QDir().mkpath(localIni());
    // Reading quietly falls back to the defaults, but writing must throw SettingsError rather than
    // replace the folder.
    EXPECT_NO_THROW(session->Read());
    EXPECT_EQ(session->NomeFile(), "SenzaNome");
    EXPECT_THROW(session->WriteAtClose(), SettingsError);
    EXPECT_TRUE(QFileInfo(localIni()).isDir());
}

TEST_F(ShellFixture, CloseWritesTheDocumentAndTheViewFlagsOnlyWhenAsked)
{
    // The starting file has a leading comment, a Semprulo section with its own Attivo key, and
    // Tarvello keys that the close may or may not touch. These show the writer keeps unrelated
    // text and changes keys only in the sections it owns.
    const QByteArray before =
        "; impostazioni della postazione\r\n"
        "[Tarvello]\r\nScontiBase=S\r\nOrdineXDesc=S\r\nAttivo=S\r\nInstallato=S\r\n"
        "[Config]\r\nIvaDefault=FCI\r\n"
        "[Semprulo]\r\nAttivo=S\r\n";
    // Each pass rewrites the file and uses a new session, so the two modes do not see each other's
    // output.
    for (const bool saveView : {true, false}) {
        writeFile(localIni(), before);
        auto s = newSession();
        s->Read();
        s->SetcSaveTarvello(saveView);
        s->SetNomeFile("Fattura 17");
        s->SetTipoDoc("FA");
        s->SetDescDoc("Fattura");
        s->SetNrDoc("17");
        s->SetNrInt(42);
        s->SetAnnoDoc("2024");
        s->SetCliDoc("C001");
        s->SetTotIpo(12.5);
        s->SetModificato(true);
        s->SetCalcolato(true);
        s->SetScorporoIVA(true);
        s->SetScontiBase(false);
        s->SetOrdineXDesc(false);
        s->SetDataEuro("01/01/2002");
        // Values that the close never writes.
        s->SetcIvaDefault("22");
        s->SetIfServer(true);
        s->SetControPartita("1-2-3");
        s->SetUtente("mario");
        s->SetCFDoc(2);
        s->WriteAtClose();

        const QString f = localIni();
        const char *which = saveView ? "cSaveTarvello" : "not cSaveTarvello";
        // The total is written with the system's decimal point, so the expected text is built the
        // same way.
        const QString total = QStringLiteral("12") + QLocale::system().decimalPoint() + QStringLiteral("5");
        // Written in both modes. Attivo under Tarvello becomes N even though the file said S, and
        // Installato keeps the S it had.
        const std::pair<const char *, QString> always[] = {
            {"NomeFile", "Fattura 17"}, {"Scorporo", "S"},   {"TipoDoc", "FA"},
            {"DescDoc", "Fattura"},     {"NrDoc", "17"},     {"NrInt", "42"},
            {"AnnoDoc", "2024"},        {"CliDoc", "C001"},  {"Totale", total},
            {"Modificato", "N"},        {"Calcolato", "S"},  {"Versione", "2000"},
            {"DataEuro", "01/01/2002"}, {"Attivo", "N"},     {"Installato", "S"},
        };
        for (const auto &[key, expected] : always)
            EXPECT_EQ(value(f, "Tarvello", key), expected) << which << ": " << key;

        // With cSaveTarvello on, the session's values replace the file's. With it off, ScontiBase
        // and OrdineXDesc keep the S already in the file. Precisione and DueDecimali, absent
        // before, stay absent; "<missing>" is what value() returns for an absent key.
        EXPECT_EQ(value(f, "Tarvello", "ScontiBase"), saveView ? "N" : "S") << which;
        EXPECT_EQ(value(f, "Tarvello", "OrdineXDesc"), saveView ? "N" : "S") << which;
        EXPECT_EQ(value(f, "Tarvello", "Precisione"), saveView ? "S" : "<missing>") << which;
        EXPECT_EQ(value(f, "Tarvello", "DueDecimali"), saveView ? "S" : "<missing>") << which;

        EXPECT_EQ(value(f, "Config", "IvaDefault"), "FCI") << which;
        // The same key name under another section is left as it was.
        EXPECT_EQ(value(f, "Semprulo", "Attivo"), "S") << which;
        // IfServer was set, but the close creates no Server section.
        EXPECT_FALSE(platform::IniFile(f).hasSection("Server")) << which;
        const QByteArray after = readFile(f);
        EXPECT_TRUE(after.startsWith("; impostazioni della postazione\r\n")) << which;
        // "PassWord=" keeps its equals sign so that it cannot match a longer key name such as
        // PassWordMail.
        for (const char *never : {"ControPartita", "Utente", "CFDoc", "LevelPassWord", "PassWord="})
            EXPECT_FALSE(after.contains(never)) << which << ": " << never;

        // The next start reads the total back whatever the decimal separator.
        auto next = newSession();
        next->Read();
        EXPECT_DOUBLE_EQ(next->TotIpo(), 12.5) << which;
        // Utente is never stored, so a new session starts without it.
        EXPECT_EQ(next->Utente(), "") << which;
    }
}

TEST_F(ShellFixture, ConfigurationWritesTheDialogOptionsAndSealsTheMailPassword)
{
    session->Read();
    session->SetMaxRiga(72);
    // Off, so the file's SalvaTarvello must read N.
    session->SetcSaveTarvello(false);
    session->SetIfServer(true);
    // A port that is not a number is still stored as its text; ServerPort then gives 0.
    session->SetPortNumber("porta");
    session->SetPassWordMail(QStringLiteral(u"pàss, wörd"));
    session->SetNomeFile("Fattura 3"); // not a dialog option
    session->WriteConfiguration();

    const QString f = localIni();
    platform::IniFile ini(f);
    // The counts equal the number of entries each section has in storedValues(): 17, 2, 4 and 6.
    // Under Tarvello only MaxRiga is written, so NomeFile stays out.
    EXPECT_EQ(ini.keys("Config").size(), 17);
    EXPECT_EQ(ini.keys("BDE").size(), 2);
    EXPECT_EQ(ini.keys("Server").size(), 4);
    EXPECT_EQ(ini.keys("Mail").size(), 6);
    EXPECT_EQ(ini.keys("Tarvello"), QStringList{"MaxRiga"});
    EXPECT_EQ(value(f, "Tarvello", "MaxRiga"), "72");
    EXPECT_EQ(value(f, "Config", "SalvaTarvello"), "N");
    EXPECT_EQ(value(f, "Config", "IvaDefault"), "FCI");
    EXPECT_EQ(value(f, "Server", "Attivo"), "S");
    EXPECT_EQ(value(f, "Server", "PortNumber"), "porta");
    EXPECT_EQ(session->ServerPort(), 0);

    // The password is not in the file; the workstation's key opens it.
    const QString sealed = value(f, "Mail", "PassWordMail");
    EXPECT_TRUE(sealed.startsWith("{sealed}"));
    // A piece of the clear password, comma included, must not appear anywhere in the file.
    EXPECT_FALSE(readFile(f).contains("ss, w"));
    const QString keyFile = ws + "/Tarvello.key";
    // The workstation key is a 32-byte file that neither the group nor other users can read.
    EXPECT_EQ(QFileInfo(keyFile).size(), 32);
    EXPECT_EQ(QFile::permissions(keyFile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    auto next = newSession();
    next->Read();
    EXPECT_EQ(next->PassWordMail(), QStringLiteral(u"pàss, wörd"));
    EXPECT_EQ(next->MaxRiga(), 72);

    // A tampered value or a lost key reads as no password.
    platform::IniFile::writeStringTo(f, "Mail", "PassWordMail", sealed.left(sealed.size() - 4) + "AAAA");
    // Read() is called again on the same session and must overwrite the password it loaded before.
    next->Read();
    EXPECT_EQ(next->PassWordMail(), "");
    platform::IniFile::writeStringTo(f, "Mail", "PassWordMail", sealed);
    // With the sealed text back in place but the key file gone, the password still reads as empty.
    QFile::remove(keyFile);
    next->Read();
    EXPECT_EQ(next->PassWordMail(), "");

    // An empty password is stored empty.
    next->SetPassWordMail("");
    // Stored as an empty value, with no sealed prefix.
    next->WriteConfiguration();
    EXPECT_EQ(value(f, "Mail", "PassWordMail"), "");
}

TEST_F(ShellFixture, SmallWritersChangeOnlyTheirKeys)
{
    // Starts with unrelated keys so each small writer can be seen to leave them alone.
    writeFile(localIni(), "[Tarvello]\nNomeFile=A\n[Server]\nAttivo=S\n");
    session->Read();

    session->SetTarvelloDir("/dati/nuova");
    session->SetCurrentDB("Database3");
    session->WriteDataFolder();
    EXPECT_EQ(value(localIni(), "Tarvello", "DirDBase"), "/dati/nuova");
    EXPECT_EQ(value(localIni(), "Tarvello", "CurrentDB"), "Database3");

    session->SetDataEuro("01/01/2002");
    session->WriteDataEuro();
    EXPECT_EQ(value(localIni(), "Tarvello", "DataEuro"), "01/01/2002");

    // The reminder date is stored as day, month and four-digit year with no separators, and the
    // startup flags return that same text.
    session->WriteReminderDate(QDate(2024, 3, 29));
    EXPECT_EQ(value(localIni(), "Tarvello", "DataNotifica"), "29032024");
    EXPECT_EQ(session->ReadStartupFlags().dataNotifica, "29032024");

    // The year is read back through GetWorkingYear but does not go into the workstation file; the
    // next test reads it from the program folder's file.
    session->WriteWorkingYear("2006");
    EXPECT_EQ(session->GetWorkingYear(), "2006");
    EXPECT_FALSE(platform::IniFile(localIni()).hasKey("Tarvello", "Anno"));

    // An unreachable server: server mode off, the local data folder again.
    EXPECT_EQ(session->FallBackFromServer(), "/dati/nuova");
    EXPECT_FALSE(session->IfServer());
    EXPECT_EQ(value(localIni(), "Server", "Attivo"), "N");
    EXPECT_EQ(value(localIni(), "Tarvello", "NomeFile"), "A");
    platform::IniFile::update(localIni(), [](platform::IniFile &ini) { ini.deleteKey("Tarvello", "DirDBase"); });
    // The session still holds the new folder, yet the default comes back, so the fallback reads
    // the file rather than the session.
    EXPECT_EQ(session->FallBackFromServer(), prg + "/Doc");
}

TEST_F(ShellFixture, WorkingYearComesFromTheProgramFolder)
{
    struct Case {
        const char *name;
        QByteArray content;
        QDate today;
        QString expected;
    };
    const Case cases[] = {
        {"no file during 2005", "", QDate(2005, 6, 1), "2005"},
        {"no key", "[Tarvello]\nAltro=1\n", QDate(2024, 3, 15), "2024"},
        {"stored", "[TARVELLO]\nanno=2006\n", QDate(2024, 3, 15), "2006"},
        {"blank", "[Tarvello]\nAnno=\n", QDate(2024, 3, 15), "2024"},
        {"no year", "[Tarvello]\nAnno=duemila\n", QDate(2024, 3, 15), "2024"},
    };
    for (const Case &c : cases) {
        writeFile(programIni(), c.content);
        // The fixture's clock sets today, whose year is used whenever the file gives no usable
        // year.
        clock.set(c.today.startOfDay());
        // Section and key names match in any case; a blank or non-numeric year falls back to the
        // clock's year.
        EXPECT_EQ(session->GetWorkingYear(), c.expected) << c.name;
    }
}

TEST_F(ShellFixture, DatabaseCaptionAndStatusText)
{
    writeFile(dataBaseIni(), "[DataBase]\nDatabase1=Default\nDatabase2=Rossi, Bianchi s.r.l.\n");
    // The caption comes from the database list file, found by a name matched in any case. A name
    // not in the list is its own caption.
    EXPECT_EQ(session->GetDatabaseCaption("Database2"), "Rossi, Bianchi s.r.l.");
    EXPECT_EQ(session->GetDatabaseCaption("database1"), "Default");
    EXPECT_EQ(session->GetDatabaseCaption("Database7"), "Database7");

    session->SetCurrentDB("Database2");
    session->SetTarvelloDir("/dati/rossi");
    EXPECT_EQ(session->DataLocationText(), "Database : [Rossi, Bianchi s.r.l.]  Path : [/dati/rossi]");
    session->SetIfServer(true);
    session->SetServerName("srv");
    session->SetPortNumber("2106");
    // In server mode the text shows server and port instead of the database caption; the path is
    // shown in both forms.
    EXPECT_EQ(session->DataLocationText(), "[srv:2106]  Path : [/dati/rossi]");
}

TEST(SessionReminderTest, ReminderDateFromItsText)
{
    const QDate today(2024, 3, 15);
    // Blank text, or text that is not a calendar date, gives two weeks after today. A text with
    // only day and month, or with no digits for its year, still yields a date. An unreadable day
    // becomes the 1st.
    const std::pair<const char *, QDate> cases[] = {
        {"", today.addDays(14)},
        {"   ", today.addDays(14)},
        {"01032005", QDate(2005, 3, 1)},
        {"ab03cdef", QDate(2002, 3, 1)},
        {"1503", QDate(2002, 3, 15)},
        {"15032030", QDate(2030, 3, 15)},
        {"31022005", today.addDays(14)}, // no calendar date
        {"00132005", today.addDays(14)},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(Session::ReminderDate(QString::fromLatin1(text), today), expected) << text;
}

TEST_F(ShellFixture, ExternalModulesNeedExactlyInstallatoS)
{
    const QByteArray longCaption(300, 'x');
    writeFile(programIni(), "[Moduli]\nCassolva=Cassolva\nSemprulo=Contabilit\xe0\nAltro=Altro\n"
                            "riga senza uguale\nMinuscolo=Minuscolo\nLungo=" + longCaption + "\n"
                            "[Cassolva]\nInstallato=S\nEseguibile=Cassolva\n"
                            "[Semprulo]\nInstallato=N\nEseguibile=Semprulo\n"
                            "[Minuscolo]\nInstallato=s\n"
                            "[Lungo]\nInstallato=S\n");
    // Only modules listed under Moduli whose own section says Installato=S exactly are kept. That
    // leaves out N, lower-case s, a name with no section and a line with no '='. The kept modules
    // follow their order in the list.
    const QList<shell::ExternalModule> modules = session->ReadExternalModules();
    ASSERT_EQ(modules.size(), 2);
    EXPECT_EQ(modules[0].name, "Cassolva");
    EXPECT_EQ(modules[0].caption, "Cassolva");
    EXPECT_EQ(modules[0].executable, "Cassolva");
    EXPECT_EQ(modules[1].name, "Lungo");
    // Captions are cut to 255 characters, and a section without Eseguibile gives an empty
    // executable.
    EXPECT_EQ(modules[1].caption.size(), 255);
    EXPECT_EQ(modules[1].executable, "");

    session->SetModuleExecutable("Cassolva123456", "Cassolva");
    // The executable is stored under "modulo_" followed by the module name in lower case.
    EXPECT_EQ(stored(*session, "modulo_cassolva123456"), QVariant(QStringLiteral("Cassolva")));
}

TEST_F(ShellFixture, ListinoIndexDefinitions)
{
    writeFile(programIni(), "[Listino]\n"
                            "1=TARVELLO,mag00,CODICE,CODICE,F,T\n"
                            "2=\n"
                            "3=TARVELLO,mag00,DESCR,UPPER(DESCRIZION),T,F,resto\n"
                            "4=TARVELLO,mag00\n");
    // Each entry is split at commas into alias, table, index, fields and two T/F flags. The blank
    // entry 2 is skipped, while entry 4, with only alias and table, is kept with empty fields.
    const QList<shell::ListinoIndexDefinition> d = session->ReadListinoIndexDefinitions();
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d[0].alias, "TARVELLO");
    EXPECT_EQ(d[0].table, "mag00");
    EXPECT_EQ(d[0].index, "CODICE");
    EXPECT_EQ(d[0].fields, "CODICE");
    EXPECT_FALSE(d[0].expression);
    EXPECT_TRUE(d[0].first);
    EXPECT_EQ(d[1].fields, "UPPER(DESCRIZION)");
    EXPECT_TRUE(d[1].expression);
    EXPECT_FALSE(d[1].first); // the sixth field is the rest of the line: "F,resto"
    EXPECT_EQ(d[2].index, "");
}

TEST_F(ShellFixture, WindowPlacementInTheSettingsFileAndTheRegistry)
{
    // The fixture's file has no placement yet, so none is returned.
    EXPECT_FALSE(session->ReadPlacement().has_value());
    WindowPlacement placement;
    placement.geometry = QRect(10, 20, 800, 600);
    placement.state = WindowPlacement::Maximized;
    session->WritePlacement(placement);
    const std::optional<WindowPlacement> back = session->ReadPlacement();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->geometry, placement.geometry);
    EXPECT_EQ(back->state, WindowPlacement::Maximized);

    platform::IniFile::writeStringTo(localIni(), "FormMain", "State", "9");
    // A state outside the known values reads as Normal.
    EXPECT_EQ(session->ReadPlacement()->state, WindowPlacement::Normal);
    platform::IniFile::writeStringTo(localIni(), "FormMain", "Width", "largo");
    // A non-numeric size drops the whole placement rather than returning one with a bad rectangle.
    EXPECT_FALSE(session->ReadPlacement().has_value());

    QSettings registry(dir.file("registry.ini"), QSettings::IniFormat);
    // The trailing slash given here is not in the stored path, which must equal prg.
    session->SetDirPrg(prg + "/");
    // The placement goes to the QSettings passed in: size and position under Desktop, with state
    // Maximized stored as 2.
    session->SaveDesktop(placement, registry);
    const std::pair<const char *, QString> values[] = {
        {"Desktop/Height", "600"}, {"Desktop/Top", "20"},      {"Desktop/Width", "800"},
        {"Desktop/Left", "10"},    {"Desktop/State", "2"},     {"Programma/Path", prg},
        {"Programma/Versione", "2000"},
    };
    for (const auto &[key, expected] : values)
        EXPECT_EQ(registry.value(QString::fromLatin1(key)).toString(), expected) << key;
}

TEST_F(ShellFixture, ForcedStructureCheckDeletesTheVersionMarker)
{
    const QString data = dir.file("Doc");
    QDir().mkpath(data);
    session->SetVersioneTarvello("3.1.0.4");
    // The marker name is the version with its dots turned into underscores plus ".txt", inside the
    // data folder.
    EXPECT_EQ(session->StructureMarkerFile(data), data + "/3_1_0_4.txt");
    EXPECT_FALSE(session->ForceStructureCheck(data));
    writeFile(data + "/3_1_0_4.txt", "Versione tracciati 3_1_0_4");
    // True only when the marker existed; the marker is deleted, so a second call finds none and
    // returns false.
    EXPECT_TRUE(session->ForceStructureCheck(data));
    EXPECT_FALSE(QFileInfo::exists(data + "/3_1_0_4.txt"));
    EXPECT_FALSE(session->ForceStructureCheck(data));
}

TEST_F(ShellFixture, StoreIsSharedByNameWithoutRegardToCase)
{
    session->SetTipoDoc("FA");
    // Store keys are matched without regard to case, and typed setters and the generic store share
    // the same entries.
    EXPECT_EQ(stored(*session, "TIPODOC"), QVariant(QStringLiteral("FA")));
    session->GetProperties().SetValue("nomefile", QStringLiteral("Preventivo 4"));
    EXPECT_EQ(session->NomeFile(), "Preventivo 4");

    // CFDoc reads 0 whenever its value is no number.
    session->GetProperties().SetValue("CFDoc", QStringLiteral("cliente"));
    // Text that is no number reads as 0 here instead of throwing.
    EXPECT_EQ(session->CFDoc(), 0);
    session->SetCFDoc(2);
    EXPECT_EQ(session->CFDoc(), 2);

    // LevelPassWord is the plug-ins' own: unset, it cannot be read as a number.
    EXPECT_THROW(session->LevelPassWord(), core::VariantConversionError);
    session->SetLevelPassWord(200);
    EXPECT_EQ(session->LevelPassWord(), 200);
    // A Boolean key holding text that is no Boolean fails as the store does.
    session->GetProperties().SetValue("Modificato", QStringLiteral("forse"));
    // A typed Boolean getter throws when the key holds text that is no Boolean.
    EXPECT_THROW(session->Modificato(), core::VariantConversionError);
}
