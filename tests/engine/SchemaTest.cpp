/*
 * Checks the catalogue of table definitions from which the engine builds its databases, reached
 * through cat(). Most tests walk every TableDef or a fixed list of file names and compare names
 * upper-cased, so two names that differ only in letter case count as one. They cover unique table,
 * field and index names, field sizes, where each table lives, chosen indexes and added fields
 * pinned to exact definitions, working tables that must mirror stored ones, and delivered rows
 * passed through WriteRules::toStorage. The last test builds a new data folder and a program
 * folder from the catalogue and prepares each corpus statement against the one that holds its
 * tables.
 */
#include "schema/Schema.h"

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Statement.h"
#include "engine/WriteRules.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace engine;

namespace {

// Shorthand for schema::catalogue(), returned by reference; every test here reads its tables
// through it, so all of them check the same object.
const Catalogue &cat()
{
    return schema::catalogue();
}

// One corpus entry: an id that failure messages show before the engine's error detail, and the
// statement text, kept as a raw string so quotes, percent signs and double-quoted names stay as
// written.
struct CorpusStatement {
    const char *id;
    const char *sql;
};

// Every statement that the programs run, as written in the old engine's
// dialect, brought into SQLite's by hand: string constants in single quotes,
// tables without extension or alias prefix, TRUE/FALSE as 1/0, run-time values
// replaced by sample values, optional pieces included. Preparing them against
// a database made from the catalogue proves that every table and field they
// name exists and that unqualified names resolve to exactly one table.
// Two statements name a field that several joined tables have (DESCRIZION of
// the stock history, CSP of the account pickers); they are qualified here.
const CorpusStatement corpus[] = {
    {"S001", R"(Select * from DOCT00 T, DOC00 D where T.TIPODOC=D.DOC AND D.COMMESSE like 'Buono%' AND T.CCOMMESSA='X' ORDER BY T.DATA DESC)"},
    {"S002", R"(Update DocD00 SET IMP=1 WHERE NUMERO=1)"},
    {"S003", R"(SELECT * FROM INDICI ORDER BY ID)"},
    {"S004", R"(select max(NUMERO) from Cantieri)"},
    {"S005", R"(select sum(prezzo2) from dett00 where nocalc=0 or nocalc is null)"},
    {"S006", R"(Select D.* from DocD00 D WHERE D.NUMERO=1 ORDER BY RIGA)"},
    {"S007", R"(Select D.* from DocT00 T, Doc00 D WHERE T.NUMERO=1 AND T.TIPODOC=D.DOC)"},
    {"S008", R"(DELETE FROM MAG00 WHERE IMP=1)"},
    {"S009", R"(DELETE FROM SCORIC WHERE IMP=1)"},
    {"S010", R"(DELETE FROM PROMO00 WHERE IMP=1)"},
    {"S011", R"(DELETE FROM CATEG WHERE IMP=1)"},
    {"S012", R"(Select MAX(NUMDOC) from doct00 where anno='X' and tipodoc='X')"},
    {"S013", R"(SELECT NUMERO FROM SCADENZE WHERE NUMERO=1)"},
    {"S014", R"(SELECT PARTITARIO,CODICEINT FROM REGISTRAZIONI WHERE PARTITARIO='X' AND CODICEINT='XXX')"},
    {"S015", R"(Select * from SCADENZE where DATA=:A and TIPODOC=:B and CODDOC=:C)"},
    {"S016", R"(select * from doct00 where NUMERO=1)"},
    {"S017", R"(select * from docd00 where NUMERO=1 ORDER BY RIGA)"},
    {"S018", R"(SELECT * FROM DOC00 WHERE 1=1 AND DOC<>'X' AND IVA=0 AND COMMESSE like '%X%' ORDER BY DOC)"},
    {"S019", R"(Select T.*,D.IVA as Scorporo, D.Descrizion from doct00 T, Doc00 D Where T.TipoDoc=D.Doc And TipoDoc='X' And Anno='X' And CodCli='X' And CCOMMESSA='X' And Data>='X' and Data<='X' And (IMPORTATO=0 OR IMPORTATO IS NULL) And BOLLATO=1 And FATTURATO=1 Order by Anno,Data,TipoDoc,Numdoc)"},
    {"S020", R"(update docd00 set IMP=1 where Numero=1 And Riga=1)"},
    {"S021", R"(UPDATE DETT01 SET CODFORN=NULL)"},
    {"S022", R"(UPDATE DETT01 SET PREZZO1=NULL, SCONTO1=NULL, PREZZO2=NULL)"},
    {"S023", R"(select * from doct00 where numero=:pNumero)"},
    {"S024", R"(select * from docd00 where numero=:pNumero order by riga)"},
    {"S025", R"(select * from doct00 Where (TOTALE > 100) AND (RAGSOC Like 'A%') Order By DATA ASC ,NUMDOC DESC)"},
    {"S026", R"(select * from doct00 Where (RAGSOC Like 'A%') OR (CITTA = 'ROMA') Order By RAGSOC DESC)"},
    {"S027", R"(Select * from doct00 where TipoDoc='X' And Anno='X' And CodCli='1' Order by CodCli,Anno,Numdoc)"},
    {"S028", R"(Select * from doct00 where TipoDoc='X' And Anno='X' And CodCli='1' Order by Anno,Data,Numdoc)"},
    {"S029", R"(Select ANNO,NUMDOC,TIPODOC,NUMERO,DATA,CODCLI,RAGSOC,NETTOMERCE,CODAGE,AGENTE,PROVV,VALUTA from doct00 where TipoDoc='X' And Anno='X' And CodAge='1' And CAST(strftime('%m', data) AS INTEGER)=1 Order by CodAge,Anno,Numdoc)"},
    {"S030", R"(select distinct anno from doct00 where tipodoc='X' order by anno)"},
    {"S031", R"(select distinct codcli, ragsoc from doct00 where tipodoc='X' and Anno='X' order by ragsoc)"},
    {"S032", R"(select numdoc, data, numero, totaleeuro from doct00 where tipodoc='X' and Anno='X' and CodCli='X' order by data,numdoc,numero)"},
    {"S033", R"(select * from LISTINO where CODICE like 'X' order by CODICE)"},
    {"S034", R"(select * from LISTINO where DESCRIZION like 'X' order by CODICE)"},
    {"S035", R"(select * from MAG00 where CODFSS like 'X' and LISTINO='X' order by LISTINO,CODICE)"},
    {"S036", R"(select * from MAG00 where CODICE2 like 'X' and LISTINO='X' order by LISTINO,CODICE)"},
    {"S037", R"(Select L.BARCODE from LISTINO L WHERE L.BARCODE='X')"},
    {"S038", R"(Delete from dtecnici where codice='X')"},
    {"S039", R"(SELECT * FROM PROD_ALT WHERE CODICE='X')"},
    {"S040", R"(DELETE FROM PROD_ALT WHERE CODICE='X')"},
    {"S041", R"(select * from mag00 where (Listino='X') and (Codfss>='X') and (Codfss<='X') order by categoria,sigf,descrizion)"},
    {"S042", R"(DELETE FROM MAG00 WHERE LISTINO = 'X' AND IMP=1)"},
    {"S043", R"(DELETE FROM SCORIC WHERE LISTINO = 'X' AND IMP=1)"},
    {"S044", R"(DELETE FROM PROMO00 WHERE LISTINO = 'X' AND IMP=1)"},
    {"S045", R"(DELETE FROM CATEG WHERE LISTINO = 'X' AND IMP=1)"},
    {"S046", R"(SELECT * FROM Listino WHERE (inventario<>0) and ((quant-impegnato+ordinato<scorta) or (quant-impegnato+ordinato<0)) ORDER BY categoria, codice)"},
    {"S047", R"(SELECT * FROM Listino WHERE (inventario<>0) and (QI<>0.0) ORDER BY CODICE)"},
    {"S048", R"(UPDATE LISTINO SET QI=0.0, VI=0.0)"},
    {"S049", R"(SELECT DISTINCT C.VC,T.ANNO,T.TIPODOC,T.NUMDOC,T.NUMERO,T.COD_CAUS,T.DATA,T.VALUTA,D.CODART,D.QTA,D.PREZZO2 FROM CAUSMAG C, doct00 T, docd00 D WHERE T.ANNO = 'X' AND (T.NUMERO = D.NUMERO) AND (C.CODICE = T.COD_CAUS) AND (C.VC > 0) ORDER BY ANNO ASC,DATA ASC,CODART ASC)"},
    {"S050", R"(UPDATE LISTINO SET VI=VI/QI WHERE QI<>0.0)"},
    {"S051", R"(UPDATE LISTINO SET VI=COSTO WHERE VI=0.0 AND NPEZZI<>0)"},
    {"S052", R"(UPDATE LISTINO SET QI=0.0)"},
    {"S053", R"(select T.NUMERO, T.DATA, T.COD_CAUS, D.RIGA, D.CODART, D.QTA from DocT00 T, DocD00 D WHERE T.ANNO='X' and D.Listino='Magazzino' and ((D.CodArt<>'') and (D.CodArt is not null)) and T.Numero=D.Numero order by T.Data, T.NUMERO, D.Riga)"},
    {"S054", R"(UPDATE LISTINO SET VI=QI*VI)"},
    {"S055", R"(SELECT ANNO,TIPODOC,NUMDOC,COD_CAUS,DATA,RAGSOC,VALUTA,CODART,D.DESCRIZION,QTA,PREZZO2,D1.DESCRIZION AS DESCRIZI_1,C.DESCRIZION AS DESCRIZI_2 FROM docd00 D,doct00 T,Doc00 D1,CAUSMAG C WHERE (DATA>='X') AND (DATA<='X') AND (T.NUMERO = D.NUMERO) AND (TIPODOC = DOC) AND (COD_CAUS = CODICE) AND (CODART = 'X') AND (((ES<>0) AND NOT (ES IS NULL)) OR ((GI<>0) AND NOT (GI IS NULL)) OR ((VG<>0) AND NOT (VG IS NULL)) OR ((C.CF<>0) AND NOT (C.CF IS NULL)) OR ((AC<>0) AND NOT (AC IS NULL)) OR ((VC<>0) AND NOT (VC IS NULL)) OR ((SV<>0) AND NOT (SV IS NULL)) OR ((C."AS"<>0) AND NOT (C."AS" IS NULL)) OR ((VS<>0) AND NOT (VS IS NULL)) OR ((NGM<>0) AND NOT (NGM IS NULL)) OR ((QO<>0) AND NOT (QO IS NULL)) OR ((VO<>0) AND NOT (VO IS NULL)) OR ((QI<>0) AND NOT (QI IS NULL)) OR ((VI<>0) AND NOT (VI IS NULL)) OR ((DUS<>0) AND NOT (DUS IS NULL)) OR ((DUC<>0) AND NOT (DUC IS NULL)) OR ((UCA<>0) AND NOT (UCA IS NULL))) ORDER BY ANNO ASC,DATA ASC,CODART ASC,D.DESCRIZION ASC)"},
    {"S056", R"(Select * from SCADENZE where chiave is not null)"},
    {"S057", R"(Select * from SCADENZE)"},
    {"S058", R"(Select * from PAGRISC where RIFSCADENZ=:A)"},
    {"S059", R"(Select * from PAGRISC)"},
    {"S060", R"(Select * from RIBAT where DATACREAZ>=:A)"},
    {"S061", R"(Select SUM(Importo) as TotSaldato from PAGRISC where RIFSCADENZ=:A)"},
    {"S062", R"(Select MAX(NRIGA) as ULTRIGA from PAGRISC where RIFSCADENZ=:A)"},
    {"S063", R"(Select * from SCADENZE where PAGCONRIBA=:A order by DATA)"},
    {"S064", R"(Select Max(PROGR) from SCADENZE where CHIAVE like '%-X')"},
    {"S065", R"(Select CODICEUNIC from RIBAT where CODICEUNIC='X')"},
    {"S066", R"(Select IMPORTO, IMP_RIT, TIPOSCAD, TIPODOC from SCADENZE where CHIAVE='X')"},
    {"S067", R"(Select SUM(IMPORTO) from PAGRISC where RIFSCADENZ='X')"},
    {"S068", R"(Select SUM(IMP_RIT) from PAGRISC where RIFSCADENZ='X')"},
    {"S069", R"(UPDATE SCADENZE set StatoPag='X' where CHIAVE='X')"},
    {"S070", R"(UPDATE PAGRISC set IMP_RIT=1 where CHIAVE='X')"},
    {"S071", R"(Select * from SCADENZE where PAGCONRIBA='X' order by DATA,RIFSOGG)"},
    {"S072", R"(SELECT DISTINCT D.ANNO, D.NUMDOC, D.TIPODOC, D.NUMERO, D.DATA, D.CODCLI, D.RAGSOC, D.RAGSOC2, D.INDIRIZZO, D.CAP, D.CITTA, D.PROVINCIA, D.DESTIN, D.CODPAG, D.DESPAG, D.CODBANCA, D.BANCA, D.AGENZIA, D.ABI, D.CAB, D.CC, D.RICARICO, D.NOTE, D.CAUSALE, D.BOLLE, D.SCAD1, D.SCAD2, D.SCAD3, D.SCAD4, D.SCAD5, D.SCAD6, D.IMP1, D.IMP2, D.IMP3, D.IMP4, D.IMP5, D.IMP6, D.ACCONTO, D.SCPAG, D.TOTALE, D1.DOC, D1.DESCRIZION, D1.SCADENZE, D.VALUTA, D.IMP_RIT FROM doct00 D, Doc00 D1 WHERE D1.DOC = D.TIPODOC AND D1.SCADENZE <> '0' AND D.ANNO = :ANNO ORDER BY D.TIPODOC, D.NUMDOC)"},
    {"S073", R"(Select * from SCADENZE where CHIAVE=:A)"},
    {"S074", R"(Select distinct TIPO from PAG00 order by TIPO)"},
    {"S075", R"(Select CODICEUNIC from RIBAT order by CODICEUNIC)"},
    {"S076", R"(Select * from SCADENZE where (CHIAVE is not null) and TIPOSCAD='A' and chiave like '%-X'  and RIFSOGG='X' and (PAGCONRIBA='N' or PAGCONRIBA='X')  and STATOPAG<>'N' and STATOPAG<>'P' and STATOPAG<>'T' and CCINTERESS='X' and IMPORTO>=:I1 and IMPORTO<=:I2 and (CHIAVEACC='' or CHIAVEACC IS NULL) order by DATA, TIPODOC, CODDOC)"},
    {"S077", R"(update scadenze set CHIAVEACC='X' where chiave='X')"},
    {"S078", R"(Delete from SCADENZE where CHIAVE='X')"},
    {"S079", R"(update SCADENZE set ChiaveAcc=NULL where CHIAVEACC='X')"},
    {"S080", R"(select CHIAVE from SCADENZE where CHIAVEPAG='X')"},
    {"S081", R"(Delete from PAGRISC where CHIAVE='X')"},
    {"S082", R"(SELECT * FROM CLI00 WHERE CODICE='X')"},
    {"S083", R"(Update SCADENZE set PAGCONRIBA='X', CCINTERESS='X' where CHIAVE='X')"},
    {"S084", R"(Update SCADENZE set PAGCONRIBA='RI. BA.', CCINTERESS=1 where CHIAVE='X')"},
    {"S085", R"(Update SCADENZE set PAGCONRIBA='RI. BA.', CCINTERESS=1 where PAGCONRIBA='X')"},
    {"S086", R"(Update SCADENZE set PAGCONRIBA=1 where CHIAVE='X')"},
    {"S087", R"(Select count(PAGCONRIBA) as quante, sum(IMPORTO) as totimporti from SCADENZE where PAGCONRIBA=:A)"},
    {"S088", R"(select * from SCADENZE)"},
    {"S089", R"(Select * from SCADENZE where CHIAVE='X')"},
    {"S090", R"(Select * from PAGRISC where RIFSCADENZ='X' and NRIGA=1)"},
    {"S091", R"(Select * from DOCT00 T, DOC00 D where T.TIPODOC=D.DOC AND D.COMMESSE like 'Buono%' AND T.CCOMMESSA='X')"},
    {"S092", R"(SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM DOCT00 T, DOC00 D WHERE T.CCOMMESSA='X' AND D.DOC=T.TIPODOC AND D.COMMESSE LIKE 'Buono%' AND T.NUMDOC LIKE '%X%' AND T.BOLLATO=1 AND T.FATTURATO=1 AND T.DATA>='X' AND T.DATA<='X')"},
    {"S093", R"(SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM DOCT00 T, DOC00 D WHERE T.CCOMMESSA='X' AND D.DOC=T.TIPODOC AND T.DATA>='X' AND T.DATA<='X')"},
    {"S094", R"(Update DOCT00 set BOLLATO =0  where NUMERO=1)"},
    {"S095", R"(SELECT D.NUMERO, D.CCOMMESSA, D.RAGSOC1, D.DATAAPE, D1.NUMERO AS NUMERO1, D1.DATA, D1.CCOMMESSA AS COMMESSA1, D2.CODART, D2.DESCRIZION, D2.QTA, D2.UM, D2.PREZZO2, D2.IVA, D3.CATEGORIA, D4.COMMESSE FROM Cantieri D, DocT00 D1, Doc00 D4, DocD00 D2 LEFT JOIN LISTINO D3 ON D2.CODART=D3.CODICE WHERE (D.CCOMMESSA=D1.CCOMMESSA) AND (D1.NUMERO=D2.NUMERO) AND (D1.TIPODOC=D4.DOC) AND (D4.COMMESSE LIKE 'Buono%') AND D.NUMERO=1 AND D1.DATA>='X' and D1.DATA<='X' AND D3.CATEGORIA='X' AND D2.CODART<>'' order by D.RAGSOC1, D.DATAAPE, D1.DATA)"},
    {"S096", R"(Select * from IVA WHERE CODICEIVA='X')"},
    {"S097", R"(Select CATEGORIA from CATEG where LISTINO='' order by CATEGORIA)"},
    {"S098", R"(select distinct prg, sezione from indici order by prg, sezione)"},
    {"S099", R"(select * from indici where sezione='X' order by id)"},
    {"S100", R"(select * from gruppi where conto=1)"},
    {"S101", R"(select B.CEPP FROM PDC A, PDC B WHERE A.CSP='X' AND B.CONTO=A.CONTO AND B.CEPP='E')"},
    {"S102", R"(SELECT * FROM REGISTRAZIONI WHERE NREG=1 AND DATA='X')"},
    {"S103", R"(DELETE FROM REGISTRAZIONI WHERE NREG=1 AND DATA='X')"},
    {"S104", R"(SELECT MAX(NREG) FROM REGISTRAZIONI WHERE DATA>='01/01/X' AND DATA<='12/31/X')"},
    {"S105", R"(DELETE FROM FATT WHERE NREG=1 AND ANNOREG='X')"},
    {"S106", R"(INSERT INTO FATT (NREG, ANNOREG, CODIVA, VALUTA, IVA_PERC, IMPONIBILE, IVA, NONDED_PERC) VALUES (1, 'X', 'FCI', 'EUR', 0, 1, 0, 0))"},
    {"S107", R"(delete from causale where causale=1)"},
    {"S108", R"(UPDATE REGISTRAZIONI SET NPROT=NULL WHERE DATA>='01/01/X' AND DATA<='12/31/X')"},
    {"S109", R"(select distinct * from Registrazioni where Data>='01/01/X' and Data<='12/31/X' and LibroIVA=1 and Fattura=1 and TFatt<>0.0 and (IVAREG is not NULL and IVAREG<>0) order by ivareg)"},
    {"S110", R"(Update Registrazioni SET NProt='X' WHERE NReg=1 AND Data='X')"},
    {"S111", R"(UPDATE PDC SET TOTDARE=0, TOTAVERE=0, VALUTA='X')"},
    {"S112", R"(SELECT * FROM REGISTRAZIONI WHERE DATA>='X' AND DATA<='X' AND CAUSALE<>98 AND CAUSALE<>99 AND CAUSALE<>95 ORDER BY CONTOSOTTOCONTO)"},
    {"S113", R"(DELETE FROM REGISTRAZIONI WHERE NREG=1 AND DATA='X' AND CAUSALE=1)"},
    {"S114", R"(select Max(NRegBol) As MaxNRegBol from Registrazioni where Data>='01/01/X' and Data<='12/31/X')"},
    {"S115", R"(select * from Registrazioni,PDC where Data>='X' and Data<='X' And (NRegBol is Null or NRegBol=0) And (ContoSottoConto=CSP) And (Causale=96) order by Data,NReg,NRiga)"},
    {"S116", R"(UpDate Registrazioni Set NRegBol=1 Where Codice=1)"},
    {"S117", R"(Select * from registrazioni where Data>=1 and Data<=1 Order By DATA, NREG)"},
    {"S118", R"(select * from cli00 where TIPO='C' and ((PIVA<>'' AND PIVA IS NOT NULL) or (CF<>'' AND CF IS NOT NULL)) and (CONTO='' OR CONTO IS NULL))"},
    {"S119", R"(update registrazioni set RAGSOC='X', PARTITAIVA='X', CODICEFISCALE='X' where DATA>='01/01/2007' and CONTOSOTTOCONTO='X' and FATTURA=1)"},
    {"S120", R"(Select * from PDC where (SOTTOCONTO<>'' AND SOTTOCONTO IS NOT NULL) Order By Conto, Sottoconto, Partitario)"},
    {"S121", R"(SELECT * FROM PDC WHERE CEPP='P' AND (CONTO<>'' AND CONTO IS NOT NULL) AND (SOTTOCONTO='' OR SOTTOCONTO IS NULL) AND (PARTITARIO='' OR PARTITARIO IS NULL))"},
    {"S122", R"(UPDATE PDC SET CONTO='X' WHERE CONTO='X')"},
    {"S123", R"(UPDATE PDC SET SOTTOCONTO='X' WHERE CONTO='X' AND SOTTOCONTO='X')"},
    {"S124", R"(DELETE FROM PDC WHERE CONTO='X' AND SOTTOCONTO='X' AND PARTITARIO='X')"},
    {"S125", R"(SELECT * FROM PDC WHERE CSP LIKE '%X%' OR DESCR LIKE '%X%')"},
    {"S126", R"(select * from PDC where CSP='X')"},
    {"S127", R"(UpDate PDC SET GRUPPOD='', GRUPPOA='' WHERE Conto='X' AND (SottoConto IS NOT NULL OR TRIM(SottoConto)<>'')  AND (Partitario IS NULL OR TRIM(Partitario)=''))"},
    {"S128", R"(select * from Fatt where NReg=1 and AnnoReg='X')"},
    {"S129", R"(SELECT * FROM PDC WHERE (PARTITAIVA='X' OR CODICEFISCALE='X') AND CSP LIKE 'X%')"},
    {"S130", R"(select max(NProt) from Registrazioni where Data>='1/1/X' and Data<='12/31/X' and LibroIVA=1)"},
    {"S131", R"(Select CSP,DESCR from PDC where CSP like 'X%' and PARTITARIO<>'' and PARTITARIO IS NOT NULL)"},
    {"S132", R"(select B.CSP,B.DESCR from PDC A, PDC B where A.CEPP='P' and A.CONTO=B.CONTO order by B.CSP)"},
    {"S133", R"(SELECT * FROM Registrazioni WHERE ContoSottoConto='X'  AND Data>='X' AND Data<'X')"},
    {"S134", R"(SELECT * FROM Registrazioni WHERE ContoSottoconto='X'  AND Data>='X' AND Data<='X' ORDER BY DATA)"},
    {"S135", R"(SELECT * FROM Registrazioni WHERE ContoSottoconto<>'X' AND NREG=1 AND DATA='X' ORDER BY NRIGA)"},
    {"S136", R"(SELECT * FROM PDC WHERE CSP LIKE 'X-X-%' ORDER BY PARTITARIO)"},
    {"S137", R"(SELECT * FROM PDC WHERE CSP LIKE 'X-X-%' ORDER BY CSP)"},
    {"S138", R"(SELECT * FROM PDC WHERE CEPP='E' AND (SOTTOCONTO='' OR SOTTOCONTO IS NULL) AND (PARTITARIO='' OR PARTITARIO IS NULL) ORDER BY CONTO)"},
    {"S139", R"(SELECT * FROM PDC WHERE CONTO='X' AND (SOTTOCONTO<>'' AND SOTTOCONTO IS NOT NULL) AND (PARTITARIO='' OR PARTITARIO IS NULL) ORDER BY CSP)"},
    {"S140", R"(SELECT * FROM PDC WHERE CONTO='X' AND SOTTOCONTO='X' AND (PARTITARIO<>'' AND PARTITARIO IS NOT NULL) ORDER BY CSP)"},
    {"S141", R"(SELECT * FROM bilancio WHERE Tipo1='X')"},
    {"S142", R"(Select * from Gruppi where CodiceInt like '0101%' order by CodiceInt)"},
    {"S143", R"(select Max(IVAReg) As MaxIVAReg from Registrazioni where Data>='01/01/X' and Data<='12/31/X' and LibroIVA=1 and Fattura=1 and TFatt<>0.0)"},
    {"S144", R"(select * from Registrazioni where Data>='X' and Data<='X' and LibroIVA=1 and Fattura=1 and TFatt<>0.0 order by DATA,NPROT)"},
    {"S145", R"(Update Registrazioni set IVAReg=1 , NProt='X' where NReg=1 and Data='X')"},
    {"S146", R"(select * from Fatt F,iva I where F.NReg=1 and F.AnnoReg='X' and F.CodIva=I.CodiceIva)"},
    {"S147", R"(select * from Registrazioni where Data>='X' and Data<='X' and LibroIVA=1 and Fattura=1 and TFatt<>0.0 order by DATA,NREG)"},
    {"S148", R"(select * from Registrazioni where Data>='X' and Data<='X' and LibroIVA=0 and Causale=7 and ContoSottoconto='X' order by DATA,NREG)"},
    {"S149", R"(select P.CHIAVE, P.RIFSCADENZ, P.NRIGA, P.DATAPAGRIS, P.IMPORTO, P.PRP, P.CCINTERESS, P.NREG, P.IMP_RIT, S.DATA, S.RIFSOGG, S.CLIENTE, S.TIPODOC, S.CODDOC, S.STATOPAG, S.IFRIT, D.DESCRIZION, D.CAUS_CONT from PagRisc P, Scadenze S, Doc00 D where P.RIFSCADENZ=S.CHIAVE AND (S.TIPODOC=D.DOC) AND (D.CAUS_CONT IS NOT NULL AND D.CAUS_CONT<>'') AND P.DATAPAGRIS>='01/01/X' AND P.DATAPAGRIS<='12/31/X' AND (P.NREG IS NULL OR P.NREG=0) AND (S.PAGCONRIBA='N' OR S.PAGCONRIBA='RID' OR S.PAGCONRIBA='CONTANTI' OR S.PAGCONRIBA='BONIFICO' OR (S.PAGCONRIBA='S' AND S.TIPOSCAD='P')) ORDER BY P.DATAPAGRIS, P.NRIGA)"},
    {"S150", R"(UPDATE PAGRISC SET NREG=1 WHERE RIFSCADENZ='X' and NRIGA=1)"},
    {"S151", R"(UPDATE PAGRISC SET NREG=-1 WHERE RIFSCADENZ='X' and NRIGA=1)"},
    {"S152", R"(select * from RibaT where (NREG IS NULL OR NREG=0) AND DATAPRES>='01/01/X' AND DATAPRES<='12/31/X' ORDER BY CODICEUNIC)"},
    {"S153", R"(select S.*,C.CONTO from scadenze S, Cli00 C where S.PAGCONRIBA='X' AND S.RIFSOGG=C.CODICE ORDER BY S.DATA, S.RIFSOGG)"},
    {"S154", R"(UPDATE RIBAT SET NREG=1 WHERE CODICEUNIC='X')"},
    {"S155", R"(UPDATE RIBAT SET NREG=-1 WHERE CODICEUNIC='X')"},
    {"S156", R"(select * from IVA where DESCBREVE='X')"},
    {"S157", R"(select * from cli00 where TIPO='C' and ((piva is not null or piva<>'') or (cf is not null or cf<>'')) and (conto is null or conto='') and not codice in (SELECT PARTITARIO FROM pdc where CSP LIKE 'X-%'))"},
    {"S158", R"(select distinct PARTITARIO, CODICEINT from REGISTRAZIONI where (CODICEINT IS NOT NULL OR CODICEINT<>''))"},
    {"S159", R"(select A.*,B.CAUS_CONT,C.CONTO from doct00 A, doc00 B, cli00 C where (B.CAUS_CONT IS NOT NULL AND B.CAUS_CONT<>'') and A.TIPODOC=B.DOC and A.CODCLI=C.CODICE and A.ANNO='X' and ((A.PIVA is not null or A.PIVA<>'') or (A.CF is not null or A.CF<>'')) ORDER BY DATA, TIPODOC)"},
    {"S160", R"(select * from doct00 where ANNO='X' and TIPODOC='X' and NUMDOC='X')"},
    {"S161", R"(select * from Fatt where ANNOREG='X' and NREG=1)"},
    {"S162", R"(delete from Fatt where ANNOREG='X' and NREG=1)"},
    {"S163", R"(delete from Registrazioni where NREG=1 and DATA='X/X/X')"},
    {"S164", R"(Select * from PDC Where Conto='X' and Sottoconto='X' and (Partitario is not null or Partitario<>''))"},
    {"S165", R"(SELECT * FROM PDC WHERE (SOTTOCONTO='' OR SOTTOCONTO IS NULL) AND (PARTITARIO='' OR PARTITARIO IS NULL) ORDER BY CONTO)"},
    {"S166", R"(SELECT * FROM PDC WHERE CONTO='X' AND SOTTOCONTO<>'' AND SOTTOCONTO IS NOT NULL AND (PARTITARIO='' OR PARTITARIO IS NULL) ORDER BY CONTO, SOTTOCONTO)"},
    {"S167", R"(SELECT * FROM PDC WHERE (SOTTOCONTO<>'' OR SOTTOCONTO IS NOT NULL) AND (PARTITARIO<>'' OR PARTITARIO IS NOT NULL) ORDER BY CSP)"},
    {"S168", R"(Select * from PDC Where Sottoconto is not null or Sottoconto<>'' Order By Conto, Sottoconto, Partitario)"},
    {"S169", R"(Select A.* from PDC A, PDC B Where (A.Sottoconto is not null or A.Sottoconto<>'') And A.CONTO=B.CONTO And B.CEPP='E' And A.TOTAVERE>A.TOTDARE Order By CONTO,SOTTOCONTO,PARTITARIO)"},
    {"S170", R"(select * from doct00 where tipodoc=:tipo)"},
    {"S171", R"(Select * from LIS00 where DESCRIZION=:A)"},
    {"S172", R"(Select Max(CODICE) from LIS00)"},
    {"S173", R"(Select * from LIS00)"},
    {"S174", R"(DELETE FROM CATEG WHERE LISTINO='X' AND IMP=1)"},
    // Alternatives of the statements above that name other fields.
    {"S109b", R"(select distinct * from Registrazioni where Data>='01/01/2005' and LibroIVA=10 and Fattura=1 and TFatt<>0.0 and (IVAREG is NULL or IVAREG=0) order by DATA,NFATTTEMP,IVAREG)"},
    {"S133b", R"(SELECT * FROM Registrazioni WHERE ContoSottoconto LIKE 'X-X%' AND Data>='X' AND Data<'X')"},
    {"S169b", R"(Select A.* from PDC A, PDC B Where (A.Sottoconto is not null and A.Sottoconto<>'') And A.CONTO=B.CONTO And B.CEPP='P' And A.TOTDARE<A.TOTAVERE Order By CONTO,SOTTOCONTO,PARTITARIO)"},
};

} // namespace

