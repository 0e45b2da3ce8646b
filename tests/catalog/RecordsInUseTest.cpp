// A master record that documents, due dates, price lists, the stock or work
// sites name is not deleted through the "Tabelle" lists: the refusal names
// where it is used; a record nobody names goes.

#include "WindowFixture.h"

#include "core/Dati.h"
#include "documents/TFormTipi.h"

namespace {

class RecordsInUse : public WindowFixture {
protected:
    void SetUp() override
    {
        // The flag is set first, so the base SetUp then runs with it in place.
        sampleWorkSite = true; // two work reports and a return, for C0002
        WindowFixture::SetUp();
    }
    // Counts the rows of a table whose key column equals the code: 1 means the record is still
    // there, 0 that it was deleted. The table and column names are pasted into the SQL text while
    // the code is bound as ?1, so the names must be plain identifiers written in the test itself.
    qint64 count(const char *table, const char *key, const QString &code)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?1").arg(QLatin1String(table), QLatin1String(key)),
                      {code})
            .toLongLong();
    }
};

TEST_F(RecordsInUse, ARecordInUseIsRefusedWithItsUseNamedAndOneNotInUseIsDeleted)
{
    startCatalog();
    // Each case names the list to open by its command, the table and key column to count in, the
    // code to select and the warning expected.
    const struct {
        const char *command, *table, *key, *code;
        const char *refusal; // empty: deleted
    } cases[] = {
        {"TabellaCodiciIva", "IVA", "CODICEIVA", "22",
         "Impossibile cancellare il codice IVA \"22\": è usato in 20 righe di documenti (VL 1/2024, VL 2/2024, "
         "VR 1/2024, ...), 8 articoli di magazzino (CAVO3G15, CAVO3G25, DIFF25, ...), 4 articoli dei listini fornitori "
         "(ELN BTI-N4301, ELN BTI-N4316, ELN VIM-20201, ...)."},
        {"TabellaCodiciIva", "IVA", "CODICEIVA", "E15",
         "Impossibile cancellare il codice IVA \"E15\": è usato in 3 documenti (spese bancarie) (VL 1/2024, VL 2/2024, "
         "VR 1/2024), 6 pagamenti (B30, CON, R30, ...)."},
        {"TabellaCodiciIva", "IVA", "CODICEIVA", "N8", ""},
        {"TabellaClienti", "CLI00", "CODICE", "C0002",
         "Impossibile cancellare il cliente o fornitore \"C0002\": è usato in 3 documenti (VL 1/2024, VL 2/2024, "
         "VR 1/2024), 1 cantiere (VILLA-VERDI)."},
        {"TabellaClienti", "CLI00", "CODICE", "C0003",
         "Impossibile cancellare il cliente o fornitore \"C0003\": è usato in 1 cantiere (VILLA-VERDI)."},
        {"TabellaClienti", "CLI00", "CODICE", "C0001",
         "Impossibile cancellare il cliente o fornitore \"C0001\": è usato in 1 documento (BO 1/2024)."},
        {"TabellaFornitori", "CLI00", "CODICE", "F0002", ""},
        {"TabellaPagamenti", "PAG00", "CODICE", "R30",
         "Impossibile cancellare il pagamento \"R30\": è usato in 3 documenti (VL 1/2024, VL 2/2024, VR 1/2024), "
         "1 cliente o fornitore (C0002)."},
        {"TabellaPagamenti", "PAG00", "CODICE", "R36", ""},
        {"TabellaBanche", "Banca", "CODBANCA", "B02",
         "Impossibile cancellare la banca \"B02\": è usato in 3 documenti (VL 1/2024, VL 2/2024, VR 1/2024), "
         "1 cliente o fornitore (C0002)."},
        {"TabellaMagazzino", "Listino", "CODICE", "CAVO3G15",
         "Impossibile cancellare l'articolo \"CAVO3G15\": è usato in 3 righe di documenti (VL 1/2024, VR 1/2024, "
         "GI 1/2024), 1 esistenza in magazzino (quantità 420)."},
        {"TabellaMagazzino", "Listino", "CODICE", "MANOD",
         "Impossibile cancellare l'articolo \"MANOD\": è usato in 2 righe di documenti (VL 1/2024, VL 2/2024)."},
    };
    // The cases run one after another on the same window and data, so a record deleted in an
    // earlier case stays gone for the later ones.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The single Yes is used only if the delete question is shown; after a refusal it is left
        // unused and cleared on the next pass.
        answers.clear();
        answers.yesNoAnswers = {true};
        // Runs when the list opens as a modal dialog. It captures the case by reference, which
        // works because trigger returns within the same iteration.
        drivers.push_back([&c](QDialog &list) {
            auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
            // An ASSERT here leaves only the lambda; the failure then shows up through the checks
            // after trigger.
            ASSERT_TRUE(clickRow(grid, QLatin1String(c.key), QLatin1String(c.code)));
            // BitBtn5 leads either to the question or to the refusal, then BitBtn2 ends the list
            // so that trigger returns.
            click(list, "BitBtn5");
            click(list, "BitBtn2");
        });
        trigger(c.command);
        // An empty queue proves the list opened and its driver ran.
        EXPECT_TRUE(drivers.empty());
        // refusal[0] tests for the empty string: no refusal means no warning at all.
        EXPECT_EQ(warnings(), c.refusal[0] ? QStringList{QString::fromUtf8(c.refusal)} : QStringList{});
        // The delete is asked only of a record that may go.
        EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question),
                  c.refusal[0] ? QStringList{} : QStringList{"Vuoi cancellare la scheda selezionata?"});
        EXPECT_EQ(count(c.table, c.key, QLatin1String(c.code)), c.refusal[0] ? 1 : 0);
    }
}

