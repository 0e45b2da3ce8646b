// A cell follows the rule of every field: a refused text in a grid's cell or
// a plain table's number cell is never acted on, whichever way the person
// goes on (Tab, Shift+Tab, Return, a click on the default button, its
// mnemonic): one message, the window open, the keyboard in the cell with
// the value it keeps selected whole, nothing stored. Escape, "Annulla" and
// the close box leave saying nothing.

#include "DataFormFixture.h"
#include "MessageBoxes.h"

#include "platform/ScriptedUserInteraction.h"
#include "tests/support/ModalScripts.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/NumberCellDelegate.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace uitest;

namespace {

enum class Cell { Grid, Table };

// The customers in a grid and a table of amounts with a number column, on a
// dialog whose "Registra" (default, Alt+R) writes the open cell, posts and
// keeps the table's amount, and whose "Annulla" (Alt+A) leaves.
struct CellForm {
    FormData d;
    Table t{d.db};
    DataSource src{&t};
    platform::ScriptedUserInteraction scripted;
    MessageBoxes boxes;
    platform::ScriptedUserInteraction *ui = &scripted;
    QDialog form;
    ui::DBGrid *grid = new ui::DBGrid;
    QTableWidget *table = new QTableWidget(2, 2);
    QPushButton *save = new QPushButton(QStringLiteral("&Registra"));
    QPushButton *cancel = new QPushButton(QStringLiteral("&Annulla"));
    int posts = 0;
    QString keptAmount; // the table's amount, as "Registra" kept it

    explicit CellForm(bool messageBoxes = false)
    {
        if (messageBoxes)
            ui = &boxes;
        t.setTableName("clienti.DBF");
        t.setIndexName("CODICE");
        t.open();
        grid->setUserInteraction(ui);
        grid->setDataSource(&src);
        grid->setColumns({QStringLiteral("CODICE"), QStringLiteral("FIDO")}, {QStringLiteral("Codice"), QStringLiteral("Fido")});
        table->setHorizontalHeaderLabels({QStringLiteral("Voce"), QStringLiteral("Importo")});
        for (int r = 0; r < 2; ++r) {
            table->setItem(r, 0, new QTableWidgetItem(QStringLiteral("voce %1").arg(r + 1)));
            table->setItem(r, 1, new QTableWidgetItem(QStringLiteral("2,50")));
        }
        table->setItemDelegateForColumn(1, new ui::NumberCellDelegate(ui, table));
        save->setDefault(true);
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(grid);
        layout->addWidget(table);
        layout->addWidget(save);
        layout->addWidget(cancel);
        QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
        QObject::connect(save, &QPushButton::clicked, &form, [this] {
            ++posts;
            if (!grid->writeOpenCell())
                return;
            ui::writeOpenCell(*table);
            keptAmount = table->item(0, 1)->text();
            if (ui::runUserAction(ui, [this] {
                    if (t.isEditing())
                        t.post();
                }))
                form.accept();
        });
        form.resize(500, 400);
    }

    QAbstractItemView *view(Cell cell) const { return cell == Cell::Grid ? static_cast<QAbstractItemView *>(grid) : table; }

    // Puts the cursor on the first row's amount and types into it, as a
    // person does: the first key opens the cell's editor.
    void typeInCell(Cell cell, const QString &text)
    {
        QAbstractItemView *v = view(cell);
        v->setFocus();
        QTRY_VERIFY(v->hasFocus());
        v->setCurrentIndex(v->model()->index(0, 1));
        typeText(v, text);
    }

