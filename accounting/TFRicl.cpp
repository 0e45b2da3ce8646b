/*
 * Shows the progress of the reclassified statement in a dialog kept above other windows. The lower
 * bar counts phases from 0 to 17, and the upper bar counts the rows of the current phase. setPhase
 * empties the row bar, so a caller sets each phase first and then reports its rows with setRow.
 */
#include "accounting/TFRicl.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace accounting {

TFRicl::TFRicl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRicl"));
    setWindowTitle(QStringLiteral("Riclassificazione BILANCIO"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *l = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    Label2 = new QLabel(QStringLiteral("Stato riclassificazione"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    ProgressBar2->setRange(0, 17);
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(ProgressBar1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(ProgressBar2)})
        l->addWidget(w);
    resize(380, 140);
}

void TFRicl::setPhase(int n)
{
    Label1->setText(QStringLiteral("Elaborazione FASE ") + QString::number(n));
    // A phase above 17 shows as a full bar.
    ProgressBar2->setValue(std::min(n, 17));
    ProgressBar1->setValue(0);
    // Repaints the labels and bars while the caller's loop holds the event thread, keeping the
    // person's clicks and keys out.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFRicl::setRow(int maximum, int position)
{
    // A maximum of 0 or less becomes 1, and the position is capped at it, so setRow(0, 5) shows a
    // full bar.
    ProgressBar1->setRange(0, std::max(maximum, 1));
    ProgressBar1->setValue(std::min(position, std::max(maximum, 1)));
}

} // namespace accounting