// A document type that documents use stays in the types' window too, and
// a causal that a type names stays in its list.
TEST_F(RecordsInUse, DocumentTypesAndCausalsInUseStay)
{
    startCatalog();
    // The types' window is shown without being modal, so it is worked directly and needs no
    // driver.
    documents::TFormTipi types(commands->host());
    types.show();
    // A Yes is queued in case a question is asked; the refusal comes first, so it goes unused.
    answers.yesNoAnswers = {true};
    ASSERT_TRUE(clickType(types, QStringLiteral("VL")));
    click(types, "Cancella");
    EXPECT_EQ(warnings(), QStringList{"Impossibile cancellare il tipo di documento \"VL\": è usato in 2 documenti (VL 1/2024, "
                                      "VL 2/2024)."});
    EXPECT_EQ(count("DOC00", "DOC", "VL"), 1);
    // SelectCode finding VL shows that the refusal also kept the row in the window's list.
    EXPECT_TRUE(types.SelectCode(QStringLiteral("VL"))); // still listed

    // Cleared so that the causal's warning is checked on its own.
    answers.clear();
    engine::Table &causals = *dati().Causali;
    // The causals table is opened only if no earlier step left it open.
    if (!causals.isActive())
        causals.open();
    ASSERT_TRUE(causals.locate(QStringLiteral("CODICE"), {QStringLiteral("OF")}));
    // Removing the row directly shows the refusal as an AbortException that ends the delete, with
    // the row still there.
    EXPECT_THROW(causals.remove(), engine::AbortException);
    EXPECT_EQ(warnings(), QStringList{"Impossibile cancellare la causale di magazzino \"OF\": è usato in 1 tipo di "
                                      "documento (OF)."});
    EXPECT_EQ(count("CAUSMAG", "CODICE", "OF"), 1);
}

// A code that others name is not changed on its card either: the card's OK
// is refused naming the uses and the code stays; a code nobody names takes
// the new one.
TEST_F(RecordsInUse, ACodeInUseIsNotRenamedOnItsCard)
{
    startCatalog();
    const struct {
        const char *code, *renamed;
        const char *refusal; // empty: renamed
    } cases[] = {
        {"22", "99",
         "Impossibile cambiare il codice: il codice IVA \"22\" è usato in 20 righe di documenti (VL 1/2024, VL 2/2024, "
         "VR 1/2024, ...), 8 articoli di magazzino (CAVO3G15, CAVO3G25, DIFF25, ...), 4 articoli dei listini fornitori "
         "(ELN BTI-N4301, ELN BTI-N4316, ELN VIM-20201, ...)."},
        {"N8", "N9", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        answers.clear();
        // The list's driver queues the card's driver before pressing BitBtn4, because the card
        // opens modally from that click and takes the next driver in the queue.
        drivers.push_back([this, &c](QDialog &list) {
            auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
            ASSERT_TRUE(clickRow(grid, QStringLiteral("CODICEIVA"), QLatin1String(c.code)));
            drivers.push_back([&c](QDialog &card) {
                auto *code = child<QLineEdit>(card, "Edit_CODICEIVA");
                code->setFocus();
                // Selecting all first makes the typed keys replace the old code instead of being
                // added to it.
                code->selectAll();
                QTest::keyClicks(code, QLatin1String(c.renamed));
                click(card, "BitBtn1");
                // After a refusal the card stays open, so BitBtn2 closes it; after a rename
                // BitBtn1 has already closed it.
                if (card.isVisible())
                    click(card, "BitBtn2");
            });
            click(list, "BitBtn4");
            click(list, "BitBtn2");
        });
        trigger("TabellaCodiciIva");
        EXPECT_TRUE(drivers.empty());
        EXPECT_EQ(warnings(), c.refusal[0] ? QStringList{QString::fromUtf8(c.refusal)} : QStringList{});
        EXPECT_EQ(count("IVA", "CODICEIVA", QLatin1String(c.code)), c.refusal[0] ? 1 : 0);
        // The new code exists only if the rename went through: for N8, old 0 and new 1; for 22,
        // old 1 and new 0.
        EXPECT_EQ(count("IVA", "CODICEIVA", QLatin1String(c.renamed)), c.refusal[0] ? 0 : 1);
    }
}

} // namespace
