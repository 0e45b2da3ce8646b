/*
 * The wait window: a borderless square kept above other windows, with twelve dots on a circle. A
 * 100 ms timer advances the step from 0 to 11 and repaints. paintEvent draws the dot at the step
 * darkest, and each earlier dot lighter. ShowWait centres the window on the primary screen and
 * starts the timer; HideWait stops the timer and hides the window.
 */
#include "accounting/TFStatus2.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace accounting {

TFStatus2::TFStatus2(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FStatus2"));
    setFixedSize(116, 116);
    // The window appears without taking the focus from the window that is working.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void TFStatus2::ShowWait()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    m_step = 0;
    show();
    raise();
    m_timer.start();
    // Paints the window at once, since the caller goes on to block the event thread; the person's
    // input is kept out.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFStatus2::HideWait()
{
    m_timer.stop();
    hide();
}

void TFStatus2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    p.setPen(QPen(palette().dark(), 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Twelve dots on a circle, the current one darkest, the others fading behind it.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = 36;
    for (int i = 0; i < 12; ++i) {
        const double angle = i * 30.0 * 3.14159265358979 / 180.0;
        // age counts how many steps ago dot i was the current one. At step 3, dot 5 has age (3 - 5
        // + 12) % 12 = 10 and alpha 255 - 180 = 75, while dot 3 has alpha 255.
        const int age = (m_step - i + 12) % 12;
        QColor c = palette().highlight().color();
        c.setAlpha(255 - age * 18);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Dot 0 sits at the top. Since screen y grows downward, rising steps move the dark dot
        // clockwise.
        p.drawEllipse(centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle)), 6, 6);
    }
}

} // namespace accounting
