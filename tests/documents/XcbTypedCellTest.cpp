// A value typed by hand in a cell of the lines grid, the cell left open, and
// the main window closed with the window manager's close box: the program's
// own save question comes up in a real message box, "Sì" (its default,
// taken with Return) stores the value typed; "No", clicked, leaves the
// document as stored.
// Runs on an X server with a window manager (tests/xcb/run-with-wm.sh).

#include "DocumentsFixture.h"
#include "XcbWindows.h"

#include "tests/support/RealInput.h"

namespace {

class XcbTypedCell : public DocumentsFixture {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_INPUT(hands);
        interaction = &boxes;
        DocumentsFixture::SetUp();
    }
    // The main window closed with the window manager's close box: what its
    // message boxes said until it was gone.
    QStringList closeByTheBox()
    {
        QStringList heard;
        if (!hands.closeBox(window.get()))
            return {QStringLiteral("(no window manager to close the window)")};
        EXPECT_TRUE(QTest::qWaitFor([&] {
            heard += hands.takeMessages();
            return !window->isVisible();
        }, 20000)) << "the main window is still open";
        return heard + hands.takeMessages();
    }
    ProgramBoxes boxes{answers};
    testsupport::RealInput hands;
};

TEST_F(XcbTypedCell, AValueTypedInAnOpenCellIsKeptWhenTheCloseBoxIsAnsweredSì)
{
    drivers.push_back([](QDialog &welcome) { click(welcome, "BitBtn2"); });
    start();
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("7"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    trigger("FileSalva");
    hands.takeMessages();
    ASSERT_FALSE(session().Modificato());
    const auto cost = [&] {
        return scalar(QStringLiteral("SELECT COSTUNI FROM docd00 WHERE NUMERO = ?1"), {numero}).toDouble();
    };
    ASSERT_NE(cost(), 20.0);

    ui::DBGrid *grid = window->DBGrid1;
    ASSERT_TRUE(hands.waitActive(window.get()));
    const QModelIndex cell = grid->model()->index(0, grid->datasetModel()->columnOf(QStringLiteral("COSTUNI")));
    hands.click(grid->viewport(), grid->visualRect(cell).center());
    hands.key(Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isCellOpen(); }, 5000));
    hands.key(Qt::Key_Home);
    hands.key(Qt::Key_End, Qt::ShiftModifier);
    hands.type(QStringLiteral("20,00"));
    ASSERT_TRUE(grid->isCellOpen());

    EXPECT_EQ(closeByTheBox(), QStringList{QStringLiteral("Documento modificato. Vuoi salvare le modifiche?")});
    EXPECT_EQ(cost(), 20.0);
}

// A calculation left unsaved and the close box answered "No" by a click in
// the real box: the document stays as stored, and neither the next start nor
// a save after it takes the calculation, whose figures died with the program.
TEST_F(XcbTypedCell, ACalculationLeftWithNoAtTheCloseBoxIsNotStored)
{
    drivers.push_back([](QDialog &welcome) { click(welcome, "BitBtn2"); });
    start();
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0003"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("DIFF25"), riga, 2));
    const QString calcQuestion = QStringLiteral("Documento non calcolato.  Vuoi eseguire il ricalcolo ora?");
    const auto storedAsBefore = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(scalar(QStringLiteral("SELECT CALCOLATO FROM doct00 WHERE NUMERO = ?1"), {numero}).toInt(), 0);
        EXPECT_NEAR(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble(), 0, 0.001);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {numero}).toInt(), 1);
    };
    hands.takeMessages();
    hands.replies = {QStringLiteral("No")};
    trigger("FileSalva");
    EXPECT_EQ(hands.takeMessages(), QStringList{calcQuestion});
    storedAsBefore("saved uncalculated");

    drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); }); // "Ricalcolo documento"
    trigger("CalcoliDocumento");
    ASSERT_TRUE(session().Calcolato());
    ASSERT_TRUE(session().Modificato());
    ASSERT_TRUE(hands.waitActive(window.get()));
    hands.replies = {QStringLiteral("No")};
    EXPECT_EQ(closeByTheBox(), QStringList{QStringLiteral("Documento modificato. Vuoi salvare le modifiche?")});
    storedAsBefore("left with No");

    commands = nullptr;
    window.reset();
    drivers.push_back([](QDialog &welcome) { welcome.reject(); });
    start();
    EXPECT_FALSE(session().Calcolato());
    hands.replies = {QStringLiteral("No")};
    trigger("FileSalva");
    EXPECT_EQ(hands.takeMessages(), QStringList{calcQuestion});
    storedAsBefore("saved after the next start");
}

} // namespace
