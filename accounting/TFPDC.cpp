/*
 * Shows the chart of accounts as a lazily read tree and edits it; TFDettConto edits one account.
 * Below a root and two fixed sections come conti, sottoconti and partitari, each node's tree level
 * being its account level plus one. Children are read when a node expands and dropped when it
 * collapses, with the item-to-Account map m_accounts kept in step. A search lists matching codes,
 * and picking one walks the tree open to its node. In pick mode OK fills the Sel fields with a
 * sottoconto or partitario; editing and printing go through callbacks the caller sets.
 */
#include "accounting/TFPDC.h"

#include "accounting/TDM.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace accounting {

namespace {
// Marks a node whose children have been read, so a second expansion does not add them again.
constexpr int LoadedRole = Qt::UserRole + 1;
}

TFPDC::TFPDC(TDM &dm, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_chart(dm.books())
{
    setObjectName(QStringLiteral("FPDC"));
    setWindowTitle(QStringLiteral("Piano dei CONTI"));
    auto *layout = new QVBoxLayout(this);
    auto *searchBar = new QHBoxLayout;
    searchBar->addWidget(new QLabel(QStringLiteral("Campo di ricerca"), this));
    ComboEdit1 = new QLineEdit(this);
    ComboEdit1->setObjectName(QStringLiteral("ComboEdit1"));
    searchBar->addWidget(ComboEdit1, 1);
    BSearch = new QPushButton(QStringLiteral("Cerca"), this);
    BSearch->setObjectName(QStringLiteral("BSearch"));
    searchBar->addWidget(BSearch);
    layout->addLayout(searchBar);

    auto *middle = new QHBoxLayout;
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setExpandsOnDoubleClick(true);
    middle->addWidget(TreeView1, 2);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ListBox1->setVisible(false);
    middle->addWidget(ListBox1, 1);
    layout->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BitBtn1 = button("BitBtn1", "Nuovo");
    BitBtn2 = button("BitBtn2", "Modifica");
    BitBtn3 = button("BitBtn3", "Cancella");
    BStampaPiano = button("BStampaPiano", "Stampa piano");
    BitBtn5 = button("BitBtn5", "Stampa");
    BitBtn6 = button("BitBtn6", "Partite aperte");
    buttons->addStretch();
    BitBtn4 = button("BitBtn4", "OK");
    auto *close = button("BChiudi", "Chiudi");
    layout->addLayout(buttons);
    // Enabled only while a sottoconto is selected, by TreeView1Click.
    BitBtn6->setEnabled(false);
    BSearch->setAutoDefault(false);

    m_root = new QTreeWidgetItem(TreeView1, {QStringLiteral("PIANO DEI CONTI")});
    m_patrimoniale = new QTreeWidgetItem(m_root, {QStringLiteral("STATO PATRIMONIALE")});
    m_economico = new QTreeWidgetItem(m_root, {QStringLiteral("CONTO ECONOMICO")});
    // The sections always show an expand arrow, since their children are read only on expansion.
    for (QTreeWidgetItem *i : {m_patrimoniale, m_economico})
        i->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // Done before itemExpanded is connected; TreeView1Expanded ignores the root anyway.
    m_root->setExpanded(true);

    PopupMenu1 = new QMenu(TreeView1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The menu runs the same slots as the Nuovo, Modifica and Cancella buttons, acting on the
    // current item.
    Nuovo1 = PopupMenu1->addAction(QStringLiteral("Nuovo"), this, &TFPDC::BitBtn1Click);
    Nuovo1->setObjectName(QStringLiteral("Nuovo1"));
    Modifica1 = PopupMenu1->addAction(QStringLiteral("Modifica"), this, &TFPDC::BitBtn2Click);
    Modifica1->setObjectName(QStringLiteral("Modifica1"));
    Cancella1 = PopupMenu1->addAction(QStringLiteral("Cancella"), this, &TFPDC::BitBtn3Click);
    Cancella1->setObjectName(QStringLiteral("Cancella1"));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, &TFPDC::TreeView1ContextPopup);

    connect(BitBtn1, &QPushButton::clicked, this, &TFPDC::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFPDC::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFPDC::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFPDC::BitBtn4Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(BSearch, &QPushButton::clicked, this, &TFPDC::ComboEdit1ButtonClick);
    connect(ComboEdit1, &QLineEdit::returnPressed, this, &TFPDC::ComboEdit1ButtonClick);
    connect(ComboEdit1, &QLineEdit::textEdited, this, [this](const QString &t) {
        // What is typed is upper-cased.
        if (t != t.toUpper()) {
            // setText moves the cursor to the end, so its place is restored.
            const int pos = ComboEdit1->cursorPosition();
            ComboEdit1->setText(t.toUpper());
            ComboEdit1->setCursorPosition(pos);
        }
    });
    connect(ListBox1, &QListWidget::itemClicked, this, &TFPDC::ListBox1Click);
    connect(TreeView1, &QTreeWidget::itemExpanded, this, &TFPDC::TreeView1Expanded);
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, &TFPDC::TreeView1Collapsed);
    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, &TFPDC::TreeView1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFPDC::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TFPDC::BitBtn6Click);
    connect(BStampaPiano, &QPushButton::clicked, this, [this]() {
        // Printing the chart is left to the caller; without printChart the button does nothing.
        if (printChart)
            printChart();
    });
    resize(760, 560);
}

