// The counter-account pickers of the document forms (the type card, the line
// editor, "Fissa contropartita contabile") opening the chart of accounts,
// and the lines grid in line mode: the cells typed into, the pictures turned
// over, and what stays shown only.

#include "DocumentsFixture.h"

#include "documents/LinesGrid.h"
#include "documents/TFRiga.h"
#include "ui/DBEdit.h"

#include <QListWidget>
#include <QPushButton>

namespace {

class LinePickersTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start(); // the sample company's chart of accounts: the invoice type posts on 4000-0001
    }
    // The chart of accounts: it starts on `start`, the person searches a
    // title, the tree goes to the account found, OK takes it.
    Driver pickAccount(const QString &start, const QString &title)
    {
        return [start, title](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Piano dei CONTI"));
            auto *search = child<QLineEdit>(d, "ComboEdit1");
            EXPECT_EQ(search->text(), start);
            search->setFocus();
            search->selectAll();
            QTest::keyClicks(search, title);
            QTest::keyClick(search, Qt::Key_Return);
            EXPECT_GE(child<QListWidget>(d, "ListBox1")->count(), 1);
            click(d, "BitBtn4");
            EXPECT_EQ(d.result(), QDialog::Accepted);
        };
    }
    QString lineField(const char *field)
    {
        return tmp().Documento->fieldByName(QLatin1String(field)).asString().trimmed();
    }
    // The grid cell of a line's field.
    QModelIndex cell(double riga, const char *field)
    {
        ui::DBGrid *grid = window->DBGrid1;
        const int rigaColumn = grid->datasetModel()->columnOf(QStringLiteral("RIGA"));
        const int column = grid->datasetModel()->columnOf(QLatin1String(field));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, rigaColumn).data(Qt::EditRole).toDouble() == riga)
                return grid->model()->index(row, column);
        return {};
    }
    void clickCell(const QModelIndex &index)
    {
        ui::DBGrid *grid = window->DBGrid1;
        ASSERT_TRUE(index.isValid());
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QApplication::processEvents();
    }
    // A person clicks the cell, presses F2, types and presses Enter.
    void typeInCell(double riga, const char *field, const QString &text)
    {
        ui::DBGrid *grid = window->DBGrid1;
        clickCell(cell(riga, field));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        QApplication::processEvents();
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        if (!editor) {
            QTest::keyClicks(grid, text); // no cell editor: the keys reach the grid
            return;
        }
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view closes the editor, then the line is posted.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    double number(double riga, const char *field)
    {
        return cell(riga, field).data(Qt::EditRole).toDouble();
    }
};

