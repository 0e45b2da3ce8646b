/*
 * Shows its archiver's work in a tool window kept on top. The constructor builds a label, a bar
 * from 0 to 100 and an abort button, sets the archiver's options, and hooks its callbacks so that
 * messages reach the label and file progress reaches the bar. beginWork shows the window with a
 * wait cursor and endWork takes both away; the destructor calls endWork, so a cursor left set is
 * restored.
 */
#include "datafolders/ArchiveProgressForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace datafolders {

using namespace archive;

ArchiveProgressForm::ArchiveProgressForm(const QString &caption, IArchiveDialogs *dialogs, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), Archiver1(dialogs), m_caption(caption)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("File ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(380);
    layout->addWidget(Label1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    layout->addWidget(ProgressBar1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_BrowserStop), QStringLiteral("&Interrompi"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    row->addWidget(BitBtn1);
    layout->addLayout(row);
    connect(BitBtn1, &QPushButton::clicked, this, &ArchiveProgressForm::BitBtn1Click);

    // 65536 bytes is the 64 KiB block.
    Archiver1.setBlockSize(65536);
    Archiver1.setErrorAction(TErrorAction::eaAsk);
    Archiver1.setFilter(QStringLiteral("*.*"));
    Archiver1.setOptions(TOptions{oStoreEmptyFolders, oCompress, oEraseNewDisk, oConfirmFileDeletion,
                                  oEnumerateAfterOpen, oRecurseFolders, oRestorePath, oSecureAccess,
                                  oMaintainFileDirectory});
    Archiver1.setRestoreAction(TRestoreAction::raAsk);
    Archiver1.setAddMode(TAddMode::amAdd);
    Archiver1.setCompressionLevel(TCompressionLevel::clMaximum);
    Archiver1.setMaxSegmentSize(0);
    Archiver1.setMinFreeSpace(1048576);
    Archiver1.setPathStorage(TPathStorage::psRelative);
    // Every archive offered is accepted.
    Archiver1.onAcceptArchive = [](const TArchiveHeader &, bool &accept) { accept = true; };
    // The title names the running operation; endWork puts the caption back.
    Archiver1.onStartOperation = [this] {
        if (Archiver1.operation() == OperationKind::Adding)
            setWindowTitle(QStringLiteral("Backup in corso..."));
        else if (Archiver1.operation() == OperationKind::Extracting)
            setWindowTitle(QStringLiteral("Restore in corso..."));
    };
    // Each step sets the bar and enables abort only while canAbort holds. Pending events are then
    // run, so the window repaints and a click on the button can reach BitBtn1Click during the run.
    Archiver1.onFileProgress = [this](int percent) {
        ProgressBar1->setValue(percent);
        BitBtn1->setEnabled(Archiver1.canAbort());
        QApplication::processEvents();
    };
    Archiver1.onDisplayMessage = [this](const QString &text) { Label1->setText(text); };
    // Pending events run once more so that the last message and bar value are painted.
    Archiver1.onFinishOperation = [] { QApplication::processEvents(); };
}

ArchiveProgressForm::~ArchiveProgressForm()
{
    endWork();
}

void ArchiveProgressForm::beginWork()
{
    ProgressBar1->setValue(0);
    Label1->setText(QStringLiteral("File ..."));
    adjustSize();
    show();
    raise();
    // Qt override cursors stack and endWork restores one, so the flag keeps the cursor from being
    // pushed twice.
    if (!m_cursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursor = true;
    }
    QApplication::processEvents();
}

void ArchiveProgressForm::endWork()
{
    if (m_cursor) {
        QApplication::restoreOverrideCursor();
        m_cursor = false;
    }
    // Replaces the "Backup in corso..." or "Restore in corso..." title with the constructor's
    // caption.
    setWindowTitle(m_caption);
    hide();
}

void ArchiveProgressForm::BitBtn1Click()
{
    // Only asks for the abort; the archiver decides when it stops.
    Archiver1.requestAbort();
}

void ArchiveProgressForm::closeEvent(QCloseEvent *event)
{
    // While the archiver is busy, the close is ignored; if a warn routine is set, it first tells
    // the user to press Interrompi.
    if (Archiver1.isBusy()) {
        if (warn)
            warn(QStringLiteral("C'è un'operazione in corso. Clicca su INTERROMPI prima."));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace datafolders
