#pragma once

#include <QDialog>

class QLabel;

namespace accounting {

// "Informazioni su Semprulo": the machine's physical memory and its load,
// the legal notice and the program's version.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(QWidget *parent = nullptr);

    QLabel *LMemoria, *LCarico, *LCopyright, *LVersione;

    // Physical memory in kilobytes and the share in use, from the system
    // (0 when unknown).
    static qint64 PhysicalMemoryKb();
    static int MemoryLoad();
    // "1.234.567 KB", with the Italian thousands separator.
    static QString MemoryText(qint64 kb);
};

} // namespace accounting