TEST(Schema, TablesHaveFieldsWithUniqueNames)
{
    // files holds each table's file name and sqlNames its SQLite name, both upper-cased, across
    // all tables, so "Mag00.dbf" and "MAG00.DBF" count as the same file and a table listed twice
    // in different case is caught.
    QSet<QString> files, sqlNames;
    // tables() with no argument walks every table whatever its location; the same loop checks
    // table names and, inside it, field names.
    for (const TableDef *t : cat().tables()) {
        SCOPED_TRACE(t->fileName.toStdString());
        EXPECT_FALSE(t->fields.isEmpty());
        // Checked before the insert below, so a table only collides with those walked earlier.
        EXPECT_FALSE(files.contains(t->fileName.toUpper()));
        EXPECT_FALSE(sqlNames.contains(t->sqlName.toUpper()));
        files.insert(t->fileName.toUpper());
        sqlNames.insert(t->sqlName.toUpper());

        // Field names are collected per table and upper-cased, so one name may appear in two
        // tables but never twice in one table, in any case.
        QSet<QString> fields;
        for (const FieldDef &f : t->fields) {
            // The traces nest, so a failure inside reports both the table and the field name.
            SCOPED_TRACE(f.name.toStdString());
            EXPECT_FALSE(f.name.isEmpty());
            // dBASE cuts field names to ten characters; Paradox allows more.
            EXPECT_LE(f.name.size(), t->format == TableFormat::Dbase ? 10 : 25);
            // Checked before the insert, so a name only collides with fields earlier in the same
            // table.
            EXPECT_FALSE(fields.contains(f.name.toUpper()));
            fields.insert(f.name.toUpper());
            // Char fields must have a positive size; other types may leave size at 0, as the
            // Boolean, Integer and Date entries of UpgradedFieldsHaveTheirTypes do.
            if (f.type == FieldType::Char) {
                EXPECT_GT(f.size, 0);
            }
            // With decimals set, size must be larger than them: 17 with 4 and 6 with 2 pass, while
            // 4 with 4 would fail.
            if (f.decimals > 0) {
                EXPECT_GT(f.size, f.decimals);
            }
        }
    }
    // The working tables live in the temporary folder, the index definitions
    // in the program folder; everything else in the data folder.
    QStringList temp, program;
    // tables() with a location returns only the tables kept there, in catalogue order; the fixed
    // lists below check both membership and that order.
    for (const TableDef *t : cat().tables(TableLocation::TempFolder))
        temp << t->sqlName;
    for (const TableDef *t : cat().tables(TableLocation::ProgramFolder))
        program << t->sqlName;
    // Compared by SQLite name, so the exact case of each name is fixed too: "dett00" and "Dett01"
    // differ in case.
    EXPECT_EQ(temp, QStringList({"dett00", "Test01", "Dett01"}));
    // INDICI is the only table in the program folder, which is why the corpus test sends
    // statements naming it to a separate database.
    EXPECT_EQ(program, QStringList({"INDICI"}));
}

