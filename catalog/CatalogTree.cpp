/*
 * Adds catalogue browsing, article searches, price-list choice and drag-to-connect to the main
 * window, building a search panel and a search bar around its existing tree and grids. The tree
 * fills lazily: a double-click on a childless node runs one query chosen by its kind and adds
 * children carrying a CatalogNodeData. Later clicks, the pop-up menu and drops read that data
 * back. Clicks and searches move the data module's shared tables to a row and swap which grid
 * shows, keeping its columns. One event filter handles drags, drops and keys; a supplier row
 * dropped on a warehouse node adds a connection or opens a prefilled new article.
 */
#include "catalog/CatalogTree.h"
#include "platform/DecimalRounding.h"

#include "catalog/ArticleDrag.h"
#include "catalog/CatalogHost.h"
#include "catalog/Connections.h"
#include "catalog/MasterCards.h"
#include "catalog/TFNProdotto.h"
#include "catalog/TFormArt.h"
#include "core/Dati.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Statement.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"
#include "shell/LookupDialog.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"
#include "ui/TextInput.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QResizeEvent>
#include <QIcon>
#include <QVBoxLayout>

#include <cmath>

namespace catalog {

namespace {

// The first entry of ComboBox1 after every reload; choosing it sends searches and clicks to the
// shared Listini table instead of a supplier list in Magazzino.
const QString kWarehouse = QStringLiteral("MAGAZZINO");
// Holds the whole CatalogNodeData, while Qt::UserRole holds only the kind as an int; nodeData()
// takes the kind from Qt::UserRole.
constexpr int kDataRole = Qt::UserRole + 1;

// Rows of a statement with bound values.
template <typename Row>
void eachRow(engine::Database &db, const QString &sql, const QVariantList &params, Row row)
{
    // Values are bound by 1-based position, so params.at(0) fills ?1. The callback runs once per
    // row with the statement on that row.
    engine::Statement st = db.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params.at(i));
    while (st.next())
        row(st);
}

QString text(engine::Statement &st, int column)
{
    // A NULL column reads as an empty QString, so callers can trim and cut it without checking.
    return st.isNull(column) ? QString() : st.textValue(column);
}

// Upper-cases, then drops every character outside A-Z and 0-9. For example "ab-12 x" becomes
// "AB12X"; accented letters are dropped as well, since their capitals stay outside that range.
QString upperLettersAndDigits(const QString &value)
{
    QString out = value.toUpper();
    out.remove(QRegularExpression(QStringLiteral("[^A-Z0-9]")));
    return out;
}

} // namespace

// A null item gives a default CatalogNodeData; otherwise the stored struct is read and its kind is
// overwritten by the int under Qt::UserRole.
CatalogNodeData CatalogTree::nodeData(const QTreeWidgetItem *item)
{
    if (!item)
        return {};
    CatalogNodeData d = item->data(0, kDataRole).value<CatalogNodeData>();
    d.kind = item->data(0, Qt::UserRole).toInt();
    return d;
}

void CatalogTree::setNodeData(QTreeWidgetItem *item, const CatalogNodeData &data)
{
    item->setData(0, Qt::UserRole, data.kind);
    item->setData(0, kDataRole, QVariant::fromValue(data));
}

// Returns the named document action of PopupMenu2, adding four hidden items the first time. If
// Nuovodocumento1 is present, all four are taken as present. Null when the window has no such menu
// or no item of that name.
QAction *CatalogTree::DocumentPopupItem(shell::TFTarvello &window, const QString &name)
{
    QMenu *popup = window.Menu(QStringLiteral("PopupMenu2"));
    if (!popup)
        return nullptr;
    const auto find = [popup](const QString &objectName) -> QAction * {
        for (QAction *a : popup->actions())
            if (a->objectName() == objectName)
                return a;
        return nullptr;
    };
    if (!find(QStringLiteral("Nuovodocumento1"))) {
        // Items of their own, so that hiding them leaves the menus and the toolbar alone.
        popup->addSeparator();
        const std::pair<const char *, const char *> items[] = {{"Nuovodocumento1", "Nuovo documento"},
                                                               {"Apridocumento1", "Apri documento"},
                                                               {"Cancelladocumento2", "Cancella documento"},
                                                               {"Stampadocumento1", "Stampa documento"}};
        for (const auto &[objectName, caption] : items) {
            QAction *item = popup->addAction(QString::fromUtf8(caption));
            item->setObjectName(QString::fromLatin1(objectName));
            // Created hidden; PopupMenu2Popup decides their visibility from the current node each
            // time the menu opens.
            item->setVisible(false);
        }
    }
    return find(name);
}

