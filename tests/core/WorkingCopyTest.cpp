/*
 * Exercises the working copy of a document's lines kept by the core module. It covers line states
 * and the running total through inserts, edits, cancels and deletions, and the defaults and
 * computed fields set on insert and post. It also covers currency conversion and rounding, stock
 * warnings, block files written and read back, merging equal lines into the clipboard table, and
 * finding the module's tables by name. Each test builds its own DocumentFixture, whose workstation
 * supplies the database, session, scripted user interaction and module. Warnings raised by the
 * calls are read back from the workstation.
 */
#include "tests/core/DocumentFixture.h"

#include "core/BlockFile.h"
#include "engine/MemTable.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace engine;
using docfixture::DocumentFixture;
using docfixture::Workstation;

namespace {

// The states of the working lines in line order, hidden ones included ("-" for stored).
QString states(Workstation &ws)
{
    // GROUP_CONCAT over the ordered subquery gives one character per line in RIGA order, hidden
    // lines included, and COALESCE shows a NULL state as '-'. After the first save below, the two
    // stored lines read "--".
    return ws.db.scalar("SELECT GROUP_CONCAT(COALESCE(STATO, '-'), '') FROM (SELECT STATO FROM QUIRATMP.dett00 "
                        "ORDER BY RIGA)")
        .toString();
}

TEST(WorkingCopy, LineStatesFollowTheEditsAndTheRunningTotalLeavesOutHiddenAndNoCalcLines)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    ASSERT_GT(ws.newDocument("PR"), 0);
    core::TDatiTmp &tmp = *ws.tmp;
    Table &d = *tmp.Documento;

    // The fourth argument is the line amount (PREZZO2), not a unit price. After this insert the
    // line is in state I, TotIpo and the shown total are both 20, IpoOk is false and the session
    // is marked modified.
    ws.addLine("Fuori listino", "", 2, 20);
    EXPECT_EQ(d.fieldByName("STATO").asString(), "I");
    EXPECT_EQ(ws.session.TotIpo(), 20);
    EXPECT_EQ(ws.shownTotal, 20);
    EXPECT_FALSE(tmp.IpoOk());
    EXPECT_TRUE(ws.session.Modificato());
    ws.addLine("Fuori listino", "", 1, 5, "non calcolata", true);
    EXPECT_EQ(ws.session.TotIpo(), 20); // NOCALC never counts
    // Saving stores both lines, so both states become NULL.
    ASSERT_TRUE(ws.store->SaveDocument());
    EXPECT_EQ(states(ws), "--");

    d.first();
    // Editing a stored line sets state M and takes its amount out of the running total, so 20
    // drops to 0 (the NOCALC line was never in it). Posting with PREZZO2 30 brings the total back
    // to 30.
    d.edit();
    EXPECT_EQ(d.fieldByName("STATO").asString(), "M");
    EXPECT_EQ(ws.session.TotIpo(), 0);
    d.fieldByName("PREZZO2").setValue(30);
    d.post();
    EXPECT_EQ(ws.session.TotIpo(), 30);
    d.edit();
    d.fieldByName("PREZZO2").setValue(99);
    d.cancel(); // a cancelled edit counts the stored amount again
    EXPECT_EQ(ws.session.TotIpo(), 30);
    d.append();
    d.cancel(); // a cancelled insertion changes nothing
    EXPECT_EQ(ws.session.TotIpo(), 30);

