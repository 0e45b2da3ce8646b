/*
 * Tests the splash window. When the given folder has no splash.jpg, or one that cannot be read as
 * a picture, the window reports "Immagine logo non trovata." through the scripted interaction and
 * shows a drawn picture scaled to its label. A readable splash.jpg is shown at its own size with
 * no message. The progress bar runs from 0 to 9.
 */
#include "shell/Splash.h"

#include "platform/ScriptedUserInteraction.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

using shell::TFSplash;

TEST(TFSplash, SaysAMissingSplashFileAndDrawsItsPicture)
{
    testsupport::TempDir dir;
    platform::ScriptedUserInteraction ui;
    // The third argument is the version text, the same one later given to DrawnPicture.
    TFSplash splash(dir.path(), &ui, QStringLiteral("1.2.3"));
    splash.FormShow();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.windowTitle(), "Tarvello ...");
    ASSERT_FALSE(splash.Image1->pixmap().isNull());
    EXPECT_EQ(splash.Image1->pixmap().size(), splash.Image1->size());
    EXPECT_EQ(ui.texts(), QStringList{"Immagine logo non trovata."});

    // The picture is not blank: the sky at the top differs from the hills below.
    const QImage picture = TFSplash::DrawnPicture(QStringLiteral("1.2.3")).toImage();
    EXPECT_NE(picture.pixel(5, 5), picture.pixel(5, picture.height() - 5));

    EXPECT_EQ(splash.ProgressBar1->minimum(), 0);
    EXPECT_EQ(splash.ProgressBar1->maximum(), 9);
    // Twelve steps are three more than the range holds, yet the value ends at 9, so Step stops at
    // the maximum.
    for (int i = 0; i < 12; ++i)
        splash.Step();
    EXPECT_EQ(splash.ProgressBar1->value(), 9);
}

TEST(TFSplash, LoadsSplashJpgAndReportsOneItCannotRead)
{
    testsupport::TempDir dir;
    platform::ScriptedUserInteraction ui;
    QImage logo(64, 32, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(dir.file(QStringLiteral("splash.jpg")), "JPG"));
    {
        TFSplash splash(dir.path(), &ui);
        splash.FormShow();
        EXPECT_EQ(splash.Image1->pixmap().size(), QSize(64, 32));
        EXPECT_TRUE(ui.shown.isEmpty());
    }

    QFile bad(dir.file(QStringLiteral("splash.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a picture");
    bad.close();
    TFSplash splash(dir.path(), &ui);
    splash.FormShow();
    // The interaction is shared with the first half, which showed nothing, so exactly one message
    // means the unreadable file alone caused it.
    EXPECT_EQ(ui.texts(), QStringList{"Immagine logo non trovata."});
    EXPECT_FALSE(splash.Image1->pixmap().isNull()); // the drawn one
}