// Each search widget is built only when its container fits: the tree must sit in a QSplitter, and
// the grids' parent must use a QVBoxLayout. Otherwise ComboEdit1, ComboBox1, ComboBox2 and the
// buttons stay null, and the methods that test them skip their work.
CatalogTree::CatalogTree(shell::TFTarvello &window, CatalogHost &host) : QObject(&window), m_window(window), m_host(host)
{
    setObjectName(QStringLiteral("CatalogTree"));
    QTreeWidget *tree = window.TreeView1;

    // The tree search above the tree.
    if (auto *splitter = qobject_cast<QSplitter *>(tree->parentWidget())) {
        // The panel takes the tree's index. Adding the tree to the panel's layout afterwards
        // reparents it out of the splitter, so the panel ends up exactly where the tree was.
        const int at = splitter->indexOf(tree);
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("Panel2"));
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto *searchLine = new QHBoxLayout;
        ComboEdit1 = new QLineEdit(panel);
        ComboEdit1->setObjectName(QStringLiteral("ComboEdit1"));
        ComboEdit1->setPlaceholderText(QStringLiteral("Cerca nell'albero"));
        auto *find = new QToolButton(panel);
        find->setObjectName(QStringLiteral("ComboEdit1Button"));
        find->setIcon(panel->style()->standardIcon(QStyle::SP_FileDialogContentsView));
        connect(find, &QToolButton::clicked, this, &CatalogTree::ComboEdit1ButtonClick);
        connect(ComboEdit1, &QLineEdit::returnPressed, this, &CatalogTree::ComboEdit1ButtonClick);
        searchLine->addWidget(ComboEdit1, 1);
        searchLine->addWidget(find);
        layout->addLayout(searchLine);
        splitter->insertWidget(at, panel);
        splitter->setStretchFactor(at, 1);
        panel->setMinimumWidth(220);
        layout->addWidget(tree, 1);
        // A window already on screen shows them now; otherwise they show with it.
        if (splitter->isVisible()) {
            panel->show();
            tree->show();
        }
        // Filtered so that F2 in the field runs the same search as the button and Return.
        ComboEdit1->installEventFilter(this);
    }

    // The search bar over the article grids.
    if (auto *grids = qobject_cast<QVBoxLayout *>(window.DBGrid3->parentWidget()->layout())) {
        auto *bar = new QWidget(window.DBGrid3->parentWidget());
        bar->setObjectName(QStringLiteral("Panel3"));
        auto *line = new QHBoxLayout(bar);
        line->setContentsMargins(2, 2, 2, 2);
        ComboBox1 = new QComboBox(bar);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->setMinimumWidth(120);
        ComboBox2 = new QComboBox(bar);
        ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
        ComboBox2->setEditable(true);
        ComboBox2->setInsertPolicy(QComboBox::NoInsert);
        ComboBox2->setMinimumWidth(160);
        ui::makeUpperCase(ComboBox2->lineEdit());
        // Both the combo and its line edit are watched, because key presses go to whichever has
        // focus.
        ComboBox2->installEventFilter(this);
        ComboBox2->lineEdit()->installEventFilter(this);
        Button1 = new QPushButton(QStringLiteral("&Codice"), bar);
        Button1->setObjectName(QStringLiteral("Button1"));
        Button2 = new QPushButton(QStringLiteral("&Descrizione"), bar);
        Button2->setObjectName(QStringLiteral("Button2"));
        Button3 = new QPushButton(QStringLiteral("Art. &Mag. Ass."), bar);
        Button3->setObjectName(QStringLiteral("Button3"));
        for (QPushButton *b : {Button1, Button2, Button3})
            b->setAutoDefault(false);
        ComboEdit2 = new QLineEdit(bar);
        ComboEdit2->setObjectName(QStringLiteral("ComboEdit2"));
        // Set only through the lookup (button or F2) and cleared by a double-click; the event
        // filter routes both.
        ui::makeShownOnly(ComboEdit2);
        ComboEdit2->setMaxLength(2);
        ComboEdit2->setMaximumWidth(48);
        ComboEdit2->setToolTip(QStringLiteral("Doppio click per cancellare la selezione del listino"));
        ComboEdit2->installEventFilter(this);
        auto *choose = new QToolButton(bar);
        choose->setObjectName(QStringLiteral("ComboEdit2Button"));
        choose->setText(QStringLiteral("..."));
        connect(choose, &QToolButton::clicked, this, &CatalogTree::ComboEdit2ButtonClick);
        line->addWidget(ComboBox1);
        line->addWidget(ComboBox2, 1);
        line->addWidget(Button1);
        line->addWidget(Button2);
        line->addWidget(Button3);
        line->addSpacing(12);
        line->addWidget(new QLabel(QStringLiteral("Listino cliente"), bar));
        line->addWidget(ComboEdit2);
        line->addWidget(choose);
        grids->insertWidget(0, bar);
        if (window.DBGrid3->parentWidget()->isVisible())
            bar->show();
        connect(Button1, &QPushButton::clicked, this, &CatalogTree::Button1Click);
        connect(Button2, &QPushButton::clicked, this, &CatalogTree::Button2Click);
        connect(Button3, &QPushButton::clicked, this, &CatalogTree::Button3Click);
        // activated fires only on a user's choice, so indexes set from code in TreeView1Click,
        // GoToArticle and ReloadPriceLists do not switch grids.
        connect(ComboBox1, &QComboBox::activated, this, &CatalogTree::ComboBox1Change);
    }

    // The price list in force shows in its field.
    core::TDati::Host dh = host.dati->host();
    dh.showPriceList = [this](const QString &code) {
        if (ComboEdit2)
            ComboEdit2->setText(code);
    };
    host.dati->setHost(std::move(dh));

    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });
    connect(tree, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    tree->setSortingEnabled(false);
    // A double-click fills the node and opens it (the view's own toggle would close it again).
    tree->setExpandsOnDoubleClick(false);
    // Drops are accepted on both the tree and its viewport, and DropOnly keeps the view from
    // starting drags of its own. Dragging out is started by hand in the event filter.
    tree->setAcceptDrops(true);
    tree->viewport()->setAcceptDrops(true);
    tree->setDragDropMode(QAbstractItemView::DropOnly);
    m_treeObject = tree;
    // Kept so the filter can tell tree events from viewport events: their positions are in
    // different coordinates.
    m_viewportObject = tree->viewport();
    tree->viewport()->installEventFilter(this);
    tree->installEventFilter(this);
    // Each rebuild of the catalogue tree reloads ComboBox1 and empties the children of
    // CatalogRoot(1).
    connect(&window, &shell::TFTarvello::CatalogTreeBuilt, this, &CatalogTree::ReloadPriceLists);
    if (QMenu *popup = window.Menu(QStringLiteral("PopupMenu2"))) {
        // Called only to add the hidden document items before the menu first opens.
        DocumentPopupItem(window, QStringLiteral("Nuovodocumento1"));
        connect(popup, &QMenu::aboutToShow, this, &CatalogTree::PopupMenu2Popup);
    }

    // The grids' double-clicks and colours.
    connect(window.DBGrid2, &QAbstractItemView::doubleClicked, this, &CatalogTree::DBGrid2DblClick);
    connect(window.DBGrid3, &QAbstractItemView::doubleClicked, this, &CatalogTree::DBGrid3DblClick);
    // Reads a named field of the row as a double; a missing or non-numeric value gives 0.
    const auto number = [](const std::function<QVariant(const QString &)> &valueOf, const char *name) {
        return valueOf(QString::fromLatin1(name)).toDouble();
    };
    if (window.DBGrid2->datasetModel())
        window.DBGrid2->datasetModel()->setCellStyle(
            [](const engine::Field &, const std::function<QVariant(const QString &)> &valueOf, int role, bool current) {
                // Only the background of rows other than the current one is set: yellow for PROMO,
                // white otherwise. An empty QVariant leaves the default.
                if (role != Qt::BackgroundRole || current)
                    return QVariant();
                return QVariant(valueOf(QStringLiteral("PROMO")).toBool() ? QColor(0xff, 0xff, 0x00) : QColor(Qt::white));
            });
    if (window.DBGrid3->datasetModel())
        window.DBGrid3->datasetModel()->setCellStyle(
            [number](const engine::Field &, const std::function<QVariant(const QString &)> &valueOf, int role, bool current) {
                if (role != Qt::BackgroundRole || current)
                    return QVariant();
                // The last rule that matches wins: green unless FIX, then yellow for PROMO, then
                // red when ORDINATO + QUANT - IMPEGNATO is below SCORTA. For example ORDINATO 2,
                // QUANT 3 and IMPEGNATO 4 give 1; with SCORTA 2 the row is red even when PROMO is
                // set.
                QColor colour = valueOf(QStringLiteral("FIX")).toBool() ? QColor(Qt::white) : QColor(0x00, 0xff, 0x00);
                if (valueOf(QStringLiteral("PROMO")).toBool())
                    colour = QColor(0xff, 0xff, 0x00);
                if (number(valueOf, "ORDINATO") + number(valueOf, "QUANT") - number(valueOf, "IMPEGNATO")
                    < number(valueOf, "SCORTA"))
                    colour = QColor(0xff, 0x00, 0x00);
                return QVariant(colour);
            });
    // Fills ComboBox1 at construction; later fills come from CatalogTreeBuilt.
    ReloadPriceLists();
}

