// A document is calculated only while its totals and instalments are those
// of its lines and header: the header form's "&Fine" that changes what the
// calculation reads leaves it not calculated, and Ctrl+S then asks for the
// recalculation. An invoice goes in the series of its own year only; a
// credit note takes no collection charge; a code typed in the header is
// taken only when its list holds it.

#include "HeaderFormFixture.h"

#include "documents/TFTDoc.h"
#include "platform/IniFile.h"
#include "shell/TFTarvello.h"
#include "ui/DBEdit.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

const QString CalcQuestion = QStringLiteral("Documento non calcolato.  Vuoi eseguire il ricalcolo ora?");

// The working year 2026, on 16 December.
class CalculatedHeaderTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        clock.set(QDate(2026, 12, 16).startOfDay());
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        answers.clear();
        ASSERT_EQ(window->GetWorkingYear(), QStringLiteral("2026"));
    }
    QVariant stored(const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)),
                      {session().NrInt()});
    }
    double amount(const char *field) { return stored(field).toDouble(); }
    QString day(const char *field) { return stored(field).toString().left(10); }
    // "Ricalcolo documento", OK; the lines whose price it changes, named, repriced.
    void calculate()
    {
        answers.yesNoCancelAnswers = {true};
        drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
        trigger("CalcoliDocumento");
        answers.yesNoCancelAnswers.clear();
    }
    static void showPage(documents::TFTDoc &f, const char *field)
    {
        QWidget *edit = f.Edit(QLatin1String(field));
        for (int i = 0; i < f.PageControl1->count(); ++i)
            if (f.PageControl1->widget(i)->isAncestorOf(edit)) {
                QTabBar *tabs = f.PageControl1->tabBar();
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                QApplication::processEvents();
            }
    }
    // Types over a header field and leaves it with Tab.
    static void typeInto(documents::TFTDoc &f, const char *field, const QString &text)
    {
        showPage(f, field);
        ui::DBEdit *edit = f.Edit(QLatin1String(field));
        ASSERT_NE(edit, nullptr) << field;
        QApplication::setActiveWindow(&f);
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // "Testata documento": one field typed over, then "&Fine"; whether the
    // form closed.
    bool editHeader(const char *field, const QString &text)
    {
        bool closed = false;
        drivers.push_back([&](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            typeInto(f, field, text);
            click(form, "Fine");
            closed = !f.isVisible();
            if (!closed)
                click(form, "Annulla");
        });
        trigger("FileTestata");
        return closed;
    }
    // An invoice for VERDI MARIA (cash, "CON") of two DIFF25 at 46,00,
    // calculated and saved: 92,00 + VAT 20,24.
    void calculatedInvoice()
    {
        newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0003"));
        ASSERT_GT(session().NrInt(), 0);
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("DIFF25"), riga, 2));
        calculate();
        ctrlS();
        ASSERT_EQ(stored("CALCOLATO").toInt(), 1);
        ASSERT_NEAR(amount("TOTALE"), 112.24, 0.001);
        ASSERT_NEAR(amount("IMP1"), 112.24, 0.001);
        ASSERT_EQ(day("SCAD1"), QStringLiteral("2026-12-16"));
        answers.clear();
    }
};

// The invoice calculated with "CON", then "R36" (RiBa 30/60, charge 3,00)
// typed in the header: not calculated, and Ctrl+S asks; recalculated, two
// instalments of 57,62 at the ends of January and February.
TEST_F(CalculatedHeaderTest, APaymentCodeTypedInTheHeaderLeavesTheInvoiceToRecalculate)
{
    calculatedInvoice();
    ASSERT_TRUE(editHeader("CODPAG", QStringLiteral("R36")));
    EXPECT_EQ(stored("CODPAG").toString().trimmed(), QStringLiteral("R36"));
    EXPECT_FALSE(session().Calcolato());
    EXPECT_EQ(stored("CALCOLATO").toInt(), 0) << "the stored header is no longer the calculation's";

    // "Sì": calculated on its lines as they stand, no window opens.
    answers.yesNoAnswers = {true};
    ctrlS();
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question), QStringList{CalcQuestion});
    EXPECT_EQ(stored("CALCOLATO").toInt(), 1);
    EXPECT_NEAR(amount("TOTALE"), 115.24, 0.001);
    EXPECT_NEAR(amount("IMP1"), 57.62, 0.001);
    EXPECT_NEAR(amount("IMP2"), 57.62, 0.001);
    EXPECT_EQ(day("SCAD1"), QStringLiteral("2027-01-31"));
    EXPECT_EQ(day("SCAD2"), QStringLiteral("2027-02-28"));
    EXPECT_NEAR(amount("IMP3"), 0, 0.001);
}