TEST(Schema, IndexesNameExistingFieldsAndStoredNamesAreUnique)
{
    // stored spans every table, since SQLite requires index names to be unique in one database,
    // while names starts over for each table.
    QSet<QString> stored;
    for (const TableDef *t : cat().tables()) {
        QSet<QString> names;
        for (const IndexDef &ix : t->indexes) {
            SCOPED_TRACE(QString(t->fileName + " " + ix.name).toStdString());
            // An index must have field names, an expression, or both; one with neither has nothing
            // to order rows by.
            EXPECT_FALSE(ix.fields.isEmpty() && ix.expression.isEmpty());
            // Each listed field must be found in the index's own table; the failing name is
            // printed after the check.
            for (const QString &f : ix.fields)
                EXPECT_NE(t->field(f), nullptr) << f.toStdString();
            EXPECT_FALSE(names.contains(ix.name.toUpper()));
            names.insert(ix.name.toUpper());
            // sqliteIndexName gives the name under which the index is created in SQLite; two
            // indexes of different tables that come out the same, ignoring case, would clash when
            // both tables are in one database.
            const QString s = t->sqliteIndexName(ix).toUpper();
            EXPECT_FALSE(stored.contains(s));
            stored.insert(s);
        }
    }
    // Indexes the programs select by name.
    const struct {
        // Each entry pins an index chosen by name to its exact field list, compared in order,
        // because field order is key order: mag00's CODICE index must be LISTINO then CODICE.
        const char *table, *index;
        QStringList fields;
    } named[] = {
        {"doct00.DBF", "NUMDOC", {"ANNO", "TIPODOC", "NUMDOC"}},
        {"docd00.DBF", "FOUNDRIGA", {"AUTOINC"}},
        {"mag00.dbf", "CODICE", {"LISTINO", "CODICE"}},
        {"scoric.dbf", "INDICE", {"LISTINO", "SIGLA", "FAMIGLIA"}},
        {"promo00.dbf", "CODICE", {"TIPOLIST", "LISTINO", "CODF"}},
        {"categ.dbf", "ESISTE2", {"LISTINO", "CODICE"}},
        {"Cantieri.DB", "INDICE3", {"CCOMMESSA"}},
        {"PDC.DB", "IDXCSP", {"CSP"}},
        {"MOVIMENT.DBF", "IMPORT", {"TIPODOC", "ANNO", "NMRO", "RATA"}},
        {"dett00.DBF", "RIGA", {"RIGA"}},
    };
    // Each table is found by file name as written in the list, in mixed case such as "Cantieri.DB"
    // and "PDC.DB".
    for (const auto &n : named) {
        const TableDef *t = cat().find(n.table);
        // ASSERT rather than EXPECT: the lines below dereference t and ix, so a missing table or
        // index must stop the test.
        ASSERT_NE(t, nullptr) << n.table;
        const IndexDef *ix = t->index(n.index);
        ASSERT_NE(ix, nullptr) << n.table << " " << n.index;
        EXPECT_EQ(ix->fields, n.fields) << n.table << " " << n.index;
    }
    // Keys of promo00's CODICE index compare without regard to letter case; the other indexes here
    // are not checked for this.
    EXPECT_TRUE(cat().find("promo00.dbf")->index("CODICE")->caseInsensitive);
}