CatalogTree::~CatalogTree() = default;

// ---- Price lists ----------------------------------------------------------------------

void CatalogTree::ReloadPriceLists()
{
    // The children are deleted even without a search bar, so the next double-click queries them
    // again.
    if (QTreeWidgetItem *root = m_window.CatalogRoot(1))
        qDeleteAll(root->takeChildren());
    if (!ComboBox1)
        return;
    ComboBox1->clear();
    // kWarehouse always comes first, then each lis00 description in row order. The index is left
    // at -1, so no list is chosen until the user picks one.
    ComboBox1->addItem(kWarehouse);
    if (!m_window.database().isOpen())
        return;
    ui::runUserAction(m_host.ui, [&] {
        eachRow(m_window.database(), QStringLiteral("SELECT DESCRIZION FROM lis00 ORDER BY rowid"), {},
                [&](engine::Statement &st) { ComboBox1->addItem(text(st, 0).trimmed()); });
    });
    ComboBox1->setCurrentIndex(-1);
    // The grids' columns are fitted to the room the catalogue leaves them.
    QResizeEvent resize(m_window.size(), m_window.size());
    // Sent synchronously with equal old and new sizes, so the columns are refitted before this
    // returns and the window keeps its size.
    QApplication::sendEvent(&m_window, &resize);
}

// ---- Expansion --------------------------------------------------------------------------