TEST_F(LinePickersTest, TheCounterAccountFieldsOpenTheChartOfAccounts)
{
    // The type card's counter-account: the picker fills it, OK stores it.
    drivers.push_back([](QDialog &chooser) {
        EXPECT_TRUE(clickType(chooser, QStringLiteral("FA")));
        click(chooser, "Modifica");
        click(chooser, "BitBtn2");
    });
    drivers.push_back([](QDialog &card) {
        click(card, "BtnCsp");
        EXPECT_EQ(child<QLineEdit>(card, "EditCsp")->text(), QStringLiteral("4000-0002"));
        click(card, "BitBtn1");
    });
    drivers.push_back(pickAccount(QStringLiteral("4000-0001"), QStringLiteral("PRESTAZIONI")));
    EXPECT_FALSE(commands->NewDocumentDialog());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CSP FROM DOC00 WHERE DOC = 'FA'")).toString(), QStringLiteral("4000-0002"));

    // A new invoice's lines take the type's counter-account; the line editor's
    // picker starts on it and changes it.
    newDocument(QStringLiteral("FA"), QStringLiteral("5"));
    EXPECT_EQ(session().ControPartita().trimmed(), QStringLiteral("4000-0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 1));
    tmp().Documento->first();
    drivers.push_back([](QDialog &editor) {
        auto &e = static_cast<documents::TFRiga &>(editor);
        click(editor, "BtnConto");
        EXPECT_EQ(e.Edit(QStringLiteral("CSP"))->text(), QStringLiteral("3000-0001"));
        click(editor, "BitBtn1");
    });
    drivers.push_back(pickAccount(QStringLiteral("4000-0002"), QStringLiteral("MERCI C/ACQUISTI")));
    trigger("DocumentoModificaRiga");
    tmp().Documento->first();
    EXPECT_EQ(lineField("CSP"), QStringLiteral("3000-0001"));
    tmp().Documento->last();
    EXPECT_EQ(lineField("CSP"), QStringLiteral("4000-0002"));

    // "Fissa contropartita contabile": its chooser fills the key, OK sets every line.
    drivers.push_back([](QDialog &tool) {
        EXPECT_EQ(tool.windowTitle(), QStringLiteral("Fissa contropartita contabile"));
        EXPECT_TRUE(child<QPushButton>(tool, "BtnConto")->isEnabled());
        click(tool, "BtnConto");
        EXPECT_EQ(child<QLineEdit>(tool, "EditConto")->text(), QStringLiteral("3000-0001"));
        click(tool, "BitBtn1");
    });
    drivers.push_back(pickAccount(QString(), QStringLiteral("MERCI C/ACQUISTI")));
    trigger("DocumentoFissaCausaleContabile");
    for (tmp().Documento->first(); !tmp().Documento->eof(); tmp().Documento->next())
        EXPECT_EQ(lineField("CSP"), QStringLiteral("3000-0001"));
    EXPECT_TRUE(session().Modificato());

    // Typed by hand: an account the chart lacks is refused with the window
    // open; one typed in another form is taken as the chart writes it.
    bool stayedOpen = false;
    drivers.push_back([&](QDialog &tool) {
        QLineEdit *account = child<QLineEdit>(tool, "EditConto");
        account->setText(QStringLiteral("2027"));
        click(tool, "BitBtn1");
        stayedOpen = tool.isVisible() && tool.result() != QDialog::Accepted;
        account->setText(QStringLiteral(" 4000-0002 "));
        click(tool, "BitBtn1");
    });
    answers.clear();
    trigger("DocumentoFissaCausaleContabile");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("«Contropartita contabile»: «2027» non è nella «Lista conti».")});
    for (tmp().Documento->first(); !tmp().Documento->eof(); tmp().Documento->next())
        EXPECT_EQ(lineField("CSP"), QStringLiteral("4000-0002"));
}