TFPDC::~TFPDC() = default;

void TFPDC::message(const QString &text)
{
    if (m_ui)
        m_ui->showMessage(text);
}

void TFPDC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // OK is offered only when the dialog is used to pick an account.
    BitBtn4->setVisible(PickMode);
    ComboEdit1->setFocus();
    // A preset SearchText runs a search at once, so the tree opens on its first match.
    if (!SearchText.trimmed().isEmpty()) {
        ComboEdit1->setText(SearchText.trimmed().toUpper());
        ComboEdit1ButtonClick();
    }
}

void TFPDC::hideEvent(QHideEvent *event)
{
    // Account titles shown elsewhere follow the changes.
    if (m_dm.TRegistrazioni->isActive())
        m_dm.TRegistrazioni->refresh();
    QDialog::hideEvent(event);
}

// Root 0, sections 1, then the account's level plus one: conto 2, sottoconto 3, partitario 4. A
// null or unmapped item gives -1, which each caller turns away.
int TFPDC::levelOf(QTreeWidgetItem *item) const
{
    if (!item)
        return -1;
    if (item == m_root)
        return 0;
    if (item == m_patrimoniale || item == m_economico)
        return 1;
    auto it = m_accounts.constFind(item);
    return it == m_accounts.constEnd() ? -1 : it->level() + 1;
}

// Only account nodes are in the map; the root and the sections give null.
const Account *TFPDC::accountOf(QTreeWidgetItem *item) const
{
    auto it = m_accounts.constFind(item);
    return it == m_accounts.constEnd() ? nullptr : &*it;
}

// Climbs to the section; anything not under the income statement, the root included, counts as
// "P".
QString TFPDC::branchKind(QTreeWidgetItem *item) const
{
    while (item && item != m_patrimoniale && item != m_economico)
        item = item->parent();
    return item == m_economico ? QStringLiteral("E") : QStringLiteral("P");
}

