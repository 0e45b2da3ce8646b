/*
 * Drives a fixed-size, always-on-top progress window for long work on the main thread.
 * ShowProgress sets the caption, text and range, shows the window and sets a wait cursor;
 * StepProgress, setText and setPosition move it on; HideProgress hides it and restores the cursor.
 * Repaints are spaced by a timer.
 */
#include "shell/TFStatus.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace shell {

namespace {
// Time between two repaints while steps come quickly.
constexpr qint64 RefreshInterval = 40; // ms
}

TFStatus::TFStatus(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FStatus"));
    setWindowTitle(QStringLiteral("Status"));
    setFixedSize(371, 64);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    m_sinceRefresh.start();
}

TFStatus::~TFStatus()
{
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

void TFStatus::ShowProgress(const QString &caption, const QString &text, int maximum)
{
    // The flag keeps to one pushed cursor however often ShowProgress is called, so one restore
    // balances it.
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    setWindowTitle(caption);
    Label1->setText(text);
    // A negative maximum becomes 0, and a 0 to 0 range makes QProgressBar show a busy indicator.
    ProgressBar1->setMaximum(std::max(maximum, 0));
    ProgressBar1->setMinimum(0);
    ProgressBar1->setValue(0);
    if (!isVisible()) {
        // Centred only when not yet visible, so a window already on screen keeps its place.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
    raise();
    refresh(true);
}

void TFStatus::StepProgress(int step)
{
    // With maximum 100 and value 95, a step of 10 gives 100, and reaching the maximum forces a
    // repaint.
    const int position = std::clamp(ProgressBar1->value() + step, ProgressBar1->minimum(), ProgressBar1->maximum());
    ProgressBar1->setValue(position);
    refresh(position == ProgressBar1->maximum());
}

void TFStatus::HideProgress()
{
    hide();
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
}

void TFStatus::setText(const QString &text)
{
    Label1->setText(text);
    refresh(false);
}

void TFStatus::setPosition(int position)
{
    ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
    refresh(false);
}

void TFStatus::refresh(bool force)
{
    // A call within 40 ms of the last refresh keeps its new value but shows it only at the next
    // refresh.
    if (!force && m_sinceRefresh.elapsed() < RefreshInterval)
        return;
    m_sinceRefresh.restart();
    if (isVisible())
        repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace shell