    // The open editor of the cell that has the keyboard, if any.
    QLineEdit *editorIn(Cell cell) const
    {
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editor && view(cell)->isAncestorOf(editor) && view(cell)->currentIndex().column() == 1 ? editor : nullptr;
    }
};

struct CellCase {
    Cell cell;
    const char *name;
    const char *message;
    const char *kept;     // what the cell shows again
    const char *stored;   // what the form keeps of the retyped "1,5"
};

const CellCase cellCases[] = {
    {Cell::Grid, "cella di griglia", "«Fido»: «12a» non è un numero valido.", "1.234,50", "1.5"},
    {Cell::Table, "cella di tabella", "«Importo»: «12a» non è un numero valido.", "2,50", "1,5"},
};

enum class GoOn { Tab, Backtab, Return, ClickDefault, Mnemonic };

const char *named(GoOn how)
{
    switch (how) {
    case GoOn::Tab: return "Tab";
    case GoOn::Backtab: return "Maiusc+Tab";
    case GoOn::Return: return "Invio";
    case GoOn::ClickDefault: return "clic su Registra";
    case GoOn::Mnemonic: return "Alt+R";
    }
    return "";
}

void goOn(CellForm &f, QWidget *keys, GoOn how)
{
    switch (how) {
    case GoOn::Tab: QTest::keyClick(keys, Qt::Key_Tab); break;
    case GoOn::Backtab: QTest::keyClick(keys, Qt::Key_Backtab, Qt::ShiftModifier); break;
    case GoOn::Return: QTest::keyClick(keys, Qt::Key_Return); break;
    case GoOn::ClickDefault: QTest::mouseClick(f.save, Qt::LeftButton); break;
    case GoOn::Mnemonic: QTest::keyClick(keys, Qt::Key_R, Qt::AltModifier); break;
    }
    QApplication::processEvents();
}

QString storedAmount(CellForm &f, Cell cell)
{
    return cell == Cell::Grid ? f.d.stored("C1", "FIDO").toString() : f.keptAmount;
}

} // namespace