void CatalogTree::TreeView1DblClick()
{
    QTreeWidgetItem *item = m_window.TreeView1->currentItem();
    // Only a node without children is filled. A query that adds nothing leaves it childless, so
    // the next double-click queries again.
    if (!item || item->childCount() > 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui::runUserAction(m_host.ui, [&] { expand(item); });
    QApplication::restoreOverrideCursor();
}

// Runs the one query for the node's kind and adds a child per row; each child carries the keys its
// own expansion will need. Document-side kinds copy the whole parent node and set one more field,
// so a Document node holds type, year, customer and number together. An unknown kind returns
// before anything is sorted or expanded.
void CatalogTree::expand(QTreeWidgetItem *item)
{
    engine::Database &db = m_window.database();
    const CatalogNodeData node = nodeData(item);
    const bool byDescription = m_window.OrdineXDesc();
    QStyle *style = m_window.style();
    const auto add = [&](const CatalogNodeData &data, const QString &caption, QStyle::StandardPixmap icon) {
        auto *child = new QTreeWidgetItem(item, {caption});
        setNodeData(child, data);
        child->setIcon(0, style->standardIcon(icon));
        return child;
    };
    // With OrdineXDesc on, description "Bolt " and code "A1" give "Bolt [A1]"; with it off they
    // give "[A1] Bolt".
    const auto articleText = [byDescription](const QString &description, const QString &code) {
        return byDescription ? QString(description.trimmed() + QStringLiteral(" [") + code + QLatin1Char(']'))
                             : QString(QLatin1Char('[') + code + QStringLiteral("] ") + description.trimmed());
    };
    bool sort = true;
    switch (node.kind) {
    case WarehouseRoot:
        eachRow(db, QStringLiteral("SELECT CATEGORIA FROM categ WHERE LISTINO IS NULL OR TRIM(LISTINO) = '' ORDER BY rowid"),
                {}, [&](engine::Statement &st) {
                    CatalogNodeData d;
                    d.kind = WarehouseCategory;
                    // The stored key is cut to 40 characters, while the caption keeps the full
                    // trimmed text.
                    d.code = text(st, 0).trimmed().left(40);
                    add(d, text(st, 0).trimmed(), QStyle::SP_DirIcon);
                });
        break;
    case WarehouseCategory:
        eachRow(db, QStringLiteral("SELECT CODICE, DESCRIZION, STATO, QUANT FROM Listino WHERE CATEGORIA = ?1 ORDER BY CODICE"),
                {node.code}, [&](engine::Statement &st) {
                    // Listed when managed in stock or with at least one piece.
                    const bool managed = !st.isNull(2) && st.intValue(2) != 0;
                    // A non-zero STATO lists the article. Otherwise QUANT is rounded to the
                    // nearest whole number: 0.4 pieces hides it and 0.6 shows it.
                    if (!managed && std::nearbyint(st.doubleValue(3)) < 1)
                        return;
                    CatalogNodeData d;
                    d.kind = WarehouseArticle;
                    d.code = text(st, 0).trimmed().left(34);
                    add(d, articleText(text(st, 1), d.code), QStyle::SP_FileIcon);
                });
        break;
    case PriceListsRoot:
        eachRow(db, QStringLiteral("SELECT DESCRIZION FROM lis00 ORDER BY rowid"), {}, [&](engine::Statement &st) {
            CatalogNodeData d;
            d.kind = PriceList;
            QTreeWidgetItem *child = add(d, text(st, 0).trimmed(), QStyle::SP_DriveNetIcon);
            // A picture in the program folder named after the list, e.g. ABC.bmp, replaces the
            // standard icon when it loads as a 16-pixel pixmap. A missing file keeps the standard
            // icon.
            const QString picture = m_window.session().DirPrg() + QLatin1Char('/') + text(st, 0).trimmed() + QStringLiteral(".bmp");
            const QIcon icon(picture);
            if (!icon.pixmap(16, 16).isNull())
                child->setIcon(0, icon);
        });
        break;
    case PriceList:
        // Categories are matched by the parent's caption. The child's priceList is that caption
        // cut to 10 characters.
        eachRow(db, QStringLiteral("SELECT CATEGORIA, CODICE FROM categ WHERE LISTINO = ?1 ORDER BY rowid"), {item->text(0)},
                [&](engine::Statement &st) {
                    CatalogNodeData d;
                    d.kind = PriceListCategory;
                    d.priceList = item->text(0).left(10);
                    d.code = text(st, 1).trimmed().left(40);
                    add(d, text(st, 0), QStyle::SP_DirIcon);
                });
        break;
    case PriceListCategory:
        eachRow(db,
                QStringLiteral("SELECT LISTINO, CODICE, DESCRIZION, SIGF, CODF FROM mag00 WHERE LISTINO = ?1 AND CATEGORIA = ?2 "
                               "ORDER BY CODICE"),
                {item->parent() ? item->parent()->text(0) : QString(), node.code}, [&](engine::Statement &st) {
                    CatalogNodeData d;
                    d.kind = SupplierArticle;
                    d.priceList = text(st, 0).trimmed().left(10);
                    d.code = text(st, 1).trimmed().left(34);
                    // The caption shows SIGF followed by CODF, both trimmed, while the stored key
                    // is CODICE.
                    add(d, articleText(text(st, 2), text(st, 3).trimmed() + text(st, 4).trimmed()), QStyle::SP_FileLinkIcon);
                });
        break;
    case DocumentsRoot:
        eachRow(db, QStringLiteral("SELECT DOC, DESCRIZION, CAUSALE, TIPO, IVA FROM DOC00 WHERE TRIM(DOC) <> '' ORDER BY rowid"),
                {}, [&](engine::Statement &st) {
                    CatalogNodeData d;
                    d.kind = DocumentType;
                    // Each DOC00 row gives the document-type node everything its descendants copy:
                    // the two-character type, description, causal code, TIPO, and whether IVA is
                    // non-zero.
                    d.docType = text(st, 0).trimmed().left(2);
                    d.typeDescription = text(st, 1).left(30);
                    d.causal = text(st, 2).left(3);
                    d.typeKind = int(st.intValue(3));
                    d.vatIncluded = st.intValue(4) != 0;
                    add(d, text(st, 1), QStyle::SP_DirClosedIcon);
                });
        break;
    case DocumentType:
        eachRow(db, QStringLiteral("SELECT DISTINCT ANNO FROM doct00 WHERE TIPODOC = ?1 ORDER BY ANNO"), {node.docType},
                [&](engine::Statement &st) {
                    // Copied from the type node, so the year also keeps docType, the description
                    // and the causal code.
                    CatalogNodeData d = node;
                    d.kind = Year;
                    d.year = text(st, 0).left(4);
                    add(d, text(st, 0), QStyle::SP_DirClosedIcon);
                });
        break;
    case Year:
        eachRow(db,
                QStringLiteral("SELECT DISTINCT CODCLI, RAGSOC FROM doct00 WHERE TIPODOC = ?1 AND ANNO = ?2 ORDER BY RAGSOC"),
                {node.docType, node.year}, [&](engine::Statement &st) {
                    CatalogNodeData d = node;
                    d.kind = Customer;
                    d.customerCode = text(st, 0).left(10);
                    d.customerName = text(st, 1).left(50);
                    add(d, text(st, 1), QStyle::SP_DirHomeIcon);
                });
        break;
    case Customer:
        sort = false;
        eachRow(db,
                QStringLiteral("SELECT NUMDOC, DATA, NUMERO, TOTALEEURO FROM doct00 WHERE TIPODOC = ?1 AND ANNO = ?2 "
                               "AND CODCLI IS ?3 ORDER BY DATA, NUMDOC, NUMERO"),
                {node.docType, node.year, node.customerCode.isEmpty() ? QVariant() : QVariant(node.customerCode)},
                [&](engine::Statement &st) {
                    CatalogNodeData d = node;
                    d.kind = Document;
                    d.docNumber = text(st, 0).left(15);
                    // DATA is read from its first ten characters as an ISO date and shown
                    // day/month/year; an unreadable date gives an invalid QDate and an empty date
                    // in the caption.
                    d.date = QDate::fromString(text(st, 1).left(10), Qt::ISODate);
                    d.number = qint64(st.doubleValue(2));
                    d.totalEuro = st.doubleValue(3);
                    const QLocale it(QLocale::Italian, QLocale::Italy);
                    const QString caption = QStringLiteral("[%1] %2 n. %3 di € %4")
                                                .arg(d.date.toString(QStringLiteral("dd/MM/yyyy")), d.typeDescription.trimmed().toUpper(),
                                                     d.docNumber.trimmed(), platform::DecimalText(it, d.totalEuro, 2));
                    add(d, caption, QStyle::SP_FileIcon);
                });
        break;
    default:
        return;
    }
    // Sorting by caption replaces the queries' row order for every kind except Customer, whose
    // documents stay in date order.
    if (sort)
        item->sortChildren(0, Qt::AscendingOrder);
    // Opened by code, since the view's own double-click expansion is off.
    item->setExpanded(true);
}

// ---- Selection ----------------------------------------------------------------------------

void CatalogTree::rebindGrid(bool supplier, engine::Dataset *dataset)
{
    // Swaps the dataset behind one of the two grids and keeps its columns, titles and widths.
    // These are read before the swap and applied again after it. Nothing happens when the grid has
    // no data source or already shows that dataset.
    ui::DBGrid *grid = supplier ? m_window.DBGrid2 : m_window.DBGrid3;
    engine::DataSource *source = grid->dataSource();
    if (!source || source->dataset() == dataset)
        return;
    ui::DatasetModel *model = grid->datasetModel();
    const QStringList fields = model ? model->columnFields() : QStringList();
    QStringList titles;
    QList<int> widths;
    for (int c = 0; c < fields.size(); ++c) {
        titles << model->headerData(c, Qt::Horizontal).toString();
        widths << grid->columnWidth(c);
    }
    source->setDataset(dataset);
    grid->setColumns(fields, titles);
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths.at(c));
}

