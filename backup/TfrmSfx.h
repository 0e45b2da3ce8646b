#pragma once

#include "backup/SfxExtraction.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace backup {

// The window of a self-extracting archive: the folder to unpack into (typed
// or chosen), a status line, a progress bar, "Estrai" and "Chiudi". The
// engine's questions (replace a file, put in the next disk) come as the
// archive dialogs. The window stays open after the run to show how it went.
class TfrmSfx : public QWidget {
    Q_OBJECT
public:
    TfrmSfx(const QString &archiveName, const QString &target, archive::IArchiveDialogs &dialogs,
            QWidget *parent = nullptr);

    // 0 before a run and after a complete one, 3 after a stopped or failed one.
    int exitCode() const { return m_exitCode; }
    SfxExtraction &extraction() { return m_run; }

    QLabel *lArchivio = nullptr;
    QLineEdit *edCartella = nullptr;
    QPushButton *btSfoglia = nullptr;
    QLabel *lMessaggi = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *btEstrai = nullptr;
    QPushButton *btChiudi = nullptr;

public Q_SLOTS:
    void btSfogliaClick();
    void btEstraiClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    SfxExtraction m_run;
    archive::IArchiveDialogs &m_dialogs;
    int m_exitCode = SfxExtraction::Done;
    bool m_running = false;
    bool m_stop = false;
};

} // namespace backup