TEST_F(LinePickersTest, TheLineGridTakesNumbersCostsAndCounterAccountsTypedInLineMode)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 3));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 2));
    session().SetCalcolato(true);
    session().SetModificato(false);
    const QString description = cell(100, "DESCRIZION").data().toString();

    // Unit cost with a comma, counter-account in upper case, posted at once.
    typeInCell(100, "COSTUNI", QStringLiteral("2,5"));
    EXPECT_NEAR(number(100, "COSTUNI"), 2.5, 1e-9);
    EXPECT_NEAR(number(100, "COSTTOT"), 7.5, 1e-9);
    EXPECT_EQ(tmp().Documento->state(), engine::Dataset::State::Browse) << answers.texts().join('|').toStdString();
    EXPECT_TRUE(session().Modificato());
    EXPECT_FALSE(session().Calcolato());
    // The counter-account, which the calculation does not read, leaves a
    // calculated document calculated.
    session().SetCalcolato(true);
    typeInCell(100, "CSP", QStringLiteral("3000-0001"));
    EXPECT_EQ(cell(100, "CSP").data().toString().trimmed(), QStringLiteral("3000-0001"));
    EXPECT_TRUE(session().Calcolato());
    typeInCell(200, "CSP", QStringLiteral(" 4000-0002 "));
    EXPECT_EQ(cell(200, "CSP").data().toString().trimmed(), QStringLiteral("4000-0002"));

    // A total cost typed stays: the unit cost follows it.
    typeInCell(200, "COSTTOT", QStringLiteral("30"));
    EXPECT_NEAR(number(200, "COSTTOT"), 30, 1e-9);
    EXPECT_NEAR(number(200, "COSTUNI"), 15, 1e-9);

    // Without a quantity a total cost cannot be kept: refused, the line as it was.
    double comment = -1;
    ASSERT_TRUE(commands->InsertCommentLine(QStringLiteral("NOTA"), comment));
    typeInCell(comment, "COSTTOT", QStringLiteral("5"));
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Con quantità zero il costo totale non può essere diverso da zero.")});
    EXPECT_NEAR(number(comment, "COSTTOT"), 0, 1e-9);
    EXPECT_EQ(tmp().Documento->state(), engine::Dataset::State::Browse);
    // The keyboard stays in the refused cell, which shows its value again
    // selected whole, to be typed over.
    auto *refused = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(refused, nullptr) << "the keyboard stays in the refused cell";
    EXPECT_NE(refused->text(), QStringLiteral("5"));
    EXPECT_EQ(refused->selectedText(), refused->text());
    answers.clear();

    // The columns shown only take nothing typed.
    typeInCell(100, "DESCRIZION", QStringLiteral("X"));
    typeInCell(100, "QTA", QStringLiteral("9"));
    EXPECT_EQ(cell(100, "DESCRIZION").data().toString(), description);
    EXPECT_NEAR(number(100, "QTA"), 3, 1e-9);
    EXPECT_EQ(lines().size(), 3);

    // A line renumbered moves in the grid.
    typeInCell(200, "RIGA", QStringLiteral("50"));
    EXPECT_TRUE(lines().first().startsWith(QStringLiteral("50 Magazzino"))) << lines().join('|').toStdString();
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// A key that leaves an open cell of the last line (Down, Insert, Up) writes
// it at once: the line is posted and the running total is right as soon as
// the key is handled. Escape in the cell puts it back, the total with it.
TEST_F(LinePickersTest, KeysLeavingAnOpenCellOfTheLastLineWriteItAndTheTotalFollowsAtOnce)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("3"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 3));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 2));
    ui::DBGrid *grid = window->DBGrid1;
    const QString total = commands->TotalText();
    // A person clicks the last line's unit cost, types, and leaves the cell open.
    auto openAndType = [&](const QString &text) {
        clickCell(cell(200, "COSTUNI"));
        grid->setFocus();
        QTest::keyClicks(grid, text.left(1));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != grid) << "the cell opened";
        QTest::keyClicks(editor, text.mid(1));
        EXPECT_NE(commands->TotalText(), total) << "the line being changed is out of the total meanwhile";
    };
    const struct {
        Qt::Key key;
        const char *typed;
        double cost;
    } cases[] = {{Qt::Key_Down, "2,5", 2.5}, {Qt::Key_Insert, "4", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        openAndType(QString::fromLatin1(c.typed));
        QTest::keyClick(QApplication::focusWidget(), c.key);
        // Right after the key, before anything else runs.
        EXPECT_EQ(commands->TotalText(), total);
        EXPECT_EQ(tmp().Documento->state(), engine::Dataset::State::Browse);
        EXPECT_NEAR(number(200, "COSTUNI"), c.cost, 1e-9);
        EXPECT_EQ(QApplication::focusWidget(), grid) << "the cell closed";
        QApplication::processEvents();
        EXPECT_EQ(lines().size(), 2) << "no line added by the grid";
    }
    EXPECT_TRUE(session().Modificato());

    // Escape inside the cell: the cost as it was, the line and total too.
    openAndType(QStringLiteral("9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(commands->TotalText(), total);
    EXPECT_EQ(tmp().Documento->state(), engine::Dataset::State::Browse);
    EXPECT_NEAR(number(200, "COSTUNI"), 4, 1e-9);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
}

// Tab in an open cell writes it and goes on to the next cell of the same
// line, Shift+Tab to the one before: the keyboard stays in the grid and the
// next keys typed land on that line.
TEST_F(LinePickersTest, TabInAnOpenCellWritesItAndMovesAlongTheSameLine)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("4"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 3));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 2));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 4));
    ui::DBGrid *grid = window->DBGrid1;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto column = [grid](const char *field) { return grid->datasetModel()->columnOf(QLatin1String(field)); };
    // Keys go where the keyboard is, one at a time, as a person types them.
    const auto type = [](const QString &text) {
        for (const QChar c : text) {
            QWidget *target = QApplication::focusWidget();
            ASSERT_TRUE(target) << "the keyboard went nowhere";
            QTest::keyClicks(target, QString(c));
        }
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_TRUE(target) << "the keyboard went nowhere";
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    };
    const auto onCell = [&](double line, const char *field) {
        const QModelIndex current = grid->currentIndex();
        EXPECT_EQ(current.row(), cell(line, field).row()) << "the line stays";
        EXPECT_EQ(current.column(), column(field));
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == grid || (focus && grid->isAncestorOf(focus))) << "the keyboard stays in the grid";
    };

    clickCell(cell(200, "COSTUNI"));
    grid->setFocus();
    type(QStringLiteral("2,5"));
    press(Qt::Key_Tab);
    onCell(200, "COSTTOT");
    EXPECT_NEAR(number(200, "COSTUNI"), 2.5, 1e-9);
    type(QStringLiteral("30"));
    press(Qt::Key_Tab);
    onCell(200, "UTILE");
    EXPECT_NEAR(number(200, "COSTTOT"), 30, 1e-9);
    EXPECT_NEAR(number(200, "COSTUNI"), 15, 1e-9);

    // Back with Shift+Tab, and a cost typed there.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    onCell(200, "COSTTOT");
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    onCell(200, "COSTUNI");
    type(QStringLiteral("4"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    onCell(200, "PREZZO2");
    EXPECT_NEAR(number(200, "COSTUNI"), 4, 1e-9);
    EXPECT_NEAR(number(200, "COSTTOT"), 8, 1e-9);
    // The other lines kept their costs.
    EXPECT_NE(number(100, "COSTUNI"), 4);
    EXPECT_NE(number(300, "COSTUNI"), 4);
    EXPECT_EQ(tmp().Documento->state(), engine::Dataset::State::Browse);
    EXPECT_TRUE(session().Modificato());
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();

    // A refused text keeps the keyboard in its open cell, which shows the
    // value it keeps selected whole, so that the next keys replace it.
    double comment = -1;
    ASSERT_TRUE(commands->InsertCommentLine(QStringLiteral("NOTA"), comment));
    clickCell(cell(comment, "COSTTOT"));
    grid->setFocus();
    type(QStringLiteral("5"));
    press(Qt::Key_Tab);
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Con quantità zero il costo totale non può essere diverso da zero.")});
    auto *open = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(open && grid->isAncestorOf(open)) << "the cell stays open";
    EXPECT_EQ(open->text(), cell(comment, "COSTTOT").data().toString()); // as the cell shows it
    EXPECT_EQ(open->text(), QStringLiteral("0,00"));
    EXPECT_EQ(open->selectedText(), open->text());
    EXPECT_EQ(grid->currentIndex(), cell(comment, "COSTTOT"));
    press(Qt::Key_Escape);
    EXPECT_NEAR(number(comment, "COSTTOT"), 0, 1e-9);
}

TEST_F(LinePickersTest, TheLinePicturesTurnOverOnAClickOrTheSpaceBarInLineModeOnly)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("2"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 1));
    const double total = session().TotIpo();
    const double second = number(200, "PREZZO2");
    const auto flag = [this](double r, const char *field) {
        return cell(r, field).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    for (const char *field : {"NOCALC", "NOPRINT", "FIX"}) {
        const bool before = flag(200, field);
        clickCell(cell(200, field));
        EXPECT_NE(flag(200, field), before) << field;
        EXPECT_EQ(flag(100, field), before) << field << ": only the line clicked";
        QTest::keyClick(window->DBGrid1, Qt::Key_Space);
        QApplication::processEvents();
        EXPECT_EQ(flag(200, field), before) << field;
    }
    // A line left out of the calculation leaves the running total.
    clickCell(cell(200, "NOCALC"));
    EXPECT_NEAR(session().TotIpo(), total - second, 1e-9);

    // In selection mode a click selects rows and changes nothing; a document
    // set read-only changes nothing either, and says why.
    trigger("DocumentoBloccaSblocca");
    clickCell(cell(100, "NOPRINT"));
    typeInCell(100, "COSTUNI", QStringLiteral("7"));
    EXPECT_FALSE(flag(100, "NOPRINT"));
    EXPECT_NE(number(100, "COSTUNI"), 7);
    trigger("DocumentoBloccaSblocca");
    trigger("FileSolaLettura");
    answers.clear();
    clickCell(cell(100, "NOPRINT"));
    typeInCell(100, "COSTUNI", QStringLiteral("7"));
    EXPECT_FALSE(flag(100, "NOPRINT"));
    EXPECT_NE(number(100, "COSTUNI"), 7);
    EXPECT_TRUE(warnings().contains(
        QStringLiteral("Documento impostato a sola lettura.\rPer continuare togliere tale impostazione.")));
}