TEST(Schema, CashBookInstalmentsAndDueDatesKeepApart)
{
    // Two tables share a base name: scadenze.DBF is dBASE and SCADENZE.DB is Paradox. The checks
    // below pin each one's SQLite name and format, and how the two lookups tell them apart.
    const TableDef *cash = cat().find("scadenze.DBF");
    const TableDef *due = cat().find("SCADENZE.DB");
    ASSERT_NE(cash, nullptr);
    ASSERT_NE(due, nullptr);
    // The dBASE table takes a different SQLite name, so both can be created in one SQLite
    // database.
    EXPECT_EQ(cash->sqlName, "ScadenzeCassa");
    // format records whether a definition is dBASE or Paradox, which also sets the field-name
    // length limit checked in the first test.
    EXPECT_EQ(cash->format, TableFormat::Dbase);
    EXPECT_EQ(due->sqlName, "SCADENZE");
    EXPECT_EQ(due->format, TableFormat::Paradox);
    // A bare name finds the dBASE table first; the SQLite names find each.
    EXPECT_EQ(cat().find("scadenze"), cash);
    // With an extension, find picks the table of that format even in other letter case.
    EXPECT_EQ(cat().find("Scadenze.db"), due);
    // The SQLite name of the dBASE table works with find as well.
    EXPECT_EQ(cat().find("ScadenzeCassa"), cash);
    // findBySqlName goes by SQLite names only, where "scadenze" matches SCADENZE and not
    // ScadenzeCassa, the opposite of find with the same bare name.
    EXPECT_EQ(cat().findBySqlName("scadenze"), due);
    // One field from each definition confirms which table each lookup returned.
    EXPECT_NE(cash->field("SCADENZA"), nullptr);
    EXPECT_NE(due->field("CHIAVE"), nullptr);
}

