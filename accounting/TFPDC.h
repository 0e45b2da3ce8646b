#pragma once

#include "accounting/ChartOfAccounts.h"

#include <QDialog>
#include <QHash>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class IUserInteraction;
}

namespace accounting {

class TDM;

// "Piano dei CONTI": the chart of accounts as a tree (sections, conti,
// sottoconti, partitari loaded when a node opens), with search, new, change,
// delete and the printed chart; in pick mode it answers the chosen sottoconto
// or partitario.
class TFPDC : public QDialog {
    Q_OBJECT
public:
    TFPDC(TDM &dm, platform::IUserInteraction *ui, QWidget *parent = nullptr);
    ~TFPDC() override;

    bool PickMode = false;
    // The posting accounts of the configuration: one of them is not deleted.
    const PostingAccounts *postingAccounts = nullptr;
    QString SearchText;
    QString SelConto, SelSottoconto, SelPartitario, SelCSP, SelDescr, SelPartitaIVA, SelCodiceFiscale;

    // Opens the detail dialog of an account (new when its code is empty);
    // true on OK. Tests replace it to act without a modal window.
    std::function<bool(int level, Account &account, bool isNew)> editAccount;
    // Shows the printed chart.
    std::function<void()> printChart;
    // "Stampa": the whole chart (no account) or the ledger card of a
    // sottoconto or partitario. "Partite aperte": the open items of a sottoconto.
    std::function<void(const Account *account)> printSelected;
    std::function<void(const Account &sottoconto)> printOpenItems;

    QTreeWidget *TreeView1;
    QLineEdit *ComboEdit1;
    QListWidget *ListBox1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6, *BStampaPiano, *BSearch;
    // The tree's right-click menu: "Nuovo", "Modifica", "Cancella" on the
    // node under the mouse, as the three buttons.
    QMenu *PopupMenu1;
    QAction *Nuovo1, *Modifica1, *Cancella1;

    // The node of an account, loading the path to it; null when not found.
    QTreeWidgetItem *nodeOf(const Account &account);
    const Account *accountOf(QTreeWidgetItem *item) const;
    int levelOf(QTreeWidgetItem *item) const;

public Q_SLOTS:
    void TreeView1ContextPopup(const QPoint &pos);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void ComboEdit1ButtonClick();
    void ListBox1Click();
    void TreeView1Expanded(QTreeWidgetItem *item);
    void TreeView1Collapsed(QTreeWidgetItem *item);
    void TreeView1Click();
    void BitBtn5Click();
    void BitBtn6Click();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void loadChildren(QTreeWidgetItem *item);
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const Account &account);
    QTreeWidgetItem *childWithCode(QTreeWidgetItem *parent, const Account &key, int level);
    QString branchKind(QTreeWidgetItem *item) const;
    void message(const QString &text);

    TDM &m_dm;
    platform::IUserInteraction *m_ui;
    ChartOfAccounts m_chart;
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_patrimoniale = nullptr;
    QTreeWidgetItem *m_economico = nullptr;
    QHash<QTreeWidgetItem *, Account> m_accounts;
    bool m_positioning = false;
};

// The detail dialog of one account: "Dettaglio CONTO", "Dettaglio
// SOTTOCONTO" or "Dettaglio PARTITARIO". It writes the row of PDC.DB itself.
class TFDettConto : public QDialog {
    Q_OBJECT
public:
    TFDettConto(TDM &dm, platform::IUserInteraction *ui, int level, const Account &account, bool isNew,
                QWidget *parent = nullptr);
    QLineEdit *DBEdit1;   // the code of the level
    QLineEdit *EDescr, *EPartitaIVA, *ECodiceFiscale;
    QComboBox *CBEccedenza, *CBGruppoD, *CBGruppoA;
    Account accountResult;

public Q_SLOTS:
    void BitBtn1Click();

private:
    TDM &m_dm;
    platform::IUserInteraction *m_ui;
    int m_level;
    Account m_original;
    bool m_new;
    const PostingAccounts *m_conti = nullptr;
};

} // namespace accounting
