#pragma once

#include "archive/IArchiveDialogs.h"
#include "archive/TArchiver.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace datafolders {

// A small always-on-top window that shows the work of its archiver: the
// engine's messages, a bar and an abort button (enabled while an abort can
// be honoured). Closing it while the archiver is busy is refused.
class ArchiveProgressForm : public QWidget {
    Q_OBJECT
public:
    ArchiveProgressForm(const QString &caption, archive::IArchiveDialogs *dialogs, QWidget *parent = nullptr);
    ~ArchiveProgressForm() override;

    // The archiver with the main program's settings: 64 KiB blocks, ask on
    // errors, maximum compression, the listing kept after opening, Italian
    // texts (or the user's language).
    archive::TArchiver Archiver1;

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // abort

    // Who warns when the window cannot close (the main window's routines).
    std::function<void(const QString &)> warn;

public Q_SLOTS:
    void BitBtn1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Shows the window with the hourglass, and puts both back.
    void beginWork();
    void endWork();
    QString m_caption;

private:
    bool m_cursor = false;
};

} // namespace datafolders
