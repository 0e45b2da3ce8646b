#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace accounting {

// "Riclassificazione BILANCIO": the progress of the reclassified statement,
// the rows of the current phase and the phases (17).
class TFRicl : public QDialog {
    Q_OBJECT
public:
    explicit TFRicl(QWidget *parent = nullptr);
    void setPhase(int n);
    void setRow(int maximum, int position);

    QLabel *Label1, *Label2;
    QProgressBar *ProgressBar1, *ProgressBar2;
};

} // namespace accounting