TEST(Schema, WorkingCopiesMatchTheStoredDocument)
{
    // Opening and saving a document copy the line fields by name, and the
    // print copy of the header holds every header field.
    const TableDef *lines = cat().find("docd00.DBF");
    // Both working line tables are compared with docd00: the same field names in the same order,
    // once STATO is left out of the working list.
    for (const char *working : {"dett00.DBF", "Dett01.dbf"}) {
        QStringList names;
        // Only the working list drops STATO; docd00's list is taken whole, so it must have no
        // STATO field for the comparison to pass.
        for (const FieldDef &f : cat().find(working)->fields)
            if (f.name != "STATO")
                names << f.name;
        // stored is rebuilt for each working table from docd00's fields in catalogue order.
        QStringList stored;
        for (const FieldDef &f : lines->fields)
            stored << f.name;
        EXPECT_EQ(names, stored) << working;
    }
    QStringList header, copy;
    for (const FieldDef &f : cat().find("doct00.DBF")->fields)
        header << f.name;
    for (const FieldDef &f : cat().find("Test01.dbf")->fields)
        copy << f.name;
    // Test01 must list exactly doct00's fields in the same order; types and sizes are not compared
    // here.
    EXPECT_EQ(header, copy);
}

TEST(Schema, UpgradedFieldsHaveTheirTypes)
{
    // Fields that the structure upgrades add to older tables: a new data
    // folder has them with the same type and size.
    const struct {
        // size and decimals default to 0, which is what the entries that give no size, such as
        // Boolean, Integer and Date, are checked against.
        const char *table, *field;
        FieldType type;
        int size = 0, decimals = 0;
    } added[] = {
        {"Dett00.Dbf", "COSTUNI", FieldType::Float, 17, 4},
        {"Dett00.Dbf", "NOCALC", FieldType::Boolean},
        {"Banca.Dbf", "CSP", FieldType::Char, 25},
        {"Banca.Dbf", "IBAN", FieldType::Char, 27},
        {"Scadenze.Db", "CHIAVEACC", FieldType::Char, 20},
        {"Scadenze.Db", "NUMERO", FieldType::Float, 12},
        {"Scadenze.Db", "IMP_RIT", FieldType::Float, 17, 4},
        {"Scadenze.Db", "IFRIT", FieldType::Boolean},
        {"Scadenze.Db", "CHIAVEPAG", FieldType::Char, 20},
        {"PagRisc.Db", "NREG", FieldType::Integer},
        {"PagRisc.Db", "IMP_RIT", FieldType::Float, 17, 4},
        {"RibaT.Db", "NREG", FieldType::Integer},
        {"Promo00.Dbf", "TIPOLIST", FieldType::Char, 2},
        {"Doc00.Dbf", "COMMESSE", FieldType::Char, 20},
        {"Iva.Dbf", "ACCORPA", FieldType::Boolean},
        {"Cli00.Dbf", "LISTINO", FieldType::Char, 2},
        {"Cli00.Dbf", "EMAIL", FieldType::Char, 80},
        {"Cli00.Dbf", "DOCEMAIL", FieldType::Boolean},
        {"DocT00.Dbf", "SCAD6", FieldType::Date},
        {"DocT00.Dbf", "IMP6", FieldType::Float, 17, 4},
        {"DocT00.Dbf", "AL_RIT", FieldType::Float, 6, 2},
        {"DocT00.Dbf", "TOTPRIRIT", FieldType::Float, 17, 4},
        {"DocT00.Dbf", "DOC_RO", FieldType::Boolean},
        {"DocD00.Dbf", "COSTTOT", FieldType::Float, 17, 4},
        {"DocD00.Dbf", "NOPRINT", FieldType::Boolean},
        {"Listino.dbf", "RAEE", FieldType::Float, 17, 4},
        {"Mag00.dbf", "RAEE", FieldType::Float, 17, 4},
        {"PDC.DB", "CodiceFiscale", FieldType::Char, 16},
        {"Registrazioni.DB", "CodiceFiscale", FieldType::Char, 16},
    };
    // Each entry names a table, a field, its expected type and, where given, size and decimals; a
    // missing table or field stops the test with both names printed.
    for (const auto &a : added) {
        // File names here use mixed case, such as "Dett00.Dbf" for dett00.DBF, so every lookup
        // also relies on find ignoring case.
        const TableDef *t = cat().find(a.table);
        ASSERT_NE(t, nullptr) << a.table;
        const FieldDef *f = t->field(a.field);
        ASSERT_NE(f, nullptr) << a.table << " " << a.field;
        EXPECT_EQ(f->type, a.type) << a.table << " " << a.field;
        // Size and decimals are compared exactly, so a field defined wider than listed fails as
        // well.
        EXPECT_EQ(f->size, a.size) << a.table << " " << a.field;
        EXPECT_EQ(f->decimals, a.decimals) << a.table << " " << a.field;
    }
}