    // Deleting asks first; a refusal leaves the line as it was.
    d.first();
    // A No answer makes remove throw AbortException, and both lines stay. The question shows the
    // confirmation text with OK/Cancel buttons.
    ws.ui.yesNoAnswers = {false};
    EXPECT_THROW(d.remove(), AbortException);
    EXPECT_EQ(d.recordCount(), 2);
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              "Vuoi veramente cancellare la riga del documento?");
    EXPECT_EQ(ws.ui.lastButtons(), platform::ScriptedUserInteraction::Shown::OkCancel);
    // With Yes, remove still throws AbortException, but the stored line is not dropped. It gets
    // state C and is hidden, so recordCount falls to 1 while states() still reads "C-", and its
    // amount leaves the total.
    ws.ui.yesNoAnswers = {true};
    d.first();
    EXPECT_THROW(d.remove(), AbortException); // the line stays, hidden
    EXPECT_EQ(d.recordCount(), 1);
    EXPECT_EQ(states(ws), "C-");
    EXPECT_EQ(ws.session.TotIpo(), 0);
    EXPECT_TRUE(tmp.AggiornaIpo());

    // A line inserted and deleted before any save is never stored.
    ws.addLine("Fuori listino", "", 1, 7);
    // With the check off, no confirmation answer is queued for this removal. The check is turned
    // back on right after, so later removals are asked again.
    tmp.setCheckDelRiga(false);
    d.last();
    EXPECT_THROW(d.remove(), AbortException);
    tmp.setCheckDelRiga(true);
    // A line inserted and then removed before any save also gets state C. The save below drops
    // both C lines instead of storing them, so only the NOCALC line is left: states() reads "-"
    // and docd00 holds one row.
    EXPECT_EQ(states(ws), "C-C");
    // Recomputing from the visible lines gives 0, because the only visible line is NOCALC, and
    // IpoOk turns true.
    tmp.RecomputeRunningTotal();
    EXPECT_EQ(ws.session.TotIpo(), 0); // only the NOCALC line is visible
    EXPECT_TRUE(tmp.IpoOk());
    ASSERT_TRUE(ws.store->SaveDocument());
    EXPECT_EQ(states(ws), "-");
    EXPECT_EQ(ws.db.scalar("SELECT COUNT(*) FROM docd00").toInt(), 1);
}

TEST(WorkingCopy, NewLinesTakeTheirDefaultsAndPostingFillsCostPiecesAndVat)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    const qint64 numero = ws.newDocument("FA");
    // The header of the new FA document gets job code JOB1 directly in SQL, so that a new line can
    // pick it up; the session's ControPartita is 40-1.
    ws.db.exec("UPDATE doct00 SET CCOMMESSA = 'JOB1' WHERE NUMERO = ?1", {numero});
    ASSERT_EQ(ws.session.ControPartita(), "40-1");
    Table &d = *ws.tmp->Documento;
    // A new line starts with FIX false, NPEZZI 1, AUTOINC -1 and state I. It takes CCOMMESSA from
    // the header and CSP from the session's ControPartita.
    d.append();
    EXPECT_FALSE(d.fieldByName("FIX").asBoolean());
    EXPECT_EQ(d.fieldByName("NPEZZI").asInteger(), 1);
    EXPECT_EQ(d.fieldByName("AUTOINC").asInteger(), -1);
    EXPECT_EQ(d.fieldByName("STATO").asString(), "I");
    EXPECT_EQ(d.fieldByName("CCOMMESSA").asString(), "JOB1");
    EXPECT_EQ(d.fieldByName("CSP").asString(), "40-1");
    d.fieldByName("RIGA").setValue(100);
    d.fieldByName("QTA").setValue(4);
    d.fieldByName("COSTUNI").setValue(2.5);
    d.fieldByName("PREZZO2").setValue(12);
    d.fieldByName("NPEZZI").setValue(0);
    // Posting fills the computed fields. COSTTOT = 4 × 2.5 = 10 and NPEZZI 0 goes back to 1; IVA
    // becomes 22 and PREZZO3 = 12 / 4 = 3. UTILE = 12 − 10 = 2 and UTILEPERC = 2 / 10 × 100 = 20,
    // which is taken on the cost.
    d.post();
    EXPECT_EQ(d.fieldByName("COSTTOT").asFloat(), 10);
    EXPECT_EQ(d.fieldByName("NPEZZI").asInteger(), 1);
    EXPECT_EQ(d.fieldByName("IVA").asString(), "22");
    EXPECT_EQ(d.fieldByName("PREZZO3").asFloat(), 3);
    EXPECT_EQ(d.fieldByName("UTILE").asFloat(), 2);
    EXPECT_NEAR(d.fieldByName("UTILEPERC").asFloat(), 20, 1e-9);
    d.edit();
    d.fieldByName("COSTUNI").setValue(0);
    d.post();
    EXPECT_TRUE(d.fieldByName("UTILEPERC").isNull()); // no cost, no margin percentage

    // With AggiornaStato on, an appended row gets no state. The flag is switched back off before
    // the Clip table is tried.
    ws.tmp->setAggiornaStato(true);
    d.append();
    EXPECT_TRUE(d.fieldByName("STATO").isNull());
    d.cancel();
    ws.tmp->setAggiornaStato(false);

    // Other line tables take the same defaults through the named handler.
    MemTable &clip = *ws.tmp->Clip;
    clip.open();
    clip.afterInsert = ws.tmp->GetCalcEvents()->GetEvent("documentoafterinsert");
    clip.append();
    EXPECT_EQ(clip.fieldByName("STATO").asString(), "I");
    EXPECT_EQ(clip.fieldByName("AUTOINC").asInteger(), -1);
    clip.cancel();
}