QTreeWidgetItem *TFPDC::addNode(QTreeWidgetItem *parent, const Account &account)
{
    auto *item = new QTreeWidgetItem(parent, {ChartOfAccounts::nodeText(account)});
    m_accounts.insert(item, account);
    // Partitari (level 3) are leaves; the others show an arrow so they can be expanded before
    // their children are read.
    if (account.level() < 3)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// Reads one level below item: conti of a section, sottoconti of a conto, partitari of a
// sottoconto; other nodes read nothing. On a read error the flag stays unset, so the next
// expansion tries again.
void TFPDC::loadChildren(QTreeWidgetItem *item)
{
    if (item->data(0, LoadedRole).toBool())
        return;
    QList<Account> rows;
    try {
        const int level = levelOf(item);
        if (level == 1)
            rows = m_chart.conti(item == m_patrimoniale ? QStringLiteral("P") : QStringLiteral("E"));
        else if (level == 2)
            rows = m_chart.sottoconti(accountOf(item)->conto);
        else if (level == 3)
            rows = m_chart.partitari(accountOf(item)->conto, accountOf(item)->sottoconto);
        else
            return;
    } catch (const BooksError &e) {
        message(e.text());
        return;
    }
    for (const Account &a : rows)
        addNode(item, a);
    // Sorted by shown text, so siblings keep the order nodeText gives.
    item->sortChildren(0, Qt::AscendingOrder);
    item->setData(0, LoadedRole, true);
}

void TFPDC::TreeView1Expanded(QTreeWidgetItem *item)
{
    if (item != m_root)
        loadChildren(item);
}

void TFPDC::TreeView1Collapsed(QTreeWidgetItem *item)
{
    // The next expansion reads the rows again.
    if (item == m_root)
        return;
    // takeChildren detaches the items, so they are deleted here; forget first removes every
    // descendant from m_accounts, so no map key outlives its item.
    const QList<QTreeWidgetItem *> children = item->takeChildren();
    std::function<void(QTreeWidgetItem *)> forget = [&](QTreeWidgetItem *i) {
        for (int k = 0; k < i->childCount(); ++k)
            forget(i->child(k));
        m_accounts.remove(i);
    };
    for (QTreeWidgetItem *c : children) {
        forget(c);
        delete c;
    }
    item->setData(0, LoadedRole, false);
}

void TFPDC::TreeView1Click()
{
    // Open items are printed for a sottoconto.
    BitBtn6->setEnabled(levelOf(TreeView1->currentItem()) == 3);
}

// The root prints the whole chart through printSelected(nullptr); a sottoconto or partitario
// prints itself; sections and conti get a message. Nothing happens without the callback.
void TFPDC::BitBtn5Click()
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    const int level = levelOf(item);
    if (!printSelected)
        return;
    if (level == 0) {
        printSelected(nullptr);
        return;
    }
    const Account *account = accountOf(item);
    if (!account || account->level() < 2) {
        message(QStringLiteral("Non posso stampare la voce selezionata."));
        return;
    }
    printSelected(account);
}

void TFPDC::BitBtn6Click()
{
    // Acts only on a sottoconto (account level 2), the case that enables the button.
    const Account *account = accountOf(TreeView1->currentItem());
    if (account && account->level() == 2 && printOpenItems)
        printOpenItems(*account);
}

void TFPDC::TreeView1ContextPopup(const QPoint &pos)
{
    // The menu acts on the node the mouse points at.
    QTreeWidgetItem *item = TreeView1->itemAt(pos);
    if (!item)
        return;
    TreeView1->setCurrentItem(item);
    PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(pos));
}

// A new entry goes one level below the current node: a conto under a section, a sottoconto under a
// conto, a partitario under a sottoconto; on a partitario nothing happens. The parent's tree level
// equals the new account's level, which is what editAccount receives.
void TFPDC::BitBtn1Click()
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    const int level = levelOf(item);
    if (level <= 0) {
        message(QStringLiteral("Impossibile inserire una nuova voce."));
        return;
    }
    if (level >= 4)
        return;
    Account account;
    // The new account takes its section's kind and its parent's codes.
    account.cepp = branchKind(item);
    if (const Account *parent = accountOf(item)) {
        account.conto = parent->conto;
        if (level == 3)
            account.sottoconto = parent->sottoconto;
    }
    // A new sottoconto starts with the variable balance side.
    if (level == 2)
        account.eccedenza = QStringLiteral("V");
    if (!editAccount || !editAccount(level, account, true))
        return;
    // If the parent's children were never read, nothing is added: the next expansion reads the new
    // row with the others.
    if (item->data(0, LoadedRole).toBool()) {
        addNode(item, account);
        item->sortChildren(0, Qt::AscendingOrder);
    }
}

