#include "platform/ItalianTranslations.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

// Qt's own texts in Italian, as every program of the suite loads them at
// its start: the menu of a text field and the file dialog.
TEST(ItalianDesktop, TextFieldMenusAndFileDialogsSpeakItalian)
{
    QCoreApplication &app = *QCoreApplication::instance();
    ASSERT_TRUE(platform::LoadItalianTranslations(app))
        << "qtbase_it not found in " << platform::ItalianTranslationFolders().join(", ").toStdString();

    QLineEdit edit;
    edit.setText(QStringLiteral("ROSSI"));
    edit.selectAll();
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("&Copia"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Incolla"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("&Copy")));

    QFileDialog dialog(nullptr, QStringLiteral("Apri"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Cerca in:"));

    // The other tests of this program keep Qt's own texts.
    for (QTranslator *t : app.findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}
