// The figures the line editor and the header show only (worked-out totals,
// the document's number): a click on one gives it the keyboard, so keys
// typed next change nothing anywhere rather than going on into the field
// the person was in before; the figure can be selected and copied; Tab
// passes it by.

#include "HeaderFormFixture.h"

#include "documents/TFRiga.h"
#include "documents/TFTDoc.h"
#include "engine/Field.h"
#include "ui/DBEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTabBar>
#include <QTabWidget>

namespace {

class ShownOnlyFiguresTest : public HeaderFormFixture {
protected:
    // Keys typed as a person types them: into whatever holds the keyboard.
    static void typeOn(QWidget &window, const QString &text)
    {
        for (const QChar c : text) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
            QTest::keyClicks(target, QString(c));
        }
        QApplication::processEvents();
    }
    static void keyOn(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }
    // A click in the middle of a field, as a person points at it.
    static void clickOn(QWidget *field)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        QApplication::processEvents();
    }
    // The field given the keyboard, "250" typed over what it shows.
    static void typeInto(QDialog &form, QLineEdit *edit, const QString &text)
    {
        QApplication::setActiveWindow(&form);
        clickOn(edit);
        edit->selectAll();
        typeOn(form, text);
    }
    // The edits of a form that show a figure only.
    static QList<ui::DBEdit *> shownOnly(QWidget &form)
    {
        QList<ui::DBEdit *> out;
        for (ui::DBEdit *e : form.findChildren<ui::DBEdit *>())
            if (e->isReadOnly() && e->isVisibleTo(&form))
                out << e;
        return out;
    }
    // Tab pressed in the field before each figure: the figures it stops at.
    static QStringList tabbedTo(const QList<ui::DBEdit *> &figures)
    {
        QStringList stops;
        for (ui::DBEdit *figure : figures) {
            QWidget *before = figure->previousInFocusChain();
            while (before != figure && !((before->focusPolicy() & Qt::TabFocus) && before->isVisible()
                                         && before->isEnabled()))
                before = before->previousInFocusChain();
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            QApplication::processEvents();
            if (QApplication::focusWidget() == figure)
                stops << figure->objectName();
        }
        return stops;
    }
    QVariant storedLine(qint64 numero, double riga, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2").arg(QLatin1String(field)),
                      {numero, riga});
    }
    QVariant storedHeader(qint64 numero, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)), {numero});
    }
};

// "Riga di dettaglio": "Prezzo" 250, a click on each figure the editor
// shows ("Costo totale", "Ricavo totale", "Utile / Perdita" ...), "9" after
// each, OK: the price stored is 250 and every figure shows what it showed.
TEST_F(ShownOnlyFiguresTest, TheLineEditorsFiguresTakeTheKeysTypedAfterAClickOnThem)
{
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    QStringList changed, notHeld;
    QString copied;
    QStringList tabbed;
    drivers.push_back([&](QDialog &form) {
        auto &editor = static_cast<documents::TFRiga &>(form);
        ui::DBEdit *price = editor.Edit(QStringLiteral("PREZZO"));
        QList<ui::DBEdit *> figures;
        for (const char *field : {"RICEXT", "SCOEXT", "PREZZO2", "COSTTOT", "UTILE", "UTILEPERC"})
            figures << editor.Edit(QLatin1String(field));
        for (ui::DBEdit *figure : figures) {
            typeInto(form, price, QStringLiteral("250"));
            const QString before = figure->text();
            clickOn(figure);
            typeOn(form, QStringLiteral("9"));
            if (QApplication::focusWidget() != figure)
                notHeld << figure->objectName();
            if (figure->text() != before || price->field()->asFloat() != 250)
                changed << QStringLiteral("%1: %2 -> %3, Prezzo %4")
                               .arg(figure->objectName(), before, figure->text(), price->text());
        }
        // What a figure shows can be selected and copied.
        ui::DBEdit *cost = editor.Edit(QStringLiteral("COSTTOT"));
        clickOn(cost);
        keyOn(form, Qt::Key_A, Qt::ControlModifier);
        keyOn(form, Qt::Key_C, Qt::ControlModifier);
        copied = QGuiApplication::clipboard()->text() == cost->text() ? cost->text() : QString();
        tabbed = tabbedTo(figures);
        click(form, "BitBtn1");
    });
    const QString clipboard = QGuiApplication::clipboard()->text();
    trigger("DocumentoModificaRiga");
    QGuiApplication::clipboard()->setText(clipboard);
    trigger("FileSalva");
    EXPECT_EQ(notHeld, QStringList()) << "figures that took no keyboard on a click";
    EXPECT_EQ(changed, QStringList());
    EXPECT_DOUBLE_EQ(storedLine(numero, riga, "PREZZO").toDouble(), 250);
    EXPECT_FALSE(copied.isEmpty()) << "the figure's text is copied";
    EXPECT_EQ(tabbed, QStringList()) << "Tab passes the figures by";
}

// The header's "Totali": "Spese incasso" 3, a click on a total, "5", Fine:
// the charges stored are 3.
TEST_F(ShownOnlyFiguresTest, TheHeadersTotalsTakeTheKeysTypedAfterAClickOnThem)
{
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("2"), QStringLiteral("C0001"));
    QStringList notHeld, changed, tabbed;
    qsizetype figures = 0;
    drivers.push_back([&](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        QTabBar *tabs = f.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.PageControl1->indexOf(f.TabSheet1)).center());
        QApplication::processEvents();
        ui::DBEdit *charges = f.Edit(QStringLiteral("SPESEBANCA"));
        const QList<ui::DBEdit *> shown = shownOnly(*f.TabSheet1);
        figures = shown.size();
        for (ui::DBEdit *figure : shown) {
            typeInto(form, charges, QStringLiteral("3"));
            const QString before = figure->text();
            clickOn(figure);
            typeOn(form, QStringLiteral("5"));
            if (QApplication::focusWidget() != figure)
                notHeld << figure->objectName();
            if (figure->text() != before || charges->field()->asFloat() != 3)
                changed << QStringLiteral("%1: %2 -> %3, Spese incasso %4")
                               .arg(figure->objectName(), before, figure->text(), charges->text());
        }
        tabbed = tabbedTo(shown);
        click(form, "Fine");
    });
    trigger("FileTestata");
    EXPECT_GE(figures, 5);
    EXPECT_EQ(notHeld, QStringList()) << "figures that took no keyboard on a click";
    EXPECT_EQ(changed, QStringList());
    EXPECT_DOUBLE_EQ(storedHeader(numero, "SPESEBANCA").toDouble(), 3);
    EXPECT_EQ(tabbed, QStringList()) << "Tab passes the figures by";
}

} // namespace
