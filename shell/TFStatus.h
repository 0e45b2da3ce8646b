#pragma once

#include "platform/Progress.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace shell {

// The progress window of long operations: a caption, a text and a bar. One
// instance lives for the whole program and is shown around each operation.
// It is a top-level window of its own that stays above the others, the main
// window included.
//
// While it is shown the window stays responsive: every step repaints it and
// lets pending paint and timer events run (not the user's input, so no
// command can start in the middle of the operation). Repaints are spaced a
// little apart, so an operation of a million steps is not slowed down by them.
class TFStatus : public QWidget, public platform::IProgress {
    Q_OBJECT
public:
    explicit TFStatus(QWidget *parent = nullptr);
    ~TFStatus() override;

    // Shows the window with the caption, the text and an empty bar from 0 to
    // the maximum, with the hourglass cursor for the whole program. Shown
    // again while visible, it only resets caption, text and bar.
    void ShowProgress(const QString &caption, const QString &text, int maximum);
    // Moves the bar forward by the step (it stays inside its range) and
    // repaints the window.
    void StepProgress(int step = 1);
    // Closes the window and puts the normal cursor back.
    void HideProgress();

    // platform::IProgress
    void showProgress(const QString &caption, const QString &text, int maximum) override
    {
        ShowProgress(caption, text, maximum);
    }
    void setText(const QString &text) override;
    void setPosition(int position) override;
    void stepProgress() override { StepProgress(1); }
    void hideProgress() override { HideProgress(); }

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

private:
    // Repaints at once when enough time has passed since the last repaint
    // (or when forced), then lets pending events run.
    void refresh(bool force);

    QElapsedTimer m_sinceRefresh;
    bool m_cursorSet = false;
};

} // namespace shell