// Every header field the calculation reads, typed in the form, leaves the
// invoice not calculated; a field it does not read leaves it calculated.
TEST_F(CalculatedHeaderTest, EveryFieldTheCalculationReadsTypedInTheHeaderLeavesItNotCalculated)
{
    const struct {
        const char *field;
        const char *typed;
        bool read;
    } cases[] = {
        {"SCPAG", "2", true},         {"SPESEBANCA", "1,50", true}, {"DATA", "15/12/2026", true},
        {"ACCONTO", "10", true},      {"AL_RIT", "20", true},       {"LISTINO", "AC", true},
        {"RAGSOC", "VERDI MARIA ANNA", false}, {"CODBANCA", "B01", false},
    };
    calculatedInvoice();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        if (!session().Calcolato()) {
            calculate();
            ctrlS();
            answers.clear();
        }
        ASSERT_TRUE(session().Calcolato());
        ASSERT_TRUE(editHeader(c.field, QString::fromUtf8(c.typed)));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
        EXPECT_EQ(session().Calcolato(), !c.read);
        EXPECT_EQ(stored("CALCOLATO").toInt(), c.read ? 0 : 1);
    }
    // A line changed after the calculation: not calculated either.
    calculate();
    ctrlS();
    engine::Table &lines = *tmp().Documento;
    lines.first();
    lines.edit();
    lines.fieldByName(QStringLiteral("QTA")).setValue(3);
    lines.post();
    EXPECT_FALSE(session().Calcolato());
}

// With the working year 2026 an invoice dated 12/01/2027 is refused, the
// header form open, naming the year and where it is changed; nothing is
// stored. A supplier's invoice keeps the supplier's date.
TEST_F(CalculatedHeaderTest, AnInvoiceIsDatedInTheWorkingYear)
{
    const QString refusal = QStringLiteral(
        "La data del documento (12/01/2027) non è nell'anno di lavoro 2026.\rIl documento va datato nel 2026; per un "
        "documento del 2027 scegliere prima l'anno 2027 in \"Gestione anno contabile\".");
    // An invoice made on the day: its date typed over in the new header.
    answers.inputAnswers.push_back(QStringLiteral("4"));
    drivers.push_back(chooseType(QStringLiteral("FA")));
    QStringList said;
    bool open = false;
    drivers.push_back([&](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        typeInto(f, "DATA", QStringLiteral("12/01/2027"));
        click(form, "Fine");
        said = warnings();
        open = f.isVisible();
        click(form, "Annulla");
    });
    EXPECT_FALSE(commands->NewDocumentDialog({}, QStringLiteral("C0002")));
    EXPECT_EQ(said, QStringList{refusal});
    EXPECT_TRUE(open);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE TIPODOC = 'FA'")).toInt(), 0);

    // An invoice stored, then its date moved to 2027: the form stays open and
    // the stored date is the one it had.
    answers.clear();
    calculatedInvoice();
    EXPECT_FALSE(editHeader("DATA", QStringLiteral("12/01/2027")));
    EXPECT_EQ(warnings(), QStringList{refusal});
    EXPECT_EQ(day("DATA"), QStringLiteral("2026-12-16"));
    EXPECT_EQ(stored("CALCOLATO").toInt(), 1);

    // One stored so by an earlier version: its save is refused, its lines
    // stay as stored.
    db().exec(QStringLiteral("UPDATE doct00 SET DATA = '2027-01-12' WHERE NUMERO = ?1"), {session().NrInt()});
    const int storedLines = scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"),
                                   {session().NrInt()}).toInt();
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
    answers.clear();
    answers.yesNoAnswers = {false}; // no recalculation
    ctrlS();
    EXPECT_TRUE(warnings().contains(refusal)) << warnings().join(u'|').toStdString();
    EXPECT_TRUE(session().Modificato());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {session().NrInt()}).toInt(),
              storedLines);
    db().exec(QStringLiteral("UPDATE doct00 SET DATA = '2026-12-16' WHERE NUMERO = ?1"), {session().NrInt()});

    // The supplier's invoice of 12/01/2027 is stored with that date.
    answers.clear();
    newDocument(QStringLiteral("FF"), QStringLiteral("A/77"), QStringLiteral("F0001"));
    ASSERT_TRUE(editHeader("DATA", QStringLiteral("12/01/2027")));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    EXPECT_EQ(day("DATA"), QStringLiteral("2027-01-12"));
}

