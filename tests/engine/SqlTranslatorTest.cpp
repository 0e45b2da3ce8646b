/*
 * Checks the SQL translator, which turns the dialect the programs write into SQLite text, case by
 * case against the corpus catalogue from the fixture. Most tests feed a list of dialect statements
 * through checkCases. It compares each translation with the expected SQLite text or, for a refused
 * statement, with the shared refusal prefix and a fragment of the message. Other tests read the
 * translation's side results: the tables it touched, its memory tables, its parameter names and
 * whether it is a SELECT. The last test runs translated statements on an SQLite database built
 * from the same catalogue, so the expected rows show what the translated text means.
 */
#include "tests/engine/TranslatorFixture.h"

namespace translatortest {

// --- the translation rules -----------------------------------------------------------

namespace {

// One dialect statement and what it should become: sqlite holds the exact expected text, and
// refusal, read only when sqlite is null, holds a fragment the refusal message must contain.
struct TranslateCase {
    const char *dialect;
    const char *sqlite; // the expected text, or nullptr when refused
    const char *refusal = nullptr;
};

// The translation, or "REFUSED: <message>".
QString translated(const SqlTranslator &translator, const QString &dialect)
{
    // Only SqlSyntaxError is turned into text, so any other exception leaves the test through
    // gtest and a crash is not counted as a refusal. A successful translation keeps only its text
    // here, not its tables or parameters.
    try {
        return translator.translate(dialect).text;
    } catch (const SqlSyntaxError &e) {
        return QStringLiteral("REFUSED: ") + e.message();
    }
}

// Every case runs against the same translator, and the checks are non-fatal EXPECTs, so one wrong
// case does not hide the ones after it.
void checkCases(const SqlTranslator &translator, std::initializer_list<TranslateCase> cases)
{
    for (const TranslateCase &c : cases) {
        // Attaches the dialect statement to any failure below, since all cases of a list share one
        // source line.
        SCOPED_TRACE(c.dialect);
        const QString result = translated(translator, QString::fromUtf8(c.dialect));
        if (c.sqlite) {
            EXPECT_EQ(result.toStdString(), c.sqlite);
        } else {
            // Every refusal must first carry the same leading message and then its own fragment,
            // so a translated text that merely contains the fragment does not pass.
            EXPECT_TRUE(result.startsWith(QStringLiteral("REFUSED: Istruzione SQL non valida: ")))
                << result.toStdString();
            EXPECT_TRUE(result.contains(QString::fromUtf8(c.refusal))) << result.toStdString();
        }
    }
}

} // namespace

// A date constant is read month first, with slash, dot or dash between the parts. It becomes ISO
// text when the other side of a comparison, BETWEEN, IN, CAST, an assignment or an insert column
// is a date field, so "1/2/2005" becomes '2005-01-02'. On the timestamp field MOMENTO the same
// constant gains T00:00:00, and a time such as "9:05" is padded to '09:05:00'. The fourth insert
// value stays as written because NOTE, the fourth Orari field, is text.
TEST(SqlTranslator, DateConstantsComparedWithOrAssignedToDateFieldsBecomeIso)
{
    checkCases(translatorFor(corpusCatalogue()), {
        {R"(select * from doct00 where DATA="1/2/2005")",
         "select * from main.doct00 where DATA='2005-01-02'"},
        {R"(select * from doct00 where DATA='01/02/2005')",
         "select * from main.doct00 where DATA='2005-01-02'"},
        {R"(select * from doct00 where DATA>"1.2.2005" and DATA<"1-31-2005")",
         "select * from main.doct00 where DATA>'2005-01-02' and DATA<'2005-01-31'"},
        {R"(select * from doct00 where DATA="2005-01-02")",
         "select * from main.doct00 where DATA='2005-01-02'"},
        {R"(select * from doct00 T where "1/2/2005"<=T.DATA)",
         "select * from main.doct00 T where '2005-01-02'<=T.DATA"},
        {R"(select * from doct00 where DATA between "1/1/2005" and "1/31/2005")",
         "select * from main.doct00 where DATA between '2005-01-01' and '2005-01-31'"},
        {R"(select * from doct00 where DATA in ("1/1/2005", "2/1/2005"))",
         "select * from main.doct00 where DATA in ('2005-01-01', '2005-02-01')"},
        {R"(select * from doct00 where (DATA) = ("1/2/2005"))",
         "select * from main.doct00 where (DATA) = ('2005-01-02')"},
        {R"(select * from doct00 where DATA = CAST("1/2/2005" AS DATE))",
         "select * from main.doct00 where DATA = '2005-01-02'"},
        {R"(select * from doct00 where EXTRACT(YEAR FROM "12/31/2005") = 2005)",
         "select * from main.doct00 where CAST(strftime('%Y', '2005-12-31T00:00:00') AS INTEGER) = 2005"},
        {R"(select ANNO from doct00 group by ANNO having MAX(DATA) >= "1/1/2005")",
         "select ANNO from main.doct00 group by ANNO having MAX(DATA) >= '2005-01-01'"},
        {R"(update doct00 set DATA="12/31/2005", SCAD1=NULL where NUMERO=1)",
         "update main.doct00 set DATA='2005-12-31', SCAD1=NULL where NUMERO=1"},
        {R"(insert into Orari values ("1/2/2005", "9:05", "1/2/2005 9:05:30", "1/2/2005"))",
         "insert into main.Orari values ('2005-01-02', '09:05:00', '2005-01-02T09:05:30', "
         "'1/2/2005')"},
        {R"(select * from Orari where MOMENTO >= "1/2/2005" and MOMENTO < "2005-01-03 08:00")",
         "select * from main.Orari where MOMENTO >= '2005-01-02T00:00:00' and MOMENTO < "
         "'2005-01-03T08:00:00'"},
        {R"(select * from Orari where ORA between "8:00" and "12:30:15")",
         "select * from main.Orari where ORA between '08:00:00' and '12:30:15'"},
        // A text field keeps a date-shaped text as text; a parameter stays a parameter.
        {R"(select * from doct00 where NOTE="1/2/2005" and DATA=:A)",
         "select * from main.doct00 where NOTE='1/2/2005' and DATA=:A"},
    });
}

// Each constant that cannot be read as a month-first date for a date field is refused instead of
// being compared as text. "31/12/2005" has month 31, "2/30/2005" names no real day, "1/2/05" has a
// two-digit year, and a date field takes no time part. An unquoted 1/1/2005 is arithmetic, so it
// fails the number check, and an hour of 25 fails on the time field ORA.
TEST(SqlTranslator, ConstantsThatAreNoDateForADateFieldAreRefused)
{
    checkCases(translatorFor(corpusCatalogue()), {
        {R"(select * from doct00 where DATA="31/12/2005")", nullptr, "non è una data valida"},
        {R"(select * from doct00 where DATA="2/30/2005")", nullptr,
         "«2/30/2005» non è una data valida per il campo «DATA» (scrivere mese/giorno/anno)"},
        {R"(select * from doct00 where DATA="1/2/05")", nullptr, "non è una data valida"},
        {R"(select * from doct00 where DATA="")", nullptr, "non è una data valida"},
        {R"(select * from doct00 where DATA="domani")", nullptr, "non è una data valida"},
        {R"(select * from doct00 where DATA="1/2/2005 10:00")", nullptr, "non è una data valida"},
        {R"(select * from doct00 where DATA>=1/1/2005)", nullptr, "confrontato con un numero"},
        {R"(update doct00 set DATA=20050101)", nullptr, "confrontato con un numero"},
        {R"(select * from doct00 where DATA like "1/%")", nullptr, "LIKE non si può usare"},
        {R"(select * from doct00 where EXTRACT(YEAR FROM ANNO)=2005)", nullptr,
         "EXTRACT richiede una data"},
        {R"(select * from doct00 where DATA=CAST("31/12/2005" AS DATE))", nullptr,
         "non è una data valida"},
        {R"(select * from Orari where ORA="25:00")", nullptr, "non è un'ora valida"},
        // The type of a memory table's field is not known: its date cannot be read.
        {R"(select * from documento where DATA="1/2/2005")", nullptr,
         "impossibile stabilire se «1/2/2005» è una data"},
    });
}

// The field resolver gives the memory table documento a typed DATA field, so the constant that the
// previous test refuses now becomes ISO text. Both the bare name and the :MEM: prefix resolve to
// the MEM schema, and the name is compared without case, as isMemoryTable in the fixture does.
TEST(SqlTranslator, MemoryTableFieldsGiveDatesTheirType)
{
    SqlTranslator t = translatorFor(corpusCatalogue());
    t.setMemoryTableFields([](const QString &name) {
        QList<FieldDef> fields;
        if (name.compare(QLatin1String("documento"), Qt::CaseInsensitive) == 0)
            fields << FieldDef{QStringLiteral("DATA"), FieldType::Date};
        return fields;
    });
    EXPECT_EQ(translated(t, R"(select * from documento where DATA="1/2/2005")"),
              "select * from MEM.documento where DATA='2005-01-02'");
    EXPECT_EQ(translated(t, R"(select * from :MEM:documento D where D.DATA>"1/2/2005")"),
              "select * from MEM.documento D where D.DATA>'2005-01-02'");
}

// Constants compared with or written to text fields follow how text is stored: trailing blanks are
// cut ("VIM  " becomes 'VIM') while leading ones stay (" X " becomes ' X'). Equality or IN with a
// blank constant also matches NULL, and assigning or inserting a blank writes NULL, while <> and
// NOT IN keep their plain form. A doubled quote inside a double-quoted constant becomes one quote
// in a single-quoted literal, and an apostrophe is doubled.
TEST(SqlTranslator, TextConstantsFollowTheStorageRules)
{
    checkCases(translatorFor(corpusCatalogue()), {
        // Text is stored right-trimmed: trailing blanks of a compared constant go.
        {R"(select * from mag00 where LISTINO="VIM  " and CODFSS>="A ")",
         "select * from main.mag00 where LISTINO='VIM' and CODFSS>='A'"},
        // A blank text is stored as NULL.
        {R"(select * from categ where LISTINO="")",
         "select * from main.categ where (LISTINO='' OR LISTINO IS NULL)"},
        {R"(select * from categ where "  " = LISTINO)",
         "select * from main.categ where ('' = LISTINO OR LISTINO IS NULL)"},
        {R"(select * from categ where LISTINO<>"")",
         "select * from main.categ where LISTINO<>''"},
        {R"(select * from categ where LISTINO in ("VIM", ""))",
         "select * from main.categ where (LISTINO in ('VIM', '') OR LISTINO IS NULL)"},
        {R"(select * from categ where LISTINO not in (""))",
         "select * from main.categ where LISTINO not in ('')"},
        {R"(update categ set LISTINO="", CATEGORIA="VITI  " where CODICE="A")",
         "update main.categ set LISTINO=NULL, CATEGORIA='VITI' where CODICE='A'"},
        {R"(insert into categ (LISTINO, CATEGORIA) values ("", " X "))",
         "insert into main.categ (LISTINO, CATEGORIA) values (NULL, ' X')"},
        // A LIKE pattern is kept as written.
        {R"(select * from categ where CATEGORIA like "VITI %")",
         "select * from main.categ where CATEGORIA like 'VITI %'"},
        // Quotes inside constants.
        {R"(select * from categ where CATEGORIA="say ""hi""" or CATEGORIA='it''s' or CATEGORIA="it's")",
         "select * from main.categ where CATEGORIA='say \"hi\"' or CATEGORIA='it''s' or "
         "CATEGORIA='it''s'"},
        // TRUE and FALSE.
        {R"(select * from categ where IMP=TRUE or IMP=false)",
         "select * from main.categ where IMP=1 or IMP=0"},
    });
}

// Table names match without case, with or without the .DBF or .DB suffix, the alias prefix or
// quotes. Each is written with the schema of its folder: main for the data folder, QUIRATMP for
// the temporary one, MEM for memory tables and none for INDICI, which may not share a statement
// with other tables. Names that are SQLite keywords, such as KEY, AS, TABLE, DATABASE and FIRST,
// gain double quotes, while the quotes around an ordinary name such as VC are dropped.
TEST(SqlTranslator, TablesResolveThroughTheCatalogue)
{
    SqlTranslator t = translatorFor(corpusCatalogue());
    checkCases(t, {
        {"select * from doct00", "select * from main.doct00"},
        {"select * from DOCT00.DBF", "select * from main.doct00"},
        {"select * from :TARVELLO:doct00.DBF", "select * from main.doct00"},
        {R"(select * from ":Tarvello:doct00.DBF" AS T)", "select * from main.doct00 AS T"},
        {R"(select * from 'doct00.dbf' T)", "select * from main.doct00 T"},
        {"select * from :QUIRATMP:dett01", "select * from QUIRATMP.Dett01"},
        {"select * from Dett01.DBF D", "select * from QUIRATMP.Dett01 D"},
        {"select * from :MEM:documento", "select * from MEM.documento"},
        {"select * from INDICI", "select * from INDICI"},
        // A bare name is the dBASE table before the Paradox one; a stored name
        // that differs from the written one keeps the written one as alias.
        {"select scadenze.NUMERO from scadenze", "select scadenze.NUMERO from main.ScadenzeCassa scadenze"},
        {"select * from scadenze.db", "select * from main.SCADENZE"},
        {"delete from scadenze.DBF where scadenze.PAGATO=TRUE",
         "delete from main.ScadenzeCassa AS scadenze where scadenze.PAGATO=1"},
        // Names that are SQLite keywords are quoted; the old engine's quoted field.
        {R"(select KEY.CONTO, C.'AS', C."VC" from PDC KEY, CAUSMAG C where KEY.CONTO="0101")",
         "select \"KEY\".CONTO, C.\"AS\", C.VC from main.PDC \"KEY\", main.CAUSMAG C where "
         "\"KEY\".CONTO='0101'"},
        {"update Tarvello set NUM=NUM+1 where TABLE='doct00.DBF'",
         "update main.Tarvello set NUM=NUM+1 where \"TABLE\"='doct00.DBF'"},
        {"insert into INDICI (ID, DATABASE, FIRST) values (1, 'TARVELLO', TRUE)",
         "insert into INDICI (ID, \"DATABASE\", \"FIRST\") values (1, 'TARVELLO', 1)"},
        // Refused.
        {"select * from nessuna", nullptr, "tabella sconosciuta «nessuna»"},
        {"select * from doc00.DB", nullptr, "tabella sconosciuta «doc00.DB»"},
        {"select * from :ALTRO:doct00", nullptr, "alias sconosciuto «:ALTRO:»"},
        {"select * from :TARVELLO:dett01", nullptr, "non si trova nell'alias TARVELLO"},
        {"select * from :QUIRATMP:doct00.DBF", nullptr, "non si trova nell'alias QUIRATMP"},
        {"select * from :MEM:doct00", nullptr, "tabella in memoria sconosciuta"},
        {R"(select * from "C:\dati\doct00.dbf")", nullptr, "percorso"},
        {R"(select * from "../doct00.dbf")", nullptr, "percorso"},
        {"select * from INDICI, doct00", nullptr, "cartella del programma"},
        {"select * from doct00 where NUMERO in (select ID from INDICI)", nullptr,
         "cartella del programma"},
        {"select D.* from doct00 T", nullptr, "tabella o alias sconosciuto «D»"},
        {"select * from doct00 where :TARVELLO:doct00.NUMERO=1", nullptr,
         "si scrive solo davanti al nome di una tabella"},
    });

    // DocT00 and doct00 are one table, so tables has four entries, in the order the statement
    // names them. Each carries the catalogue's own file name, such as docd00.DBF or Listino.dbf,
    // rather than the written one.
    const TranslatedSql sql = t.translate(
        "select * from Cantieri.DB D, DocT00 D1, DocD00 D2 LEFT JOIN LISTINO D3 ON "
        "D2.CODART=D3.CODICE, doct00 where D.CCOMMESSA=D1.CCOMMESSA");
    QStringList tables;
    for (const TableDef *table : sql.tables)
        tables << table->fileName;
    EXPECT_EQ(tables, QStringList({"Cantieri.DB", "doct00.DBF", "docd00.DBF", "Listino.dbf"}));
    EXPECT_TRUE(sql.memoryTables.isEmpty());
    // memoryTables lists each memory table the statement reads; a catalogue table such as doct00
    // never appears in it.
    EXPECT_EQ(t.translate("select * from documento").memoryTables, QStringList{"documento"});

    // Without a resolver no memory table is known.
    EXPECT_TRUE(translated(SqlTranslator(corpusCatalogue()), "select * from documento")
                    .contains(QLatin1String("tabella sconosciuta")));
}

// Dialect functions map onto SQLite ones: EXTRACT becomes an integer cast of strftime, SUBSTRING
// FROM ... FOR becomes substr, and each TRIM form picks trim, ltrim or rtrim with its single
// character. CAST to CHAR(10) keeps the first ten characters of the text, and NUMERIC(10,2) rounds
// a REAL to two places. A cast to DATE or TIME becomes date() or time(), which lets the compared
// constant become ISO text. ALL in an aggregate is dropped, and a SQLite function name written
// directly is unknown to the dialect.
TEST(SqlTranslator, FunctionsBecomeSqlites)
{
    checkCases(translatorFor(corpusCatalogue()), {
        {"select EXTRACT(YEAR FROM DATA), Extract(month from data), EXTRACT(DAY FROM T.DATA) from doct00 T",
         "select CAST(strftime('%Y', DATA) AS INTEGER), CAST(strftime('%m', data) AS INTEGER), "
         "CAST(strftime('%d', T.DATA) AS INTEGER) from main.doct00 T"},
        {"select EXTRACT(HOUR FROM ORA), EXTRACT(MINUTE FROM MOMENTO), EXTRACT(SECOND FROM ORA) from Orari",
         "select CAST(strftime('%H', ORA) AS INTEGER), CAST(strftime('%M', MOMENTO) AS INTEGER), "
         "CAST(strftime('%S', ORA) AS INTEGER) from main.Orari"},
        {"select SUBSTRING(CODICE FROM 2 FOR 3), SUBSTRING(CODICE FROM 4) from Listino",
         "select substr(CODICE, 2, 3), substr(CODICE, 4) from main.Listino"},
        {"select TRIM(CODICE), TRIM(LEADING '0' FROM CODICE), TRIM(TRAILING FROM CODICE), "
         "TRIM(BOTH 'x' FROM CODICE), TRIM('0' FROM CODICE) from Listino",
         "select trim(CODICE), ltrim(CODICE, '0'), rtrim(CODICE), trim(CODICE, 'x'), "
         "trim(CODICE, '0') from main.Listino"},
        {R"(select * from Listino where UPPER(DESCRIZION) like "%VITE%" or lower(CODICE)="ab")",
         "select * from main.Listino where UPPER(DESCRIZION) like '%VITE%' or lower(CODICE)='ab'"},
        {"select CAST(QUANT AS CHAR(10)), CAST(QUANT AS VARCHAR), CAST(CODICE AS INTEGER), "
         "CAST(CODICE AS SMALLINT), CAST(QUANT AS NUMERIC(10,2)), CAST(CODICE AS FLOAT) from Listino",
         "select substr(CAST(QUANT AS TEXT), 1, 10), CAST(QUANT AS TEXT), CAST(CODICE AS INTEGER), "
         "CAST(CODICE AS INTEGER), round(CAST(QUANT AS REAL), 2), CAST(CODICE AS REAL) from main.Listino"},
        {R"(select * from Orari where CAST(MOMENTO AS DATE) = "1/2/2005" and CAST(NOTE AS TIME) = "8:00")",
         "select * from main.Orari where date(MOMENTO) = '2005-01-02' and time(NOTE) = '08:00:00'"},
        {"select COUNT(*), COUNT(DISTINCT CODICE), AVG(QUANT), MIN(QUANT), MAX(ALL QUANT), SUM(-QUANT) from Listino",
         "select COUNT(*), COUNT(DISTINCT CODICE), AVG(QUANT), MIN(QUANT), MAX(QUANT), SUM(-QUANT) "
         "from main.Listino"},
        {"select CODICE || ' - ' || DESCRIZION, (QUANT + 1) || 'x' from Listino",
         "select CODICE || ' - ' || DESCRIZION, (QUANT + 1) || 'x' from main.Listino"},
        // Refused.
        {"select strftime('%Y', DATA) from doct00", nullptr, "funzione sconosciuta «strftime»"},
        {"select SUBSTRING(CODICE, 1, 2) from Listino", nullptr, "SUBSTRING(testo FROM"},
        {"select TRIM('ab' FROM CODICE) from Listino", nullptr, "un solo carattere"},
        {"select CAST(CODICE AS BLOB) from Listino", nullptr, "tipo «BLOB» non ammesso"},
        {"select EXTRACT(WEEK FROM DATA) from doct00", nullptr, "YEAR, MONTH, DAY"},
        {"select CODICE || QUANT + 1 from Listino", nullptr, "aggiungere le parentesi"},
    });
}

// Statements that do not parse, or are not of an allowed kind, are refused with a message naming
// the problem, from an unclosed constant to a missing FROM. The accepted cases show how comments
// go: each becomes one blank, so "doct00 -- i documenti\nwhere" turns into doct00, two blanks and
// the line break. A final semicolon is dropped.
TEST(SqlTranslator, WhatCannotBeReadIsRefused)
{
    checkCases(translatorFor(corpusCatalogue()), {
        {R"(select * from doct00 where NOTE="abc)", nullptr, "costante di testo non chiusa"},
        {"select * from doct00 where NOTE='abc", nullptr, "costante di testo non chiusa"},
        {"select * from doct00 where (NUMERO=1", nullptr, "manca una parentesi di chiusura"},
        {"select * from doct00 where NUMERO=1)", nullptr, "parentesi chiusa in più"},
        {"select * from doct00; delete from doct00", nullptr, "è ammessa una sola istruzione"},
        {"select * from doct00 /* nota", nullptr, "commento non chiuso"},
        {"drop table doct00", nullptr, "sono ammesse solo le istruzioni SELECT"},
        {"PRAGMA writable_schema=1", nullptr, "sono ammesse solo"},
        {"ATTACH DATABASE 'x.db' AS x", nullptr, "sono ammesse solo"},
        {"   ", nullptr, "l'istruzione è vuota"},
        {"select * from doct00 where NUMERO=?", nullptr, "carattere non ammesso «?»"},
        {"select * from doct00 where [NUMERO]=1", nullptr, "carattere non ammesso «[»"},
        {"select * from doct00 where NUMERO=1 = 2", nullptr, "confronti in sequenza"},
        {"select NUMERO", nullptr, "manca la clausola FROM"},
        {"select 1 where 1=1", nullptr, "manca la clausola FROM"},
        {"select * from doct00 where", nullptr, "atteso un valore"},
        {"select * from doct00 where NUMERO is 1", nullptr, "NULL dopo IS"},
        {"select * from doct00 where NUMERO=1 order", nullptr, "atteso «BY»"},
        {"select * from doct00 where and", nullptr, "atteso un valore"},
        {"insert into Fatt (NREG, ANNOREG) values (1)", nullptr, "non corrispondono ai campi"},
        {"insert into Fatt (NREG) values (1), (2)", nullptr, "una sola riga"},
        {"update doct00 set T.NUMERO=1", nullptr, "senza il nome della tabella"},
        {"select * from doct00 where NUMERO=1.2.3", nullptr, "numero non valido"},
        {"select * from doct00 where NUMERO=1x", nullptr, "numero non valido «1x»"},
        // Accepted: a final semicolon, comments, UNION, EXISTS, subqueries, GROUP BY,
        // INSERT ... SELECT.
        {"select CODART, SUM(QTA) AS TOT from docd00 group by CODART having SUM(QTA) > 0 "
         "order by TOT desc",
         "select CODART, SUM(QTA) AS TOT from main.docd00 group by CODART having SUM(QTA) > 0 "
         "order by TOT desc"},
        {"insert into :QUIRATMP:Dett01 (NUMERO, RIGA, CODART) select NUMERO, RIGA, CODART "
         "from docd00 where NUMERO=:N order by RIGA",
         "insert into QUIRATMP.Dett01 (NUMERO, RIGA, CODART) select NUMERO, RIGA, CODART "
         "from main.docd00 where NUMERO=:N order by RIGA"},
        {"select NUMERO from doct00 -- i documenti\nwhere NUMERO=1;",
         "select NUMERO from main.doct00  \nwhere NUMERO=1"},
        {"select NUMERO from doct00 /* a */ union all select NUMERO from docd00 order by 1",
         "select NUMERO from main.doct00   union all select NUMERO from main.docd00 order by 1"},
        {"select * from doct00 T where exists (select * from docd00 D where D.NUMERO=T.NUMERO) "
         "and TOTALE > (select AVG(TOTALE) from doct00)",
         "select * from main.doct00 T where exists (select * from main.docd00 D where "
         "D.NUMERO=T.NUMERO) and TOTALE > (select AVG(TOTALE) from main.doct00)"},
    });

    // Deep nesting is refused, not followed down the stack.
    const SqlTranslator t = translatorFor(corpusCatalogue());
    // Five thousand open parentheses, NOTs or minus signs, or five hundred nested subqueries, must
    // each end in the nesting refusal; the subquery text is never closed, so the depth limit has
    // to be reached before the missing end is reported.
    const QString deep = QStringLiteral("select * from doct00 where ") + QString(5000, QLatin1Char('('))
        + QStringLiteral("1") + QString(5000, QLatin1Char(')'));
    EXPECT_TRUE(translated(t, deep).contains(QLatin1String("annidata troppo"))) << "parentheses";
    const QString where = QStringLiteral("select * from doct00 where ");
    EXPECT_TRUE(translated(t, where + QStringLiteral("not ").repeated(5000) + QStringLiteral("1"))
                    .contains(QLatin1String("annidata troppo")));
    EXPECT_TRUE(translated(t, where + QStringLiteral("- ").repeated(5000) + QStringLiteral("1"))
                    .contains(QLatin1String("annidata troppo")));
    EXPECT_TRUE(translated(t, where + QStringLiteral("NUMERO in (select NUMERO from doct00 where ")
                                          .repeated(500))
                    .contains(QLatin1String("annidata troppo")));
}

// Parameters keep their :name form in the text. Names match without case, so :NUM is written as
// :Num, its first spelling. parameterNames lists each name once in order of first appearance, and
// ":X" inside a constant is text, not a parameter.
TEST(SqlTranslator, ParametersAreKeptAndListed)
{
    const SqlTranslator t = translatorFor(corpusCatalogue());
    const TranslatedSql sql = t.translate(
        R"(select * from doct00 where NUMERO=:Num and ANNO=:anno or NUMERO=:NUM and NOTE=":X")");
    EXPECT_EQ(sql.text,
              "select * from main.doct00 where NUMERO=:Num and ANNO=:anno or NUMERO=:Num and "
              "NOTE=':X'");
    EXPECT_EQ(sql.parameterNames, QStringList({"Num", "anno"}));
    EXPECT_TRUE(sql.isSelect);
    EXPECT_FALSE(t.translate("delete from doct00 where NUMERO=:A").isSelect);

    // Pieces given as separate lines are joined with a line break.
    EXPECT_EQ(t.translate(QStringList{"SELECT * FROM INDICI", "ORDER BY ID"}).text,
              "SELECT * FROM INDICI\nORDER BY ID");
}

// Runs translated statements on an SQLite database with the engine's settings, so the results show
// what each translation means. NUMERO is a float field, so its values come back as text such as
// "1.0". Only document 1, dated 2005-01-15, falls in January 2005, while "12.31.2004" admits all
// three, ordered by date downward. In the function row, SUBSTRING of Viti from 2 for 2 gives it,
// stripping a leading V gives iti, and UPPER gives VITI.
TEST(SqlTranslator, TranslatedStatementsMeanWhatTheOldEngineMeant)
{
    const SqlTranslator t = translatorFor(corpusCatalogue());
    // A fresh database built from the same catalogue; the rows inserted below are its only data.
    SqliteDb db(corpusCatalogue());
    db.exec("INSERT INTO doct00 (NUMERO, ANNO, DATA, NOTE) VALUES (1, '2005', '2005-01-15', 'a'), "
            "(2, '2005', '2005-02-01', NULL), (3, '2004', '2004-12-31', 'c')");
    db.exec("INSERT INTO categ (LISTINO, CATEGORIA) VALUES (NULL, 'Viti'), ('VIM', 'VITI'), "
            "(NULL, 'Dadi')");
    // AS is quoted in the insert because it is an SQLite keyword, as TABLE is in the next one.
    db.exec("INSERT INTO CAUSMAG (CODICE, \"AS\") VALUES ('01', 1), ('02', 0)");
    db.exec("INSERT INTO Tarvello (\"TABLE\", FIELD, NUM) VALUES ('doct00.DBF', 'NUMERO', 7)");

    // Translates a dialect statement with the shared translator and returns the shared database's
    // rows, one line each with values joined by |.
    auto rows = [&](const char *dialect, const QVariantMap &parameters = {}) {
        return db.rows(t.translate(QString::fromUtf8(dialect)), parameters);
    };
    // Month-first dates compare as dates, not as text.
    EXPECT_EQ(rows(R"(select NUMERO from doct00 where DATA>="1/1/2005" and DATA<="1/31/2005")"),
              QStringList{"1.0"});
    EXPECT_EQ(rows(R"(select NUMERO from doct00 where DATA>="12.31.2004" order by DATA desc)"),
              QStringList({"2.0", "1.0", "3.0"}));
    // Only document 2 is dated in February, so the integer month from EXTRACT selects it alone.
    EXPECT_EQ(rows("select NUMERO from doct00 where EXTRACT(MONTH FROM DATA)=2"), QStringList{"2.0"});
    // LIKE is case-sensitive.
    EXPECT_EQ(rows(R"(select CATEGORIA from categ where CATEGORIA like "VIT%")"), QStringList{"VITI"});
    // A blank text is NULL.
    EXPECT_EQ(rows(R"(select CATEGORIA from categ where LISTINO="" order by CATEGORIA)"),
              QStringList({"Dadi", "Viti"}));
    // NULL fails <>, so the two rows whose LISTINO is NULL are left out; likewise NOTE="" counts
    // only document 2, whose NOTE is NULL.
    EXPECT_EQ(rows(R"(select CATEGORIA from categ where LISTINO<>"")"), QStringList{"VITI"});
    EXPECT_EQ(rows(R"(select count(*) from doct00 where NOTE="")"), QStringList{"1"});
    // Names that are SQLite keywords.
    EXPECT_EQ(rows("select CODICE from CAUSMAG C where C.'AS'<>0"), QStringList{"01"});
    // The parameter T is bound by name, and TABLE reaches SQLite quoted because it is a keyword.
    EXPECT_EQ(rows("select NUM from Tarvello where TABLE=:T and FIELD='NUMERO'",
                   {{"T", "doct00.DBF"}}),
              QStringList{"7"});
    // Functions.
    EXPECT_EQ(rows("select SUBSTRING(CATEGORIA FROM 2 FOR 2), TRIM(LEADING 'V' FROM CATEGORIA), "
                   "UPPER(CATEGORIA) from categ where CATEGORIA='Viti'"),
              QStringList{"it|iti|VITI"});
}

} // namespace translatortest
