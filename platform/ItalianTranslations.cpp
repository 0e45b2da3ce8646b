#include "platform/ItalianTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

namespace {

// Texts of Qt that its Italian catalogue lacks: the kinds of entry that the
// file dialogs show in their "Tipo" column.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static const QHash<QByteArray, QString> texts{
            {"QAbstractFileIconProvider|Folder", QStringLiteral("Cartella")},
            {"QAbstractFileIconProvider|File Folder", QStringLiteral("Cartella")},
            {"QAbstractFileIconProvider|Drive", QStringLiteral("Unità")},
            {"QAbstractFileIconProvider|Shortcut", QStringLiteral("Collegamento")},
            {"QAbstractFileIconProvider|Alias", QStringLiteral("Collegamento")},
            {"QAbstractFileIconProvider|Unknown", QStringLiteral("Sconosciuto")},
        };
        if (!context || !sourceText)
            return {};
        return texts.value(QByteArray(context) + '|' + sourceText);
    }
};

} // namespace

QStringList ItalianTranslationFolders()
{
    QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                        QStringLiteral("/usr/share/qt6/translations")};
    if (QCoreApplication::instance())
        folders << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    folders.removeDuplicates();
    return folders;
}

bool LoadItalianTranslations(QCoreApplication &app)
{
    // Dates, numbers, sizes and the type names of the file dialogs in Italian,
    // whatever the system's locale (QLocale::system() still tells that one).
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    for (const QString &folder : ItalianTranslationFolders()) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qtbase_it"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

} // namespace platform