TEST(Schema, DeliveredRowsFitTheirTables)
{
    // Counts delivered rows over all tables for the check after the loop.
    int rows = 0;
    // Every table is walked, working tables and INDICI included, so rows delivered for any
    // location are checked.
    for (const TableDef *t : cat().tables()) {
        // rows holds the rows a table is delivered with, one QVariant per field in field order.
        for (const QVariantList &row : t->rows) {
            ++rows;
            // A row of the wrong length stops the test, because the loop below pairs values with
            // fields by position.
            ASSERT_EQ(row.size(), t->fields.size()) << t->fileName.toStdString();
            // toStorage applies the field's write rules to the delivered value; a throw means that
            // value could not be stored in that field.
            for (int i = 0; i < row.size(); ++i)
                EXPECT_NO_THROW(WriteRules::toStorage(t->fields[i], row[i]))
                    << t->fileName.toStdString() << " " << t->fields[i].name.toStdString();
        }
    }
    // At least one table must ship rows, so the loop above cannot pass on an empty catalogue.
    EXPECT_GT(rows, 0);

    // The buying price list is there and cannot be deleted.
    const TableDef *types = cat().find("Listini.DBF");
    // Listini ships exactly one row, the AC entry; fieldIndex turns each field name into the
    // position of its value in that row.
    ASSERT_EQ(types->rows.size(), 1);
    const QVariantList &ac = types->rows.first();
    EXPECT_EQ(ac[types->fieldIndex("LISTINO")].toString(), "AC");
    EXPECT_EQ(ac[types->fieldIndex("TIPOPRZ")].toInt(), 0);
    EXPECT_TRUE(ac[types->fieldIndex("FISSO")].toBool());
}

