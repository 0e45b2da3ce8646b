/*
 * Builds the index-wait window: a top-level, always-on-top window holding one centred message,
 * which ShowNow paints at once so it is visible before long work blocks the event loop.
 */
#include "shell/TFPausa.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace shell {

TFPausa::TFPausa(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FPausa"));
    setWindowTitle(QStringLiteral("Indicizzazione"));
    setWindowModality(Qt::NonModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    Label1 = new QLabel(QStringLiteral("Indicizzazione in corso ....\nAttendere prego."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    // The window is at least 280 by 90 and grows only if the label's text needs more room.
    setFixedSize(sizeHint().expandedTo(QSize(280, 90)));
}

void TFPausa::ShowNow()
{
    show();
    raise();
    // Paints right away instead of waiting for a paint event that the coming work would hold back.
    repaint();
    // Let the window reach the screen before the work holds the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace shell