TEST(CellRefusal, ARefusedTextInACellIsNeverActedOnAndTheNextKeysReplaceIt)
{
    for (const GoOn how : {GoOn::Tab, GoOn::Backtab, GoOn::Return, GoOn::ClickDefault, GoOn::Mnemonic}) {
        for (const CellCase &c : cellCases) {
            SCOPED_TRACE(testing::Message() << c.name << " «12a», poi " << named(how));
            CellForm f;
            showActive(f.form);
            f.typeInCell(c.cell, QStringLiteral("12a"));
            QLineEdit *editor = f.editorIn(c.cell);
            ASSERT_TRUE(editor);
            ASSERT_EQ(editor->text(), "12a");
            goOn(f, editor, how);
            EXPECT_EQ(f.ui->texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(f.form.isVisible());
            EXPECT_EQ(f.posts, 0);
            // The keyboard stays in the cell, its kept value selected whole.
            QLineEdit *still = f.editorIn(c.cell);
            ASSERT_TRUE(still);
            EXPECT_EQ(still->text(), QString::fromUtf8(c.kept));
            EXPECT_EQ(still->selectedText(), still->text());
            EXPECT_EQ(f.d.stored("C1", "FIDO").toDouble(), 1234.5);
            EXPECT_EQ(f.table->item(0, 1)->text(), "2,50");
            // What is typed next replaces it, and is what the form keeps.
            typeText(still, QStringLiteral("1,5"));
            pressKey(still, Qt::Key_Tab);
            QTest::mouseClick(f.save, Qt::LeftButton);
            EXPECT_EQ(f.form.result(), QDialog::Accepted);
            EXPECT_EQ(f.ui->texts().size(), 1) << f.ui->texts().join(u'|').toStdString();
            EXPECT_EQ(storedAmount(f, c.cell), QString::fromUtf8(c.stored));
        }
    }
}

enum class Leave { ClickCancel, CancelMnemonic, CloseBox };

TEST(CellRefusal, EscapeAnnullaAndTheCloseBoxLeaveACellSayingNothing)
{
    for (const CellCase &c : cellCases) {
        // Escape drops the cell's text alone: the window stays, the cell keeps its value.
        {
            SCOPED_TRACE(testing::Message() << c.name << " «12a», poi Esc");
            CellForm f;
            showActive(f.form);
            f.typeInCell(c.cell, QStringLiteral("12a"));
            ASSERT_TRUE(f.editorIn(c.cell));
            pressKey(f.editorIn(c.cell), Qt::Key_Escape);
            EXPECT_FALSE(f.editorIn(c.cell));
            EXPECT_TRUE(f.form.isVisible());
            EXPECT_TRUE(f.ui->texts().isEmpty()) << f.ui->texts().join(u'|').toStdString();
            EXPECT_EQ(f.grid->datasetModel()->index(0, 1).data(Qt::EditRole).toDouble(), 1234.5);
            EXPECT_EQ(f.table->item(0, 1)->text(), "2,50");
        }
        for (const Leave how : {Leave::ClickCancel, Leave::CancelMnemonic, Leave::CloseBox}) {
            SCOPED_TRACE(testing::Message() << c.name << " «12a», poi "
                                            << (how == Leave::ClickCancel      ? "clic su Annulla"
                                                : how == Leave::CancelMnemonic ? "Alt+A"
                                                                               : "chiusura della finestra"));
            CellForm f;
            showActive(f.form);
            f.typeInCell(c.cell, QStringLiteral("12a"));
            QLineEdit *editor = f.editorIn(c.cell);
            ASSERT_TRUE(editor);
            switch (how) {
            case Leave::ClickCancel: QTest::mouseClick(f.cancel, Qt::LeftButton); break;
            case Leave::CancelMnemonic: QTest::keyClick(editor, Qt::Key_A, Qt::AltModifier); break;
            case Leave::CloseBox: f.form.close(); break;
            }
            QTRY_VERIFY(!f.form.isVisible());
            EXPECT_EQ(f.form.result(), QDialog::Rejected);
            EXPECT_TRUE(f.ui->texts().isEmpty()) << f.ui->texts().join(u'|').toStdString();
            EXPECT_EQ(f.posts, 0);
            f.t.cancel();
            EXPECT_EQ(f.d.stored("C1", "FIDO").toDouble(), 1234.5);
            EXPECT_EQ(f.table->item(0, 1)->text(), "2,50");
        }
    }
}

// With the program's own message box: the box taking the keyboard does not
// close the cell, and once it is answered the keyboard is back in the cell
// with the kept value selected; the click that met the refusal is not acted on.
TEST(CellRefusal, TheRefusalsOwnBoxLeavesTheCellOpenWithTheKeyboard)
{
    for (const GoOn how : {GoOn::Tab, GoOn::ClickDefault}) {
        for (const CellCase &c : cellCases) {
            SCOPED_TRACE(testing::Message() << c.name << " «12a», poi " << named(how));
            CellForm f(true);
            testsupport::ModalScripts modal;
            bool held = false;
            QString shownAfter, selectedAfter;
            modal.scripts.push_back([&](QDialog &dialog) {
                EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isActiveWindow(); }));
                f.typeInCell(c.cell, QStringLiteral("12a"));
                QLineEdit *editor = f.editorIn(c.cell);
                if (!editor) {
                    ADD_FAILURE() << "la cella non si apre";
                    dialog.reject();
                    return;
                }
                goOn(f, editor, how);
                EXPECT_TRUE(QTest::qWaitFor([&] { return f.editorIn(c.cell) != nullptr; }));
                if (QLineEdit *back = f.editorIn(c.cell)) {
                    shownAfter = back->text();
                    selectedAfter = back->selectedText();
                }
                held = f.posts == 0 && dialog.isVisible() && !f.save->isDown();
                dialog.reject();
            });
            modal.scripts.push_back([](QDialog &box) {
                EXPECT_TRUE(QTest::qWaitFor([&box] { return box.isActiveWindow(); }));
                QTest::keyClick(&box, Qt::Key_Return);
            });
            EXPECT_EQ(f.form.exec(), QDialog::Rejected);
            EXPECT_TRUE(held);
            EXPECT_EQ(shownAfter, QString::fromUtf8(c.kept));
            EXPECT_EQ(selectedAfter, shownAfter);
            EXPECT_EQ(f.ui->texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(modal.seen, (QStringList{QString(), QStringLiteral("Avviso")}));
            EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
            f.t.cancel();
            EXPECT_EQ(f.d.stored("C1", "FIDO").toDouble(), 1234.5);
        }
    }
}
