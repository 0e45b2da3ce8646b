/*
 * Tests the INI reader and writer. Section and key lookups ignore case, and typed reads give back
 * the caller's default for any value they cannot read. A file that is loaded and written back with
 * no edits must come out byte for byte as it came in. Edits keep comments, junk lines, order, line
 * end style and encoding, with new keys placed at the end of their section and new sections at the
 * end of the file. A file comes either from bytes through fromData or from a path, where load
 * rereads the disk and save replaces the file or reports why it could not.
 */
#include "platform/IniFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::IniFile;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE here returns from this helper only, not from the calling test.
void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The shared CRLF sample holds trimmed blanks, a comma decimal, a non-number, junk lines, an empty
// value, a quoted value and comments, for the read and edit tests below.
const QByteArray kSample =
    "; Impostazioni della postazione\r\n"
    "[Tarvello]\r\n"
    "DirDBase=C:\\Tarvello\\Doc\r\n"
    "ScontiBase=s\r\n"
    "Promozioni = S \r\n"
    "Totale=1234,56\r\n"
    "MaxRiga=abc\r\n"
    "NrInt=-1\r\n"
    "\r\n"
    "[Listino]\r\n"
    "Indice1=TARVELLO,mag00,CODICE,CODICE;DESCRIZ,N,S\r\n"
    "Formula=a=b+c\r\n"
    "questa riga non ha senso\r\n"
    "=valore senza chiave\r\n"
    "Vuoto=\r\n"
    "Citato=\"  spazi  \"\r\n"
    "\r\n"
    "; commento prima della sezione\r\n"
    "[Server]\r\n"
    "Attivo=N\r\n"
    "PortNumber=2106\r\n";

} // namespace

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase)
{
    // Names come back in file order with the file's own spelling, whatever case the query uses.
    const IniFile ini = IniFile::fromData(kSample);
    EXPECT_EQ(ini.sections(), (QStringList{"Tarvello", "Listino", "Server"}));
    // The junk line and the line with no key before "=" are not listed as keys.
    EXPECT_EQ(ini.keys(QStringLiteral("listino")),
              (QStringList{"Indice1", "Formula", "Vuoto", "Citato"}));
    EXPECT_TRUE(ini.hasSection(QStringLiteral("SERVER")));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("Mail")));
    EXPECT_TRUE(ini.hasKey(QStringLiteral("server"), QStringLiteral("portnumber")));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("Server"), QStringLiteral("DirDBase")));

    struct Case {
        const char *section;
        const char *key;
        // nullptr marks cases where the "<default>" sentinel must come back, which tells an absent
        // key apart from a present but empty one such as Vuoto.
        const char *value; // nullptr: the default
    };
    const Case cases[] = {
        {"TARVELLO", "dirdbase", "C:\\Tarvello\\Doc"},
        {"tarvello", "Promozioni", "S"},                        // blanks around the value trimmed
        {"Listino", "INDICE1", "TARVELLO,mag00,CODICE,CODICE;DESCRIZ,N,S"}, // commas intact
        {"Listino", "Formula", "a=b+c"},                        // only the first "=" splits
        {"Listino", "Vuoto", ""},                               // present but empty
        {"Listino", "Citato", "  spazi  "},                     // one pair of quotes taken off
        {"Listino", "questa riga non ha senso", nullptr},       // junk line
        {"Listino", "", nullptr},
        {"Mail", "ServerSMTP", nullptr},                        // missing section
        {"Server", "Compress", nullptr},                        // missing key
        {"Server", "Attivo", "N"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
        const QString got = ini.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                           QStringLiteral("<default>"));
        EXPECT_EQ(got, c.value ? QString::fromLatin1(c.value) : QStringLiteral("<default>"));
    }
}

