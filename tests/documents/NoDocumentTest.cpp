// The program without an open document: the first start offers the
// new-document chooser with nothing said before it, and each command that
// works on the open document says that one is needed.

#include "DocumentsFixture.h"

#include "platform/IniFile.h"

TEST_F(DocumentsFixture, TheFirstStartOffersTheChooserUnwarnedAndCommandsNeedingADocumentSaySo)
{
    QStringList before;
    QString caption;
    drivers.push_back([&](QDialog &chooser) {
        before = warnings();
        caption = chooser.windowTitle();
        click(chooser, "BitBtn2");
    });
    start();
    EXPECT_EQ(caption, QStringLiteral("Nuovo documento"));
    EXPECT_TRUE(before.isEmpty()) << before.join('|').toStdString();
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join('|').toStdString();
    ASSERT_EQ(session().NrInt(), -1);

    const QStringList needed{QStringLiteral("Creare un nuovo documento prima di proseguire.")};
    for (const char *name : {"FileSalva", "FileTestata", "FileSolaLettura", "DocumentoTrasforma", "CalcoliDocumento",
                             "CalcoliTotalizzaRighe", "CalcoliAccorpaDocumento"}) {
        answers.clear();
        trigger(name);
        EXPECT_EQ(warnings(), needed) << name;
    }
}

TEST_F(DocumentsFixture, WithoutADocumentTheCaptionIsTheProgramsNameAlsoAtTheNextStart)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    ASSERT_EQ(session().NrInt(), -1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarvello"));

    // Closed as it is, and closed after the open document was let go (leaving
    // a data folder does that), which leaves no name at all.
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo);
        if (letGo)
            session().SetNomeFile(QString());
        ASSERT_TRUE(window->close());
        commands = nullptr;
        window.reset();
        if (letGo) {
            EXPECT_EQ(platform::IniFile(ws + QStringLiteral("/Tarvello.ini"))
                          .readString(QStringLiteral("Tarvello"), QStringLiteral("NomeFile"), QStringLiteral("?")),
                      QString());
        }
        QStringList offered;
        drivers.push_back([&](QDialog &d) {
            offered << d.objectName();
            d.reject();
        });
        start();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarvello")) << offered.join('|').toStdString();
    }
}