TEST(WorkingCopy, CurrencyConversionsRoundToTheTargetCurrency)
{
    DocumentFixture f;
    core::TDatiTmp &tmp = *f.ws->tmp;
    // mode is the rounding: V to nearest, E up, D down (12.341 E gives 12.35, 12.349 D gives
    // 12.34). step 1 rounds to the currency's unit (cents for EUR), step 100 to a hundred of them.
    // price selects ConvertPrice, and twoMore sets DueDecimali, letting prices keep two more
    // decimals.
    struct Case {
        const char *from, *to;
        double value;
        const char *mode;
        double step;
        bool price, twoMore;
        double expected;
    };
    const Case cases[] = {
        {"LIT", "EUR", 1000, "V", 1, false, true, 0.52},
        {"EUR", "LIT", 1, "V", 1, false, true, 1936},
        {"EUR", "EUR", 12.345, "V", 1, false, true, 12.35},
        {"EUR", "EUR", 12.341, "E", 1, false, true, 12.35},
        {"EUR", "EUR", 12.349, "D", 1, false, true, 12.34},
        {"EUR", "EUR", 12.3, "V", 100, false, true, 12},    // whole euro
        {"LIT", "LIT", 1234, "V", 100, false, true, 1200},  // hundreds of lire
        {"EUR", "EUR", 1.23456, "V", 1, true, true, 1.2346}, // prices keep two more decimals
        {"EUR", "EUR", 1.23456, "V", 100, true, true, 1.23}, // step 100 is then the cent
        {"EUR", "EUR", 1.23456, "V", 1, true, false, 1.23},
        {"LIT", "EUR", 10000, "V", 1, true, true, 5.1646},
    };
    for (const Case &c : cases) {
        // The DueDecimali setting is read on each call, so it is set before every case.
        f.ws->values.setBool("DueDecimali", c.twoMore);
        const double got = c.price ? tmp.ConvertPrice(c.from, c.to, c.value, c.mode, c.step)
                                   : tmp.ConvertAmount(c.from, c.to, c.value, c.mode, c.step);
        EXPECT_NEAR(got, c.expected, 1e-9) << c.from << ">" << c.to << " " << c.value << " " << c.mode;
    }
    EXPECT_TRUE(f.ws->warnings().isEmpty());
    // An empty target currency or a pair missing from Valute returns 0 and adds one warning per
    // call, which makes two identical warnings here.
    EXPECT_EQ(tmp.ConvertAmount("EUR", "", 10, "V", 1), 0);
    EXPECT_EQ(tmp.ConvertPrice("EUR", "USD", 10, "V", 1), 0);
    EXPECT_EQ(f.ws->warnings(), QStringList(2, "Tasso di conversione non trovato."));
    // The currency table holds its four pairs.
    EXPECT_EQ(tmp.Valute->recordCount(), 4);
}

// Valute is filled when the module is made on an open connection, and the
// conversions read it.
TEST(WorkingCopy, TheConversionsReadTheCurrencyTable)
{
    DocumentFixture f;
    // A TDatiTmp built directly on the workstation's open connection loads Valute at construction
    // with the same four pairs.
    core::TDatiTmp made(f.ws->db, f.ws->session, &f.ws->ui);
    ASSERT_TRUE(made.Valute->isActive());
    EXPECT_EQ(made.Valute->recordCount(), 4);
    EXPECT_NEAR(made.ConvertAmount("LIT", "EUR", 1000, "V", 1), 0.52, 1e-9);
    // A row the table gains is a pair the conversions know; a row it loses is not.
    made.Valute->appendRecord({"USD", "EUR", 1, 2, 2});
    EXPECT_NEAR(made.ConvertAmount("USD", "EUR", 10, "V", 1), 5, 1e-9);
    ASSERT_TRUE(made.Valute->locate("DAVALUTA;AVALUTA", {"LIT", "EUR"}));
    // Once the LIT→EUR row is removed, that conversion returns 0 and warns once.
    made.Valute->remove();
    EXPECT_EQ(made.ConvertAmount("LIT", "EUR", 1000, "V", 1), 0);
    EXPECT_EQ(f.ws->warnings(), QStringList{"Tasso di conversione non trovato."});
}

