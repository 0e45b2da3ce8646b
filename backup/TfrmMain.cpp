/*
 * Wraps a BackupRun in a window: the constructor builds the labels, progress bar and button and
 * routes the run's progress, message and finish callbacks to the slots, FormShow fills the labels
 * from the prepared command line, and Button1Click runs the backup or restore synchronously.
 * Progress steps pump the event loop, so clicks and close requests can arrive during the run, and
 * m_running turns them away. m_exitCode holds the code the last run returned.
 */
#include "backup/TfrmMain.h"
#include "ui/WindowReturn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace backup {

TfrmMain::TfrmMain(const QStringList &arguments, archive::IArchiveDialogs &dialogs,
                   BackupRun::AliasResolver aliases, QWidget *parent)
    : QWidget(parent), m_run(arguments, dialogs, std::move(aliases)), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("MarbenoBackup"));
    ui::WindowReturn::install(this);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Cartella dati da salvare"));
    lDirData = label("lDirData", QString());
    Label2 = label("Label2", QStringLiteral("Cartella salvataggio"));
    lDirDesktop = label("lDirDesktop", QString());
    Label4 = label("Label4", QStringLiteral("File BACKUP"));
    lFileBackup = label("lFileBackup", QString());
    Label3 = label("Label3", QStringLiteral("Messaggi"));
    lFile = label("lFile", QString());
    lFile->setMinimumWidth(420);
    int row = 0;
    // Pairs each bold caption with its mouse-selectable value label, one grid row per pair, rows 0
    // to 3.
    for (auto [caption, value] : {std::pair{Label1, lDirData}, std::pair{Label2, lDirDesktop},
                                  std::pair{Label4, lFileBackup}, std::pair{Label3, lFile}}) {
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    // Only the value column stretches, so long paths widen the values and not the captions.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    Button1 = new QPushButton(QStringLiteral("Backup"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TfrmMain::Button1Click);

    m_run.progress = [this](int p) { BackupFileProgress(p); };
    m_run.message = [this](const QString &m) { BackupDisplayMessage(m); };
    m_run.finished = [this] { BackupFinishOperation(); };
    // The width is fixed at 560 and the height is the layout's own sizeHint once every row is in.
    resize(560, sizeHint().height());
}

int TfrmMain::FormShow()
{
    // prepare returns an exit code of zero or more when the program must end without the window;
    // any negative value means go on, and FormShow then returns -1.
    const int code = m_run.prepare();
    if (code >= 0)
        return code;
    lDirData->setText(QDir::toNativeSeparators(m_run.dataFolder()));
    lDirDesktop->setText(QDir::toNativeSeparators(m_run.archiveFolder()));
    lFileBackup->setText(m_run.archiveFileName());
    if (m_run.isRestore())
        Button1->setText(QStringLiteral("Restore"));
    // Centred on the desktop.
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return -1;
}

void TfrmMain::Button1Click()
{
    // processEvents in BackupFileProgress can deliver a second click while execute is still
    // running; this guard drops it.
    if (m_running)
        return;
    Button1->setEnabled(false);
    m_running = true;
    ProgressBar1->setValue(0);
    const int code = m_run.execute();
    m_running = false;
    m_exitCode = code;
    if (code == BackupRun::DoneWithSkips) {
        // Incomplete: said in the status line and in a box before the window closes.
        const QString text = m_run.endMessage(code);
        lFile->setText(text);
        m_dialogs.messageDlg(text, archive::TMsgDlgType::mtWarning, archive::mbOK);
    }
    if (code == BackupRun::Done) {
        // Complete: said before the window closes.
        const QString text = m_run.endMessage(code);
        lFile->setText(text);
        m_dialogs.messageDlg(text, archive::TMsgDlgType::mtInformation, archive::mbOK);
    }
    // A failure shows a box only when endMessage has text for it; otherwise the status line keeps
    // the run's last message.
    if (code == BackupRun::Failed && !m_run.endMessage(code).isEmpty()) {
        // Every file kept: the window says that nothing was restored.
        const QString text = m_run.endMessage(code);
        lFile->setText(text);
        m_dialogs.messageDlg(text, archive::TMsgDlgType::mtInformation, archive::mbOK);
    }
    // m_running is already false here, so closeEvent accepts this close.
    if (code == BackupRun::Done || code == BackupRun::DoneWithSkips) {
        ProgressBar1->setValue(100);
        Button1->setEnabled(true);
        close();
        return;
    }
    // Refused or failed: the window stays, its button disabled.
}

void TfrmMain::BackupFileProgress(int percent)
{
    ProgressBar1->setValue(percent);
    // Lets the bar repaint and the window take input while the run blocks the event loop.
    QApplication::processEvents();
}

void TfrmMain::BackupDisplayMessage(const QString &msg)
{
    lFile->setText(msg);
}

void TfrmMain::BackupFinishOperation()
{
    QApplication::processEvents();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // A running backup or restore ends before the window does.
    if (m_running) {
        // The request is dropped, not queued, and no stop is asked of the run.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace backup
