// Pictures of the sample plug-in at work, for a person to look at. Runs only
// when TARVELLO_SCREENSHOT_DIR names a folder (tests/plugins/screenshot.sh
// does it under Xvfb); skipped otherwise.

#include "PluginsFixture.h"
#include "tests/support/Settle.h"

#include <QScreen>
#include <QTimer>

namespace {

class PluginScreenshots : public PluginsFixture {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "TARVELLO_SCREENSHOT_DIR not set";
        PluginsFixture::SetUp();
    }
    // The whole screen, so that open menus are in the picture too, once the
    // window shown last is on screen and drawn.
    void saveScreen(const QString &file, QWidget *shown)
    {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown->window()));
        testsupport::settle();
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + file, "PNG")) << file.toStdString();
    }
    QString folder;
};

TEST_F(PluginScreenshots, TheSamplePluginsCommandsInTheMenuAndOnTheDocument)
{
    install(SAMPLE_PLUGIN, QStringLiteral("esempio.tr"));
    installJunk(QStringLiteral("rotto.tr"), QByteArray(3000, '\x01'));
    startWithPlugins();
    window->move(0, 0);
    newDocument(QStringLiteral("PR"), QStringLiteral("7"));
    window->Action(QStringLiteral("EsempioCommentoAnno"))->trigger();
    const QString dir = folder;
    drivers.push_back([dir](QDialog &d) {
        d.move(300, 150);
        clickRow(child<ui::DBGrid>(d, "DBGrid1"), QStringLiteral("CODICE"), QStringLiteral("R36"));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        testsupport::settle();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/plugin-pagamenti.png")));
        click(d, "BitBtn1");
    });
    window->Action(QStringLiteral("EsempioCommentoPagamento"))->trigger();
    QApplication::processEvents();

    // The Servizi menu open, with the plug-in's two items at its end.
    QMenu *services = window->Menu(QStringLiteral("Servizi1"));
    QTimer::singleShot(0, services, [this, services] {
        saveScreen(QStringLiteral("plugin-menu-servizi.png"), services);
        services->close();
    });
    services->exec(window->mapToGlobal(QPoint(400, 30)));
    saveScreen(QStringLiteral("plugin-documento.png"), window.get());
}

} // namespace