TEST(WorkingCopy, StockCheckWarnsOnlyForCausalsThatTakeStockOut)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    // FA's causal takes stock out. A1 has 10 in stock with a minimum of 2, so taking 8 leaves 2
    // and raises no warning.
    ws.values.setString("TipoDoc", "FA"); // sales: ES -1
    ws.tmp->CheckLineStock("A1", 8); // 10 - 8 = 2, not under the minimum 2
    EXPECT_TRUE(ws.warnings().isEmpty());
    // Taking 9 leaves 1, under the minimum, which gives the sottoscorta warning. ZZ is not in the
    // stock table at all and gets its own warning.
    ws.tmp->CheckLineStock("A1", 9);
    ws.tmp->CheckLineStock("ZZ", 1);
    EXPECT_EQ(ws.warnings(), (QStringList{"Articolo A1 sottoscorta.", "Articolo ZZ inesistente in magazzino."}));
    // Clearing the scripted interaction empties the warnings, so the loop below starts from none.
    ws.ui.clear();
    for (const char *type : {"FF", "PR", "XX"}) { // purchase, no causal, no type
        ws.values.setString("TipoDoc", type);
        ws.tmp->CheckLineStock("A1", 100);
        ws.tmp->CheckLineStock("ZZ", 1);
    }
    EXPECT_TRUE(ws.warnings().isEmpty());
}

TEST(WorkingCopy, BlockFileListsTheVisibleLinesInWindowsAnsi)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    ws.newDocument("PR");
    const QString empty = f.dir.file("vuoto.bl1");
    // With no lines, the file holds only the header row: every field name in double quotes,
    // separated by commas and ended by CRLF.
    ASSERT_TRUE(ws.tmp->SaveBlockFile(*ws.tmp->Documento, empty));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    const QByteArray names =
        "\"LISTEST\",\"LISTINO\",\"CODART\",\"CODARTF\",\"CODFORN\",\"DESCRIZION\",\"UM\",\"QTA\",\"NPEZZI\","
        "\"PREZZO\",\"RICEXT\",\"SCOEXT\",\"PREZZO1\",\"SCONTO1\",\"RICARICO\",\"IVA\",\"PREZZO2\",\"FIX\",\"IMP\","
        "\"PREZZO3\",\"RAEE\",\"CCOMMESSA\",\"NOTE\",\"CSP\",\"COSTUNI\",\"COSTTOT\",\"UTILE\",\"UTILEPERC\","
        "\"NOPRINT\",\"NOCALC\"\r\n";
    EXPECT_EQ(e.readAll(), names);

    ws.addLine("Fuori listino", "", 2, 2.5, QString::fromUtf8("Pollici 3\" però 5 €"));
    ws.addLine("Fuori listino", "", 1, 1, "cancellata");
    ws.tmp->setCheckDelRiga(false);
    ws.tmp->Documento->last();
    // With the confirmation off, remove hides the second line with state C without asking, and
    // SaveBlockFile then leaves it out.
    EXPECT_THROW(ws.tmp->Documento->remove(), AbortException);
    const QString file = f.dir.file("blocco.bl1");
    ASSERT_TRUE(ws.tmp->SaveBlockFile(*ws.tmp->Documento, file));
    QFile b(file);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray text = b.readAll();
    ASSERT_TRUE(text.startsWith(names));
    const QByteArray line = text.mid(names.size());
    EXPECT_EQ(line.count("\r\n"), 1); // the cancelled line is not written
    // Every value is quoted and booleans are written as False. PREZZO and PREZZO3 are 2.5 / 2 =
    // 1.25, COSTTOT is 0 and UTILE is 2.5. The double quote in the description is written as two
    // single quotes, and the non-ASCII characters take one byte each.
    EXPECT_EQ(line,
              QByteArray("\"\",\"Fuori listino\",\"\",\"\",\"\",\"Pollici 3'' per\xF2 5 \x80\",\"\",\"2\",\"1\",\"1.25\","
                         "\"\",\"\",\"1.25\",\"\",\"\",\"22\",\"2.5\",\"False\",\"\",\"1.25\",\"\",\"\",\"\",\"\",\"\","
                         "\"0\",\"2.5\",\"\",\"\",\"False\"\r\n"));

    // A file that cannot be written warns and leaves nothing behind.
    EXPECT_FALSE(ws.tmp->SaveBlockFile(*ws.tmp->Documento, f.dir.file("manca/blocco.bl1")));
    // A path whose folder does not exist makes SaveBlockFile return false with this warning.
    EXPECT_EQ(ws.warnings(), QStringList{"Non posso salvare il file blocco."});
}