// Root and sections cannot be edited; editAccount gets the account level (tree level minus one)
// and a copy to change.
void TFPDC::BitBtn2Click()
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    const int level = levelOf(item);
    if (level <= 1) {
        message(QStringLiteral("Impossibile modificare questa voce."));
        return;
    }
    Account account = *accountOf(item);
    const Account before = account;
    if (!editAccount || !editAccount(level - 1, account, false))
        return;
    const bool codeChanged = (before.conto != account.conto) || (before.sottoconto != account.sottoconto);
    if (codeChanged) {
        // The children carry the old codes in m_accounts, so they are dropped and the node closed;
        // the next expansion reads them under the new code.
        TreeView1Collapsed(item);
        item->setExpanded(false);
    }
    m_accounts[item] = account;
    item->setText(0, ChartOfAccounts::nodeText(account));
    // The new text may move the node among its siblings.
    if (item->parent())
        item->parent()->sortChildren(0, Qt::AscendingOrder);
}

// Needs a yes through m_ui; without m_ui nothing is deleted. remove gets postingAccounts and, when
// it refuses, its reason is shown.
void TFPDC::BitBtn3Click()
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    if (levelOf(item) <= 1) {
        message(QStringLiteral("Impossibile cancellare questa voce."));
        return;
    }
    if (!m_ui || !m_ui->askYesNo(QStringLiteral("Vuoi veramente cancellare la voce selezionata?")))
        return;
    QString error;
    try {
        if (!m_chart.remove(*accountOf(item), &error, postingAccounts)) {
            message(error);
            return;
        }
    } catch (const BooksError &e) {
        message(e.text());
        return;
    }
    // The subtree leaves the map before the node itself is removed and deleted.
    TreeView1Collapsed(item);
    m_accounts.remove(item);
    delete item;
}

void TFPDC::BitBtn4Click()
{
    // Only a sottoconto or partitario can be picked; while ListBox1Click moves the selection, OK
    // is ignored without a message.
    if (ComboEdit1->hasFocus())
        return; // Enter belongs to the search
    QTreeWidgetItem *item = TreeView1->currentItem();
    const int level = levelOf(item);
    if (level <= 2 || m_positioning) {
        if (!m_positioning)
            message(QStringLiteral("Non posso selezionare questa voce."));
        return;
    }
    const Account &a = *accountOf(item);
    SelConto = a.conto;
    SelSottoconto = a.sottoconto;
    SelDescr = a.descr;
    // A sottoconto leaves the partitario fields empty. SelCSP joins the codes with dashes: conto
    // 01 and sottoconto 05 give "01-05", and partitario 12 under them "01-05-12".
    if (level == 3) {
        SelPartitario.clear();
        SelPartitaIVA.clear();
        SelCodiceFiscale.clear();
        SelCSP = a.conto + QLatin1Char('-') + a.sottoconto;
    } else {
        SelPartitario = a.partitario;
        SelPartitaIVA = a.partitaIva;
        SelCodiceFiscale = a.codiceFiscale;
        SelCSP = a.conto + QLatin1Char('-') + a.sottoconto + QLatin1Char('-') + a.partitario;
    }
    accept();
}

// Results replace the list; each line starts with the CSP padded to 25 characters, which
// ListBox1Click reads back. The first result is selected and located in the tree.
void TFPDC::ComboEdit1ButtonClick()
{
    QList<Account> rows;
    try {
        rows = m_chart.search(ComboEdit1->text());
    } catch (const BooksError &e) {
        message(e.text());
        return;
    }
    ListBox1->clear();
    ListBox1->setVisible(true);
    for (const Account &a : rows)
        ListBox1->addItem(core::PadRight(a.csp(), 25) + QLatin1Char(' ') + a.descr);
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
        ListBox1Click();
    }
}