TEST(Schema, EveryStatementOfTheProgramsPreparesOnANewDataFolder)
{
    // Two temporary folders: one becomes a new data folder, the other the program folder.
    testsupport::TempDir data, program;
    // createDataFolder creates the data tables in the folder from the catalogue before any
    // Database opens it; the check below shows it also writes the delivered rows.
    Database::createDataFolder(cat(), data.path());
    // db opens the new data folder, with an empty string passed as its temporary folder.
    Database db(cat());
    db.openDataFolder(data.path(), QString());
    Database prg(cat());
    // A separate Database opens the program folder, where INDICI lives.
    prg.openProgramFolder(program.path());

    // The delivered AC row has reached the new folder, its FISSO stored as 1.
    EXPECT_EQ(db.scalar("SELECT FISSO FROM Listini WHERE LISTINO='AC'").toInt(), 1);

    QStringList failures;
    // Every corpus statement is tried even after a failure, and the failures are joined into one
    // message at the end.
    for (const CorpusStatement &s : corpus) {
        const QString sql = QString::fromUtf8(s.sql);
        // Routing is by text: any statement that mentions indici in any case goes to the program
        // folder's database, such as S003 and S098, and all others go to the data folder's.
        Database &target = sql.contains("indici", Qt::CaseInsensitive) ? prg : db;
        try {
            // Preparing resolves every table and field name without running the statement or
            // needing rows, so an unknown name, or an unqualified one found in more than one
            // joined table, makes it throw.
            target.prepare(sql);
        } catch (const EngineError &e) {
            // The entry's id and the engine's detail make each line of the final message point at
            // one statement.
            failures << QStringLiteral("%1: %2").arg(QString::fromLatin1(s.id), e.detail());
        }
    }
    // An empty list passes; otherwise the message lists every failing statement, one per line.
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}