// Only one grid is visible after either call: DBGrid3 for warehouse rows, DBGrid2 for supplier
// rows.
void CatalogTree::showWarehouseGrid(engine::Dataset *dataset)
{
    rebindGrid(false, dataset);
    m_window.DBGrid2->hide();
    m_window.DBGrid3->show();
}

void CatalogTree::showSupplierGrid(engine::Dataset *dataset)
{
    rebindGrid(true, dataset);
    m_window.DBGrid3->hide();
    m_window.DBGrid2->show();
}

// A click on an article node moves the matching shared table to that article and shows its grid;
// other kinds change nothing. For a supplier article, ComboBox1 goes to the node's list, or to no
// selection when the list is not among its items.
void CatalogTree::TreeView1Click()
{
    const CatalogNodeData node = nodeData(m_window.TreeView1->currentItem());
    core::TDati &d = *m_host.dati;
    if (node.kind == WarehouseArticle) {
        showWarehouseGrid(d.Listini);
        ui::runUserAction(m_host.ui, [&] {
            d.Listini->setIndexName(QStringLiteral("CODICE"));
            d.Listini->findKey({node.code});
        });
        if (ComboBox1)
            ComboBox1->setCurrentIndex(ComboBox1->findText(kWarehouse));
    } else if (node.kind == SupplierArticle) {
        showSupplierGrid(d.Magazzino);
        ui::runUserAction(m_host.ui, [&] {
            if (d.Magazzino->indexName() != QLatin1String("CODICE"))
                d.Magazzino->setIndexName(QStringLiteral("CODICE"));
            // The supplier key has two parts, list then code; setting the index only when it
            // differs leaves an index already on CODICE as it is.
            d.Magazzino->findKey({node.priceList, node.code});
        });
        if (ComboBox1) {
            const int i = ComboBox1->findText(node.priceList);
            ComboBox1->setCurrentIndex(i);
        }
    }
}

// ---- Searches -------------------------------------------------------------------------------

void CatalogTree::addHistory()
{
    // Adds the typed text to the items once and keeps them sorted. For example "B", "D" plus "C"
    // give "B", "C", "D". Empty text and exact duplicates are ignored.
    const QString t = ComboBox2->currentText();
    if (t.isEmpty() || ComboBox2->findText(t, Qt::MatchExactly) >= 0)
        return;
    QStringList items;
    for (int i = 0; i < ComboBox2->count(); ++i)
        items << ComboBox2->itemText(i);
    items << t;
    items.sort();
    // With signals blocked, clearing and refilling fire no change handlers; the typed text is put
    // back afterwards.
    const QSignalBlocker block(ComboBox2);
    ComboBox2->clear();
    ComboBox2->addItems(items);
    ComboBox2->setCurrentText(t);
}

void CatalogTree::Button1Click()
{
    search(true);
}

// Puts the code into the search field. The list is selected only when its upper-cased name matches
// an item ignoring case; otherwise the current list stays and the search runs there. The search is
// always by code.
void CatalogTree::GoToArticle(const QString &priceList, const QString &code)
{
    ComboBox2->setCurrentText(code.trimmed());
    const int at = ComboBox1->findText(priceList.trimmed().toUpper(), Qt::MatchFixedString);
    if (at >= 0)
        ComboBox1->setCurrentIndex(at);
    search(true);
}

void CatalogTree::Button2Click()
{
    search(false);
}

// Takes one of four paths, depending on whether ComboBox1 shows kWarehouse and whether the typed
// text holds a % wildcard. Without %, the shared table is moved to the nearest key. With %, a LIKE
// query loads a copy of the matching rows into QueryLis or QueryMag, and that dataset is shown
// instead. Magazzino's controls are disabled while the work runs.
void CatalogTree::search(bool byCode)
{
    addHistory();
    core::TDati &d = *m_host.dati;
    engine::Database &db = d.database();
    const QString typed = ComboBox2->currentText();
    const QString list = ComboBox1->currentText();
    const bool pattern = typed.contains(QLatin1Char('%'));
    d.Magazzino->disableControls();
    ui::runUserAction(m_host.ui, [&] {
        if (list == kWarehouse) {
            if (!pattern) {
                showWarehouseGrid(d.Listini);
                d.Listini->setIndexName(byCode ? QStringLiteral("CODICE") : QStringLiteral("DESCRIZION"));
                d.Listini->findNearest({typed.trimmed()});
            } else {
                d.QueryLis->close();
                engine::Statement st = db.prepare(
                    byCode ? QStringLiteral("SELECT * FROM Listino WHERE CODICE LIKE ?1 ORDER BY CODICE")
                           : QStringLiteral("SELECT * FROM Listino WHERE DESCRIZION LIKE ?1 ORDER BY CODICE"));
                // Bound untrimmed and as typed, so the user's % and _ act as LIKE wildcards.
                st.bind(1, typed);
                d.QueryLis->loadFromStatement(st, false);
                // Opened only if loading left the query dataset inactive.
                if (!d.QueryLis->isActive())
                    d.QueryLis->open();
                showWarehouseGrid(d.QueryLis);
            }
        } else if (!pattern) {
            showSupplierGrid(d.Magazzino);
            if (byCode) {
                d.Magazzino->setIndexName(QStringLiteral("CODFSS"));
                // The CODFSS index is searched with the text reduced to capitals and digits, e.g.
                // "ab-12" looks for "AB12". The description search uses the text as typed.
                d.Magazzino->findNearest({list, upperLettersAndDigits(typed)});
            } else {
                d.Magazzino->setIndexName(QStringLiteral("CODICE2"));
                d.Magazzino->findNearest({list, typed});
            }
        } else {
            d.QueryMag->close();
            engine::Statement st = db.prepare(
                byCode ? QStringLiteral("SELECT * FROM mag00 WHERE CODFSS LIKE ?1 AND LISTINO = ?2 ORDER BY LISTINO, CODICE")
                       : QStringLiteral("SELECT * FROM mag00 WHERE CODICE2 LIKE ?1 AND LISTINO = ?2 ORDER BY LISTINO, CODICE"));
            st.bind(1, typed);
            st.bind(2, list);
            d.QueryMag->loadFromStatement(st, false);
            if (!d.QueryMag->isActive())
                d.QueryMag->open();
            showSupplierGrid(d.QueryMag);
        }
    });
    d.Magazzino->enableControls();
}

