#include "platform/ItalianTranslations.h"

#include "archive/DialogTexts.h"
#include "archive/TArchiver.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/TempDir.h"
#include "ui/ItalianStart.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTreeView>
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
    // The other tests of this program keep the locale they had and Qt's own texts.
    testsupport::LocaleGuard locale;
    struct Translations {
        QCoreApplication &app;
        ~Translations()
        {
            for (QTranslator *t : app.findChildren<QTranslator *>()) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
        }
    } translations{app};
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

    EXPECT_EQ(QLocale().name(), QStringLiteral("it_IT"));
}

// A program's start, under the C locale: the default locale becomes Italian,
// the file dialog (Qt's own, opened as the programs open it) shows each
// file's size, type and date in Italian, and the archive engine, left to
// choose, still speaks the system's language. Printed one item a line.
TARVELLO_CHILD(italianStart)
{
    Q_UNUSED(args)
    ui::StartInItalian(*qApp);
    testsupport::TempDir dir;
    const QDateTime at(QDate(2026, 12, 15), QTime(10, 30));
    const std::pair<const char *, QByteArray> files[] = {
        {"nota.txt", QByteArray(3000, 'a')}, {"logo.png", QByteArray("\x89PNG\r\n\x1a\n", 8)}, {"dati.zzq", "\x01"}};
    for (const auto &[name, bytes] : files) {
        QFile f(dir.file(QLatin1String(name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush() ||
            !f.setFileTime(at, QFileDevice::FileModificationTime))
            return 2;
    }
    QStringList out{QLocale().name(), QLocale::system().name()};
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &dialog) {
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view)
            return;
        QAbstractItemModel *model = view->model();
        const QModelIndex root = view->rootIndex();
        // The dialog reads the folder and the files' details in the background.
        (void)QTest::qWaitFor(
            [&] {
                bool all = model->rowCount(root) == 3;
                for (int r = 0; all && r < 3; ++r)
                    all = !model->index(r, 2, root).data().toString().isEmpty();
                return all;
            },
            10000);
        for (int c = 0; c < 4; ++c)
            out << model->headerData(c, Qt::Horizontal).toString();
        QStringList rows;
        for (int r = 0; r < model->rowCount(root); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << model->index(r, c, root).data().toString();
            rows << cells.join(u'|');
        }
        rows.sort();
        out << rows;
        dialog.reject();
    });
    QFileDialog::getSaveFileName(nullptr, QStringLiteral("Salva con nome"), dir.file(QStringLiteral("Documento.pdf")));
    archive::TArchiver archiver;
    out << archive::DialogTexts::current().yes;
    std::fputs((out.join(u'\n') + u'\n').toUtf8().constData(), stdout);
    return 0;
}

TEST(ItalianDesktop, AProgramStartedUnderTheCLocaleWorksInItalianButTheArchiveFollowsTheSystem)
{
    QProcess p;
    p.setProcessEnvironment(testsupport::cLocaleEnvironment());
    p.start(testsupport::selfPath(), {QStringLiteral("--child"), QStringLiteral("italianStart")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList said = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    const QStringList expected{
        QStringLiteral("it_IT"),
        QStringLiteral("C"),
        QStringLiteral("Nome"),
        QStringLiteral("Dimensione"),
        QStringLiteral("Tipo"),
        QStringLiteral("Data di modifica"),
        QStringLiteral("dati.zzq|1 byte|Sconosciuto|15/12/26 10:30"),
        QStringLiteral("logo.png|8 byte|Immagine PNG|15/12/26 10:30"),
        QStringLiteral("nota.txt|2,93 KiB|Documento in testo semplice|15/12/26 10:30"),
        QStringLiteral("&Yes"),
    };
    EXPECT_EQ(said.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}
