/*
 * Checks the SQL translator against a fixed table of the statements the programs run, each written
 * in their own dialect and paired with either the exact SQLite text it must become or the refusal
 * it must raise. checkCorpus builds one translator and one SQLite database from a catalogue, then
 * walks the rows in order. A refused row must throw SqlSyntaxError with a fixed message prefix,
 * the row's fragment and the untouched input as detail. A translated row must match its expected
 * text character for character, report isSelect from how the input starts, and prepare either
 * cleanly or with the row's expected error. The two tests run the same table against two
 * catalogues, so both must resolve every table name, schema prefix and column identically.
 */
#include "tests/engine/TranslatorFixture.h"

#include "schema/Schema.h"

namespace translatortest {

namespace {

// --- every statement the programs run ------------------------------------------------

// A statement of the programs with representative values put in for what they
// insert at run time, and the SQLite text it becomes, or the refusal (part of the
// message) when it is broken as written. prepareError marks a statement that
// translates but names a field its table does not have, so SQLite refuses it.
struct CorpusRow {
    // Label that SCOPED_TRACE attaches to every failure of the row. A bare id such as S019 names
    // one statement of the programs. A suffixed id such as S019-all or S019-dash names a variant
    // of the same statement with other filters or other values put in, so the variants exercise
    // different branches of the translator. The ids are only printed, never compared, so two rows
    // could share one without any check noticing.
    const char *id;
    // Input text exactly as the programs send it, passed to translate unchanged. It uses
    // double-quoted string literals, TRUE and FALSE, table names ending in .DB or .DBF or written
    // as quoted or colon-prefixed paths, month-first dates inside quotes, keywords in any case and
    // embedded newlines. It is also compared with e.detail() on a refusal, and its trimmed start
    // decides the isSelect value the row expects.
    const char *dialect;
    // Expected SQLite output, compared as a whole string, so case, spacing and newlines must match
    // exactly. For example, the trailing space of S037 must be gone. Reserved words used as
    // columns come out double-quoted: TABLE, DATABASE, FIRST, PRIMARY and AS in X-counters,
    // X-indici and S055-qualified. An identifier written in single quotes after an alias dot, such
    // as T.'TABLE' or C.'AS', becomes double-quoted, while T."FIELD" comes out bare. A null value
    // marks a row the translator must refuse.
    const char *sqlite;
    // Read only when sqlite is null; the SqlSyntaxError message must contain this piece after its
    // fixed prefix. The table uses "ambiguo" when an unqualified column exists in more than one
    // listed table (S055 with DESCRIZION, S132 with CSP), "confrontato con un numero" when a date
    // is compared unquoted (S117), and "numero non valido" when a number runs into a keyword, as
    // in LibroIVA=10and (S143-glued). The matching -qualified or -quoted rows show the accepted
    // form of each.
    const char *refusal = nullptr;
    // Read only for rows that translate. When null, db.prepareError must return an empty string.
    // Otherwise the returned text must contain this piece. S026 uses it: its text translates
    // because the translator does not refuse RAGSOC, but CLI00 has no such field, so SQLite
    // rejects it at prepare time. S026-ragione shows the same statement written against RAGIONE,
    // which prepares.
    const char *prepareError = nullptr;
};

// Each table after FROM, JOIN, UPDATE, DELETE FROM or INSERT INTO gets a schema prefix and the
// catalogue's spelling. DOCT00 and DocT00 both become main.doct00, Doc00 becomes main.DOC00,
// documento goes to MEM., and DETT01 goes to QUIRATMP.Dett01, while indici becomes INDICI with no
// prefix. The endings .DB and .DBF and the quoted path forms reduce to the bare table, yet the
// ending can pick the table: scadenze.DB is main.SCADENZE, while scadenze.DBF is
// main.ScadenzeCassa, keeping scadenze as an alias and adding AS in an UPDATE.
const CorpusRow translatorCorpus[] = {
    {"S001",
     "Select * from DOCT00 T, DOC00 D where T.TIPODOC=D.DOC AND D.COMMESSE like \"Buono%\" "
     "AND T.CCOMMESSA=\"CANT01\" ORDER BY T.DATA DESC",
     "Select * from main.doct00 T, main.DOC00 D where T.TIPODOC=D.DOC AND D.COMMESSE like "
     "'Buono%' AND T.CCOMMESSA='CANT01' ORDER BY T.DATA DESC"},
    {"S001-any",
     "Select * from DOCT00 T, DOC00 D where T.TIPODOC=D.DOC AND D.COMMESSE like \"Buono%\" "
     "AND T.CCOMMESSA=\"CANT01\" AND T.DATA>=\"3/1/2005\" AND T.DATA<=\"3/31/2005\"",
     "Select * from main.doct00 T, main.DOC00 D where T.TIPODOC=D.DOC AND D.COMMESSE like "
     "'Buono%' AND T.CCOMMESSA='CANT01' AND T.DATA>='2005-03-01' AND T.DATA<='2005-03-31'"},
    {"S002",
     "Update DocD00 SET IMP=TRUE WHERE NUMERO=120",
     "Update main.docd00 SET IMP=1 WHERE NUMERO=120"},
    {"S003",
     "SELECT * FROM INDICI\nORDER BY ID",
     "SELECT * FROM INDICI\nORDER BY ID"},
    {"S004",
     "select max(NUMERO) from Cantieri.DB",
     "select max(NUMERO) from main.Cantieri"},
    {"S004-where",
     "select max(NUMERO) from Cantieri.DB\nwhere CCOMMESSA=\"CANT01\"",
     "select max(NUMERO) from main.Cantieri\nwhere CCOMMESSA='CANT01'"},
    {"S005",
     "select sum(prezzo2) from documento where nocalc=false or nocalc is null",
     "select sum(prezzo2) from MEM.documento where nocalc=0 or nocalc is null"},
    {"S006",
     "Select D.* from DocD00 D WHERE D.NUMERO=120 ORDER BY RIGA",
     "Select D.* from main.docd00 D WHERE D.NUMERO=120 ORDER BY RIGA"},
    {"S007",
     "Select D.* from DocT00 T, Doc00 D WHERE T.NUMERO=120 AND T.TIPODOC=D.DOC",
     "Select D.* from main.doct00 T, main.DOC00 D WHERE T.NUMERO=120 AND T.TIPODOC=D.DOC"},
    {"S008",
     "DELETE FROM MAG00 WHERE IMP=True",
     "DELETE FROM main.mag00 WHERE IMP=1"},
    {"S009",
     "DELETE FROM SCORIC WHERE IMP=True",
     "DELETE FROM main.scoric WHERE IMP=1"},
    {"S010",
     "DELETE FROM PROMO00 WHERE IMP=True",
     "DELETE FROM main.promo00 WHERE IMP=1"},
    {"S011",
     "DELETE FROM CATEG WHERE IMP=True",
     "DELETE FROM main.categ WHERE IMP=1"},
    {"S012",
     "Select MAX(NUMDOC) from doct00 where anno=\"2005\" and tipodoc=\"FA\"",
     "Select MAX(NUMDOC) from main.doct00 where anno='2005' and tipodoc='FA'"},
    {"S013",
     "SELECT NUMERO FROM SCADENZE.DB WHERE NUMERO=120",
     "SELECT NUMERO FROM main.SCADENZE WHERE NUMERO=120"},
    {"S014",
     "SELECT PARTITARIO,CODICEINT FROM REGISTRAZIONI.DB\nWHERE PARTITARIO=\"C001\"\nAND "
     "CODICEINT=\"2005FA             12\"",
     "SELECT PARTITARIO,CODICEINT FROM main.Registrazioni\nWHERE PARTITARIO='C001'\nAND "
     "CODICEINT='2005FA             12'"},
    {"S015",
     "Select * from SCADENZE.DB where DATA=:A and TIPODOC=:B and CODDOC=:C",
     "Select * from main.SCADENZE where DATA=:A and TIPODOC=:B and CODDOC=:C"},
    {"S016",
     "select * from doct00 where NUMERO=120",
     "select * from main.doct00 where NUMERO=120"},
    {"S017",
     "select * from docd00 where NUMERO=120 ORDER BY RIGA",
     "select * from main.docd00 where NUMERO=120 ORDER BY RIGA"},
    {"S017-mixed",
     "Select * from docd00 where Numero=120 Order by Riga",
     "Select * from main.docd00 where Numero=120 Order by Riga"},
    {"S018",
     "SELECT * FROM DOC00 WHERE 1=1 ORDER BY DOC",
     "SELECT * FROM main.DOC00 WHERE 1=1 ORDER BY DOC"},
    {"S018-all",
     "SELECT * FROM DOC00 WHERE 1=1 AND DOC<>\"FA\" AND IVA=FALSE AND COMMESSE like "
     "\"%Buono%\" ORDER BY DOC",
     "SELECT * FROM main.DOC00 WHERE 1=1 AND DOC<>'FA' AND IVA=0 AND COMMESSE like '%Buono%'"
     " ORDER BY DOC"},
    {"S019",
     "Select T.*,D.IVA as Scorporo, D.Descrizion from doct00 T, Doc00 D Where "
     "T.TipoDoc=D.Doc And Anno=\"2005\" And Data>=\"1/1/2005\" and Data<=\"12/31/2005\" "
     "Order by Anno,Data,TipoDoc,Numdoc",
     "Select T.*,D.IVA as Scorporo, D.Descrizion from main.doct00 T, main.DOC00 D Where "
     "T.TipoDoc=D.Doc And Anno='2005' And Data>='2005-01-01' and Data<='2005-12-31' Order by"
     " Anno,Data,TipoDoc,Numdoc"},
    {"S019-all",
     "Select T.*,D.IVA as Scorporo, D.Descrizion from doct00 T, Doc00 D Where "
     "T.TipoDoc=D.Doc And TipoDoc=\"FA\" And Anno=\"2005\" And CodCli=\"C001\" And "
     "CCOMMESSA=\"CANT01\" And Data>=\"1.1.2005\" and Data<=\"12.31.2005\" And "
     "(IMPORTATO=FALSE OR IMPORTATO IS NULL) And BOLLATO=TRUE And (FATTURATO=FALSE OR "
     "FATTURATO IS NULL) Order by Anno,Data,TipoDoc,Numdoc",
     "Select T.*,D.IVA as Scorporo, D.Descrizion from main.doct00 T, main.DOC00 D Where "
     "T.TipoDoc=D.Doc And TipoDoc='FA' And Anno='2005' And CodCli='C001' And "
     "CCOMMESSA='CANT01' And Data>='2005-01-01' and Data<='2005-12-31' And (IMPORTATO=0 OR "
     "IMPORTATO IS NULL) And BOLLATO=1 And (FATTURATO=0 OR FATTURATO IS NULL) Order by "
     "Anno,Data,TipoDoc,Numdoc"},
    {"S019-dash",
     "Select T.*,D.IVA as Scorporo, D.Descrizion from doct00 T, Doc00 D Where "
     "T.TipoDoc=D.Doc And Anno=\"2005\" And Data>=\"01-01-2005\" and Data<=\"1-31-2005\" And"
     " (BOLLATO=FALSE OR BOLLATO IS NULL) And FATTURATO=TRUE Order by "
     "Anno,Data,TipoDoc,Numdoc",
     "Select T.*,D.IVA as Scorporo, D.Descrizion from main.doct00 T, main.DOC00 D Where "
     "T.TipoDoc=D.Doc And Anno='2005' And Data>='2005-01-01' and Data<='2005-01-31' And "
     "(BOLLATO=0 OR BOLLATO IS NULL) And FATTURATO=1 Order by Anno,Data,TipoDoc,Numdoc"},
    {"S020",
     "update docd00 set IMP=TRUE where Numero=118 And Riga=3",
     "update main.docd00 set IMP=1 where Numero=118 And Riga=3"},
    {"S021",
     "UPDATE DETT01\nSET CODFORN=NULL",
     "UPDATE QUIRATMP.Dett01\nSET CODFORN=NULL"},
    {"S022",
     "UPDATE DETT01\nSET PREZZO1=NULL, SCONTO1=NULL, PREZZO2=NULL",
     "UPDATE QUIRATMP.Dett01\nSET PREZZO1=NULL, SCONTO1=NULL, PREZZO2=NULL"},
    {"S023",
     "select * from doct00 where numero=:pNumero",
     "select * from main.doct00 where numero=:pNumero"},
    {"S024",
     "select * from docd00 where numero=:pNumero order by riga",
     "select * from main.docd00 where numero=:pNumero order by riga"},
    {"S025",
     "select * from CLI00.DBF",
     "select * from main.CLI00"},
    {"S025-where",
     "select * from CLI00.DBF\nWhere\n(CITTA = 'ROMA')\nAND (PROVV > 2.5)\nOrder By\nRAGIONE"
     " ASC\n,CITTA DESC",
     "select * from main.CLI00\nWhere\n(CITTA = 'ROMA')\nAND (PROVV > 2.5)\nOrder "
     "By\nRAGIONE ASC\n,CITTA DESC"},
    {"S025-date",
     "select * from doct00\nWhere\n(DATA >= \"01/31/2005\")\nOR (TOTALE <= 100)\nOrder "
     "By\nDATA DESC",
     "select * from main.doct00\nWhere\n(DATA >= '2005-01-31')\nOR (TOTALE <= 100)\nOrder "
     "By\nDATA DESC"},
    {"S026",
     "select * from CLI00\nWhere\n(RAGSOC Like 'A%')\nOR (CITTA = 'ROMA')\nOrder By\nRAGSOC "
     "DESC",
     "select * from main.CLI00\nWhere\n(RAGSOC Like 'A%')\nOR (CITTA = 'ROMA')\nOrder "
     "By\nRAGSOC DESC",
     nullptr, "no such column: RAGSOC"},
    {"S026-ragione",
     "select * from CLI00\nWhere\n(RAGIONE Like 'A%')\nOR (CITTA = 'ROMA')\nOrder "
     "By\nRAGIONE DESC",
     "select * from main.CLI00\nWhere\n(RAGIONE Like 'A%')\nOR (CITTA = 'ROMA')\nOrder "
     "By\nRAGIONE DESC"},
    {"S027",
     "Select * from doct00 where TipoDoc=\"FA\" And Anno=\"2005\" Order by "
     "CodCli,Anno,Numdoc",
     "Select * from main.doct00 where TipoDoc='FA' And Anno='2005' Order by "
     "CodCli,Anno,Numdoc"},
    {"S027-cli",
     "Select * from doct00 where TipoDoc=\"FA\" And Anno=\"2005\" And CodCli='C001' Order by"
     " CodCli,Anno,Numdoc",
     "Select * from main.doct00 where TipoDoc='FA' And Anno='2005' And CodCli='C001' Order "
     "by CodCli,Anno,Numdoc"},
    {"S028",
     "Select * from doct00 where TipoDoc=\"FA\" And Anno=\"2005\" And CodCli='C001' Order by"
     " Anno,Data,Numdoc",
     "Select * from main.doct00 where TipoDoc='FA' And Anno='2005' And CodCli='C001' Order "
     "by Anno,Data,Numdoc"},
    {"S029",
     "Select "
     "ANNO,NUMDOC,TIPODOC,NUMERO,DATA,CODCLI,RAGSOC,NETTOMERCE,CODAGE,AGENTE,PROVV,VALUTA "
     "from doct00 where TipoDoc=\"FA\" And Anno=\"2005\" Order by CodAge,Anno,Numdoc",
     "Select "
     "ANNO,NUMDOC,TIPODOC,NUMERO,DATA,CODCLI,RAGSOC,NETTOMERCE,CODAGE,AGENTE,PROVV,VALUTA "
     "from main.doct00 where TipoDoc='FA' And Anno='2005' Order by CodAge,Anno,Numdoc"},
    {"S029-all",
     "Select "
     "ANNO,NUMDOC,TIPODOC,NUMERO,DATA,CODCLI,RAGSOC,NETTOMERCE,CODAGE,AGENTE,PROVV,VALUTA "
     "from doct00 where TipoDoc=\"FA\" And Anno=\"2005\" And CodAge='A01' And Extract(month "
     "from data)=3 Order by CodAge,Anno,Numdoc",
     "Select "
     "ANNO,NUMDOC,TIPODOC,NUMERO,DATA,CODCLI,RAGSOC,NETTOMERCE,CODAGE,AGENTE,PROVV,VALUTA "
     "from main.doct00 where TipoDoc='FA' And Anno='2005' And CodAge='A01' And "
     "CAST(strftime('%m', data) AS INTEGER)=3 Order by CodAge,Anno,Numdoc"},
    {"S030",
     "select distinct anno from doct00 where tipodoc=\"FA\" order by anno",
     "select distinct anno from main.doct00 where tipodoc='FA' order by anno"},
    {"S031",
     "select distinct codcli, ragsoc from doct00 where tipodoc=\"FA\" and Anno=\"2005\" "
     "order by ragsoc",
     "select distinct codcli, ragsoc from main.doct00 where tipodoc='FA' and Anno='2005' "
     "order by ragsoc"},
    {"S032",
     "select numdoc, data, numero, totaleeuro from doct00 where tipodoc=\"FA\" and "
     "Anno=\"2005\" and CodCli=\"C001\" order by data,numdoc,numero",
     "select numdoc, data, numero, totaleeuro from main.doct00 where tipodoc='FA' and "
     "Anno='2005' and CodCli='C001' order by data,numdoc,numero"},
    {"S033",
     "select * from LISTINO where CODICE like \"ABC%\" order by CODICE",
     "select * from main.Listino where CODICE like 'ABC%' order by CODICE"},
    {"S034",
     "select * from LISTINO where DESCRIZION like \"%VITE%\" order by CODICE",
     "select * from main.Listino where DESCRIZION like '%VITE%' order by CODICE"},
    {"S035",
     "select * from MAG00 where CODFSS like \"12%\" and LISTINO=\"VIM\" order by "
     "LISTINO,CODICE",
     "select * from main.mag00 where CODFSS like '12%' and LISTINO='VIM' order by "
     "LISTINO,CODICE"},
    {"S036",
     "select * from MAG00 where CODICE2 like \"%TUBO%\" and LISTINO=\"VIM\" order by "
     "LISTINO,CODICE",
     "select * from main.mag00 where CODICE2 like '%TUBO%' and LISTINO='VIM' order by "
     "LISTINO,CODICE"},
    {"S037",
     "Select L.BARCODE from LISTINO L WHERE L.BARCODE=\"8001234567890\" ",
     "Select L.BARCODE from main.Listino L WHERE L.BARCODE='8001234567890'"},
    {"S038",
     "Delete from dtecnici where codice=\"ART01\"",
     "Delete from main.dtecnici where codice='ART01'"},
    {"S039",
     "SELECT * FROM PROD_ALT WHERE CODICE=\"ART02\"",
     "SELECT * FROM main.Prod_Alt WHERE CODICE='ART02'"},
    {"S040",
     "DELETE FROM PROD_ALT WHERE CODICE=\"ART01\"",
     "DELETE FROM main.Prod_Alt WHERE CODICE='ART01'"},
    {"S041",
     "select * from mag00 where (Listino=\"VIM\") and (Codfss>=\"A\") and (Codfss<=\"Z9\") "
     "order by categoria,sigf,descrizion",
     "select * from main.mag00 where (Listino='VIM') and (Codfss>='A') and (Codfss<='Z9') "
     "order by categoria,sigf,descrizion"},
    {"S042",
     "DELETE FROM MAG00 WHERE LISTINO = \"VIM\" AND IMP=True",
     "DELETE FROM main.mag00 WHERE LISTINO = 'VIM' AND IMP=1"},
    {"S043",
     "DELETE FROM SCORIC WHERE LISTINO = \"VIM\" AND IMP=True",
     "DELETE FROM main.scoric WHERE LISTINO = 'VIM' AND IMP=1"},
    {"S044",
     "DELETE FROM PROMO00 WHERE LISTINO = \"VIM\" AND IMP=True",
     "DELETE FROM main.promo00 WHERE LISTINO = 'VIM' AND IMP=1"},
    {"S045",
     "DELETE FROM CATEG WHERE LISTINO = \"VIM\" AND IMP=True",
     "DELETE FROM main.categ WHERE LISTINO = 'VIM' AND IMP=1"},
    {"S046",
     "SELECT * FROM Listino WHERE (inventario<>False) and ((quant-impegnato+ordinato<scorta)"
     " or (quant-impegnato+ordinato<0)) ORDER BY categoria, codice",
     "SELECT * FROM main.Listino WHERE (inventario<>0) and "
     "((quant-impegnato+ordinato<scorta) or (quant-impegnato+ordinato<0)) ORDER BY "
     "categoria, codice"},
    {"S047",
     "SELECT * FROM Listino WHERE (inventario<>False) ORDER BY CODICE",
     "SELECT * FROM main.Listino WHERE (inventario<>0) ORDER BY CODICE"},
    {"S047-ne",
     "SELECT * FROM Listino WHERE (inventario<>False) and (QI<>0.0) ORDER BY CODICE",
     "SELECT * FROM main.Listino WHERE (inventario<>0) and (QI<>0.0) ORDER BY CODICE"},
    {"S047-ge",
     "SELECT * FROM Listino WHERE (inventario<>False) and (QI>=0.0) ORDER BY CODICE",
     "SELECT * FROM main.Listino WHERE (inventario<>0) and (QI>=0.0) ORDER BY CODICE"},
    {"S047-gt",
     "SELECT * FROM Listino WHERE (inventario<>False) and (QI>0.0) ORDER BY CODICE",
     "SELECT * FROM main.Listino WHERE (inventario<>0) and (QI>0.0) ORDER BY CODICE"},
    {"S048",
     "UPDATE LISTINO SET QI=0.0, VI=0.0",
     "UPDATE main.Listino SET QI=0.0, VI=0.0"},
    {"S049",
     "SELECT DISTINCT "
     "C.VC,T.ANNO,T.TIPODOC,T.NUMDOC,T.NUMERO,T.COD_CAUS,T.DATA,T.VALUTA,D.CODART,D.QTA,D.PREZZO2"
     " FROM CAUSMAG C, doct00 T, docd00 D WHERE T.ANNO = \"2005\" AND (T.NUMERO = D.NUMERO) "
     "AND (C.CODICE = T.COD_CAUS) AND (C.VC > 0) ORDER BY ANNO ASC,DATA ASC,CODART ASC",
     "SELECT DISTINCT "
     "C.VC,T.ANNO,T.TIPODOC,T.NUMDOC,T.NUMERO,T.COD_CAUS,T.DATA,T.VALUTA,D.CODART,D.QTA,D.PREZZO2"
     " FROM main.CAUSMAG C, main.doct00 T, main.docd00 D WHERE T.ANNO = '2005' AND (T.NUMERO"
     " = D.NUMERO) AND (C.CODICE = T.COD_CAUS) AND (C.VC > 0) ORDER BY ANNO ASC,DATA "
     "ASC,CODART ASC"},
    {"S050",
     "UPDATE LISTINO SET VI=VI/QI WHERE QI<>0.0",
     "UPDATE main.Listino SET VI=VI/QI WHERE QI<>0.0"},
    {"S051",
     "UPDATE LISTINO SET VI=COSTO WHERE VI=0.0 AND NPEZZI<>0",
     "UPDATE main.Listino SET VI=COSTO WHERE VI=0.0 AND NPEZZI<>0"},
    {"S052",
     "UPDATE LISTINO SET QI=0.0",
     "UPDATE main.Listino SET QI=0.0"},
    {"S053",
     "select T.NUMERO, T.DATA, T.COD_CAUS, D.RIGA, D.CODART, D.QTA from DocT00 T, DocD00 D "
     "WHERE T.ANNO=\"2005\" and D.Listino=\"Magazzino\" and ((D.CodArt<>\"\") and (D.CodArt "
     "is not null)) and T.Numero=D.Numero order by T.Data, T.NUMERO, D.Riga",
     "select T.NUMERO, T.DATA, T.COD_CAUS, D.RIGA, D.CODART, D.QTA from main.doct00 T, "
     "main.docd00 D WHERE T.ANNO='2005' and D.Listino='Magazzino' and ((D.CodArt<>'') and "
     "(D.CodArt is not null)) and T.Numero=D.Numero order by T.Data, T.NUMERO, D.Riga"},
    {"S054",
     "UPDATE LISTINO SET VI=QI*VI",
     "UPDATE main.Listino SET VI=QI*VI"},
    {"S055",
     "SELECT "
     "ANNO,TIPODOC,NUMDOC,COD_CAUS,DATA,RAGSOC,VALUTA,CODART,DESCRIZION,QTA,PREZZO2,D1.DESCRIZION"
     " AS DESCRIZI_1,C.DESCRIZION AS DESCRIZI_2 FROM docd00 D,doct00 T,Doc00 D1,CAUSMAG C "
     "WHERE (DATA>=\"01/01/2005\") AND (DATA<=\"12/31/2005\") AND (T.NUMERO = D.NUMERO) AND "
     "(TIPODOC = DOC) AND (COD_CAUS = CODICE) AND (CODART = \"ART01\") AND (((ES<>0) AND NOT"
     " (ES IS NULL)) OR ((GI<>0) AND NOT (GI IS NULL)) OR ((VG<>0) AND NOT (VG IS NULL)) OR "
     "((C.CF<>0) AND NOT (C.CF IS NULL)) OR ((AC<>0) AND NOT (AC IS NULL)) OR ((VC<>0) AND "
     "NOT (VC IS NULL)) OR ((SV<>0) AND NOT (SV IS NULL)) OR ((C.'AS'<>0) AND NOT (C.'AS' IS"
     " NULL)) OR ((VS<>0) AND NOT (VS IS NULL)) OR ((NGM<>0) AND NOT (NGM IS NULL)) OR "
     "((QO<>0) AND NOT (QO IS NULL)) OR ((VO<>0) AND NOT (VO IS NULL)) OR ((QI<>0) AND NOT "
     "(QI IS NULL)) OR ((VI<>0) AND NOT (VI IS NULL)) OR ((DUS<>0) AND NOT (DUS IS NULL)) OR"
     " ((DUC<>0) AND NOT (DUC IS NULL)) OR ((UCA<>0) AND NOT (UCA IS NULL))) ORDER BY ANNO "
     "ASC,DATA ASC,CODART ASC,DESCRIZION ASC",
     nullptr, "ambiguo"},
    {"S055-qualified",
     "SELECT "
     "ANNO,TIPODOC,NUMDOC,COD_CAUS,DATA,RAGSOC,VALUTA,CODART,D.DESCRIZION,QTA,PREZZO2,D1.DESCRIZION"
     " AS DESCRIZI_1,C.DESCRIZION AS DESCRIZI_2 FROM docd00 D,doct00 T,Doc00 D1,CAUSMAG C "
     "WHERE (DATA>=\"01/01/2005\") AND (DATA<=\"12/31/2005\") AND (T.NUMERO = D.NUMERO) AND "
     "(TIPODOC = DOC) AND (COD_CAUS = CODICE) AND (CODART = \"ART01\") AND (((ES<>0) AND NOT"
     " (ES IS NULL)) OR ((C.CF<>0) AND NOT (C.CF IS NULL)) OR ((C.'AS'<>0) AND NOT (C.'AS' "
     "IS NULL)) OR ((UCA<>0) AND NOT (UCA IS NULL))) ORDER BY ANNO ASC,DATA ASC,CODART "
     "ASC,D.DESCRIZION ASC",
     "SELECT "
     "ANNO,TIPODOC,NUMDOC,COD_CAUS,DATA,RAGSOC,VALUTA,CODART,D.DESCRIZION,QTA,PREZZO2,D1.DESCRIZION"
     " AS DESCRIZI_1,C.DESCRIZION AS DESCRIZI_2 FROM main.docd00 D,main.doct00 T,main.DOC00 "
     "D1,main.CAUSMAG C WHERE (DATA>='2005-01-01') AND (DATA<='2005-12-31') AND (T.NUMERO = "
     "D.NUMERO) AND (TIPODOC = DOC) AND (COD_CAUS = CODICE) AND (CODART = 'ART01') AND "
     "(((ES<>0) AND NOT (ES IS NULL)) OR ((C.CF<>0) AND NOT (C.CF IS NULL)) OR "
     "((C.\"AS\"<>0) AND NOT (C.\"AS\" IS NULL)) OR ((UCA<>0) AND NOT (UCA IS NULL))) ORDER "
     "BY ANNO ASC,DATA ASC,CODART ASC,D.DESCRIZION ASC"},
    {"S056",
     "Select * from SCADENZE.db\nwhere chiave is not null",
     "Select * from main.SCADENZE\nwhere chiave is not null"},
    {"S057",
     "Select * from SCADENZE.DB",
     "Select * from main.SCADENZE"},
    {"S058",
     "Select * from PAGRISC.DB\nwhere RIFSCADENZ=:A",
     "Select * from main.PAGRISC\nwhere RIFSCADENZ=:A"},
    {"S059",
     "Select * from PAGRISC.DB",
     "Select * from main.PAGRISC"},
    {"S060",
     "Select * from RIBAT.DB\nwhere DATACREAZ>=:A",
     "Select * from main.RIBAT\nwhere DATACREAZ>=:A"},
    {"S061",
     "Select SUM(Importo) as TotSaldato from PAGRISC.DB\nwhere RIFSCADENZ=:A",
     "Select SUM(Importo) as TotSaldato from main.PAGRISC\nwhere RIFSCADENZ=:A"},
    {"S062",
     "Select MAX(NRIGA) as ULTRIGA from PAGRISC.DB\nwhere RIFSCADENZ=:A",
     "Select MAX(NRIGA) as ULTRIGA from main.PAGRISC\nwhere RIFSCADENZ=:A"},
    {"S063",
     "Select * from SCADENZE.DB\nwhere PAGCONRIBA=:A order by DATA",
     "Select * from main.SCADENZE\nwhere PAGCONRIBA=:A order by DATA"},
    {"S064",
     "Select Max(PROGR) from SCADENZE.DB where CHIAVE like \"%-2005\"",
     "Select Max(PROGR) from main.SCADENZE where CHIAVE like '%-2005'"},
    {"S065",
     "Select CODICEUNIC from RIBAT.DB where CODICEUNIC=\"2005-03-05/1\"",
     "Select CODICEUNIC from main.RIBAT where CODICEUNIC='2005-03-05/1'"},
    {"S066",
     "Select IMPORTO, IMP_RIT, TIPOSCAD, TIPODOC from SCADENZE.DB where CHIAVE=\"12-2005\"",
     "Select IMPORTO, IMP_RIT, TIPOSCAD, TIPODOC from main.SCADENZE where CHIAVE='12-2005'"},
    {"S067",
     "Select SUM(IMPORTO) from PAGRISC.DB where RIFSCADENZ=\"12-2005\"",
     "Select SUM(IMPORTO) from main.PAGRISC where RIFSCADENZ='12-2005'"},
    {"S068",
     "Select SUM(IMP_RIT) from PAGRISC.DB where RIFSCADENZ=\"12-2005\"",
     "Select SUM(IMP_RIT) from main.PAGRISC where RIFSCADENZ='12-2005'"},
    {"S069",
     "UPDATE SCADENZE.DB set StatoPag=\"P\"\nwhere CHIAVE=\"12-2005\"",
     "UPDATE main.SCADENZE set StatoPag='P'\nwhere CHIAVE='12-2005'"},
    {"S070",
     "UPDATE PAGRISC.DB set IMP_RIT=12.345678901234\nwhere CHIAVE=\"12-2005/1\"",
     "UPDATE main.PAGRISC set IMP_RIT=12.345678901234\nwhere CHIAVE='12-2005/1'"},
    {"S071",
     "Select * from SCADENZE.DB where PAGCONRIBA=\"2005-03-05/1\" order by DATA,RIFSOGG",
     "Select * from main.SCADENZE where PAGCONRIBA='2005-03-05/1' order by DATA,RIFSOGG"},
    {"S072",
     "SELECT DISTINCT D.ANNO, D.NUMDOC, D.TIPODOC, D.NUMERO, D.DATA, D.CODCLI, D.RAGSOC, "
     "D.RAGSOC2, D.INDIRIZZO, D.CAP, D.CITTA, D.PROVINCIA, D.DESTIN, D.CODPAG, D.DESPAG, "
     "D.CODBANCA, D.BANCA, D.AGENZIA, D.ABI, D.CAB, D.CC, D.RICARICO, D.NOTE, D.CAUSALE, "
     "D.BOLLE, D.SCAD1, D.IMP1, D.SCAD2, D.IMP2, D.SCAD3, D.IMP3, D.SCAD4, D.IMP4, D.SCAD5, "
     "D.IMP5, D.SCAD6, D.IMP6, D.ACCONTO, D.SCPAG, D.TOTALE, D1.DOC, D1.DESCRIZION, "
     "D1.SCADENZE, D.VALUTA, D.IMP_RIT FROM \":Tarvello:doct00.DBF\" D, "
     "\":Tarvello:Doc00.DBF\" D1 WHERE D1.DOC = D.TIPODOC AND D1.SCADENZE <> \"0\" AND "
     "D.ANNO = :ANNO ORDER BY D.TIPODOC, D.NUMDOC",
     "SELECT DISTINCT D.ANNO, D.NUMDOC, D.TIPODOC, D.NUMERO, D.DATA, D.CODCLI, D.RAGSOC, "
     "D.RAGSOC2, D.INDIRIZZO, D.CAP, D.CITTA, D.PROVINCIA, D.DESTIN, D.CODPAG, D.DESPAG, "
     "D.CODBANCA, D.BANCA, D.AGENZIA, D.ABI, D.CAB, D.CC, D.RICARICO, D.NOTE, D.CAUSALE, "
     "D.BOLLE, D.SCAD1, D.IMP1, D.SCAD2, D.IMP2, D.SCAD3, D.IMP3, D.SCAD4, D.IMP4, D.SCAD5, "
     "D.IMP5, D.SCAD6, D.IMP6, D.ACCONTO, D.SCPAG, D.TOTALE, D1.DOC, D1.DESCRIZION, "
     "D1.SCADENZE, D.VALUTA, D.IMP_RIT FROM main.doct00 D, main.DOC00 D1 WHERE D1.DOC = "
     "D.TIPODOC AND D1.SCADENZE <> '0' AND D.ANNO = :ANNO ORDER BY D.TIPODOC, D.NUMDOC"},
    {"S072-join",
     "SELECT DISTINCT D.ANNO, D.NUMDOC, D.SCAD1, D.IMP1, D1.DOC, D1.SCADENZE FROM "
     ":Tarvello:doct00.DBF D JOIN :TARVELLO:Doc00.DBF D1 ON D1.DOC = D.TIPODOC WHERE NOT "
     "(D1.SCADENZE = \"0\") AND D.ANNO = :ANNO ORDER BY D.TIPODOC, D.NUMDOC",
     "SELECT DISTINCT D.ANNO, D.NUMDOC, D.SCAD1, D.IMP1, D1.DOC, D1.SCADENZE FROM "
     "main.doct00 D JOIN main.DOC00 D1 ON D1.DOC = D.TIPODOC WHERE NOT (D1.SCADENZE = '0') "
     "AND D.ANNO = :ANNO ORDER BY D.TIPODOC, D.NUMDOC"},
    {"S073",
     "Select * from SCADENZE.DB\nwhere CHIAVE=:A",
     "Select * from main.SCADENZE\nwhere CHIAVE=:A"},
    {"S074",
     "Select distinct TIPO from PAG00.DBF order by TIPO",
     "Select distinct TIPO from main.PAG00 order by TIPO"},
    {"S075",
     "Select CODICEUNIC from RIBAT.DB order by CODICEUNIC",
     "Select CODICEUNIC from main.RIBAT order by CODICEUNIC"},
    {"S076",
     "Select * from SCADENZE.DB where (CHIAVE is not null) order by DATA, TIPODOC, CODDOC",
     "Select * from main.SCADENZE where (CHIAVE is not null) order by DATA, TIPODOC, CODDOC"},
    {"S076-year",
     "Select * from SCADENZE.DB where (CHIAVE is not null) and TIPOSCAD=\"A\" and chiave "
     "like \"%-2005\" and RIFSOGG=\"C001\" and (PAGCONRIBA=\"N\" or PAGCONRIBA=\"RI. BA.\") "
     "and STATOPAG<>\"N\" and STATOPAG<>\"P\" and CCINTERESS=\"BAN01\" and IMPORTO>=:I1 and "
     "IMPORTO<=:I2 and (CHIAVEACC=\"\" or CHIAVEACC IS NULL) order by DATA, TIPODOC, CODDOC",
     "Select * from main.SCADENZE where (CHIAVE is not null) and TIPOSCAD='A' and chiave "
     "like '%-2005' and RIFSOGG='C001' and (PAGCONRIBA='N' or PAGCONRIBA='RI. BA.') and "
     "STATOPAG<>'N' and STATOPAG<>'P' and CCINTERESS='BAN01' and IMPORTO>=:I1 and "
     "IMPORTO<=:I2 and ((CHIAVEACC='' OR CHIAVEACC IS NULL) or CHIAVEACC IS NULL) order by "
     "DATA, TIPODOC, CODDOC"},
    {"S076-dates",
     "Select * from SCADENZE.DB where (CHIAVE is not null) and TIPOSCAD=\"P\" and DATA>=:A "
     "and DATA<=:B and PAGCONRIBA=\"2005-03-05/1\" and STATOPAG<>\"T\" order by DATA, "
     "TIPODOC, CODDOC",
     "Select * from main.SCADENZE where (CHIAVE is not null) and TIPOSCAD='P' and DATA>=:A "
     "and DATA<=:B and PAGCONRIBA='2005-03-05/1' and STATOPAG<>'T' order by DATA, TIPODOC, "
     "CODDOC"},
    {"S076-riba",
     "Select * from SCADENZE.DB where (CHIAVE is not null) and (PAGCONRIBA=\"S\" or "
     "PAGCONRIBA=\"RI. BA.\") order by DATA, TIPODOC, CODDOC",
     "Select * from main.SCADENZE where (CHIAVE is not null) and (PAGCONRIBA='S' or "
     "PAGCONRIBA='RI. BA.') order by DATA, TIPODOC, CODDOC"},
    {"S077",
     "update scadenze.db set CHIAVEACC=\"15-2005\" where chiave=\"12-2005\"",
     "update main.SCADENZE set CHIAVEACC='15-2005' where chiave='12-2005'"},
    {"S078",
     "Delete from SCADENZE.DB where CHIAVE=\"12-2005\"",
     "Delete from main.SCADENZE where CHIAVE='12-2005'"},
    {"S079",
     "update SCADENZE.DB set ChiaveAcc=NULL where CHIAVEACC=\"15-2005\"",
     "update main.SCADENZE set ChiaveAcc=NULL where CHIAVEACC='15-2005'"},
    {"S080",
     "select CHIAVE from SCADENZE.DB where CHIAVEPAG=\"12-2005/1\"",
     "select CHIAVE from main.SCADENZE where CHIAVEPAG='12-2005/1'"},
    {"S081",
     "Delete from PAGRISC.DB where CHIAVE=\"12-2005/1\"",
     "Delete from main.PAGRISC where CHIAVE='12-2005/1'"},
    {"S082",
     "SELECT * FROM CLI00\nWHERE CODICE=\"C001\"",
     "SELECT * FROM main.CLI00\nWHERE CODICE='C001'"},
    {"S083",
     "Update SCADENZE.DB set PAGCONRIBA=\"2005-03-05/1\", CCINTERESS=\"BAN01\" where "
     "CHIAVE=\"12-2005\"",
     "Update main.SCADENZE set PAGCONRIBA='2005-03-05/1', CCINTERESS='BAN01' where "
     "CHIAVE='12-2005'"},
    {"S084",
     "Update SCADENZE.DB set PAGCONRIBA=\"RI. BA.\", CCINTERESS=\"\" where "
     "CHIAVE=\"12-2005\"",
     "Update main.SCADENZE set PAGCONRIBA='RI. BA.', CCINTERESS=NULL where CHIAVE='12-2005'"},
    {"S085",
     "Update SCADENZE.DB set PAGCONRIBA=\"RI. BA.\", CCINTERESS=\"\" where "
     "PAGCONRIBA=\"2005-03-05/1\"",
     "Update main.SCADENZE set PAGCONRIBA='RI. BA.', CCINTERESS=NULL where "
     "PAGCONRIBA='2005-03-05/1'"},
    {"S086",
     "Update SCADENZE.DB set PAGCONRIBA=\"\" where CHIAVE=\"12-2005\"",
     "Update main.SCADENZE set PAGCONRIBA=NULL where CHIAVE='12-2005'"},
    {"S087",
     "Select count(PAGCONRIBA) as quante, sum(IMPORTO) as totimporti from SCADENZE.DB where "
     "PAGCONRIBA=:A",
     "Select count(PAGCONRIBA) as quante, sum(IMPORTO) as totimporti from main.SCADENZE "
     "where PAGCONRIBA=:A"},
    {"S088",
     "select * from SCADENZE.DB",
     "select * from main.SCADENZE"},
    {"S088-filter",
     "select count(*) from SCADENZE.DB where not (PAGCONRIBA in (\"S\", \"N\", \"s\", \"n\","
     " \" \", \"\") or PAGCONRIBA is null)",
     "select count(*) from main.SCADENZE where not ((PAGCONRIBA in ('S', 'N', 's', 'n', '', "
     "'') OR PAGCONRIBA IS NULL) or PAGCONRIBA is null)"},
    {"S089",
     "Select * from SCADENZE.DB\nwhere CHIAVE=\"12-2005\"",
     "Select * from main.SCADENZE\nwhere CHIAVE='12-2005'"},
    {"S090",
     "Select * from PAGRISC.DB where RIFSCADENZ=\"12-2005\" and NRIGA=2",
     "Select * from main.PAGRISC where RIFSCADENZ='12-2005' and NRIGA=2"},
    {"S091",
     "Select * from DOCT00.DBF T, DOC00.DBF D where T.TIPODOC=D.DOC AND D.COMMESSE like "
     "\"Buono%\" AND T.CCOMMESSA=\"CANT01\"",
     "Select * from main.doct00 T, main.DOC00 D where T.TIPODOC=D.DOC AND D.COMMESSE like "
     "'Buono%' AND T.CCOMMESSA='CANT01'"},
    {"S092",
     "SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM DOCT00 T, DOC00 D WHERE"
     " T.CCOMMESSA=\"CANT01\" AND D.DOC=T.TIPODOC AND D.COMMESSE LIKE \"Buono%\" AND "
     "T.DATA>=\"01/01/2005\" AND T.DATA<=\"12/31/2005\"",
     "SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM main.doct00 T, "
     "main.DOC00 D WHERE T.CCOMMESSA='CANT01' AND D.DOC=T.TIPODOC AND D.COMMESSE LIKE "
     "'Buono%' AND T.DATA>='2005-01-01' AND T.DATA<='2005-12-31'"},
    {"S092-flags",
     "SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM DOCT00 T, DOC00 D WHERE"
     " T.CCOMMESSA=\"CANT01\" AND D.DOC=T.TIPODOC AND D.COMMESSE LIKE \"Buono%\" AND "
     "T.NUMDOC LIKE \"%12%\" AND T.BOLLATO=TRUE AND T.FATTURATO<>TRUE AND "
     "T.DATA>=\"01/01/2005\" AND T.DATA<=\"12/31/2005\"",
     "SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM main.doct00 T, "
     "main.DOC00 D WHERE T.CCOMMESSA='CANT01' AND D.DOC=T.TIPODOC AND D.COMMESSE LIKE "
     "'Buono%' AND T.NUMDOC LIKE '%12%' AND T.BOLLATO=1 AND T.FATTURATO<>1 AND "
     "T.DATA>='2005-01-01' AND T.DATA<='2005-12-31'"},
    {"S092-nullsafe",
     "SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM DOCT00 T, DOC00 D WHERE"
     " T.CCOMMESSA=\"CANT01\" AND D.DOC=T.TIPODOC AND D.COMMESSE LIKE \"Buono%\" AND "
     "(T.BOLLATO=FALSE OR T.BOLLATO IS NULL) AND (T.FATTURATO=FALSE OR T.FATTURATO IS NULL) "
     "AND T.DATA>=\"01/01/2005\" AND T.DATA<=\"12/31/2005\"",
     "SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM main.doct00 T, "
     "main.DOC00 D WHERE T.CCOMMESSA='CANT01' AND D.DOC=T.TIPODOC AND D.COMMESSE LIKE "
     "'Buono%' AND (T.BOLLATO=0 OR T.BOLLATO IS NULL) AND (T.FATTURATO=0 OR T.FATTURATO IS "
     "NULL) AND T.DATA>='2005-01-01' AND T.DATA<='2005-12-31'"},
    {"S093",
     "SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM DOCT00 T, DOC00 D WHERE"
     " T.CCOMMESSA=\"CANT01\" AND D.DOC=T.TIPODOC AND T.DATA>=\"01/01/2005\" AND "
     "T.DATA<=\"12/31/2005\"",
     "SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM main.doct00 T, "
     "main.DOC00 D WHERE T.CCOMMESSA='CANT01' AND D.DOC=T.TIPODOC AND T.DATA>='2005-01-01' "
     "AND T.DATA<='2005-12-31'"},
    {"S094",
     "Update DOCT00 set BOLLATO=FALSE where NUMERO=120",
     "Update main.doct00 set BOLLATO=0 where NUMERO=120"},
    {"S094-fatt",
     "Update DOCT00 set FATTURATO=TRUE where NUMERO=120",
     "Update main.doct00 set FATTURATO=1 where NUMERO=120"},
    {"S095",
     "SELECT D.NUMERO, D.CCOMMESSA, D.RAGSOC1, D.DATAAPE, D1.NUMERO AS NUMERO1, D1.DATA, "
     "D1.CCOMMESSA AS COMMESSA1, D2.CODART, D2.DESCRIZION, D2.QTA, D2.UM, D2.PREZZO2, "
     "D2.IVA, D3.CATEGORIA, D4.COMMESSE FROM Cantieri.DB D, DocT00 D1, Doc00 D4, DocD00 D2 "
     "LEFT JOIN LISTINO D3 ON D2.CODART=D3.CODICE WHERE (D.CCOMMESSA=D1.CCOMMESSA) AND "
     "(D1.NUMERO=D2.NUMERO) AND (D1.TIPODOC=D4.DOC) AND (D4.COMMESSE LIKE \"Buono%\") AND "
     "D1.DATA>=\"01/01/2005\" and D1.DATA<=\"12/31/2005\" order by D.RAGSOC1, D.DATAAPE, "
     "D1.DATA",
     "SELECT D.NUMERO, D.CCOMMESSA, D.RAGSOC1, D.DATAAPE, D1.NUMERO AS NUMERO1, D1.DATA, "
     "D1.CCOMMESSA AS COMMESSA1, D2.CODART, D2.DESCRIZION, D2.QTA, D2.UM, D2.PREZZO2, "
     "D2.IVA, D3.CATEGORIA, D4.COMMESSE FROM main.Cantieri D, main.doct00 D1, main.DOC00 D4,"
     " main.docd00 D2 LEFT JOIN main.Listino D3 ON D2.CODART=D3.CODICE WHERE "
     "(D.CCOMMESSA=D1.CCOMMESSA) AND (D1.NUMERO=D2.NUMERO) AND (D1.TIPODOC=D4.DOC) AND "
     "(D4.COMMESSE LIKE 'Buono%') AND D1.DATA>='2005-01-01' and D1.DATA<='2005-12-31' order "
     "by D.RAGSOC1, D.DATAAPE, D1.DATA"},
    {"S095-category",
     "SELECT D.NUMERO, D.CCOMMESSA, D.RAGSOC1, D.DATAAPE, D1.NUMERO AS NUMERO1, D1.DATA, "
     "D2.CODART, D3.CATEGORIA, D4.COMMESSE FROM Cantieri.DB D, DocT00 D1, Doc00 D4, DocD00 "
     "D2 LEFT JOIN LISTINO D3 ON D2.CODART=D3.CODICE WHERE (D.CCOMMESSA=D1.CCOMMESSA) AND "
     "(D1.NUMERO=D2.NUMERO) AND (D1.TIPODOC=D4.DOC) AND (D4.COMMESSE LIKE \"Buono%\") AND "
     "D.NUMERO=3 AND D1.DATA>=\"01/01/2005\" and D1.DATA<=\"12/31/2005\" AND "
     "D3.CATEGORIA=\"VITI\"order by D1.DATA, D.RAGSOC1, D.DATAAPE",
     "SELECT D.NUMERO, D.CCOMMESSA, D.RAGSOC1, D.DATAAPE, D1.NUMERO AS NUMERO1, D1.DATA, "
     "D2.CODART, D3.CATEGORIA, D4.COMMESSE FROM main.Cantieri D, main.doct00 D1, main.DOC00 "
     "D4, main.docd00 D2 LEFT JOIN main.Listino D3 ON D2.CODART=D3.CODICE WHERE "
     "(D.CCOMMESSA=D1.CCOMMESSA) AND (D1.NUMERO=D2.NUMERO) AND (D1.TIPODOC=D4.DOC) AND "
     "(D4.COMMESSE LIKE 'Buono%') AND D.NUMERO=3 AND D1.DATA>='2005-01-01' and "
     "D1.DATA<='2005-12-31' AND D3.CATEGORIA='VITI' order by D1.DATA, D.RAGSOC1, D.DATAAPE"},
    {"S095-article",
     "SELECT D.NUMERO, D1.DATA, D2.CODART, D3.CATEGORIA FROM Cantieri.DB D, DocT00 D1, Doc00"
     " D4, DocD00 D2 LEFT JOIN LISTINO D3 ON D2.CODART=D3.CODICE WHERE "
     "(D.CCOMMESSA=D1.CCOMMESSA) AND (D1.NUMERO=D2.NUMERO) AND (D1.TIPODOC=D4.DOC) AND "
     "(D4.COMMESSE LIKE \"Buono%\") AND D1.DATA>=\"01/01/2005\" and D1.DATA<=\"12/31/2005\" "
     "AND D3.CODICE=\"ART01\"AND D2.CODART<>\"\" order by D2.CODART, D1.DATA",
     "SELECT D.NUMERO, D1.DATA, D2.CODART, D3.CATEGORIA FROM main.Cantieri D, main.doct00 "
     "D1, main.DOC00 D4, main.docd00 D2 LEFT JOIN main.Listino D3 ON D2.CODART=D3.CODICE "
     "WHERE (D.CCOMMESSA=D1.CCOMMESSA) AND (D1.NUMERO=D2.NUMERO) AND (D1.TIPODOC=D4.DOC) AND"
     " (D4.COMMESSE LIKE 'Buono%') AND D1.DATA>='2005-01-01' and D1.DATA<='2005-12-31' AND "
     "D3.CODICE='ART01' AND D2.CODART<>'' order by D2.CODART, D1.DATA"},
    {"S096",
     "Select * from IVA WHERE CODICEIVA=\"22\"",
     "Select * from main.IVA WHERE CODICEIVA='22'"},
    {"S097",
     "Select CATEGORIA from CATEG where LISTINO=\"\" order by CATEGORIA",
     "Select CATEGORIA from main.categ where (LISTINO='' OR LISTINO IS NULL) order by "
     "CATEGORIA"},
    {"S098",
     "select distinct prg, sezione from indici\norder by prg, sezione",
     "select distinct prg, sezione from INDICI\norder by prg, sezione"},
    {"S099",
     "select * from indici where sezione=\"Listino\" order by id",
     "select * from INDICI where sezione='Listino' order by id"},
    {"S100",
     "select * from gruppi\nwhere conto=true",
     "select * from main.Gruppi\nwhere conto=1"},
    {"S101",
     "select B.CEPP FROM PDC A, PDC B WHERE A.CSP=\"0101-0001\" AND B.CONTO=A.CONTO AND "
     "B.CEPP=\"E\"",
     "select B.CEPP FROM main.PDC A, main.PDC B WHERE A.CSP='0101-0001' AND B.CONTO=A.CONTO "
     "AND B.CEPP='E'"},
    {"S102",
     "SELECT * FROM REGISTRAZIONI WHERE NREG=15 AND DATA=\"03/15/2005\"",
     "SELECT * FROM main.Registrazioni WHERE NREG=15 AND DATA='2005-03-15'"},
    {"S103",
     "DELETE FROM REGISTRAZIONI WHERE NREG=15 AND DATA=\"03/15/2005\"",
     "DELETE FROM main.Registrazioni WHERE NREG=15 AND DATA='2005-03-15'"},
    {"S104",
     "SELECT MAX(NREG) FROM REGISTRAZIONI WHERE DATA>=\"01/01/2005\" AND "
     "DATA<=\"12/31/2005\"",
     "SELECT MAX(NREG) FROM main.Registrazioni WHERE DATA>='2005-01-01' AND "
     "DATA<='2005-12-31'"},
    {"S105",
     "DELETE FROM FATT WHERE NREG=15 AND ANNOREG=\"2005\"",
     "DELETE FROM main.Fatt WHERE NREG=15 AND ANNOREG='2005'"},
    {"S106",
     "INSERT INTO FATT (NREG, ANNOREG, CODIVA, VALUTA, IVA_PERC, IMPONIBILE, IVA, "
     "NONDED_PERC) VALUES (15, \"2005\", \"FCI\", \"EUR\", 0, 1234.5, 0, 0)",
     "INSERT INTO main.Fatt (NREG, ANNOREG, CODIVA, VALUTA, IVA_PERC, IMPONIBILE, IVA, "
     "NONDED_PERC) VALUES (15, '2005', 'FCI', 'EUR', 0, 1234.5, 0, 0)"},
    {"S107",
     "delete from causale\nwhere causale=25",
     "delete from main.Causale\nwhere causale=25"},
    {"S108",
     "UPDATE REGISTRAZIONI SET NPROT=NULL WHERE DATA>=\"01/01/2005\" AND "
     "DATA<=\"12/31/2005\"",
     "UPDATE main.Registrazioni SET NPROT=NULL WHERE DATA>='2005-01-01' AND "
     "DATA<='2005-12-31'"},
    {"S109",
     "select distinct * from Registrazioni where Data>=\"01/01/2005\" and "
     "Data<=\"12/31/2005\" and LibroIVA=10 and Fattura=TRUE and TFatt<>0.0 and (IVAREG is "
     "not NULL and IVAREG<>0) order by ivareg",
     "select distinct * from main.Registrazioni where Data>='2005-01-01' and "
     "Data<='2005-12-31' and LibroIVA=10 and Fattura=1 and TFatt<>0.0 and (IVAREG is not "
     "NULL and IVAREG<>0) order by ivareg"},
    {"S109-temp",
     "select distinct * from Registrazioni where Data>=\"01/01/2005\" and "
     "Data<=\"12/31/2005\" and LibroIVA=10\nand Fattura=TRUE and TFatt<>0.0 and (IVAREG is "
     "NULL or IVAREG=0) order by DATA,NFATTTEMP,IVAREG",
     "select distinct * from main.Registrazioni where Data>='2005-01-01' and "
     "Data<='2005-12-31' and LibroIVA=10\nand Fattura=1 and TFatt<>0.0 and (IVAREG is NULL "
     "or IVAREG=0) order by DATA,NFATTTEMP,IVAREG"},
    {"S109-date",
     "select distinct * from Registrazioni where Data>=\"01/01/2005\" and "
     "Data<=\"12/31/2005\" and LibroIVA=20 and Fattura=TRUE and TFatt<>0.0 and (IVAREG is "
     "NULL or IVAREG=0) order by DATA,IVAREG",
     "select distinct * from main.Registrazioni where Data>='2005-01-01' and "
     "Data<='2005-12-31' and LibroIVA=20 and Fattura=1 and TFatt<>0.0 and (IVAREG is NULL or"
     " IVAREG=0) order by DATA,IVAREG"},
    {"S110",
     "Update Registrazioni SET NProt=\"00012\" WHERE NReg=15 AND Data=\"03/15/2005\"",
     "Update main.Registrazioni SET NProt='00012' WHERE NReg=15 AND Data='2005-03-15'"},
    {"S111",
     "UPDATE PDC\nSET TOTDARE=0, TOTAVERE=0, VALUTA=\"EUR\"",
     "UPDATE main.PDC\nSET TOTDARE=0, TOTAVERE=0, VALUTA='EUR'"},
    {"S112",
     "SELECT * FROM REGISTRAZIONI WHERE DATA>=\"01/01/2005\" AND DATA<=\"03/31/2005\" ORDER "
     "BY CONTOSOTTOCONTO ",
     "SELECT * FROM main.Registrazioni WHERE DATA>='2005-01-01' AND DATA<='2005-03-31' ORDER"
     " BY CONTOSOTTOCONTO"},
    {"S112-mode1",
     "SELECT * FROM REGISTRAZIONI WHERE DATA>=\"01/01/2005\" AND DATA<=\"03/31/2005\" AND "
     "CAUSALE<>98 AND CAUSALE<>99 AND CAUSALE<>95 ORDER BY CONTOSOTTOCONTO ",
     "SELECT * FROM main.Registrazioni WHERE DATA>='2005-01-01' AND DATA<='2005-03-31' AND "
     "CAUSALE<>98 AND CAUSALE<>99 AND CAUSALE<>95 ORDER BY CONTOSOTTOCONTO"},
    {"S113",
     "DELETE FROM REGISTRAZIONI WHERE NREG=15 AND DATA=\"03/15/2005\" AND CAUSALE=1",
     "DELETE FROM main.Registrazioni WHERE NREG=15 AND DATA='2005-03-15' AND CAUSALE=1"},
    {"S114",
     "select Max(NRegBol) As MaxNRegBol from Registrazioni where Data>=\"01/01/2005\" and "
     "Data<=\"12/31/2005\"",
     "select Max(NRegBol) As MaxNRegBol from main.Registrazioni where Data>='2005-01-01' and"
     " Data<='2005-12-31'"},
    {"S115",
     "select * from Registrazioni,PDC where Data>=\"1/1/2005\" and Data<=\"3/31/2005\" And "
     "(ContoSottoConto=CSP) And (Causale=96) order by Data,NReg,NRiga ",
     "select * from main.Registrazioni,main.PDC where Data>='2005-01-01' and "
     "Data<='2005-03-31' And (ContoSottoConto=CSP) And (Causale=96) order by Data,NReg,NRiga"},
    {"S115-final",
     "select * from Registrazioni,PDC where Data>=\"1/1/2005\" and Data<=\"3/31/2005\" And "
     "(NRegBol is Null or NRegBol=0) And (ContoSottoConto=CSP) And (Causale<>96) order by "
     "Data,NReg,NRiga ",
     "select * from main.Registrazioni,main.PDC where Data>='2005-01-01' and "
     "Data<='2005-03-31' And (NRegBol is Null or NRegBol=0) And (ContoSottoConto=CSP) And "
     "(Causale<>96) order by Data,NReg,NRiga"},
    {"S116",
     "UpDate Registrazioni Set NRegBol=231 Where Codice=4411",
     "UpDate main.Registrazioni Set NRegBol=231 Where Codice=4411"},
    {"S117",
     "Select * from registrazioni where Data>=1/1/2005 and Data<=3/31/2005 Order By DATA, "
     "NREG",
     nullptr, "confrontato con un numero"},
    {"S117-quoted",
     "Select * from registrazioni where Data>=\"1/1/2005\" and Data<=\"3/31/2005\" Order By "
     "DATA, NREG",
     "Select * from main.Registrazioni where Data>='2005-01-01' and Data<='2005-03-31' Order"
     " By DATA, NREG"},
    {"S118",
     "select * from cli00 where TIPO=\"C\" and ((PIVA<>\"\" and PIVA is not null) or "
     "(CF<>\"\" and CF is not null)) and (CONTO=\"\" or CONTO is null)",
     "select * from main.CLI00 where TIPO='C' and ((PIVA<>'' and PIVA is not null) or "
     "(CF<>'' and CF is not null)) and ((CONTO='' OR CONTO IS NULL) or CONTO is null)"},
    {"S119",
     "update registrazioni set RAGSOC=\"ROSSI 'MARIO' SRL\", PARTITAIVA=\"01234567890\", "
     "CODICEFISCALE=\"\" where DATA>=\"01/01/2007\" and CONTOSOTTOCONTO=\"0101-0001-C001\" "
     "and FATTURA=TRUE",
     "update main.Registrazioni set RAGSOC='ROSSI ''MARIO'' SRL', PARTITAIVA='01234567890', "
     "CODICEFISCALE=NULL where DATA>='2007-01-01' and CONTOSOTTOCONTO='0101-0001-C001' and "
     "FATTURA=1"},
    {"S120",
     "Select * from PDC where SOTTOCONTO<>\"\" and SOTTOCONTO is not null Order By Conto, "
     "Sottoconto, Partitario",
     "Select * from main.PDC where SOTTOCONTO<>'' and SOTTOCONTO is not null Order By Conto,"
     " Sottoconto, Partitario"},
    {"S121",
     "SELECT * FROM PDC WHERE CEPP=\"P\" AND (CONTO<>\"\" AND CONTO IS NOT NULL) AND "
     "(SOTTOCONTO=\"\" OR SOTTOCONTO IS NULL) AND (PARTITARIO=\"\" OR PARTITARIO IS NULL)",
     "SELECT * FROM main.PDC WHERE CEPP='P' AND (CONTO<>'' AND CONTO IS NOT NULL) AND "
     "((SOTTOCONTO='' OR SOTTOCONTO IS NULL) OR SOTTOCONTO IS NULL) AND ((PARTITARIO='' OR "
     "PARTITARIO IS NULL) OR PARTITARIO IS NULL)"},
    {"S121-conto",
     "SELECT * FROM PDC WHERE CONTO=\"0101\" AND (SOTTOCONTO<>\"\" AND SOTTOCONTO IS NOT "
     "NULL) AND (PARTITARIO=\"\" OR PARTITARIO IS NULL)",
     "SELECT * FROM main.PDC WHERE CONTO='0101' AND (SOTTOCONTO<>'' AND SOTTOCONTO IS NOT "
     "NULL) AND ((PARTITARIO='' OR PARTITARIO IS NULL) OR PARTITARIO IS NULL)"},
    {"S121-sotto",
     "SELECT * FROM PDC WHERE CONTO=\"0101\" AND SOTTOCONTO=\"0001\" AND (PARTITARIO<>\"\" "
     "AND PARTITARIO IS NOT NULL)",
     "SELECT * FROM main.PDC WHERE CONTO='0101' AND SOTTOCONTO='0001' AND (PARTITARIO<>'' "
     "AND PARTITARIO IS NOT NULL)"},
    {"S122",
     "UPDATE PDC SET CONTO=\"0102\" WHERE CONTO=\"0101\"",
     "UPDATE main.PDC SET CONTO='0102' WHERE CONTO='0101'"},
    {"S123",
     "UPDATE PDC SET SOTTOCONTO=\"0002\" WHERE CONTO=\"0101\" AND SOTTOCONTO=\"0001\"",
     "UPDATE main.PDC SET SOTTOCONTO='0002' WHERE CONTO='0101' AND SOTTOCONTO='0001'"},
    {"S124",
     "DELETE FROM PDC WHERE CONTO=\"0101\"",
     "DELETE FROM main.PDC WHERE CONTO='0101'"},
    {"S124-sotto",
     "DELETE FROM PDC WHERE CONTO=\"0101\" AND SOTTOCONTO=\"0001\"",
     "DELETE FROM main.PDC WHERE CONTO='0101' AND SOTTOCONTO='0001'"},
    {"S124-part",
     "DELETE FROM PDC WHERE CONTO=\"0101\" AND SOTTOCONTO=\"0001\" AND PARTITARIO=\"C001\"",
     "DELETE FROM main.PDC WHERE CONTO='0101' AND SOTTOCONTO='0001' AND PARTITARIO='C001'"},
    {"S125",
     "SELECT * FROM PDC WHERE CSP LIKE \"%ROSSI%\" OR DESCR LIKE \"%ROSSI%\"",
     "SELECT * FROM main.PDC WHERE CSP LIKE '%ROSSI%' OR DESCR LIKE '%ROSSI%'"},
    {"S126",
     "select * from PDC where CSP=\"0101-0001-C001\"",
     "select * from main.PDC where CSP='0101-0001-C001'"},
    {"S126-lines",
     "Select * from PDC \nWhere CSP=\"0101-0001\"",
     "Select * from main.PDC \nWhere CSP='0101-0001'"},
    {"S127",
     "UpDate PDC SET GRUPPOD=\"\", GRUPPOA=\"\" WHERE Conto=\"0101\" AND (SottoConto IS NOT "
     "NULL OR TRIM(SottoConto)<>\"\") AND (Partitario IS NULL OR TRIM(Partitario)=\"\")",
     "UpDate main.PDC SET GRUPPOD=NULL, GRUPPOA=NULL WHERE Conto='0101' AND (SottoConto IS "
     "NOT NULL OR trim(SottoConto)<>'') AND (Partitario IS NULL OR trim(Partitario)='')"},
    {"S127-sound",
     "UpDate PDC SET GRUPPOD=\"\", GRUPPOA=\"\" WHERE Conto=\"0101\" AND (SottoConto IS NOT "
     "NULL AND TRIM(SottoConto)<>\"\") AND (Partitario IS NULL OR TRIM(Partitario)=\"\")",
     "UpDate main.PDC SET GRUPPOD=NULL, GRUPPOA=NULL WHERE Conto='0101' AND (SottoConto IS "
     "NOT NULL AND trim(SottoConto)<>'') AND (Partitario IS NULL OR trim(Partitario)='')"},
    {"S127-part",
     "UpDate PDC SET GRUPPOD=\"\", GRUPPOA=\"\" WHERE Conto=\"0101\" AND SottoConto=\"0001\""
     " AND (Partitario IS NOT NULL AND TRIM(BOTH ' ' FROM Partitario)<>\"\")",
     "UpDate main.PDC SET GRUPPOD=NULL, GRUPPOA=NULL WHERE Conto='0101' AND "
     "SottoConto='0001' AND (Partitario IS NOT NULL AND trim(Partitario, ' ')<>'')"},
    {"S128",
     "select * from Fatt where NReg=15 and AnnoReg=\"2005\"",
     "select * from main.Fatt where NReg=15 and AnnoReg='2005'"},
    {"S129",
     "SELECT * FROM PDC WHERE (PARTITAIVA=\"01234567890\" OR CODICEFISCALE=\"01234567890\")",
     "SELECT * FROM main.PDC WHERE (PARTITAIVA='01234567890' OR CODICEFISCALE='01234567890')"},
    {"S129-csp",
     "SELECT * FROM PDC WHERE (PARTITAIVA=\"01234567890\" OR CODICEFISCALE=\"01234567890\") "
     "AND CSP LIKE \"0101-0001%\"",
     "SELECT * FROM main.PDC WHERE (PARTITAIVA='01234567890' OR CODICEFISCALE='01234567890')"
     " AND CSP LIKE '0101-0001%'"},
    {"S130",
     "select max(NProt) from Registrazioni where Data>=\"1/1/2005\" and Data<=\"12/31/2005\""
     " and LibroIVA=10",
     "select max(NProt) from main.Registrazioni where Data>='2005-01-01' and "
     "Data<='2005-12-31' and LibroIVA=10"},
    {"S131",
     "Select CSP,DESCR from PDC where CSP like \"0101-0001%\" and PARTITARIO<>\"\" and "
     "PARTITARIO IS NOT NULL",
     "Select CSP,DESCR from main.PDC where CSP like '0101-0001%' and PARTITARIO<>'' and "
     "PARTITARIO IS NOT NULL"},
    {"S132",
     "select B.CSP,B.DESCR from PDC A, PDC B where A.CEPP=\"P\" and A.CONTO=B.CONTO order by"
     " CSP",
     nullptr, "ambiguo"},
    {"S132-qualified",
     "select B.CSP,B.DESCR from PDC A, PDC B where A.CEPP=\"P\" and A.CONTO=B.CONTO order by"
     " B.CSP",
     "select B.CSP,B.DESCR from main.PDC A, main.PDC B where A.CEPP='P' and A.CONTO=B.CONTO "
     "order by B.CSP"},
    {"S133",
     "SELECT * FROM Registrazioni WHERE ContoSottoConto=\"0101-0001-C001\" AND "
     "Data>=\"1/1/2005\" AND Data<\"3/1/2005\"",
     "SELECT * FROM main.Registrazioni WHERE ContoSottoConto='0101-0001-C001' AND "
     "Data>='2005-01-01' AND Data<'2005-03-01'"},
    {"S133-like",
     "SELECT * FROM Registrazioni WHERE ContoSottoconto LIKE \"0101-0001%\" AND "
     "Data>=\"1/1/2005\" AND Data<\"3/1/2005\"",
     "SELECT * FROM main.Registrazioni WHERE ContoSottoconto LIKE '0101-0001%' AND "
     "Data>='2005-01-01' AND Data<'2005-03-01'"},
    {"S134",
     "SELECT * FROM Registrazioni WHERE ContoSottoconto LIKE \"0101-0001%\" AND "
     "Data>=\"3/1/2005\" AND Data<=\"3/31/2005\" ORDER BY DATA",
     "SELECT * FROM main.Registrazioni WHERE ContoSottoconto LIKE '0101-0001%' AND "
     "Data>='2005-03-01' AND Data<='2005-03-31' ORDER BY DATA"},
    {"S135",
     "SELECT * FROM Registrazioni WHERE ContoSottoconto<>\"0101-0001-C001\" AND NREG=15 AND "
     "DATA=\"3/15/2005\" ORDER BY NRIGA",
     "SELECT * FROM main.Registrazioni WHERE ContoSottoconto<>'0101-0001-C001' AND NREG=15 "
     "AND DATA='2005-03-15' ORDER BY NRIGA"},
    {"S136",
     "SELECT * FROM PDC WHERE CSP LIKE \"0101-0001-%\" ORDER BY PARTITARIO",
     "SELECT * FROM main.PDC WHERE CSP LIKE '0101-0001-%' ORDER BY PARTITARIO"},
    {"S137",
     "SELECT * FROM PDC WHERE CSP LIKE \"0101-0001-%\" ORDER BY CSP",
     "SELECT * FROM main.PDC WHERE CSP LIKE '0101-0001-%' ORDER BY CSP"},
    {"S138",
     "SELECT * FROM PDC WHERE CEPP=\"E\" AND (SOTTOCONTO=\"\" OR SOTTOCONTO IS NULL) AND "
     "(PARTITARIO=\"\" OR PARTITARIO IS NULL) ORDER BY CONTO",
     "SELECT * FROM main.PDC WHERE CEPP='E' AND ((SOTTOCONTO='' OR SOTTOCONTO IS NULL) OR "
     "SOTTOCONTO IS NULL) AND ((PARTITARIO='' OR PARTITARIO IS NULL) OR PARTITARIO IS NULL) "
     "ORDER BY CONTO"},
    {"S139",
     "SELECT * FROM PDC WHERE CONTO=\"0101\" AND (SOTTOCONTO<>\"\" AND SOTTOCONTO IS NOT "
     "NULL) AND (PARTITARIO=\"\" OR PARTITARIO IS NULL) ORDER BY CSP",
     "SELECT * FROM main.PDC WHERE CONTO='0101' AND (SOTTOCONTO<>'' AND SOTTOCONTO IS NOT "
     "NULL) AND ((PARTITARIO='' OR PARTITARIO IS NULL) OR PARTITARIO IS NULL) ORDER BY CSP"},
    {"S140",
     "SELECT * FROM PDC WHERE CONTO=\"0101\" AND SOTTOCONTO=\"0001\" AND (PARTITARIO<>\"\" "
     "AND PARTITARIO IS NOT NULL) ORDER BY CSP",
     "SELECT * FROM main.PDC WHERE CONTO='0101' AND SOTTOCONTO='0001' AND (PARTITARIO<>'' "
     "AND PARTITARIO IS NOT NULL) ORDER BY CSP"},
    {"S141",
     "SELECT * FROM bilancio\nWHERE Tipo1=\"P\"",
     "SELECT * FROM main.Bilancio\nWHERE Tipo1='P'"},
    {"S142",
     "Select * from Gruppi where CodiceInt like \"0101%\" order by CodiceInt",
     "Select * from main.Gruppi where CodiceInt like '0101%' order by CodiceInt"},
    {"S143",
     "select Max(IVAReg) As MaxIVAReg from Registrazioni where Data>=\"01/01/2005\" and "
     "Data<=\"12/31/2005\" and LibroIVA=10\nand Fattura=TRUE and TFatt<>0.0",
     "select Max(IVAReg) As MaxIVAReg from main.Registrazioni where Data>='2005-01-01' and "
     "Data<='2005-12-31' and LibroIVA=10\nand Fattura=1 and TFatt<>0.0"},
    {"S143-glued",
     "select Max(IVAReg) As MaxIVAReg from Registrazioni where Data>=\"01/01/2005\" and "
     "Data<=\"12/31/2005\" and LibroIVA=10and Fattura=TRUE and TFatt<>0.0",
     nullptr, "numero non valido"},
    {"S144",
     "select * from Registrazioni where Data>=\"01/01/2005\" and Data<=\"03/31/2005\" and "
     "LibroIVA=20 and Fattura=TRUE and TFatt<>0.0 order by DATA,NPROT",
     "select * from main.Registrazioni where Data>='2005-01-01' and Data<='2005-03-31' and "
     "LibroIVA=20 and Fattura=1 and TFatt<>0.0 order by DATA,NPROT"},
    {"S144-temp",
     "select * from Registrazioni where Data>=\"01/01/2005\" and Data<=\"03/31/2005\" and "
     "LibroIVA=10 and Fattura=TRUE and TFatt<>0.0 order by DATA,NFATTTEMP,IVAREG",
     "select * from main.Registrazioni where Data>='2005-01-01' and Data<='2005-03-31' and "
     "LibroIVA=10 and Fattura=1 and TFatt<>0.0 order by DATA,NFATTTEMP,IVAREG"},
    {"S144-ivareg",
     "select * from Registrazioni where Data>=\"01/01/2005\" and Data<=\"03/31/2005\" and "
     "LibroIVA=30 and Fattura=TRUE and TFatt<>0.0 order by DATA,IVAREG",
     "select * from main.Registrazioni where Data>='2005-01-01' and Data<='2005-03-31' and "
     "LibroIVA=30 and Fattura=1 and TFatt<>0.0 order by DATA,IVAREG"},
    {"S145",
     "Update Registrazioni set IVAReg=12 , NProt=\"00012\" where NReg=15 and "
     "Data=\"03/15/2005\"",
     "Update main.Registrazioni set IVAReg=12 , NProt='00012' where NReg=15 and "
     "Data='2005-03-15'"},
    {"S146",
     "select * from Fatt F,iva I where F.NReg=15 and F.AnnoReg=\"2005\" and "
     "F.CodIva=I.CodiceIva",
     "select * from main.Fatt F,main.IVA I where F.NReg=15 and F.AnnoReg='2005' and "
     "F.CodIva=I.CodiceIva"},
    {"S146-named",
     "select F.*, I.DESCRIZION, I.ACCORPA from Fatt F,iva I where F.NReg=15 and "
     "F.AnnoReg=\"2005\" and F.CodIva=I.CodiceIva",
     "select F.*, I.DESCRIZION, I.ACCORPA from main.Fatt F,main.IVA I where F.NReg=15 and "
     "F.AnnoReg='2005' and F.CodIva=I.CodiceIva"},
    {"S147",
     "select * from Registrazioni where Data>=\"01/01/2005\" and Data<=\"03/31/2005\" and "
     "LibroIVA=10 and Fattura=TRUE and TFatt<>0.0 order by DATA,NREG",
     "select * from main.Registrazioni where Data>='2005-01-01' and Data<='2005-03-31' and "
     "LibroIVA=10 and Fattura=1 and TFatt<>0.0 order by DATA,NREG"},
    {"S148",
     "select * from Registrazioni where Data>=\"01/01/2005\" and Data<=\"03/31/2005\" and "
     "LibroIVA=0 and Causale=7 and ContoSottoconto=\"0201-0005\" order by DATA,NREG",
     "select * from main.Registrazioni where Data>='2005-01-01' and Data<='2005-03-31' and "
     "LibroIVA=0 and Causale=7 and ContoSottoconto='0201-0005' order by DATA,NREG"},
    {"S149",
     "select P.CHIAVE, P.RIFSCADENZ, P.NRIGA, P.DATAPAGRIS, P.IMPORTO, P.PRP, P.CCINTERESS, "
     "P.NREG, P.IMP_RIT, S.DATA, S.RIFSOGG, S.CLIENTE, S.TIPODOC, S.CODDOC, S.STATOPAG, "
     "S.IFRIT, D.DESCRIZION, D.CAUS_CONT from PagRisc.DB P, Scadenze.DB S, Doc00.DBF D where"
     " P.RIFSCADENZ=S.CHIAVE AND (S.TIPODOC=D.DOC) AND (D.CAUS_CONT IS NOT NULL AND "
     "D.CAUS_CONT<>\"\") AND P.DATAPAGRIS>=\"01/01/2005\" AND P.DATAPAGRIS<=\"12/31/2005\" "
     "AND (P.NREG IS NULL OR P.NREG=0) AND (S.PAGCONRIBA=\"N\" OR S.PAGCONRIBA=\"RID\" OR "
     "S.PAGCONRIBA=\"CONTANTI\" OR S.PAGCONRIBA=\"BONIFICO\" OR (S.PAGCONRIBA=\"S\" AND "
     "S.TIPOSCAD=\"P\")) ORDER BY P.DATAPAGRIS, P.NRIGA",
     "select P.CHIAVE, P.RIFSCADENZ, P.NRIGA, P.DATAPAGRIS, P.IMPORTO, P.PRP, P.CCINTERESS, "
     "P.NREG, P.IMP_RIT, S.DATA, S.RIFSOGG, S.CLIENTE, S.TIPODOC, S.CODDOC, S.STATOPAG, "
     "S.IFRIT, D.DESCRIZION, D.CAUS_CONT from main.PAGRISC P, main.SCADENZE S, main.DOC00 D "
     "where P.RIFSCADENZ=S.CHIAVE AND (S.TIPODOC=D.DOC) AND (D.CAUS_CONT IS NOT NULL AND "
     "D.CAUS_CONT<>'') AND P.DATAPAGRIS>='2005-01-01' AND P.DATAPAGRIS<='2005-12-31' AND "
     "(P.NREG IS NULL OR P.NREG=0) AND (S.PAGCONRIBA='N' OR S.PAGCONRIBA='RID' OR "
     "S.PAGCONRIBA='CONTANTI' OR S.PAGCONRIBA='BONIFICO' OR (S.PAGCONRIBA='S' AND "
     "S.TIPOSCAD='P')) ORDER BY P.DATAPAGRIS, P.NRIGA"},
    {"S150",
     "UPDATE PAGRISC.DB SET NREG=15 WHERE RIFSCADENZ=\"12-2005\" and NRIGA=2",
     "UPDATE main.PAGRISC SET NREG=15 WHERE RIFSCADENZ='12-2005' and NRIGA=2"},
    {"S151",
     "UPDATE PAGRISC.DB SET NREG=-1 WHERE RIFSCADENZ=\"12-2005\" and NRIGA=2",
     "UPDATE main.PAGRISC SET NREG=-1 WHERE RIFSCADENZ='12-2005' and NRIGA=2"},
    {"S152",
     "select * from RibaT.DB where (NREG IS NULL OR NREG=0) AND DATAPRES>=\"01/01/2005\" AND"
     " DATAPRES<=\"12/31/2005\" ORDER BY CODICEUNIC",
     "select * from main.RIBAT where (NREG IS NULL OR NREG=0) AND DATAPRES>='2005-01-01' AND"
     " DATAPRES<='2005-12-31' ORDER BY CODICEUNIC"},
    {"S153",
     "select S.*,C.CONTO from scadenze.db S, Cli00.DBF C where S.PAGCONRIBA=\"2005-03-05/1\""
     " AND S.RIFSOGG=C.CODICE ORDER BY S.DATA, S.RIFSOGG",
     "select S.*,C.CONTO from main.SCADENZE S, main.CLI00 C where "
     "S.PAGCONRIBA='2005-03-05/1' AND S.RIFSOGG=C.CODICE ORDER BY S.DATA, S.RIFSOGG"},
    {"S154",
     "UPDATE RIBAT.DB SET NREG=15 WHERE CODICEUNIC=\"2005-03-05/1\" ",
     "UPDATE main.RIBAT SET NREG=15 WHERE CODICEUNIC='2005-03-05/1'"},
    {"S155",
     "UPDATE RIBAT.DB SET NREG=-1 WHERE CODICEUNIC=\"2005-03-05/1\" ",
     "UPDATE main.RIBAT SET NREG=-1 WHERE CODICEUNIC='2005-03-05/1'"},
    {"S156",
     "select * from IVA where DESCBREVE=\"22%\"",
     "select * from main.IVA where DESCBREVE='22%'"},
    {"S157",
     "select * from cli00 where TIPO=\"C\" and ((piva is not null or piva<>\"\") or (cf is "
     "not null or cf<>\"\")) and (conto is null or conto=\"\") and not codice in (SELECT "
     "PARTITARIO FROM pdc where CSP LIKE \"0101-0001-%\") ",
     "select * from main.CLI00 where TIPO='C' and ((piva is not null or piva<>'') or (cf is "
     "not null or cf<>'')) and (conto is null or (conto='' OR conto IS NULL)) and not codice"
     " in (SELECT PARTITARIO FROM main.PDC where CSP LIKE '0101-0001-%')"},
    {"S157-sound",
     "select * from cli00 where TIPO=\"F\" and ((piva is not null and piva<>\"\") or (cf is "
     "not null and cf<>\"\")) and (conto is null or conto=\"\") and not codice in (SELECT "
     "PARTITARIO FROM pdc where CSP LIKE \"0201-0001-%\" and PARTITARIO is not null) ",
     "select * from main.CLI00 where TIPO='F' and ((piva is not null and piva<>'') or (cf is"
     " not null and cf<>'')) and (conto is null or (conto='' OR conto IS NULL)) and not "
     "codice in (SELECT PARTITARIO FROM main.PDC where CSP LIKE '0201-0001-%' and PARTITARIO"
     " is not null)"},
    {"S158",
     "select distinct PARTITARIO, CODICEINT from REGISTRAZIONI where (CODICEINT IS NOT NULL "
     "OR CODICEINT<>\"\")",
     "select distinct PARTITARIO, CODICEINT from main.Registrazioni where (CODICEINT IS NOT "
     "NULL OR CODICEINT<>'')"},
    {"S159",
     "select A.*,B.CAUS_CONT,C.CONTO from doct00 A, doc00 B, cli00 C where (B.CAUS_CONT IS "
     "NOT NULL AND B.CAUS_CONT<>\"\") and A.TIPODOC=B.DOC and A.CODCLI=C.CODICE and "
     "A.ANNO=\"2005\" and ((A.PIVA is not null or A.PIVA<>\"\") or (A.CF is not null or "
     "A.CF<>\"\")) ORDER BY DATA, TIPODOC",
     "select A.*,B.CAUS_CONT,C.CONTO from main.doct00 A, main.DOC00 B, main.CLI00 C where "
     "(B.CAUS_CONT IS NOT NULL AND B.CAUS_CONT<>'') and A.TIPODOC=B.DOC and "
     "A.CODCLI=C.CODICE and A.ANNO='2005' and ((A.PIVA is not null or A.PIVA<>'') or (A.CF "
     "is not null or A.CF<>'')) ORDER BY DATA, TIPODOC"},
    {"S160",
     "select * from doct00 where ANNO=\"2005\" and TIPODOC=\"FA\" and NUMDOC=\"             "
     "12\" ",
     "select * from main.doct00 where ANNO='2005' and TIPODOC='FA' and NUMDOC='             "
     "12'"},
    {"S161",
     "select * from Fatt where ANNOREG=\"2005\" and NREG=0000000015",
     "select * from main.Fatt where ANNOREG='2005' and NREG=0000000015"},
    {"S162",
     "delete from Fatt where ANNOREG=\"2005\" and NREG=15",
     "delete from main.Fatt where ANNOREG='2005' and NREG=15"},
    {"S163",
     "delete from Registrazioni where NREG=15 and DATA=\"03/15/2005\" ",
     "delete from main.Registrazioni where NREG=15 and DATA='2005-03-15'"},
    {"S164",
     "Select * from PDC Where Conto=\"0101\" and Sottoconto=\"0001\" and (Partitario is not "
     "null or Partitario<>\"\")",
     "Select * from main.PDC Where Conto='0101' and Sottoconto='0001' and (Partitario is not"
     " null or Partitario<>'')"},
    {"S165",
     "SELECT * FROM PDC WHERE (SOTTOCONTO=\"\" OR SOTTOCONTO IS NULL) AND (PARTITARIO=\"\" "
     "OR PARTITARIO IS NULL) ORDER BY CONTO",
     "SELECT * FROM main.PDC WHERE ((SOTTOCONTO='' OR SOTTOCONTO IS NULL) OR SOTTOCONTO IS "
     "NULL) AND ((PARTITARIO='' OR PARTITARIO IS NULL) OR PARTITARIO IS NULL) ORDER BY CONTO"},
    {"S166",
     "SELECT * FROM PDC WHERE CONTO=\"0101\" AND SOTTOCONTO<>\"\" AND SOTTOCONTO IS NOT NULL"
     " AND (PARTITARIO=\"\" OR PARTITARIO IS NULL) ORDER BY CONTO, SOTTOCONTO",
     "SELECT * FROM main.PDC WHERE CONTO='0101' AND SOTTOCONTO<>'' AND SOTTOCONTO IS NOT "
     "NULL AND ((PARTITARIO='' OR PARTITARIO IS NULL) OR PARTITARIO IS NULL) ORDER BY CONTO,"
     " SOTTOCONTO"},
    {"S167",
     "SELECT * FROM PDC WHERE (SOTTOCONTO<>\"\" OR SOTTOCONTO IS NOT NULL) AND "
     "(PARTITARIO<>\"\" OR PARTITARIO IS NOT NULL) ORDER BY CSP",
     "SELECT * FROM main.PDC WHERE (SOTTOCONTO<>'' OR SOTTOCONTO IS NOT NULL) AND "
     "(PARTITARIO<>'' OR PARTITARIO IS NOT NULL) ORDER BY CSP"},
    {"S168",
     "Select * from PDC Where Sottoconto is not null or Sottoconto<>\"\" Order By Conto, "
     "Sottoconto, Partitario",
     "Select * from main.PDC Where Sottoconto is not null or Sottoconto<>'' Order By Conto, "
     "Sottoconto, Partitario"},
    {"S169",
     "Select A.* from PDC A, PDC B Where (A.Sottoconto is not null or A.Sottoconto<>\"\") "
     "And A.CONTO=B.CONTO And B.CEPP=\"E\" And A.TOTAVERE>A.TOTDARE Order By "
     "CONTO,SOTTOCONTO,PARTITARIO",
     "Select A.* from main.PDC A, main.PDC B Where (A.Sottoconto is not null or "
     "A.Sottoconto<>'') And A.CONTO=B.CONTO And B.CEPP='E' And A.TOTAVERE>A.TOTDARE Order By"
     " CONTO,SOTTOCONTO,PARTITARIO"},
    {"S169-assets",
     "Select A.* from PDC A, PDC B Where (A.Sottoconto is not null and A.Sottoconto<>\"\") "
     "And A.CONTO=B.CONTO And B.CEPP=\"P\" And A.TOTDARE<A.TOTAVERE Order By "
     "CONTO,SOTTOCONTO,PARTITARIO",
     "Select A.* from main.PDC A, main.PDC B Where (A.Sottoconto is not null and "
     "A.Sottoconto<>'') And A.CONTO=B.CONTO And B.CEPP='P' And A.TOTDARE<A.TOTAVERE Order By"
     " CONTO,SOTTOCONTO,PARTITARIO"},
    {"S170",
     "select * from doct00\nwhere tipodoc=:tipo",
     "select * from main.doct00\nwhere tipodoc=:tipo"},
    {"S171",
     "Select * from LIS00.DBF where DESCRIZION=:A",
     "Select * from main.lis00 where DESCRIZION=:A"},
    {"S172",
     "Select Max(CODICE) from LIS00.DBF",
     "Select Max(CODICE) from main.lis00"},
    {"S172-numeric",
     "Select Max(CAST(CODICE AS INTEGER)) from LIS00.DBF",
     "Select Max(CAST(CODICE AS INTEGER)) from main.lis00"},
    {"S173",
     "Select * from LIS00.DBF",
     "Select * from main.lis00"},
    {"S174",
     "DELETE FROM MAG00.DBF\nWHERE LISTINO=\"VIM\" AND IMP=TRUE",
     "DELETE FROM main.mag00\nWHERE LISTINO='VIM' AND IMP=1"},
    {"S174-scoric",
     "DELETE FROM SCORIC.DBF\nWHERE LISTINO=\"VIM\" AND IMP=TRUE",
     "DELETE FROM main.scoric\nWHERE LISTINO='VIM' AND IMP=1"},
    {"S174-categ",
     "DELETE FROM CATEG.DBF\nWHERE LISTINO=\"VIM\" AND IMP=TRUE",
     "DELETE FROM main.categ\nWHERE LISTINO='VIM' AND IMP=1"},
    {"S174-promo",
     "DELETE FROM PROMO00.DBF\nWHERE LISTINO=\"VIM\" AND IMP=TRUE",
     "DELETE FROM main.promo00\nWHERE LISTINO='VIM' AND IMP=1"},
    {"X-nextcode",
     "select max(CODICE) from LISTINO where CODICE like \"ART%\"",
     "select max(CODICE) from main.Listino where CODICE like 'ART%'"},
    {"X-doccsp",
     "select CSP from Doc00 where DOC=\"FA\"",
     "select CSP from main.DOC00 where DOC='FA'"},
    {"X-cassa",
     "select * from scadenze.DBF where SCADENZA>=\"1/1/2005\" and PAGATO=FALSE order by "
     "SCADENZA",
     "select * from main.ScadenzeCassa scadenze where SCADENZA>='2005-01-01' and PAGATO=0 "
     "order by SCADENZA"},
    {"X-cassa-update",
     "update scadenze.DBF set PAGATO=TRUE where scadenze.NUMERO=\"12\"",
     "update main.ScadenzeCassa AS scadenze set PAGATO=1 where scadenze.NUMERO='12'"},
    {"X-counters",
     "select NUM from Tarvello where TABLE=\"doct00.DBF\" and FIELD=\"NUMERO\"",
     "select NUM from main.Tarvello where \"TABLE\"='doct00.DBF' and FIELD='NUMERO'"},
    {"X-counters-q",
     "select T.NUM from Tarvello.dbf T where T.'TABLE'=\"doct00.DBF\" and "
     "T.\"FIELD\"=\"NUMERO\"",
     "select T.NUM from main.Tarvello T where T.\"TABLE\"='doct00.DBF' and T.FIELD='NUMERO'"},
    {"X-indici",
     "select * from INDICI where DATABASE=\"TARVELLO\" and FIRST=TRUE order by ID",
     "select * from INDICI where \"DATABASE\"='TARVELLO' and \"FIRST\"=1 order by ID"},
    {"X-indici-q",
     "select I.'DATABASE', I.PRIMARY from INDICI I where I.'FIRST'=TRUE order by I.ID",
     "select I.\"DATABASE\", I.\"PRIMARY\" from INDICI I where I.\"FIRST\"=1 order by I.ID"},
};

// Runs every row of the table against one catalogue. It collects failures with EXPECT_* and
// ADD_FAILURE, which do not return, so one bad row never stops the walk over the rest. Only
// SqlSyntaxError is caught. Any other exception from translate, or from the database, leaves the
// loop, and Google Test then fails the test without checking the remaining rows. The catalogue
// must stay alive for the whole call, since both the translator and the database are built from it
// here.
void checkCorpus(const Catalogue &catalogue)
{
    // Built once and held const, so translate must work on a const translator, and a single
    // instance serves every row. Rows therefore cannot rely on state carried from one translation
    // to the next, and the catalogue alone decides how names resolve. Because translatorFor lives
    // in the fixture, both tests get a translator made the same way and differ only in the
    // catalogue they pass.
    const SqlTranslator translator = translatorFor(catalogue);
    // Built from the same catalogue as the translator, so every table the translated text names
    // should exist in it with the catalogue's columns. prepareError below checks each output
    // against these tables. This is how a statement that translates but names a field its table
    // lacks, such as RAGSOC in S026, is told apart from one that prepares.
    SqliteDb db(catalogue);
    // Walks the array in its written order; each iteration handles one row from start to finish,
    // either the refusal branch or the translation branch, never both. The row is bound by const
    // reference, so its pointers are only read. A null sqlite or refusal only makes sense under
    // the branch that reads it.
    for (const CorpusRow &row : translatorCorpus) {
        // Adds the row's id to every failure reported until the end of this loop body. The scope
        // ends with each iteration, so one row's id never labels another row's failure. Without
        // it, every failure in the loop would point to the same few source lines, with nothing
        // saying which of the many rows caused it.
        SCOPED_TRACE(row.id);
        // Converted once so the same QString feeds translate, the detail comparison and the
        // isSelect check. The rows hold char literals in UTF-8, hence fromUtf8. Keeping the
        // untrimmed text matters for the detail comparison, which expects the input back exactly,
        // trailing space included, as in S037 or S160.
        const QString dialect = QString::fromUtf8(row.dialect);
        // A null sqlite means the statement is broken as written and must be refused. Every other
        // row goes to the translation branch below, where a refusal is itself a failure.
        if (!row.sqlite) {
            // The translator signals a refusal only by throwing, so the refusal branch wraps the
            // call and treats a normal return as the error case.
            try {
                // Expected to throw. The returned TranslatedSql is kept only so its text can be
                // printed if translation wrongly succeeds.
                const TranslatedSql sql = translator.translate(dialect);
                // A row that should be refused came back translated. The failure prints the
                // produced text so the wrongly accepted output is visible. The failure is
                // non-fatal, and control then reaches the continue below like a caught refusal.
                ADD_FAILURE() << "translated: " << sql.text.toStdString();
            } catch (const SqlSyntaxError &e) {
                // Every refusal must start with this fixed prefix. The row's own fragment is only
                // a substring check, so the prefix is what pins the message format. On failure the
                // whole message is printed so a maintainer can see what came back.
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Istruzione SQL non valida: ")))
                    << e.message().toStdString();
                // Only a contains check, so the row states just the distinguishing part of the
                // message. The rest of the wording can change without touching the table, as long
                // as that part survives.
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(row.refusal)))
                    << e.message().toStdString();
                // The detail must be the input exactly as given, not a trimmed or partly
                // translated form, so whoever catches the error can show the statement that was
                // refused. For example, S117 must report its whole text with the unquoted dates
                // intact.
                EXPECT_EQ(e.detail(), dialect);
            }
            // Skips the translation branch, so a refused row is neither translated a second time
            // nor prepared against the database. Without this, the row would fall through and call
            // translate again outside the refusal handling.
            continue;
        }
        // Declared outside the try, default-constructed, so the result of the call below can be
        // used after the try block ends. If translate throws, this stays default and the continue
        // below prevents comparing it.
        TranslatedSql sql;
        // Here a refusal is itself the failure, so the same call is wrapped the other way round
        // from the branch above.
        try {
            // Assigned from translate. From here on, sql.text is compared with the row and
            // sql.isSelect with the input's first word.
            sql = translator.translate(dialect);
        } catch (const SqlSyntaxError &e) {
            // A statement the table expects to translate was refused. The message is printed so
            // the rule that fired can be seen.
            ADD_FAILURE() << "refused: " << e.message().toStdString();
            // Skips every later check for the row, which would otherwise compare the default text
            // and try to prepare it, piling misleading failures on top of the real one.
            continue;
        }
        // Exact comparison of the whole text, which carries the value rules. Double-quoted
        // literals become single-quoted, with inner single quotes doubled (S119). TRUE and FALSE
        // become 1 and 0. Month-first dates with slashes, dots or dashes, and one- or two-digit
        // parts, become zero-padded year-month-day. A field compared equal to "" in a condition
        // becomes (field='' OR field IS NULL), even where IS NULL already follows (S121), while
        // <>"" stays as it is and ="" after SET becomes NULL. Extract(month from x) becomes
        // CAST(strftime('%m', x) AS INTEGER), TRIM becomes trim, and a missing space after a
        // literal is inserted (S095-category).
        EXPECT_EQ(sql.text.toStdString(), row.sqlite);
        // isSelect must be true exactly when the trimmed input starts with select in any case. For
        // example, "UpDate PDC ..." gives false and "Select * ..." gives true. Only the first word
        // counts, so the subquery inside S157 does not make it a select, and the UPDATE, DELETE
        // and INSERT rows all expect false. The comparison uses the input, not the output, so no
        // translation rule can change which kind the row expects.
        EXPECT_EQ(sql.isSelect, dialect.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive));
        // Prepares the translated text against the database built from the same catalogue and
        // returns the error text. An empty string is read as success by both branches below, so
        // any unknown table or column, wrong prefix or bad quoting in the output shows up here
        // even when the text matches the table.
        const QString error = db.prepareError(sql.text);
        // Only a row that names its expected error may fail preparation, and then the error must
        // contain that piece. Every other translated row must prepare with no error at all.
        if (row.prepareError)
            EXPECT_TRUE(error.contains(QString::fromUtf8(row.prepareError))) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

} // namespace

// Runs the whole table against the catalogue the fixture provides for this corpus, which must
// supply every table and column the expected texts name, including the MEM. and QUIRATMP. tables
// and INDICI without a prefix.
TEST(SqlTranslator, EveryStatementOfTheProgramsTranslatesAndPrepares)
{
    // The catalogue is a temporary that lives until the end of this full expression, which covers
    // the whole checkCorpus call. That is long enough for the translator and database built from
    // it inside.
    checkCorpus(corpusCatalogue());
}

// Runs the same rows, with the same expected texts, against the catalogue from the schema module.
// Any difference between the two catalogues in table spelling, schema prefix or columns therefore
// shows up as a mismatch or a prepare error here, while the test above still passes.
TEST(SqlTranslator, EveryStatementOfTheProgramsOnTheSchemaCatalogue)
{
    // Passes schema::catalogue() straight in. Whether it returns a fresh value or a reference, the
    // object must outlive this call, and the call is the whole test.
    checkCorpus(schema::catalogue());
}

} // namespace translatortest
