/*
 * Shows a start-up window with a picture above a progress bar. FormShow loads splash.jpg from the
 * program folder. If that file is missing or unreadable, it reports this through the user
 * interaction and draws a picture in its place. It then centres the window, shows it and handles
 * pending non-input events so that it paints before the blocking start-up goes on. Step moves the
 * bar one stage on per call.
 */
#include "shell/Splash.h"

#include "platform/UserInteraction.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace shell {

// Stays on top, and the customize hint with only the title hint asks for a title bar without the
// default window buttons.
TFSplash::TFSplash(const QString &programFolder, platform::IUserInteraction *ui, const QString &version,
                   QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_programFolder(programFolder), m_ui(ui), m_version(version)
{
    setObjectName(QStringLiteral("FSplash"));
    setWindowTitle(QStringLiteral("Tarvello ..."));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // Fixed at 480×260 with scaled contents, so any splash.jpg is stretched to that size; the
    // drawn picture is made at it too.
    Image1->setFixedSize(480, 260);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Range 0 to 9: nine Step calls fill the bar.
    ProgressBar1->setRange(0, 9);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(14);
    layout->addWidget(Image1);
    layout->addWidget(ProgressBar1);
}

void TFSplash::FormShow()
{
    const QString file = QDir(m_programFolder).filePath(QStringLiteral("splash.jpg"));
    QPixmap picture;
    // A missing file and an unreadable one both end in a null image and take the same branch.
    const QImage image = QFileInfo::exists(file) ? QImageReader(file).read() : QImage();
    if (image.isNull()) {
        // Missing or unreadable: said, and the start-up goes on.
        if (m_ui)
            m_ui->showMessage(QStringLiteral("Immagine logo non trovata."));
    } else {
        picture = QPixmap::fromImage(image);
    }
    // When no picture was loaded, the fallback is drawn at the label's size.
    Image1->setPixmap(picture.isNull() ? DrawnPicture(m_version, Image1->size()) : picture);
    adjustSize();
    // Centred on the primary screen's available area; left where it is when there is no screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    repaint();
    // Lets the window paint while input events stay unhandled, because the caller's start-up work
    // runs without returning to the event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFSplash::Step()
{
    // Clamped to the maximum, so a tenth call leaves the bar at 9.
    ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    // Repaints at once because the event loop is not running between start-up stages.
    if (isVisible())
        ProgressBar1->repaint();
}

QPixmap TFSplash::DrawnPicture(const QString &version, const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));

    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(18, 52, 86));
    sky.setColorAt(1, QColor(40, 110, 150));
    p.fillRect(r, sky);

    // Two rolling hills along the bottom.
    QPainterPath back;
    // The back hill starts at 78% of the height and ends at 70% on the right, closed along the
    // bottom corners; at 260 px high it starts at y≈203.
    back.moveTo(0, r.height() * 0.78);
    back.cubicTo(r.width() * 0.3, r.height() * 0.62, r.width() * 0.6, r.height() * 0.9, r.width(), r.height() * 0.7);
    back.lineTo(r.width(), r.height());
    back.lineTo(0, r.height());
    p.fillPath(back, QColor(70, 140, 90));
    QPainterPath front;
    front.moveTo(0, r.height() * 0.9);
    front.cubicTo(r.width() * 0.35, r.height() * 0.8, r.width() * 0.7, r.height() * 1.0, r.width(), r.height() * 0.86);
    front.lineTo(r.width(), r.height());
    front.lineTo(0, r.height());
    p.fillPath(front, QColor(46, 105, 62));

    QFont title = QApplication::font();
    // The title is 24% of the height, for example 62 px at 260 px.
    title.setPixelSize(int(size.height() * 0.24));
    title.setBold(true);
    p.setFont(title);
    // The shadow is translucent black, drawn 3 px right and down before the light text on top.
    p.setPen(QColor(0, 0, 0, 90));
    const QRectF titleRect(0, r.height() * 0.16, r.width(), r.height() * 0.3);
    p.drawText(titleRect.translated(3, 3), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Tarvello"));
    p.setPen(QColor(250, 246, 230));
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Tarvello"));

    QFont small = QApplication::font();
    // The version text is 6.5% of the height but at least 10 px; 260 px gives 16 px.
    small.setPixelSize(std::max(10, int(size.height() * 0.065)));
    p.setFont(small);
    p.setPen(QColor(225, 235, 240));
    p.drawText(QRectF(0, r.height() * 0.48, r.width(), r.height() * 0.1), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Versione ") + version);
    return pixmap;
}

} // namespace shell
