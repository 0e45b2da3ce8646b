#pragma once

#include <QDate>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace engine {
class DataSource;
class Dataset;
class Table;
} // namespace engine

namespace shell {
class TFTarvello;
}

namespace catalog {

struct CatalogHost;

// What a node of the catalogue tree stands for; the fields a kind does not
// need stay empty.
struct CatalogNodeData {
    int kind = 0;
    QString code;      // category (1, 6) or article (2, 7) code
    QString priceList; // supplier price list (6, 7)
    QString docType, typeDescription, causal;
    int typeKind = 0;
    bool vatIncluded = false;
    QString year, customerCode, customerName;
    QString docNumber;
    qint64 number = 0;
    QDate date;
    double totalEuro = 0;
};

// The main window's catalogue: the tree of the warehouse, the supplier
// price lists and the documents, filled one level per double-click; the
// search bar over the article grids; the customer price list; the grids'
// colours and double-clicks; the drags of its article nodes (onto the
// document lines); and the drops of supplier articles onto the tree, which
// make connections and warehouse articles. Each view reads
// through its own statement with bound values.
class CatalogTree : public QObject {
    Q_OBJECT
public:
    CatalogTree(shell::TFTarvello &window, CatalogHost &host);
    ~CatalogTree() override;

    enum Kind {
        WarehouseCategory = 1, WarehouseArticle = 2, WarehouseRoot = 3, PriceListsRoot = 4, PriceList = 5,
        PriceListCategory = 6, SupplierArticle = 7, DocumentsRoot = 8, DocumentType = 9, Year = 10, Customer = 11,
        Document = 12
    };
    static CatalogNodeData nodeData(const QTreeWidgetItem *item);
    static void setNodeData(QTreeWidgetItem *item, const CatalogNodeData &data);
    // The document commands of the tree's pop-up by name ("Nuovodocumento1",
    // "Apridocumento1", "Cancelladocumento2", "Stampadocumento1"): made hidden
    // at the pop-up's end on first use; the document commands act on them.
    static QAction *DocumentPopupItem(shell::TFTarvello &window, const QString &name);

    QComboBox *ComboBox1 = nullptr; // price list searched
    QComboBox *ComboBox2 = nullptr; // search text with its history
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    QLineEdit *ComboEdit1 = nullptr; // tree search
    QLineEdit *ComboEdit2 = nullptr; // customer price list

public Q_SLOTS:
    void ReloadPriceLists();
    void TreeView1DblClick();
    void TreeView1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ComboBox1Change();
    void ComboEdit1ButtonClick();
    void ComboEdit2ButtonClick();
    void ComboEdit2DblClick();
    void DBGrid2DblClick();
    void DBGrid3DblClick();
    void PopupMenu2Popup();
    // Whether a drag from the source may end on the node at a point of the
    // tree's viewport: the supplier grid onto a warehouse category or article.
    bool TreeView1DragOver(const QPoint &at, QObject *source) const;
    // The drop of the supplier article where the supplier grid stands onto a node.
    void TreeView1DragDrop(QTreeWidgetItem *target);
    // "Vai a" of the document lines: the line's article code searched by code
    // in its price list ("MAGAZZINO" for warehouse lines).
    void GoToArticle(const QString &priceList, const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void expand(QTreeWidgetItem *item);
    void search(bool byCode);
    void addHistory();
    void showWarehouseGrid(engine::Dataset *dataset);
    void showSupplierGrid(engine::Dataset *dataset);
    void rebindGrid(bool supplier, engine::Dataset *dataset);
    void dropOnArticle(const CatalogNodeData &node);
    void dropOnCategory(QTreeWidgetItem *item, const CatalogNodeData &node);
    // After a card: the search result row takes the article's stored values.
    void refreshSearchRow(engine::Dataset &results, engine::Table &stored, const QStringList &keyFields);

    shell::TFTarvello &m_window;
    // The tree and its viewport as the event filter knows them: the filter
    // also runs while the main window is being destroyed, so it compares
    // addresses and touches the tree only for drag and drop events and for
    // the mouse move that starts a drag.
    QObject *m_treeObject = nullptr;
    QObject *m_viewportObject = nullptr;
    CatalogHost &m_host;
    // A left press on the tree, from which an article node may be dragged.
    QPoint m_pressAt;
    bool m_pressed = false;
};

} // namespace catalog

Q_DECLARE_METATYPE(catalog::CatalogNodeData)