// A credit note for ROSSI (RiBa 30/60/90, collection charge 3,00): 87,50 of
// labour + VAT 19,25 is 106,75, with no charge, and its instalments add up
// to it.
TEST_F(CalculatedHeaderTest, ACreditNoteTakesNoCollectionCharge)
{
    newDocument(QStringLiteral("NC"), QStringLiteral("1"), QStringLiteral("C0001"));
    ASSERT_GT(session().NrInt(), 0);
    ASSERT_NEAR(amount("SPESEBANCA"), 3.0, 0.001);
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("MANOD"), riga, 2.5));
    calculate();
    ctrlS();
    EXPECT_EQ(stored("CALCOLATO").toInt(), 1);
    EXPECT_NEAR(amount("TOTALE"), 106.75, 0.001);
    EXPECT_NEAR(amount("SPESEBANCA"), 0.0, 0.001) << "the header says the charge it takes";
    EXPECT_NEAR(amount("IMP1") + amount("IMP2") + amount("IMP3"), 106.75, 0.001);
    // The same lines on an invoice take the charge.
    newDocument(QStringLiteral("FA"), QStringLiteral("2"), QStringLiteral("C0001"));
    riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("MANOD"), riga, 2.5));
    calculate();
    ctrlS();
    EXPECT_NEAR(amount("TOTALE"), 109.75, 0.001);
}

// A price list or a warehouse causal typed in the header is taken only when
// its list holds it: "RAMEX" (cut to the field's two letters) is refused
// naming the field, and nothing of it is stored; a code of the list, typed
// in lower case, is taken.
TEST_F(CalculatedHeaderTest, ACodeItsListLacksIsRefused)
{
    const struct {
        const char *field;
        const char *unknown;
        const char *said;
        const char *known;
    } cases[] = {
        {"LISTINO", "RAMEX", "«Listino»: «RA» non è nella «Listini».", "ac"},
        {"COD_CAUS", "ZZ", "«Codice causale di magazzino»: «ZZ» non è nella «Lista causali di magazzino».", "rc"},
    };
    newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0002"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        const QString before = stored(c.field).toString().trimmed();
        answers.clear();
        QStringList said;
        bool open = false;
        drivers.push_back([&](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            typeInto(f, c.field, QString::fromUtf8(c.unknown));
            said = warnings();
            open = f.isVisible() && f.Edit(QLatin1String(c.field))->hasFocus();
            click(form, "Fine");
        });
        trigger("FileTestata");
        EXPECT_EQ(said, QStringList{QString::fromUtf8(c.said)});
        EXPECT_TRUE(open) << "the form open with the keyboard in the field";
        EXPECT_EQ(warnings(), said) << "said once";
        EXPECT_EQ(stored(c.field).toString().trimmed(), before);
        answers.clear();
        ASSERT_TRUE(editHeader(c.field, QString::fromLatin1(c.known)));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
        EXPECT_EQ(stored(c.field).toString().trimmed(), QString::fromLatin1(c.known).toUpper());
    }
    EXPECT_EQ(dati().LisCli(), QStringLiteral("AC"));
}

} // namespace

// A calculation the person chose not to save at the close ("No") is not
// stored: after the program starts again, with the welcome dialog left
// without a document, the session and a save agree with the stored invoice,
// which stays not calculated with its lines and no figures. The same holds
// when the settings of the last close claim a calculation the store lacks.
TEST_F(CalculatedHeaderTest, ACalculationLeftUnsavedAtTheCloseIsNotStoredLater)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0003"));
    const qint64 numero = session().NrInt();
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("DIFF25"), riga, 2));
    answers.yesNoAnswers = {false}; // not calculated now
    ctrlS();
    ASSERT_EQ(stored("CALCOLATO").toInt(), 0);
    calculate();
    ASSERT_TRUE(session().Calcolato());
    ASSERT_TRUE(session().Modificato());

    const auto restart = [&] {
        answers.clear();
        answers.yesNoCancelAnswers = {false}; // "Vuoi salvare le modifiche?" -> No
        window->close();
        QApplication::processEvents();
        commands = nullptr;
        window.reset();
        drivers.push_back([](QDialog &welcome) { welcome.reject(); });
        start();
        answers.clear();
    };
    const auto storedAsBefore = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(session().Calcolato());
        EXPECT_EQ(scalar(QStringLiteral("SELECT CALCOLATO FROM doct00 WHERE NUMERO = ?1"), {numero}).toInt(), 0);
        EXPECT_NEAR(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble(), 0, 0.001);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {numero}).toInt(), 1);
    };
    restart();
    storedAsBefore("started again");
    answers.yesNoAnswers = {false};
    trigger("FileSalva");
    storedAsBefore("saved after the start");

    // The settings of the last close say "calculated" (a close that wrote
    // them while the figures waited in memory): a save still stores none.
    window->close();
    QApplication::processEvents();
    commands = nullptr;
    window.reset();
    platform::IniFile::update(ws + QStringLiteral("/Tarvello.ini"),
                              [](platform::IniFile &ini) { ini.writeBool(QStringLiteral("Tarvello"), QStringLiteral("Calcolato"), true); });
    drivers.push_back([](QDialog &welcome) { welcome.reject(); });
    start();
    answers.yesNoAnswers = {false};
    trigger("FileSalva");
    storedAsBefore("saved with the settings claiming a calculation");
}
