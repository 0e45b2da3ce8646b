/*
 * Shows a folder-only file dialog, or the installed chooser, starting at the current, root or
 * special folder. The choice is accepted only when it is an existing folder inside the root. While
 * the dialog is open, m_open lets SetCurrentDir and SetStatusMsg update it, and its selection
 * changes come out through DoChanged.
 */
#include "datafolders/TLDSDirTree.h"

#include "platform/UserInteraction.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace datafolders {

void TLDSDirTree::SetCurrentDir(const QString &folder)
{
    // Setting the same folder again does nothing and does not move an open dialog.
    if (folder == m_currentDir)
        return;
    m_currentDir = folder;
    // While the dialog is open the selection follows.
    if (auto *dialog = qobject_cast<QFileDialog *>(m_open))
        dialog->setDirectory(folder);
}

void TLDSDirTree::SetStatusMsg(const QString &text)
{
    if (text == m_statusMsg)
        return;
    m_statusMsg = text;
    if (auto *dialog = qobject_cast<QFileDialog *>(m_open); dialog && (Options & doStatusArea))
        dialog->setLabelText(QFileDialog::LookIn, text);
}

QString TLDSDirTree::rootFolder() const
{
    if (!RootDirectory.isEmpty())
        return RootDirectory;
    switch (SpecialFolder) {
    case sfDesktop:
    case sfDesktopDir:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case sfPersonal:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case sfDrives:
    case sfNetwork:
    case sfNethood:
        return QDir::rootPath();
    default:
        return {}; // no folder of the file system stands for the others
    }
}

QString TLDSDirTree::startFolder() const
{
    if (!m_currentDir.isEmpty())
        return m_currentDir;
    const QString root = rootFolder();
    return root.isEmpty() ? QDir::homePath() : root;
}

void TLDSDirTree::DoChanged(const QString &folder)
{
    Q_EMIT Changed(folder);
}

bool TLDSDirTree::Execute(QWidget *parent)
{
    QString chosen;
    if (chooser) {
        chosen = chooser(*this, parent);
    } else {
        QFileDialog dialog(parent, Title, startFolder());
        dialog.setObjectName(QStringLiteral("LDSDirTree"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if ((Options & doStatusArea) && !m_statusMsg.isEmpty())
            dialog.setLabelText(QFileDialog::LookIn, m_statusMsg);
        connect(&dialog, &QFileDialog::currentChanged, this, [this](const QString &path) {
            // A file under the cursor is reported as an empty folder.
            DoChanged(QFileInfo(path).isDir() ? path : QString());
        });
        m_open = &dialog;
        const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        // m_open is cleared as soon as exec returns, so the setters never reach the dialog after
        // it is destroyed.
        m_open = nullptr;
        if (ok)
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return false; // cancelled: the previous choice stays
    // Only folders of the file system can be chosen.
    if (!QFileInfo(chosen).isDir()) {
        if (ui)
            ui->showWarning(QStringLiteral("%1 non è una cartella: scegliere una cartella.")
                                .arg(QDir::toNativeSeparators(chosen)));
        return false;
    }
    const QString root = rootFolder();
    if (!root.isEmpty()) {
        const QString clean = QDir::cleanPath(QDir(chosen).absolutePath());
        const QString base = QDir::cleanPath(QDir(root).absolutePath());
        // Whole path parts are compared: with root "/data", "/data" and "/data/a" pass but
        // "/database" is refused. A root of "/" already ends in the separator, so it is not
        // doubled.
        if (clean != base && !clean.startsWith(base == u"/" ? base : base + u'/')) {
            if (ui)
                ui->showWarning(QStringLiteral("La cartella %1 è fuori da %2: scegliere una cartella al suo interno.")
                                    .arg(QDir::toNativeSeparators(clean), QDir::toNativeSeparators(base)));
            return false; // outside the tree
        }
    }
    // Only a choice that passed both checks replaces the previous one.
    m_selected = chosen;
    return true;
}

} // namespace datafolders
