#pragma once

#include "datafolders/DataFolderHost.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace platform {
class IniFile;
}

namespace datafolders {

// "Indicizzazione archivi": rebuilds the indexes of the ticked sections of
// the index definitions (INDICI in the program folder), with a progress bar;
// on request it also checks the data folder's database as a whole. Without
// any definition the list offers one section with every table of the data
// folder, rebuilt from the catalogue.
class TReindexForm : public QDialog {
    Q_OBJECT
public:
    // The section of every table of the data folder.
    static QString allTablesSection() { return QStringLiteral("Tutti gli archivi"); }

    explicit TReindexForm(DataFolderHost &host, QWidget *parent = nullptr);

    // Set by the unattended run at start-up: no document is open yet.
    bool Forced = false;

    QLabel *Label1 = nullptr;
    QListWidget *CheckListBox1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "&Seleziona tutti"
    QPushButton *BitBtn2 = nullptr; // "&Deseleziona tutti"
    QPushButton *BitBtn3 = nullptr; // run
    QPushButton *BitBtn4 = nullptr; // "Annulla"
    QProgressBar *ProgressBar1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "Indicizza anche file PARADOX"

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Definition {
        QString alias, table, index, fields;
        bool expression = false, first = false;
    };
    QList<Definition> definitions(const QString &section) const;
    // The check list: the sections of the installed modules.
    void fillSections(const platform::IniFile &ini);
    // The warnings of the showing, once the window stands (and before a run).
    void showPendingWarnings();
    void warn(const QString &text);
    QString programSettingsFile() const;

    DataFolderHost &m_host;
    bool m_shown = false;
    QStringList m_pendingWarnings;
};

} // namespace datafolders