TEST(WorkingCopy, MergeIntoClipAddsEqualLinesAtTheSameUnitAmount)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    ws.newDocument("PR");
    // A1 at 2 for 20 and 3 for 30 share the unit amount 10, so they merge into one clip line: QTA
    // 5, PREZZO2 50, PREZZO3 10. A1 at 1 for 12 stays separate.
    ws.addLine("Magazzino", "A1", 2, 20);
    ws.addLine("Magazzino", "A1", 3, 30);
    ws.addLine("Magazzino", "A1", 1, 12); // another unit amount
    ws.addLine("Commento", "", 0, 0, "nota");
    ws.addLine("Magazzino", "A2", 0, 4); // no quantity: never merged
    ws.addLine("Magazzino", "A2", 0, 4);
    Table &d = *ws.tmp->Documento;
    // The cursor is put on the second line to check that the merge brings it back there.
    d.first();
    d.next();
    MemTable &clip = *ws.tmp->Clip;
    // With false the comment line is left out. The clip ends with four lines: the merged A1, A1 at
    // 12, and the two unmerged A2 lines.
    ws.tmp->MergeIntoClip(d, false);
    EXPECT_EQ(d.fieldByName("QTA").asFloat(), 3); // back on the line it was on
    ASSERT_EQ(clip.recordCount(), 4);
    clip.first();
    EXPECT_EQ(clip.fieldByName("QTA").asFloat(), 5);
    EXPECT_EQ(clip.fieldByName("PREZZO2").asFloat(), 50);
    EXPECT_EQ(clip.fieldByName("PREZZO3").asFloat(), 10);
    clip.next();
    EXPECT_EQ(clip.fieldByName("PREZZO2").asFloat(), 12);

    clip.emptyTable();
    // With true the comment line is copied as well, with its description, making five lines.
    ws.tmp->MergeIntoClip(d, true);
    EXPECT_EQ(clip.recordCount(), 5);
    EXPECT_TRUE(clip.locate("LISTINO", {"Commento"}));
    EXPECT_EQ(clip.fieldByName("DESCRIZION").asString(), "nota");
}

TEST(WorkingCopy, DataAccessInterfaceFindsTheModulesComponents)
{
    DocumentFixture f;
    core::TDatiTmp &tmp = *f.ws->tmp;
    // Names are matched ignoring case. GetTable does not return the in-memory tables, and
    // GetMemTable returns them.
    EXPECT_EQ(tmp.GetTable("documento"), tmp.Documento);
    EXPECT_EQ(tmp.GetTable("DETT01"), tmp.Dett01);
    EXPECT_EQ(tmp.GetTable("Clip"), nullptr);
    EXPECT_EQ(tmp.GetMemTable("clip"), tmp.Clip);
    EXPECT_EQ(tmp.GetMemTable("Esistenze"), tmp.Esistenze);
    EXPECT_EQ(tmp.GetDataSource("Documento"), nullptr);
    // OpenSql and ExecSql return false for these statements. QT stays closed and the single CLI00
    // row is still there.
    EXPECT_FALSE(tmp.OpenSql("select * from CLI00", tmp.QT, true));
    EXPECT_FALSE(tmp.QT->isActive());
    EXPECT_FALSE(tmp.ExecSql("delete from CLI00"));
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM CLI00").toInt(), 1);
    // The property list reports the module's flags with their defaults: CheckDelRiga, AggiornaIpo
    // and IpoOk true, AggiornaStato false.
    core::TPropertyList &p = *tmp.GetPropertyList();
    EXPECT_TRUE(p.getBool("CheckDelRiga"));
    EXPECT_TRUE(p.getBool("AggiornaIpo"));
    EXPECT_FALSE(p.getBool("AggiornaStato"));
    EXPECT_TRUE(p.getBool("IpoOk"));
    EXPECT_TRUE(tmp.GetCalcEvents()->GetEvent("DocumentoAfterInsert") != nullptr);
    // Only one named event is registered.
    EXPECT_EQ(tmp.GetCalcEvents()->Count(), 1);
}

} // namespace

