#include "ui/ScreenFit.h"

#include "tests/support/Settle.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QThread>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using testsupport::settle;

// Windows watched by the screen fit stay inside the screen's free area:
// too wide, too tall, placed past an edge, or grown by their own show
// handler after they were placed.
TEST(ScreenFit, WindowsOpenInsideTheScreenWhateverTheirSizeAndPlace)
{
    std::unique_ptr<ui::ScreenFit> fit(ui::ScreenFit::install(*qApp));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *name;
        QRect placed;
        QSize grownAfterShowing; // empty: not grown
    };
    const Case cases[] = {
        {"too wide", QRect(300, 100, area.width() + 300, 200), {}},
        {"too tall", QRect(10, 10, 300, area.height() + 200), {}},
        {"past the right edge", QRect(area.right() - 100, 50, 400, 300), {}},
        {"above and left", QRect(-200, -150, 400, 300), {}},
        {"grown once shown", QRect(area.width() / 2, 40, 300, 200), QSize(area.width() - 20, 250)},
    };
    for (const Case &c : cases) {
        QDialog d;
        auto *layout = new QVBoxLayout(&d);
        auto *esci = new QPushButton(QStringLiteral("Esci"), &d);
        layout->addStretch();
        layout->addWidget(esci, 0, Qt::AlignRight);
        d.setGeometry(c.placed);
        d.show();
        if (c.grownAfterShowing.isValid())
            d.resize(c.grownAfterShowing);
        // Fitted once the screen fit has had its turn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(d.frameGeometry()); })) << c.name;
        EXPECT_TRUE(area.contains(QRect(esci->mapToGlobal(QPoint(0, 0)), esci->size()))) << c.name;
        if (c.grownAfterShowing.isValid()) {
            EXPECT_EQ(d.width(), c.grownAfterShowing.width()) << c.name; // fits: kept, only moved
        }
    }
}

// A window whose own show handler takes long (a form that loads its data
// there) is placed by the window manager well after its showing: that first
// placement is still brought inside the screen, a later move is not.
TEST(ScreenFit, TheFirstPlacementAfterASlowShowingIsFittedToo)
{
    std::unique_ptr<ui::ScreenFit> fit(ui::ScreenFit::install(*qApp));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog d;
    d.resize(std::min(900, area.width() - 40), std::min(560, area.height() - 40));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    settle();
    QThread::msleep(1200); // the show handler's work, before the window manager's turn
    const QPoint placed(area.width() / 4, area.bottom() - d.height() / 2);
    d.move(placed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(d.frameGeometry()); }))
        << d.frameGeometry().y() << " + " << d.frameGeometry().height();
    settle();

    // Moved again later, by the person: left where it was put.
    QThread::msleep(1200); // the time the window manager has for placing, gone by
    d.move(placed);
    settle();
    EXPECT_EQ(d.pos(), placed);
}

// A window is at least as wide as its title needs (the title in the bold
// application font and the title bar's buttons), a message box too, also
// when its title changes once shown; never wider than the screen.
TEST(ScreenFit, WindowsAreAsWideAsTheirTitle)
{
    std::unique_ptr<ui::ScreenFit> fit(ui::ScreenFit::install(*qApp));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QFont bold = QApplication::font();
    bold.setBold(true);
    const auto need = [&](const QWidget &w) {
        return std::min(QFontMetrics(bold).horizontalAdvance(w.windowTitle()) + 90, area.width());
    };
    const QString titles[] = {QStringLiteral("Gestione anno contabile"),
                              QStringLiteral("Creazione parametri di un nuovo listino:"),
                              QString(120, QLatin1Char('W'))}; // wider than the screen
    for (const QString &title : titles) {
        QDialog d;
        d.setWindowTitle(title);
        auto *layout = new QVBoxLayout(&d);
        layout->addWidget(new QPushButton(QStringLiteral("OK"), &d));
        d.resize(120, 60);
        d.show();
        // Widened once the screen fit has had its turn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.frameGeometry().width() >= need(d); }))
            << d.frameGeometry().width() << " < " << need(d) << ": " << title.toStdString();
        EXPECT_TRUE(area.contains(d.frameGeometry())) << title.toStdString();

        // A message box sizes itself again after its showing: widened all the same.
        QMessageBox box;
        box.setText(QStringLiteral("No"));
        box.setWindowTitle(title);
        box.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.frameGeometry().width() >= need(box); }))
            << "message box: " << box.frameGeometry().width() << " < " << need(box) << ": " << title.toStdString();
        settle();
        EXPECT_GE(box.frameGeometry().width(), need(box)) << "message box, settled: " << title.toStdString();
    }
    QDialog renamed;
    renamed.resize(120, 60);
    renamed.setWindowTitle(QStringLiteral("Lista"));
    renamed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&renamed));
    renamed.setWindowTitle(QStringLiteral("Movimenti della settimana dal 14/12/2026 al 20/12/2026"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return renamed.frameGeometry().width() >= need(renamed); }))
        << renamed.frameGeometry().width() << " < " << need(renamed);
}

// A dialog or a message opens centred over the window it belongs to, every
// time: a form used again, and a message whose box would start at the
// screen's corner, inside the screen's area moved there by the fit.
TEST(ScreenFit, DialogsAndMessagesOpenCentredOverTheirWindowEveryTime)
{
    std::unique_ptr<ui::ScreenFit> fit(ui::ScreenFit::install(*qApp));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(area.left() + 40, area.top() + 30, area.width() / 2, area.height() / 2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDialog form(&window);
    new QVBoxLayout(&form);
    form.layout()->addWidget(new QPushButton(QStringLiteral("Registra e esci"), &form));
    const auto centred = [&](const QWidget &d) {
        const QPoint off = d.frameGeometry().center() - window.frameGeometry().center();
        return std::abs(off.x()) <= 16 && std::abs(off.y()) <= 48;
    };
    const struct {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> make; // null: the form again
    } uses[] = {
        {"the form", nullptr},
        {"the form again", nullptr},
        {"a message starting above the area",
         [&] {
             auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Attenzione"),
                                                      QStringLiteral("Partita Iva non corretta."), QMessageBox::Ok,
                                                      &window);
             box->move(area.left(), area.top() - 20);
             box->setAttribute(Qt::WA_Moved, false); // no place of its own
             return box;
         }},
    };
    for (const auto &use : uses) {
        std::unique_ptr<QDialog> own = use.make ? use.make() : nullptr;
        QDialog &d = own ? *own : form;
        d.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.isVisible() && centred(d); }, 1000))
            << use.name << " at " << d.frameGeometry().x() << "," << d.frameGeometry().y();
        d.hide();
    }
}