// Looks up the connection for the typed supplier code in the chosen list and shows the warehouse
// article it points to. Nothing happens for kWarehouse; a missing connection or article gives a
// warning.
void CatalogTree::Button3Click()
{
    addHistory();
    const QString list = ComboBox1->currentText();
    if (list == kWarehouse)
        return;
    core::TDati &d = *m_host.dati;
    ui::runUserAction(m_host.ui, [&] {
        // A table of its own on Conness.dbf, so the position of the shared Connessioni does not
        // move.
        engine::Table links(d.database());
        links.setTableName(QStringLiteral("Conness.dbf"));
        links.setIndexName(QStringLiteral("CODICEINT"));
        links.open();
        if (!links.findKey({list, ComboBox2->currentText()})) {
            m_window.ShowWarning(QStringLiteral("Connessione non trovata."));
            return;
        }
        const QString code = links.fieldByName(QStringLiteral("CODICE")).asString();
        d.Listini->setIndexName(QStringLiteral("CODICE"));
        if (d.Listini->findKey({code}))
            showWarehouseGrid(d.Listini);
        else
            m_window.ShowWarning(QStringLiteral("Articolo di magazzino associato non trovato."));
    });
}

// A supplier list shows the supplier grid on the first key of that list, reached by searching it
// with an empty code. kWarehouse or an empty choice shows the warehouse grid.
void CatalogTree::ComboBox1Change()
{
    core::TDati &d = *m_host.dati;
    const QString list = ComboBox1->currentText();
    ui::runUserAction(m_host.ui, [&] {
        if (list != kWarehouse && !list.isEmpty()) {
            showSupplierGrid(d.Magazzino);
            d.Magazzino->setIndexName(QStringLiteral("CODICE"));
            d.Magazzino->findNearest({list, QString()});
        } else {
            showWarehouseGrid(d.Listini);
        }
    });
    QResizeEvent resize(m_window.size(), m_window.size());
    QApplication::sendEvent(&m_window, &resize);
}

// Selects the first node whose caption contains the text, ignoring case. Nodes are visited
// depth-first over the items created so far, so branches never expanded are not searched. Empty
// text always ends in the warning.
void CatalogTree::ComboEdit1ButtonClick()
{
    const QString wanted = ComboEdit1->text();
    QTreeWidget *tree = m_window.TreeView1;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (!wanted.isEmpty() && (*it)->text(0).contains(wanted, Qt::CaseInsensitive)) {
            tree->scrollToItem(*it);
            tree->setFocus();
            tree->setCurrentItem(*it);
            return;
        }
    }
    m_window.ShowWarning(QStringLiteral("Non trovato!"));
}

// Opens the lookup on TipoListini starting at the field's code; the card factory lets it open a
// TFScListini. A cancelled lookup changes nothing. Otherwise SetLisCli gets the trimmed first
// result, and the field shows what LisCli() returns afterwards.
void CatalogTree::ComboEdit2ButtonClick()
{
    shell::Lookup l;
    l.caption = QStringLiteral("Listini");
    l.table = m_host.dati->TipoListini;
    l.keyIndex = l.keyField = QStringLiteral("LISTINO");
    l.keyValue = ComboEdit2->text();
    l.secondIndex = l.secondField = QStringLiteral("DESCRIZION");
    l.columns = {QStringLiteral("LISTINO"), QStringLiteral("DESCRIZION")};
    l.titles = {QStringLiteral("Listino"), QStringLiteral("Descrizione")};
    l.results = {QStringLiteral("LISTINO")};
    CatalogHost &host = m_host;
    l.card = [&host](QWidget *parent) { return new TFScListini(host, parent); };
    const auto v = shell::RunLookup(l, m_host.ui, &m_window, m_host.runModal, m_host.dati);
    if (!v)
        return;
    ui::runUserAction(m_host.ui, [&] { m_host.dati->SetLisCli(v->value(0).toString().trimmed()); });
    ComboEdit2->setText(m_host.dati->LisCli());
    ComboEdit2->setFocus();
}

void CatalogTree::ComboEdit2DblClick()
{
    // Clears the data module's list before the field, so the two stay in step.
    ui::runUserAction(m_host.ui, [&] { m_host.dati->SetLisCli(QString()); });
    ComboEdit2->clear();
}

// ---- Double-clicks ---------------------------------------------------------------------

void CatalogTree::DBGrid3DblClick()
{
    // Opens the product card over the shared Listini table. When the grid shows the QueryLis copy,
    // Listini is first moved to the clicked row's CODICE.
    core::TDati &d = *m_host.dati;
    engine::DataSource *source = m_window.DBGrid3->dataSource();
    if (!source || !source->dataset() || !source->dataset()->isActive() || source->dataset()->isEmpty())
        return;
    if (source->dataset() == d.QueryLis) {
        const QString code = d.QueryLis->fieldByName(QStringLiteral("CODICE")).asString();
        ui::runUserAction(m_host.ui, [&] {
            d.Listini->setIndexName(QStringLiteral("CODICE"));
            d.Listini->findKey({code});
        });
    }
    TFNProdotto card(m_host, &m_window);
    m_host.run(card);
    // The refresh runs whatever the card's result, but only while the grid still shows an active
    // QueryLis.
    if (d.QueryLis->isActive() && source->dataset() == d.QueryLis)
        ui::runUserAction(m_host.ui, [&] { refreshSearchRow(*d.QueryLis, *d.Listini, {QStringLiteral("CODICE")}); });
}

// Does nothing when either side is empty, the results row is already being edited, or the key
// fields differ. Calculated fields on either side are skipped, and results fields with no stored
// field of the same name keep their values. A failure cancels the edit and rethrows.
void CatalogTree::refreshSearchRow(engine::Dataset &results, engine::Table &stored, const QStringList &keyFields)
{
    // The search results are a copy of the rows: the row the card was opened
    // from takes the stored values again, so the grid shows what was saved.
    if (results.isEmpty() || results.isEditing() || !stored.isActive() || stored.isEmpty())
        return;
    for (const QString &key : keyFields)
        if (results.fieldByName(key).asString() != stored.fieldByName(key).asString())
            return; // the stored table is on another article
    results.edit();
    try {
        for (engine::Field *to : results.fields()) {
            if (to->isCalculated())
                continue;
            if (const engine::Field *from = stored.findField(to->name()); from && !from->isCalculated())
                to->setValue(from->value());
        }
        results.post();
    } catch (...) {
        results.cancel();
        throw;
    }
}

