#pragma once

#include <QTimer>
#include <QWidget>

namespace accounting {

// The small wait window of the long calls to the data server: a borderless
// square with a turning circle, above every window and centred on the
// screen. Shown and hidden around each call.
class TFStatus2 : public QWidget {
    Q_OBJECT
public:
    explicit TFStatus2(QWidget *parent = nullptr);

    // Shows the window centred on the screen and starts the animation.
    void ShowWait();
    // Hides the window and stops the animation.
    void HideWait();
    // The animation's step (0..11), advanced every 100 ms while shown.
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

} // namespace accounting
