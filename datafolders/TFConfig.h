#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace datafolders {

class TLDSDirTree;

// "Configurazione archivio": the description and the folder of a data-folder
// entry. The folder is given back in its universal form; a folder typed
// without its full path is refused (it would land wherever the program
// happens to run), with a message through `warn`.
class TFConfig : public QDialog {
    Q_OBJECT
public:
    explicit TFConfig(QWidget *parent = nullptr);

    QString Description;
    QString Folder;

    QLineEdit *Edit1 = nullptr;          // "Descrizione archivio"
    QLineEdit *DirectoryEdit1 = nullptr; // "Directory archivi" (F2 or the button: browse)
    QPushButton *Browse = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;

    // The picker the browse button opens (tests install its chooser).
    TLDSDirTree *Picker = nullptr;
    std::function<void(const QString &)> warn;

public Q_SLOTS:
    void BrowseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void accept() override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace datafolders