void CatalogTree::DBGrid2DblClick()
{
    // The supplier article's card, on the shared table put on the row that
    // the grid shows (the search results are a copy of it).
    core::TDati &d = *m_host.dati;
    engine::DataSource *source = m_window.DBGrid2->dataSource();
    if (!source || !source->dataset() || !source->dataset()->isActive() || source->dataset()->isEmpty())
        return;
    // If the row's key is no longer in Magazzino, no card opens; a grid bound to any dataset other
    // than these two opens none either.
    if (source->dataset() == d.QueryMag) {
        const QString list = d.QueryMag->fieldByName(QStringLiteral("LISTINO")).asString();
        const QString code = d.QueryMag->fieldByName(QStringLiteral("CODICE")).asString();
        bool found = false;
        ui::runUserAction(m_host.ui, [&] {
            d.Magazzino->setIndexName(QStringLiteral("CODICE"));
            found = d.Magazzino->findKey({list, code});
        });
        if (!found)
            return;
    } else if (source->dataset() != d.Magazzino) {
        return;
    }
    TFormArt card(m_host, &m_window);
    m_host.run(card);
    // As with the warehouse grid, the copied row is refreshed after the card closes, matched on
    // LISTINO and CODICE.
    if (d.QueryMag->isActive() && source->dataset() == d.QueryMag)
        ui::runUserAction(m_host.ui, [&] {
            refreshSearchRow(*d.QueryMag, *d.Magazzino, {QStringLiteral("LISTINO"), QStringLiteral("CODICE")});
        });
}

// ---- Pop-up ---------------------------------------------------------------------------------

void CatalogTree::PopupMenu2Popup()
{
    // The branch test covers every kind whose value lies from DocumentsRoot to Customer. New shows
    // on branches; Open and Delete on branches and documents; Print only on a document. Every item
    // is enabled again each time the menu opens.
    const int kind = nodeData(m_window.TreeView1->currentItem()).kind;
    const auto show = [this](const char *name, bool visible) {
        if (QAction *item = DocumentPopupItem(m_window, QString::fromLatin1(name))) {
            item->setVisible(visible);
            item->setEnabled(true);
        }
    };
    const bool branch = kind >= DocumentsRoot && kind <= Customer;
    show("Nuovodocumento1", branch);
    show("Apridocumento1", branch || kind == Document);
    show("Cancelladocumento2", branch || kind == Document);
    show("Stampadocumento1", kind == Document);
}

// ---- Drops ----------------------------------------------------------------------------------

bool CatalogTree::TreeView1DragOver(const QPoint &at, QObject *source) const
{
    core::TDati &d = *m_host.dati;
    if (source != m_window.DBGrid2)
        return false;
    engine::DataSource *s = m_window.DBGrid2->dataSource();
    if (!s || (s->dataset() != d.Magazzino && s->dataset() != d.QueryMag))
        return false;
    const int kind = nodeData(m_window.TreeView1->itemAt(at)).kind;
    return kind == WarehouseCategory || kind == WarehouseArticle;
}