TEST(IniFile, TypedReadsFallBackToTheirDefaults)
{
    const IniFile ini = IniFile::fromData(kSample);
    const QString t = QStringLiteral("Tarvello");
    // Only an upper-case S reads true: "s" and "N" read false even when the default is true, and "
    // S " counts after trimming.
    EXPECT_FALSE(ini.readBool(t, QStringLiteral("ScontiBase"), true)); // lower-case s is false
    EXPECT_TRUE(ini.readBool(t, QStringLiteral("Promozioni"), false));
    EXPECT_TRUE(ini.readBool(t, QStringLiteral("Manca"), true));
    EXPECT_FALSE(ini.readBool(t, QStringLiteral("Manca"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Server"), QStringLiteral("Attivo"), true));

    EXPECT_EQ(ini.readInteger(t, QStringLiteral("NrInt"), 7), -1);
    // Integer reads fall back on any text that is not a whole number, including "1234,56".
    // readDouble takes that same text with its comma as the decimal mark.
    EXPECT_EQ(ini.readInteger(t, QStringLiteral("MaxRiga"), 50), 50);     // not a number
    EXPECT_EQ(ini.readInteger(t, QStringLiteral("Totale"), 3), 3);        // not an integer
    EXPECT_EQ(ini.readInteger(QStringLiteral("Listino"), QStringLiteral("Vuoto"), 9), 9);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Server"), QStringLiteral("PortNumber"), 0), 2106);
    EXPECT_DOUBLE_EQ(ini.readDouble(t, QStringLiteral("Totale"), 0), 1234.56); // comma decimal
    EXPECT_DOUBLE_EQ(ini.readDouble(t, QStringLiteral("MaxRiga"), 2.5), 2.5);
    EXPECT_DOUBLE_EQ(ini.readDouble(t, QStringLiteral("Manca"), 2.5), 2.5);

    // Integers may be written in hex with a 0x or $ prefix: 0x1F is 31 and $10 is 16. A trailing
    // non-digit, as in "12abc", makes the default come back.
    const IniFile hex = IniFile::fromData("[a]\nx=0x1F\ny=$10\nz=12abc\n");
    EXPECT_EQ(hex.readInteger(QStringLiteral("a"), QStringLiteral("x"), 0), 31);
    EXPECT_EQ(hex.readInteger(QStringLiteral("a"), QStringLiteral("y"), 0), 16);
    EXPECT_EQ(hex.readInteger(QStringLiteral("a"), QStringLiteral("z"), 0), 0);
}

// fromData followed by toByteArray normalises nothing. LF, CR and CRLF ends, a missing final end,
// a byte order mark, non-UTF-8 bytes, broken headers and the empty array all survive.
TEST(IniFile, UnchangedFileWritesBackByteForByte)
{
    const QByteArray samples[] = {
        kSample,
        QByteArray("[A]\nk=v\n\n; c\n[B]\nx=1"),         // LF, no final line end
        QByteArray("\xEF\xBB\xBF[A]\r\nk=\xC3\xA0\r\n"), // UTF-8 with BOM
        QByteArray("[A]\r\nk=citt\xE0\r\n"),             // Windows-1252
        QByteArray("[A]\rk=v\r"),                        // old CR line ends
        QByteArray("junk\n[A\nk=v\n[]\n=\n"),
        QByteArray(),
    };
    for (const QByteArray &data : samples) {
        SCOPED_TRACE(data.toStdString());
        // The label printed on failure is the raw sample text.
        EXPECT_EQ(IniFile::fromData(data).toByteArray(), data);
    }
}

// Only touched lines are rewritten. A new key goes after the last key of its section, before the
// blank line, and a new section goes at the end after one blank line, all in the file's CRLF.
TEST(IniFile, WritesKeepOrderCommentsAndLineEnds)
{
    IniFile ini = IniFile::fromData(kSample);
    ini.writeString(QStringLiteral("TARVELLO"), QStringLiteral("dirdbase"), QStringLiteral("/dati/doc"));
    // writeBool writes S for true, as the expected text shows.
    ini.writeBool(QStringLiteral("Tarvello"), QStringLiteral("Calcolato"), true);
    ini.writeInteger(QStringLiteral("Server"), QStringLiteral("PortNumber"), 2106); // unchanged
    // A double is written with a point (12.5), even in a file whose other values use a comma.
    ini.writeDouble(QStringLiteral("Tarvello"), QStringLiteral("Totale"), 12.5);
    ini.writeString(QStringLiteral("Mail"), QStringLiteral("ServerSMTP"), QStringLiteral("smtp.example.it"));
    // Deleting a key drops its whole line, while the junk lines around it stay.
    ini.deleteKey(QStringLiteral("listino"), QStringLiteral("FORMULA"));
    EXPECT_TRUE(ini.isModified());

    const QByteArray expected =
        "; Impostazioni della postazione\r\n"
        "[Tarvello]\r\n"
        "DirDBase=/dati/doc\r\n"
        "ScontiBase=s\r\n"
        "Promozioni = S \r\n"
        "Totale=12.5\r\n"
        "MaxRiga=abc\r\n"
        "NrInt=-1\r\n"
        "Calcolato=S\r\n"
        "\r\n"
        "[Listino]\r\n"
        "Indice1=TARVELLO,mag00,CODICE,CODICE;DESCRIZ,N,S\r\n"
        "questa riga non ha senso\r\n"
        "=valore senza chiave\r\n"
        "Vuoto=\r\n"
        "Citato=\"  spazi  \"\r\n"
        "\r\n"
        "; commento prima della sezione\r\n"
        "[Server]\r\n"
        "Attivo=N\r\n"
        "PortNumber=2106\r\n"
        "\r\n"
        "[Mail]\r\n"
        "ServerSMTP=smtp.example.it\r\n";
    EXPECT_EQ(ini.toByteArray(), expected);
}

// Commas, equals signs, blanks, quotes of either kind, the empty string, a lone quote and
// non-ASCII text must all read back exactly. Whatever the writer does to protect them, the reader
// must undo.
TEST(IniFile, WrittenValuesReadBackAsWritten)
{
    IniFile ini;
    const QString values[] = {
        QStringLiteral("a,b,c"),     QStringLiteral("x=y=z"),   QStringLiteral("  spazi  "),
        QStringLiteral("\"citato\""), QStringLiteral("'uno'"),   QString(),
        QStringLiteral("\""),        QString::fromUtf8("€ àèìòù"),
    };
    int i = 0;
    for (const QString &v : values)
        ini.writeString(QStringLiteral("S"), QStringLiteral("k%1").arg(i++), v);
    // Each CR and each LF in a value becomes a space, so "uno\r\ndue\nfine" reads back as "uno
    // due fine", with two spaces where CRLF stood.
    ini.writeString(QStringLiteral("S"), QStringLiteral("righe"), QStringLiteral("uno\r\ndue\nfine"));

    const IniFile again = IniFile::fromData(ini.toByteArray());
    i = 0;
    for (const QString &v : values) {
        SCOPED_TRACE(v.toStdString());
        // The lower-case section and upper-case key check that written entries are found whatever
        // the case.
        EXPECT_EQ(again.readString(QStringLiteral("s"), QStringLiteral("K%1").arg(i++), QStringLiteral("?")), v);
    }
    // A value cannot break the file into several lines.
    EXPECT_EQ(again.readString(QStringLiteral("S"), QStringLiteral("righe")), QStringLiteral("uno  due fine"));
    // One key per value plus "righe", showing that the line breaks created no extra keys.
    EXPECT_EQ(again.keys(QStringLiteral("S")).size(), int(std::size(values)) + 1);
}

TEST(IniFile, EraseSectionAndDeleteKey)
{
    // Section A appears twice under different case. sections() and keys() merge the two blocks
    // under the first spelling, and for a repeated key the first value wins.
    IniFile ini = IniFile::fromData("[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nx=4\nw=5\n");
    EXPECT_EQ(ini.sections(), (QStringList{"A", "B"}));
    EXPECT_EQ(ini.keys(QStringLiteral("a")), (QStringList{"x", "y", "w"}));
    EXPECT_EQ(ini.readString(QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("1")); // first wins
    EXPECT_EQ(ini.readString(QStringLiteral("a"), QStringLiteral("w")), QStringLiteral("5"));

    ini.deleteKey(QStringLiteral("A"), QStringLiteral("X"));
    // hasKey turning false shows that the x=4 in the second block was removed as well.
    EXPECT_FALSE(ini.hasKey(QStringLiteral("A"), QStringLiteral("x")));
    // Deleting from a section that is not there changes nothing.
    ini.deleteKey(QStringLiteral("Manca"), QStringLiteral("x")); // nothing to do
    // Both blocks spelled A and a go, with all their lines, leaving only B.
    ini.eraseSection(QStringLiteral("a"));
    EXPECT_EQ(ini.toByteArray(), QByteArray("[B]\nz=3\n"));
    ini.eraseSection(QStringLiteral("B"));
    EXPECT_TRUE(ini.sections().isEmpty());
}

TEST(IniFile, OddContents)
{
    // Missing final line end: a new key goes on its own line.
    IniFile noEnd = IniFile::fromData("[A]\r\nk=v");
    EXPECT_EQ(noEnd.readString(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("v"));
    noEnd.writeString(QStringLiteral("A"), QStringLiteral("n"), QStringLiteral("1"));
    // The unterminated last line gets a line end first, and the new key takes the CRLF the file
    // already uses.
    EXPECT_EQ(noEnd.toByteArray(), QByteArray("[A]\r\nk=v\r\nn=1\r\n"));

    // A file cut short in a section header or a value.
    const IniFile cutHeader = IniFile::fromData("[Tarvello]\nAnno=2004\n[Serv");
    // An unclosed header at the end of the file still names a section.
    EXPECT_EQ(cutHeader.sections(), (QStringList{"Tarvello", "Serv"}));
    EXPECT_EQ(cutHeader.readString(QStringLiteral("Tarvello"), QStringLiteral("Anno")), QStringLiteral("2004"));
    const IniFile cutValue = IniFile::fromData("[Tarvello]\nAnno=20");
    EXPECT_EQ(cutValue.readInteger(QStringLiteral("Tarvello"), QStringLiteral("Anno"), 0), 20);

    // Cut inside a UTF-8 character: the rest stays UTF-8, the broken character goes.
    const IniFile cutUtf8 = IniFile::fromData("[A]\nk=citt\xC3\xA0\nz=\xE2\x82");
    // A multibyte sequence cut short does not change the file's UTF-8 reading. Key z is still
    // present, so its broken value reads as empty rather than as the default.
    EXPECT_EQ(cutUtf8.encoding(), IniFile::Encoding::Utf8);
    EXPECT_EQ(cutUtf8.readString(QStringLiteral("A"), QStringLiteral("k")), QString::fromUtf8("città"));
    EXPECT_EQ(cutUtf8.readString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("?")), QString());

    // Keys before any section belong to none.
    const IniFile preamble = IniFile::fromData("k=v\n[A]\n");
    // Keys before the first header belong to no section, so neither an empty section name nor the
    // next section finds them.
    EXPECT_EQ(preamble.readString(QString(), QStringLiteral("k"), QStringLiteral("?")), QStringLiteral("?"));
    EXPECT_EQ(preamble.readString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("?")), QStringLiteral("?"));

    // Binary rubbish reads as an empty file and does not crash.
    static const char junkBytes[] = "\x00\xFF\xFE[\x01=\x02]\r\r\n\n=\xC3";
    // Using sizeof minus one keeps the embedded zero bytes and drops only the literal's
    // terminator.
    const QByteArray junk(junkBytes, sizeof junkBytes - 1);
    const IniFile rubbish = IniFile::fromData(junk);
    // Bytes that parse to nothing are still kept for writing back.
    EXPECT_EQ(rubbish.toByteArray(), junk);
}

TEST(IniFile, WindowsCodePageFilesStayInTheirEncoding)
{
    // "città", "€ 10" and "Società" in Windows-1252.
    const QByteArray cp1252 = "[Ditta]\r\nCitta=citt\xE0\r\nPrezzo=\x80 10\r\n";
    IniFile ini = IniFile::fromData(cp1252);
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Windows1252);
    EXPECT_EQ(ini.readString(QStringLiteral("ditta"), QStringLiteral("citta")), QString::fromUtf8("città"));
    EXPECT_EQ(ini.readString(QStringLiteral("ditta"), QStringLiteral("prezzo")), QString::fromUtf8("€ 10"));
    ini.writeString(QStringLiteral("Ditta"), QStringLiteral("Nome"), QString::fromUtf8("Società"));
    // The appended key is written in the file's code page and CRLF.
    EXPECT_EQ(ini.toByteArray(), cp1252 + "Nome=Societ\xE0\r\n");

    // A character the code page lacks turns the file into UTF-8 rather than lose it.
    ini.writeString(QStringLiteral("Ditta"), QStringLiteral("Nome"), QString::fromUtf8("Łódź"));
    const IniFile again = IniFile::fromData(ini.toByteArray());
    EXPECT_EQ(again.encoding(), IniFile::Encoding::Utf8);
    EXPECT_EQ(again.readString(QStringLiteral("Ditta"), QStringLiteral("Nome")), QString::fromUtf8("Łódź"));
    EXPECT_EQ(again.readString(QStringLiteral("Ditta"), QStringLiteral("Citta")), QString::fromUtf8("città"));

    // A pure ASCII file with one Windows-1252 letter at its very end.
    const IniFile lastByte = IniFile::fromData("[A]\nk=citt\xE0");
    // Unlike the cut UTF-8 case above, this file holds no complete UTF-8 sequence, so its one high
    // byte is read as Windows-1252.
    EXPECT_EQ(lastByte.encoding(), IniFile::Encoding::Windows1252);
    EXPECT_EQ(lastByte.readString(QStringLiteral("A"), QStringLiteral("k")), QString::fromUtf8("città"));
}

TEST(IniFile, MissingFileIsEmptyAndSaveCreatesItAsUtf8)
{
    testsupport::TempDir tmp;
    const QString path = tmp.file(QStringLiteral("Tarvello.ini"));
    // A path that does not exist is not an error; it gives an empty file.
    IniFile ini(path);
    EXPECT_TRUE(ini.errorString().isEmpty());
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readString(QStringLiteral("Tarvello"), QStringLiteral("CurrentDB"), QStringLiteral("Database1")),
              QStringLiteral("Database1"));
    // Reads do not create the file.
    EXPECT_FALSE(QFileInfo::exists(path)); // reading creates nothing

    ini.writeString(QStringLiteral("Tarvello"), QStringLiteral("DataEuro"), QString::fromUtf8("01/01/2001 è"));
    ASSERT_TRUE(ini.save());
    // A successful save clears the modified flag.
    EXPECT_FALSE(ini.isModified());
    // A new file is written as UTF-8 with no byte order mark and with LF line ends.
    EXPECT_EQ(readBytes(path), QByteArray("[Tarvello]\nDataEuro=01/01/2001 \xC3\xA8\n"));

    const IniFile reread(path);
    EXPECT_EQ(reread.encoding(), IniFile::Encoding::Utf8);
    EXPECT_EQ(reread.readString(QStringLiteral("TARVELLO"), QStringLiteral("dataeuro")),
              QString::fromUtf8("01/01/2001 è"));
}

// Each static helper loads the file, applies one change and saves, returning whether the save
// worked. update takes a callback for any edit.
TEST(IniFile, OneShotHelpersLoadChangeAndSave)
{
    testsupport::TempDir tmp;
    const QString path = tmp.file(QStringLiteral("Tarvello.ini"));
    writeBytes(path, "[Semprulo]\r\nInstallato=S\r\nAttivo=N\r\n");

    // The case-insensitive lookup rewrites the existing Attivo line and keeps its spelling.
    EXPECT_TRUE(IniFile::writeBoolTo(path, QStringLiteral("SEMPRULO"), QStringLiteral("attivo"), true));
    EXPECT_TRUE(IniFile::writeIntegerTo(path, QStringLiteral("Semprulo"), QStringLiteral("Versione"), 3));
    EXPECT_TRUE(IniFile::writeStringTo(path, QStringLiteral("Moduli"), QStringLiteral("Semprulo"),
                                       QStringLiteral("Contabilità, bilanci")));
    EXPECT_TRUE(IniFile::update(path, [](IniFile &ini) { ini.deleteKey(QStringLiteral("Semprulo"), QStringLiteral("Installato")); }));
    // The non-ASCII value is stored as UTF-8 inside the file's CRLF line ends.
    EXPECT_EQ(readBytes(path), QByteArray("[Semprulo]\r\nAttivo=S\r\nVersione=3\r\n\r\n"
                                          "[Moduli]\r\nSemprulo=Contabilit\xC3\xA0, bilanci\r\n"));

    // Writing into a folder that does not exist fails and says so.
    const QString nowhere = tmp.file(QStringLiteral("manca/Tarvello.ini"));
    // The parent folder is missing, so the helper returns false.
    EXPECT_FALSE(IniFile::writeStringTo(nowhere, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
    IniFile ini(nowhere);
    ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(ini.save());
    EXPECT_FALSE(ini.errorString().isEmpty());
    // A failed save leaves the edits marked as unsaved, so a later save can retry them.
    EXPECT_TRUE(ini.isModified());
}

TEST(IniFile, SaveReplacesTheFileAtomicallyAndLoadDropsChanges)
{
    testsupport::TempDir tmp;
    const QString path = tmp.file(QStringLiteral("Tarvello.ini"));
    writeBytes(path, "[A]\nk=1\n");
    IniFile ini(path);
    ini.writeInteger(QStringLiteral("A"), QStringLiteral("k"), 2);
    // Edits stay in memory until save().
    EXPECT_EQ(readBytes(path), QByteArray("[A]\nk=1\n")); // nothing written before save()
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readBytes(path), QByteArray("[A]\nk=2\n"));
    // After save no other file is left beside the target.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tarvello.ini")});

    ini.writeInteger(QStringLiteral("A"), QStringLiteral("k"), 3);
    // load rereads the disk and drops unsaved edits, so k goes back to 2.
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readInteger(QStringLiteral("A"), QStringLiteral("k"), 0), 2);
    EXPECT_FALSE(ini.isModified());
}

// Only one byte order mark at the very start is taken as the mark.
TEST(IniFileBom, OnlyTheFirstByteOrderMarkBelongsToTheFile)
{
    // Three marks, then a section line and a key: the second and third mark are
    // text of the first line and are written back as they came.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[\n22[\b2=$23");
    platform::IniFile ini = platform::IniFile::fromData(bytes);
    EXPECT_EQ(ini.toByteArray(), bytes);
    // Parsing the written bytes again gives the same sections, so the round trip is stable.
    EXPECT_EQ(platform::IniFile::fromData(ini.toByteArray()).sections(), ini.sections());
}
