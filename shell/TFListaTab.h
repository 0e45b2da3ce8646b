#pragma once

#include "shell/ListFilter.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QWidget;

namespace core {
class TDati;
}
namespace engine {
class DataSource;
class Table;
}
namespace platform {
class IUserInteraction;
}
namespace ui {
class DBGrid;
class DBNavigator;
}

namespace shell {

// Runs a dialog modally and gives its result. The list window shows its
// record card and its search box through one, so that a test can drive them
// without a modal loop.
using ModalRunner = std::function<int(QDialog &)>;

// The list window through which the program shows a table of master records:
// the user finds a record by typing, edits it through a record card and, in
// select mode, picks one whose chosen field values go back to the caller.
//
// Calling order: create; set the public fields; show modally; in select mode,
// when the result is OK, read ResultValues; free the window and the card.
// While shown, the window owns the table's index choice and filter and gives
// them back when it hides.
class TFListaTab : public QDialog {
    Q_OBJECT
public:
    explicit TFListaTab(platform::IUserInteraction *ui, QWidget *parent = nullptr);
    ~TFListaTab() override;

    // --- Set by the caller before showing ------------------------------------
    QString ListCaption;
    engine::Table *Table = nullptr;      // a Table or a MemTable; must be set
    QString KeyIndexName;                // index while shown and of the key search
    QString KeyFieldName;                // key field: positioning, typing search, new codes
    QVariant KeyValue;                   // key to position on when shown
    QString SecondIndexName;             // index of the "?" search
    QString SecondFieldName;             // field of the "?" search
    QStringList ColumnFields;            // grid columns, in order (none: every visible field)
    QStringList ColumnTitles;            // their titles
    QStringList ResultFields;            // fields handed back on selection
    QVariantList ResultValues;           // out: their values, same order
    QPointer<QDialog> DetailForm;        // record card, the caller's (forgotten if it goes first)
    bool SelectMode = false;
    QString ReportName;                  // Stampa is shown when not blank
    // A filter expression (see ListFilter; ListFilter::equals builds a safe
    // one from a value). Text that cannot be read shows its message and
    // leaves the list empty rather than unfiltered.
    QString FilterText;
    bool AskCodeOnInsert = true;
    bool KeepTableOpen = false;
    bool SelectPopup = true;

    // --- Services ------------------------------------------------------------
    // Gives new codes typed with "%" their next free value; without it such a
    // code is refused.
    core::TDati *Dati = nullptr;
    // The report wizard behind Stampa (the table and ReportName); without it
    // the button is shown disabled.
    std::function<void(engine::Table &, const QString &reportName)> ReportWizard;
    // How the record card and the search box are run (exec() by default and
    // when emptied).
    ModalRunner RunModal;

    // --- Components ----------------------------------------------------------
    QWidget *Panel1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK (select mode)
    ui::DBNavigator *DBNavigator1 = nullptr;
    QPushButton *BitBtn2 = nullptr; // "Esci"
    QPushButton *BitBtn3 = nullptr; // "Nuovo"
    QPushButton *BitBtn4 = nullptr; // "Modifica"
    QPushButton *BitBtn5 = nullptr; // "Elimina"
    QPushButton *BitBtn6 = nullptr; // "Stampa"
    ui::DBGrid *DBGrid1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusText = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Inseriscinuovorecord1 = nullptr; // "&Inserisci"
    QAction *Modificarecord1 = nullptr;       // "&Modifica"
    QAction *Cancellarecord1 = nullptr;       // "&Cancella"

    static const QString SearchHint;

public Q_SLOTS:
    void FormShow();
    void FormHide();
    void Inseriscinuovorecord1Click();
    void Modificarecord1Click();
    void Cancellarecord1Click();
    void BitBtn1Click();
    void BitBtn6Click();
    // A printable key typed on the grid starts the search box with it.
    void DBGrid1KeyPress(QChar key);
    // A click on a Boolean cell inverts the value and posts the record.
    void DBGrid1CellClick(const QModelIndex &index);

protected:
    virtual void PrepareSelectMode();
    virtual void PrepareEditMode();

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitWidth();
    // Shows the card for the record just put in insert or edit state; a row
    // that the card left unposted is cancelled.
    void showDetail();
    void cancelPending();
    bool hasRecord() const;
    // Whether there is a card to show; when not, says so.
    bool cardAvailable();
    int runDialog(QDialog &dialog);

    platform::IUserInteraction *m_ui;
    std::unique_ptr<engine::DataSource> m_source;
    ListFilter::Condition m_filter;
    bool m_filterSet = false;
    bool m_shown = false;
    QString m_savedIndexName;   // the table's index when the window was shown
    QString m_savedIndexFields; // or its index fields when ordered by fields
};

} // namespace shell