// Reads and opens parent, then returns the first child of the wanted level whose trimmed codes
// match, comparing only the code parts that level has; null when none matches.
QTreeWidgetItem *TFPDC::childWithCode(QTreeWidgetItem *parent, const Account &key, int level)
{
    loadChildren(parent);
    parent->setExpanded(true);
    for (int i = 0; i < parent->childCount(); ++i) {
        const Account *a = accountOf(parent->child(i));
        if (!a || a->level() != level)
            continue;
        if (a->conto.trimmed() != key.conto.trimmed())
            continue;
        if (level >= 2 && a->sottoconto.trimmed() != key.sottoconto.trimmed())
            continue;
        if (level >= 3 && a->partitario.trimmed() != key.partitario.trimmed())
            continue;
        return parent->child(i);
    }
    return nullptr;
}

// The section comes from the conto's own row, "E" meaning income statement; a failed or empty
// lookup falls back to the balance sheet. The path is then walked one level at a time, stopping at
// the first missing node.
QTreeWidgetItem *TFPDC::nodeOf(const Account &account)
{
    std::optional<Account> conto;
    try {
        conto = m_chart.find(account.conto);
    } catch (const BooksError &) {
    }
    QTreeWidgetItem *section = conto && conto->cepp == QLatin1String("E") ? m_economico : m_patrimoniale;
    QTreeWidgetItem *node = childWithCode(section, account, 1);
    if (node && account.level() >= 2)
        node = childWithCode(node, account, 2);
    if (node && account.level() >= 3)
        node = childWithCode(node, account, 3);
    return node;
}

// m_positioning marks the selection change as made by code, for BitBtn4Click. A failed lookup
// leaves the tree with no current item.
void TFPDC::ListBox1Click()
{
    QListWidgetItem *line = ListBox1->currentItem();
    if (!line)
        return;
    m_positioning = true;
    // The first 25 characters hold the padded CSP written by ComboEdit1ButtonClick.
    const QString key = line->text().left(25).trimmed();
    std::optional<Account> account;
    try {
        account = m_chart.find(key);
    } catch (const BooksError &e) {
        message(e.text());
    }
    QTreeWidgetItem *node = account ? nodeOf(*account) : nullptr;
    TreeView1->setCurrentItem(node);
    if (node)
        TreeView1->scrollToItem(node);
    m_positioning = false;
}

// ---- detail dialogs -------------------------------------------------------------------------