bool CatalogTree::eventFilter(QObject *watched, QEvent *event)
{
    // Only these events are handled; the others pass untouched, which also
    // keeps the filter away from widgets that are being destroyed.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    // Drops reach the tree or its viewport; positions are the viewport's.
    const bool onTree = watched == m_treeObject || watched == m_viewportObject;
    // Events on the tree widget carry tree coordinates, so they are mapped to the viewport before
    // itemAt() looks up the node.
    const auto viewportPoint = [this, watched](const QPointF &at) {
        QTreeWidget *tree = m_window.TreeView1;
        return watched == m_treeObject ? tree->viewport()->mapFrom(tree, at.toPoint()) : at.toPoint();
    };
    // The press position is recorded only on the viewport; a press with another button clears the
    // pending drag.
    if (watched == m_viewportObject && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        m_pressed = press->button() == Qt::LeftButton;
        m_pressAt = press->position().toPoint();
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_viewportObject && event->type() == QEvent::MouseButtonRelease) {
        m_pressed = false;
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_viewportObject && event->type() == QEvent::MouseMove) {
        // A warehouse or supplier article node pressed and then moved is dragged.
        auto *move = static_cast<QMouseEvent *>(event);
        // The drag starts once the pointer's Manhattan distance from the press reaches
        // startDragDistance. With a distance of 10, a move of 6 right and 4 down is enough.
        if (m_pressed && (move->buttons() & Qt::LeftButton)
            && (move->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressed = false;
            QTreeWidget *tree = m_window.TreeView1;
            QTreeWidgetItem *item = tree->itemAt(m_pressAt);
            const int kind = nodeData(item).kind;
            // The pressed item must be the current one and an article node; otherwise the move
            // passes on. Returning true keeps the view from also handling this move.
            if (item && item == tree->currentItem() && (kind == WarehouseArticle || kind == SupplierArticle)) {
                ArticleDrag::Start(tree, QStringLiteral("TreeView1"));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
    // Mouse events on other watched widgets pass on unchanged.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
        || event->type() == QEvent::MouseMove)
        return QObject::eventFilter(watched, event);
    if (onTree && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const bool fromSupplier = ArticleDrag::SourceOf(drag->mimeData()) == QLatin1String("DBGrid2");
        // DragEnter is accepted for any drag from DBGrid2; DragMove also needs a valid target
        // under the pointer.
        if (fromSupplier && (event->type() == QEvent::DragEnter || TreeView1DragOver(viewportPoint(drag->position()), m_window.DBGrid2)))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Drag events on the tree are always consumed here, so the view's own drop handling never
        // runs.
        return true;
    }
    if (onTree && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QPoint at = viewportPoint(drop->position());
        if (ArticleDrag::SourceOf(drop->mimeData()) == QLatin1String("DBGrid2") && TreeView1DragOver(at, m_window.DBGrid2)) {
            drop->acceptProposedAction();
            QTreeWidgetItem *target = m_window.TreeView1->itemAt(at);
            // The card opens once the drag has ended.
            QMetaObject::invokeMethod(this, [this, target] { TreeView1DragDrop(target); }, Qt::QueuedConnection);
        }
        // A drop that fails the checks is still consumed, without being accepted.
        return true;
    }
    // A double-click on ComboEdit2 clears the list; F2 there or in ComboEdit1 does the same as the
    // button beside the field.
    if (watched == ComboEdit2 && event->type() == QEvent::MouseButtonDblClick) {
        ComboEdit2DblClick();
        return true;
    }
    if (watched == ComboEdit2 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        ComboEdit2ButtonClick();
        return true;
    }
    if (watched == ComboEdit1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        ComboEdit1ButtonClick();
        return true;
    }
    if (ComboBox2 && (watched == ComboBox2 || watched == ComboBox2->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return searches by code unless the text holds %; a wildcard entered with Return
            // therefore searches descriptions.
            search(!ComboBox2->currentText().contains(QLatin1Char('%')));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Places Magazzino on the dragged supplier row, then acts by the target's kind. On a warehouse
// article, a connection is added after confirmation. On a category, a new warehouse article is
// prefilled from the row. A supplier row no longer in Magazzino ends the drop without a message.
void CatalogTree::TreeView1DragDrop(QTreeWidgetItem *target)
{
    core::TDati &d = *m_host.dati;
    engine::DataSource *s = m_window.DBGrid2->dataSource();
    if (!target || !s || !s->dataset() || s->dataset()->isEmpty())
        return;
    // The supplier article is the grid's current row; from a search result,
    // the shared table is placed on it first.
    if (s->dataset() == d.QueryMag) {
        const QString list = d.QueryMag->fieldByName(QStringLiteral("LISTINO")).asString();
        const QString code = d.QueryMag->fieldByName(QStringLiteral("CODICE")).asString();
        d.Magazzino->setIndexName(QStringLiteral("CODICE"));
        if (!d.Magazzino->findKey({list, code}))
            return;
    }
    const CatalogNodeData node = nodeData(target);
    if (node.kind == WarehouseArticle)
        ui::runUserAction(m_host.ui, [&] { dropOnArticle(node); });
    else if (node.kind == WarehouseCategory)
        dropOnCategory(target, node);
}

void CatalogTree::dropOnArticle(const CatalogNodeData &node)
{
    core::TDati &d = *m_host.dati;
    // Read from Magazzino's current row before anything moves it.
    const catalog::SupplierArticle supplier = catalog::SupplierArticle::fromDataset(*d.Magazzino);
    Connections connections(d, m_host.pricing, m_host.assArt);
    if (!connections.WarehouseArticleExists(node.code))
        return;
    // With list ABC, SIGF "X", CODF "123" and node code "A1", the question reads "Conferma
    // aggiunta connessione ABC X123-> A1 ?".
    const QString question = QStringLiteral("Conferma aggiunta connessione %1 %2%3-> %4 ?")
                                 .arg(supplier.list, supplier.sigf, supplier.codf, node.code);
    // With no ui, or when the user declines, no connection is added.
    if (!m_host.ui || !m_host.ui->askYesNo(question))
        return;
    connections.AddConnection(node.code, supplier);
    // Refreshed only when open and not being edited.
    if (d.Connessioni->isActive() && !d.Connessioni->isEditing())
        d.Connessioni->refresh();
}

// After confirmation, appends a Listini row filled from the supplier article. CODICE is SIGF
// followed by CODF and CARSIGLA is the length of SIGF: SIGF "XY" with CODF "100" gives CODICE
// "XY100" and CARSIGLA 2. The row stays in append mode for the card.
void CatalogTree::dropOnCategory(QTreeWidgetItem *item, const CatalogNodeData &node)
{
    core::TDati &d = *m_host.dati;
    const catalog::SupplierArticle supplier = catalog::SupplierArticle::fromDataset(*d.Magazzino);
    const QString question = QStringLiteral("Conferma aggiunta prodotto %1 %2%3-> %4 ?")
                                 .arg(supplier.list, supplier.sigf, supplier.codf, node.code);
    if (!m_host.ui || !m_host.ui->askYesNo(question))
        return;
    engine::Table &articles = *d.Listini;
    const bool filled = ui::runUserAction(m_host.ui, [&] {
        Connections connections(d, m_host.pricing, m_host.assArt);
        // Without connectionSettings the sale price is computed with an empty list name.
        const QString saleList = m_host.connectionSettings ? m_host.connectionSettings().saleList : QString();
        const double price = connections.SalePrice(supplier, saleList);
        const double cost = connections.CostPrice(supplier);
        showWarehouseGrid(d.Listini);
        // Calculated fields stay off while the fields are filled and are switched back on, both
        // after success and before a rethrow.
        articles.setAutoCalcFields(false);
        try {
            articles.append();
            articles.fieldByName(QStringLiteral("CATEGORIA")).setValue(node.code);
            articles.fieldByName(QStringLiteral("CODICE")).setValue(QString(supplier.sigf + supplier.codf));
            articles.fieldByName(QStringLiteral("CARSIGLA")).setValue(int(supplier.sigf.size()));
            articles.fieldByName(QStringLiteral("BARCODE")).setValue(supplier.barcode);
            articles.fieldByName(QStringLiteral("DESCRIZION")).setValue(supplier.description);
            articles.fieldByName(QStringLiteral("UM")).setValue(supplier.unit);
            articles.fieldByName(QStringLiteral("VALUTA")).setValue(supplier.currency);
            articles.fieldByName(QStringLiteral("NPEZZI")).setValue(supplier.pieces);
            articles.fieldByName(QStringLiteral("IVA")).setValue(supplier.vat);
            articles.fieldByName(QStringLiteral("RAEE")).setValue(supplier.raee);
            articles.fieldByName(QStringLiteral("PR_LISTINO")).setValue(price);
            // The buying price, for the supplier's price unit copied above.
            articles.fieldByName(QStringLiteral("COSTO")).setValue(cost);
        } catch (...) {
            articles.setAutoCalcFields(true);
            if (articles.isEditing())
                articles.cancel();
            throw;
        }
        articles.setAutoCalcFields(true);
    });
    // No card opens when runUserAction returns false.
    if (!filled)
        return;
    // The card shows the new article; its connection to the dropped supplier
    // article is saved with it by OK.
    TFNProdotto card(m_host);
    card.PresetPriceList = supplier.list;
    card.PresetSupplierCode = supplier.sigf + supplier.codf;
    card.PendingConnections << supplier;
    const int result = m_host.run(card);
    // If the card closed without posting, the pending append is cancelled, so Listini keeps no
    // half-filled row.
    if (articles.isEditing())
        ui::runUserAction(m_host.ui, [&] { articles.cancel(); });
    // On OK the category's children are deleted, so the next double-click queries it again and
    // lists the new article.
    if (result == QDialog::Accepted)
        qDeleteAll(item->takeChildren());
}

} // namespace catalog