TEST(WorkingCopy, ABlockIsInsertedAfterTheLastLineWithTheDocumentsJob)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    ws.newDocument("PR");
    ws.addLine("Magazzino", "A1", 2, 20, QString::fromUtf8("Cavo \"rosso\" però"));
    ws.addLine("Fuori listino", "", 1, 7.5, "Manodopera");
    ws.tmp->Documento->first();
    ws.tmp->Documento->edit();
    // The first line gets job J1 before the block is saved, so the block carries J1 on it and no
    // job on the second line.
    ws.tmp->Documento->fieldByName("CCOMMESSA").setValue("J1");
    ws.tmp->Documento->post();
    const QString file = f.dir.file("kit.bl1");
    ASSERT_TRUE(ws.tmp->SaveBlockFile(*ws.tmp->Documento, file));

    // Into a document whose last line is 300 and that has no job code.
    ws.newDocument("PR");
    ws.addLine("Fuori listino", "", 1, 1, "a");
    ws.addLine("Fuori listino", "", 1, 1, "b");
    ws.addLine("Fuori listino", "", 1, 1, "c");
    // Modified is reset so that the check below shows the insert setting it again.
    ws.session.SetModificato(false);
    // The two block lines are numbered after the last line, 300, in steps of 100, giving 400 and
    // 500, both in state I. They keep the block's job codes (J1 and empty). The description's
    // double quotes come back as two single quotes each.
    EXPECT_EQ(ws.tmp->InsertBlockFile(file), 2);
    EXPECT_TRUE(ws.session.Modificato());
    EXPECT_TRUE(ws.warnings().isEmpty()) << ws.warnings().join("|").toStdString();
    engine::Table &d = *ws.tmp->Documento;
    QStringList got;
    for (d.first(); !d.eof(); d.next())
        got << QString("%1 %2 %3 %4 %5 %6")
                   .arg(d.fieldByName("RIGA").asInteger())
                   .arg(d.fieldByName("DESCRIZION").asString(), d.fieldByName("CCOMMESSA").asString(),
                        d.fieldByName("QTA").asString(), d.fieldByName("PREZZO2").asString(),
                        d.fieldByName("STATO").asString());
    EXPECT_EQ(got, (QStringList{"100 a  1 1 I", "200 b  1 1 I", "300 c  1 1 I",
                                "400 Cavo ''rosso'' però J1 2 20 I", "500 Manodopera  1 7.5 I"}));
}

TEST(WorkingCopy, ABadBlockLineIsReportedWithItsNumberAndTheRestGoesIn)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    ws.newDocument("PR");
    const QString file = f.dir.file("vecchio.blk");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // An older file: decimal commas, an unknown column, a computed one, a bad quantity.
    out.write("\"DESCRIZION\",\"QTA\",\"PREZZO2\",\"PREZZO3\",\"COLORE\"\r\n"
              "\"Vite\",\"3,5\",\"7\",\"999\",\"blu\"\r\n"
              "\"Dado\",\"tre\",\"1\",\"\",\"\"\r\n"
              "\"Rondella\",\"2\",\"0.5\",\"\",\"\"\r\n");
    out.close();
    EXPECT_EQ(ws.tmp->InsertBlockFile(file), 2);
    ASSERT_EQ(ws.warnings().size(), 1);
    EXPECT_TRUE(ws.warnings().first().contains("COLORE"));
    EXPECT_TRUE(ws.warnings().first().contains("Riga 3 del blocco scartata"));
    engine::Table &d = *ws.tmp->Documento;
    d.first();
    EXPECT_EQ(d.fieldByName("DESCRIZION").asString(), "Vite");
    EXPECT_DOUBLE_EQ(d.fieldByName("QTA").asFloat(), 3.5);
    d.next();
    EXPECT_EQ(d.fieldByName("DESCRIZION").asString(), "Rondella");

    ws.ui.clear();
    // A missing file returns -1 with a load warning.
    EXPECT_EQ(ws.tmp->InsertBlockFile(f.dir.file("manca.bl1")), -1);
    EXPECT_EQ(ws.warnings(), QStringList{"Non posso caricare il file blocco."});
    // The preview loads the same old file into Blocco, again keeping two rows.
    ASSERT_TRUE(ws.tmp->LoadBlockPreview(file));
    EXPECT_EQ(ws.tmp->Blocco->recordCount(), 2);
}
