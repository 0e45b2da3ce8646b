/*
 * Drives the progress window both directly and through the progress interface it implements.
 * Showing it sets the caption, the text and a bar from zero to the given maximum, and sets a wait
 * cursor. Steps and positions are clamped to the bar's range. Hiding it removes the override
 * cursor, and repeated shows and hides leave no cursor behind.
 */
#include "shell/TFStatus.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

using shell::TFStatus;

TEST(TFStatus, ShowStepAndHide)
{
    TFStatus status;
    EXPECT_FALSE(status.isVisible());
    EXPECT_TRUE(status.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(status.size(), QSize(371, 64));

    status.ShowProgress(QStringLiteral("Ricalcolo"), QStringLiteral("Articoli in corso ..."), 3);
    EXPECT_TRUE(status.isVisible());
    EXPECT_EQ(status.windowTitle(), "Ricalcolo");
    EXPECT_EQ(status.Label1->text(), "Articoli in corso ...");
    EXPECT_EQ(status.ProgressBar1->minimum(), 0);
    EXPECT_EQ(status.ProgressBar1->maximum(), 3);
    EXPECT_EQ(status.ProgressBar1->value(), 0);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    status.StepProgress(2);
    EXPECT_EQ(status.ProgressBar1->value(), 2);
    // The value is already 2, so adding 5 gives 7, which is held at the maximum of 3.
    status.StepProgress(5); // past the maximum: the bar stays full
    EXPECT_EQ(status.ProgressBar1->value(), 3);
    status.StepProgress(1);
    EXPECT_EQ(status.ProgressBar1->value(), 3);

    // Shown again while visible: caption, text and bar are reset, one cursor only.
    status.ShowProgress(QStringLiteral("Indici"), QStringLiteral("Tabella 1"), 10);
    EXPECT_EQ(status.windowTitle(), "Indici");
    EXPECT_EQ(status.ProgressBar1->value(), 0);
    EXPECT_EQ(status.ProgressBar1->maximum(), 10);

    status.HideProgress();
    EXPECT_FALSE(status.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    status.HideProgress(); // twice: nothing more to restore
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(TFStatus, WorksThroughTheProgressInterface)
{
    TFStatus status;
    platform::IProgress &progress = status;
    progress.showProgress(QStringLiteral("Status"), QStringLiteral("Inizio"), 1000);
    // A thousand single steps reach exactly the maximum of 1000.
    for (int i = 0; i < 1000; ++i)
        progress.stepProgress();
    EXPECT_EQ(status.ProgressBar1->value(), 1000);
    progress.setPosition(400);
    EXPECT_EQ(status.ProgressBar1->value(), 400);
    // A negative position is held at the minimum, 0.
    progress.setPosition(-3);
    EXPECT_EQ(status.ProgressBar1->value(), 0);
    progress.setText(QStringLiteral("Fine"));
    EXPECT_EQ(status.Label1->text(), "Fine");
    EXPECT_FALSE(progress.cancelRequested());
    progress.hideProgress();
    EXPECT_FALSE(status.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