TFDettConto::TFDettConto(TDM &dm, platform::IUserInteraction *ui, int level, const Account &account, bool isNew,
                         QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_level(level), m_original(account), m_new(isNew)
{
    // Opened from the chart's tree: a new code is refused where the tree's
    // delete is, the posting accounts included.
    if (auto *tree = qobject_cast<TFPDC *>(parent))
        m_conti = tree->postingAccounts;
    // Indexed after clamping the level to 1..3, so entry 0 is never used.
    static const char *titles[] = {"", "Dettaglio CONTO", "Dettaglio SOTTOCONTO", "Dettaglio PARTITARIO"};
    setObjectName(level == 1 ? QStringLiteral("FDettConto")
                             : (level == 2 ? QStringLiteral("FDettSottoConto") : QStringLiteral("FDettPartitario")));
    setWindowTitle(QString::fromLatin1(titles[std::clamp(level, 1, 3)]));
    accountResult = account;
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    if (level >= 2)
        form->addRow(QStringLiteral("Conto"), new QLabel(account.conto, this));
    if (level >= 3)
        form->addRow(QStringLiteral("Sottoconto"), new QLabel(account.sottoconto, this));
    // One field edits the code of the dialog's own level; higher codes show as labels. Partitario
    // codes take up to 10 characters, the others 4.
    DBEdit1 = new QLineEdit(level == 1 ? account.conto : (level == 2 ? account.sottoconto : account.partitario), this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(level == 3 ? 10 : 4);
    form->addRow(QStringLiteral("Codice"), DBEdit1);
    EDescr = new QLineEdit(account.descr, this);
    EDescr->setObjectName(QStringLiteral("EDescr"));
    EDescr->setMaxLength(100);
    form->addRow(QStringLiteral("Descrizione"), EDescr);
    if (level == 1) {
        auto *kind = new QLabel(account.cepp == QLatin1String("E") ? QStringLiteral("Economico") : QStringLiteral("Patrimoniale"), this);
        kind->setObjectName(QStringLiteral("LTipo"));
        form->addRow(QStringLiteral("Tipo"), kind);
    }
    CBEccedenza = new QComboBox(this);
    CBEccedenza->setObjectName(QStringLiteral("CBEccedenza"));
    CBEccedenza->addItem(QStringLiteral("Dare"), QStringLiteral("D"));
    CBEccedenza->addItem(QStringLiteral("Avere"), QStringLiteral("A"));
    CBEccedenza->addItem(QStringLiteral("Variabile"), QStringLiteral("V"));
    // An empty balance side shows as Variabile; a value other than D, A or V falls to the first
    // entry.
    CBEccedenza->setCurrentIndex(std::max(0, CBEccedenza->findData(account.eccedenza.isEmpty() ? QStringLiteral("V") : account.eccedenza)));
    // Only sottoconti show the balance side; elsewhere the combo is hidden but still holds a
    // value.
    if (level == 2)
        form->addRow(QStringLiteral("Eccedenza"), CBEccedenza);
    else
        CBEccedenza->hide();
    EPartitaIVA = new QLineEdit(account.partitaIva, this);
    EPartitaIVA->setObjectName(QStringLiteral("EPartitaIVA"));
    ECodiceFiscale = new QLineEdit(account.codiceFiscale, this);
    ECodiceFiscale->setObjectName(QStringLiteral("ECodiceFiscale"));
    if (level == 3) {
        form->addRow(QStringLiteral("Partita IVA"), EPartitaIVA);
        form->addRow(QStringLiteral("Codice fiscale"), ECodiceFiscale);
    } else {
        EPartitaIVA->hide();
        ECodiceFiscale->hide();
    }
    // Reclassification groups that accounts may point to.
    CBGruppoD = new QComboBox(this);
    CBGruppoD->setObjectName(QStringLiteral("CBGruppoD"));
    CBGruppoA = new QComboBox(this);
    CBGruppoA->setObjectName(QStringLiteral("CBGruppoA"));
    QString gruppoD, gruppoA;
    // A new account has no row yet, so both groups start at none.
    if (!isNew) {
        engine::Statement st = dm.database().prepare(QStringLiteral("SELECT GruppoD, GruppoA FROM PDC WHERE CSP = ?1"));
        st.bind(1, account.csp());
        if (st.next()) {
            gruppoD = st.textValue(0);
            gruppoA = st.textValue(1);
        }
    }
    // The first entry, with empty data, stands for no group.
    for (QComboBox *c : {CBGruppoD, CBGruppoA})
        c->addItem(QStringLiteral("< Nessun gruppo >"), QString());
    // Lists only groups flagged for accounts; each item carries CodiceInt as data and shows Gruppo
    // and Descrizione joined by a semicolon.
    if (dm.OpenSql(QStringLiteral("select * from gruppi\nwhere conto=true"), dm.QLookGruppi, true)) {
        for (dm.QLookGruppi->first(); !dm.QLookGruppi->eof(); dm.QLookGruppi->next()) {
            const QString code = dm.QLookGruppi->fieldByName(QStringLiteral("CodiceInt")).asString();
            const QString text = dm.QLookGruppi->fieldByName(QStringLiteral("Gruppo")).asString() + QLatin1Char(';')
                                 + dm.QLookGruppi->fieldByName(QStringLiteral("Descrizione")).asString();
            for (QComboBox *c : {CBGruppoD, CBGruppoA})
                c->addItem(text, code);
        }
        dm.QLookGruppi->close();
    }
    // A stored group not in the list falls back to none.
    CBGruppoD->setCurrentIndex(std::max(0, CBGruppoD->findData(gruppoD)));
    CBGruppoA->setCurrentIndex(std::max(0, CBGruppoA->findData(gruppoA)));
    form->addRow(QStringLiteral("Gruppo dare"), CBGruppoD);
    form->addRow(QStringLiteral("Gruppo avere"), CBGruppoA);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFDettConto::BitBtn1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(EDescr, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Conto descriptions are kept in upper case, with the cursor restored.
        if (m_level == 1 && t != t.toUpper()) {
            const int pos = EDescr->cursorPosition();
            EDescr->setText(t.toUpper());
            EDescr->setCursorPosition(pos);
        }
    });
    // What each field showed when the dialog opened: only what the person
    // changed since is written over the stored row.
    for (QLineEdit *e : {EDescr, EPartitaIVA, ECodiceFiscale})
        e->setProperty("shown", e->text());
    for (QComboBox *c : {CBEccedenza, CBGruppoD, CBGruppoA})
        c->setProperty("shown", c->currentData().toString());
    resize(460, sizeHint().height());
}

// Checks the code, then renames or rejects duplicates through ChartOfAccounts, then appends or
// edits the PDC row, writing only what changed. Each failure cancels a pending table edit, warns
// and keeps the dialog open.
void TFDettConto::BitBtn1Click()
{
    const QString duplicate = m_level == 1 ? QStringLiteral("Codice conto già esistente.")
                                           : QStringLiteral("Codice sottoconto già esistente.");
    const QString code = DBEdit1->text().trimmed();
    if (code.isEmpty()) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("E' necessario inserire il codice."));
        DBEdit1->setFocus();
        return;
    }
    // Starts from the opened account so higher-level codes and the kind carry over; only this
    // level's code is replaced.
    Account a = m_original;
    (m_level == 1 ? a.conto : (m_level == 2 ? a.sottoconto : a.partitario)) = code;
    a.descr = EDescr->text();
    if (m_level == 2)
        a.eccedenza = CBEccedenza->currentData().toString();
    if (m_level == 3) {
        a.partitaIva = EPartitaIVA->text();
        a.codiceFiscale = ECodiceFiscale->text();
    }
    ChartOfAccounts chart(m_dm.books());
    engine::Table &pdc = *m_dm.TPDC;
    const QString gruppoD = CBGruppoD->currentData().toString();
    const QString gruppoA = CBGruppoA->currentData().toString();
    auto fail = [&](const QString &text) {
        // A half-made edit on the table is dropped so nothing pending is posted later.
        if (pdc.isEditing())
            pdc.cancel();
        if (m_ui)
            m_ui->showWarning(text);
        DBEdit1->setFocus();
    };
    try {
        // Only an existing account whose CSP differs from the one opened counts as renamed.
        const bool codeChanged = !m_new && a.csp() != m_original.csp();
        if (codeChanged) {
            QString error;
            // Conti and sottoconti are renamed through the chart, which may refuse with a reason.
            // A partitario is only checked here, needing a free code and no use reported by useOf;
            // its new code is written with the row below.
            if (m_level < 3) {
                if (!chart.rename(m_original, code, &error, m_conti))
                    return fail(error);
            } else {
                if (chart.find(a.csp()))
                    return fail(duplicate);
                if (const QString used = chart.useOf(m_original, m_conti); !used.isEmpty())
                    return fail(used);
            }
        }
        // A new account's code must not exist yet.
        if (m_new && chart.find(a.csp()))
            return fail(duplicate);
        if (!pdc.isActive())
            pdc.open();
        if (m_new) {
            pdc.append();
            pdc.fieldByName(QStringLiteral("Conto")).setValue(a.conto);
            pdc.fieldByName(QStringLiteral("Sottoconto")).setValue(a.sottoconto);
            pdc.fieldByName(QStringLiteral("Partitario")).setValue(a.partitario);
            if (m_level == 1)
                pdc.fieldByName(QStringLiteral("CEPP")).setValue(a.cepp);
        } else {
            pdc.refresh();
            // After rename a conto or sottoconto row already carries the new code, so it is found
            // by the new CSP; a partitario is still under its old one.
            const QString key = m_level < 3 ? a.csp() : m_original.csp();
            if (!pdc.locate(QStringLiteral("CSP"), {key}))
                return fail(QStringLiteral("Conto non trovato."));
            pdc.edit();
            if (codeChanged && m_level == 3)
                pdc.fieldByName(QStringLiteral("Partitario")).setValue(a.partitario);
        }
        // A new row takes every field; a stored one only those the person
        // changed, so what another wrote meanwhile in the others stays.
        const auto changed = [&](const QWidget *w, const QString &value) {
            return m_new || value != w->property("shown").toString();
        };
        const auto write = [&](const char *field, const QWidget *w, const QString &value) {
            if (changed(w, value))
                pdc.fieldByName(QLatin1String(field)).setValue(value);
        };
        write("Descr", EDescr, a.descr);
        if (m_level == 2)
            write("Eccedenza", CBEccedenza, a.eccedenza);
        if (m_level == 3) {
            write("PartitaIVA", EPartitaIVA, a.partitaIva);
            write("CodiceFiscale", ECodiceFiscale, a.codiceFiscale);
        }
        // Taken before the writes; changed compares with the values shown on opening.
        const bool groupsChanged = changed(CBGruppoD, gruppoD) || changed(CBGruppoA, gruppoA);
        write("GruppoD", CBGruppoD, gruppoD);
        write("GruppoA", CBGruppoA, gruppoA);
        pdc.post();
        // One path from conto to partitario carries groups at one level only.
        if (groupsChanged && (!gruppoD.trimmed().isEmpty() || !gruppoA.trimmed().isEmpty())) {
            // Clears both groups on rows of this conto matching condition, narrowed to one
            // sottoconto when sotto is given.
            auto clear = [&](const QString &condition, const QVariant &sotto) {
                engine::SqlStatement st(QStringLiteral("UpDate PDC SET GRUPPOD = NULL, GRUPPOA = NULL WHERE CONTO = "));
                st.value(a.conto).add(QStringLiteral(" AND "));
                if (sotto.isValid())
                    st.add(QStringLiteral("SOTTOCONTO = ")).value(sotto).add(QStringLiteral(" AND "));
                st.add(condition);
                m_dm.books().exec(st);
            };
            // A conto clears all its sottoconti and partitari; a sottoconto clears its conto and
            // its own partitari; a partitario clears its sottoconto and its conto, while other
            // partitari keep theirs.
            if (m_level == 1) {
                clear(QStringLiteral("SOTTOCONTO IS NOT NULL AND PARTITARIO IS NULL"), {});
                clear(QStringLiteral("SOTTOCONTO IS NOT NULL AND PARTITARIO IS NOT NULL"), {});
            } else if (m_level == 2) {
                clear(QStringLiteral("SOTTOCONTO IS NULL AND PARTITARIO IS NULL"), {});
                clear(QStringLiteral("PARTITARIO IS NOT NULL"), a.sottoconto);
            } else {
                clear(QStringLiteral("PARTITARIO IS NULL"), a.sottoconto);
                clear(QStringLiteral("SOTTOCONTO IS NULL AND PARTITARIO IS NULL"), {});
            }
        }
    } catch (const engine::AbortException &) {
        // Engine errors while writing are reported as a duplicate code.
        return fail(duplicate);
    } catch (const engine::EngineError &) {
        return fail(duplicate);
    } catch (const BooksError &e) {
        return fail(e.text());
    }
    // The constructor set accountResult to the opened account, so only a successful OK changes it.
    accountResult = a;
    accept();
}

} // namespace accounting