// The counter-account of a line takes only an account of the chart, in the
// chart's form, whether typed in the grid's cell or in the line editor: any
// other is refused naming the field and the account, the cell or the editor
// staying open on it and the line keeping its account.
TEST_F(LinePickersTest, TheCounterAccountOfALineTakesOnlyAnAccountOfTheChart)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("7"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 3));
    const QString before = cell(100, "CSP").data().toString().trimmed();
    ASSERT_FALSE(before.isEmpty());
    // The customers' sottoconto with a ledger account of its own.
    db().exec(QStringLiteral("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, Descr) VALUES "
                             "('1200', '0001', 'C0001', '1200-0001-C0001', 'ROSSI')"));
    const struct {
        const char *typed, *stored; // stored null: refused
        const char *refusal = nullptr; // the refusal of an account that takes no postings
    } cases[] = {{" BIANCO", nullptr},
                 {"4000-00", nullptr},
                 {"4000", nullptr, "«Contropartita»: «4000» è un conto e non accetta registrazioni: indicare un suo sottoconto."},
                 {"1200-0001", nullptr,
                  "«Contropartita»: il sottoconto «1200-0001» ha dei partitari e non accetta registrazioni: indicare un suo partitario."},
                 {" 3000-0002", "3000-0002"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        answers.clear();
        const QString was = cell(100, "CSP").data().toString().trimmed();
        typeInCell(100, "CSP", QString::fromUtf8(c.typed));
        if (c.stored) {
            EXPECT_EQ(cell(100, "CSP").data().toString().trimmed(), QString::fromUtf8(c.stored));
            EXPECT_TRUE(warnings().isEmpty()) << warnings().join('|').toStdString();
            continue;
        }
        EXPECT_EQ(warnings(), QStringList{c.refusal ? QString::fromUtf8(c.refusal)
                                                    : QStringLiteral("«Contropartita»: «%1» non è nella «Lista conti».")
                                                          .arg(QString::fromUtf8(c.typed).trimmed())});
        EXPECT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr) << "the keyboard stays in the cell";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(cell(100, "CSP").data().toString().trimmed(), was);
    }

    // The line editor: refused with the window open, then taken in the chart's form.
    answers.clear();
    bool stayedOpen = false;
    drivers.push_back([&](QDialog &editor) {
        ui::DBEdit *csp = static_cast<documents::TFRiga &>(editor).Edit(QStringLiteral("CSP"));
        csp->setFocus();
        csp->selectAll();
        QTest::keyClicks(csp, QStringLiteral("bianco"));
        click(editor, "BitBtn1");
        stayedOpen = editor.isVisible() && editor.result() != QDialog::Accepted;
        csp->selectAll();
        QTest::keyClicks(csp, QStringLiteral("4000-0001"));
        click(editor, "BitBtn1");
    });
    tmp().Documento->first();
    trigger("DocumentoModificaRiga");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("«Contropartita contabile»: «BIANCO» non è nella «Lista conti».")});
    tmp().Documento->first();
    EXPECT_EQ(lineField("CSP"), QStringLiteral("4000-0001"));
}

} // namespace
