#include "ui/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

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
        QTest::qWait(20);
        EXPECT_TRUE(area.contains(d.frameGeometry())) << c.name;
        EXPECT_TRUE(area.contains(QRect(esci->mapToGlobal(QPoint(0, 0)), esci->size()))) << c.name;
        if (c.grownAfterShowing.isValid())
            EXPECT_EQ(d.width(), c.grownAfterShowing.width()) << c.name; // fits: kept, only moved
    }
}
