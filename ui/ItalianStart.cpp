#include "ui/ItalianStart.h"

#include "platform/ItalianTranslations.h"
#include "ui/TextInput.h"
#include "ui/TypedInput.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace ui {

namespace {

// The file dialog's list with the size and the date of each entry written in
// the default locale ("2,93 KiB", "15/12/26 10:30"); everything else as the
// dialog's own model gives it.
class ItalianFileDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        enum { SizeColumn = 1, DateColumn = 3 };
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == DateColumn) {
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : QString();
        }
        // Folders and drives show no size, as in the dialog's own model.
        const QString shown = QIdentityProxyModel::data(index, role).toString();
        if (shown.isEmpty() || files->isDir(source))
            return shown;
        return QLocale().formattedDataSize(files->size(source));
    }
};

// Gives every file dialog of Qt's own (not a desktop's native one) the list above.
class ItalianFileDialogs : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                if (!dialog->proxyModel())
                    dialog->setProxyModel(new ItalianFileDetails(dialog));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void StartInItalian(QApplication &app)
{
    platform::LoadItalianTranslations(app);
    app.installEventFilter(new ItalianFileDialogs(&app));
    installAltKeyRule();
    installGreyBoxRule();
}

} // namespace ui
