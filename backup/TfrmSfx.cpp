/*
 * Wraps an SfxExtraction in a window: the folder field, seeded with the target passed in, is read
 * when Estrai is clicked or Enter is pressed, and run executes synchronously. Progress steps pump
 * the event loop, so during a run the Chiudi button, relabelled Interrompi, reaches closeEvent,
 * which sets m_stop. The extraction polls m_stop at its next progress step and asks the engine to
 * abort. A completed run leaves the controls locked; a stopped or failed one unlocks them for
 * another folder or another try.
 */
#include "backup/TfrmSfx.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace backup {

TfrmSfx::TfrmSfx(const QString &archiveName, const QString &target, archive::IArchiveDialogs &dialogs,
                 QWidget *parent)
    : QWidget(parent), m_run(archiveName, dialogs), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmSfx"));
    setWindowTitle(QStringLiteral("MarbenoSfx"));
    auto *layout = new QVBoxLayout(this);
    // Only the archive's file name is shown, not its full path.
    lArchivio = new QLabel(QStringLiteral("Estrai l'archivio %1 nella cartella:")
                               .arg(QFileInfo(archiveName).fileName()),
                           this);
    lArchivio->setObjectName(QStringLiteral("lArchivio"));
    layout->addWidget(lArchivio);
    auto *row = new QHBoxLayout;
    edCartella = new QLineEdit(QDir::toNativeSeparators(target), this);
    edCartella->setObjectName(QStringLiteral("edCartella"));
    edCartella->setMinimumWidth(380);
    btSfoglia = new QPushButton(QStringLiteral("..."), this);
    btSfoglia->setObjectName(QStringLiteral("btSfoglia"));
    row->addWidget(edCartella, 1);
    row->addWidget(btSfoglia);
    layout->addLayout(row);
    lMessaggi = new QLabel(this);
    lMessaggi->setObjectName(QStringLiteral("lMessaggi"));
    layout->addWidget(lMessaggi);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btEstrai = new QPushButton(QStringLiteral("&Estrai"), this);
    btEstrai->setObjectName(QStringLiteral("btEstrai"));
    btEstrai->setDefault(true);
    btChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    btChiudi->setObjectName(QStringLiteral("btChiudi"));
    buttons->addWidget(btEstrai);
    buttons->addWidget(btChiudi);
    layout->addLayout(buttons);
    connect(btSfoglia, &QPushButton::clicked, this, &TfrmSfx::btSfogliaClick);
    connect(btEstrai, &QPushButton::clicked, this, &TfrmSfx::btEstraiClick);
    connect(edCartella, &QLineEdit::returnPressed, this, &TfrmSfx::btEstraiClick);
    // Chiudi goes through close, so during a run it stops the extraction instead of closing the
    // window.
    connect(btChiudi, &QPushButton::clicked, this, &QWidget::close);

    m_run.progress = [this](int percent) {
        ProgressBar1->setValue(percent);
        QApplication::processEvents();
    };
    m_run.message = [this](const QString &text) { lMessaggi->setText(text); };
    m_run.abortRequested = [this] { return m_stop; };
    resize(520, sizeHint().height());
}

void TfrmSfx::btSfogliaClick()
{
    // The field holds native separators, while the dialog gets and returns the folder with forward
    // slashes; the field changes only when the dialog reports a choice.
    QString folder = QDir::fromNativeSeparators(edCartella->text().trimmed());
    if (m_dialogs.selectDirectory(QStringLiteral("Cartella di destinazione"), folder))
        edCartella->setText(QDir::toNativeSeparators(folder));
}

void TfrmSfx::btEstraiClick()
{
    if (m_running)
        return;
    const QString target = QDir::fromNativeSeparators(edCartella->text().trimmed());
    // An empty or all-blank field is refused before any control changes state, so nothing needs
    // restoring.
    if (target.isEmpty()) {
        m_dialogs.messageDlg(QStringLiteral("Indicare la cartella in cui estrarre l'archivio."),
                             archive::TMsgDlgType::mtWarning, archive::mbOK);
        edCartella->setFocus();
        return;
    }
    m_running = true;
    // Cleared at every start, so a stop asked during an earlier run does not end this one at once.
    m_stop = false;
    btEstrai->setEnabled(false);
    btSfoglia->setEnabled(false);
    edCartella->setReadOnly(true);
    btChiudi->setText(QStringLiteral("&Interrompi"));
    ProgressBar1->setValue(0);
    const int code = m_run.run(target);
    m_running = false;
    m_exitCode = code;
    btChiudi->setText(QStringLiteral("&Chiudi"));
    // After a complete run Estrai, the browse button and the field stay locked; only Chiudi
    // remains usable.
    if (code == SfxExtraction::Done)
        ProgressBar1->setValue(100);
    else { // another folder or another try
        btEstrai->setEnabled(true);
        btSfoglia->setEnabled(true);
        edCartella->setReadOnly(false);
    }
}

void TfrmSfx::closeEvent(QCloseEvent *event)
{
    // During the run the button stops it; the window closes after.
    if (m_running) {
        // The close is refused; the flag is what the extraction's abortRequested returns at its
        // next progress step.
        m_stop = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace backup
