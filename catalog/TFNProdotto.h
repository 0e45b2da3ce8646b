#pragma once

#include "catalog/Connections.h"
#include "catalog/MasterCard.h"

#include <QList>
#include <QPoint>

#include <functional>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace engine {
class DataSource;
class MemTable;
class Dataset;
class Table;
} // namespace engine
namespace ui {
class DBComboBox;
class DBGrid;
class DBLookupCombo;
class DBNavigator;
} // namespace ui

namespace catalog {

class HeldRows;

// The EAN-13 check digit of a 12-digit body.
int EanCheckDigit(const QString &body);
// The text left-padded with "0" to a width.
QString PadZeros(const QString &text, int width);

// "Articolo magazzino": the card of one warehouse article (Listino.dbf),
// on the row where the shared article table stands, browsing or inserting.
// Its pages hold the article, its stock figures and account, its long
// description and, where their tables exist, the technical sheet and the
// alternative and accessory articles.
//
// The article's connections and the rows of its pages are held by the card
// while it is open, for a new article as for a stored one: OK saves the
// article and them in one transaction (with the group of alternatives that
// "Check P.A." closed), and leaving the card in any other way saves none of
// them. The navigator works on one article: it neither moves to another nor
// stores or deletes this one past OK.
class TFNProdotto : public MasterCard {
    Q_OBJECT
public:
    explicit TFNProdotto(const CatalogHost &host, QWidget *parent = nullptr);
    ~TFNProdotto() override;

    // Set by the creator before showing: the price list and supplier code to
    // show in the connection panel.
    QString PresetPriceList;
    QString PresetSupplierCode;
    // Connections to save with the article (a drop of a supplier article).
    QList<SupplierArticle> PendingConnections;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabTecnica = nullptr, *TabAlternativi = nullptr, *TabAccessori = nullptr;
    QComboBox *Listini = nullptr;     // price list of the connection panel
    QLineEdit *CodiceProdotto = nullptr;
    QPushButton *AggiungeConnessione = nullptr;
    QWidget *Panel1 = nullptr; // the article panel
    QToolButton *SpeedButton1 = nullptr; // barcode
    QPushButton *BitBtn5 = nullptr;      // "Scheda &prodotto"
    QPushButton *btnGo = nullptr;        // "Via"
    QPushButton *BitBtn4 = nullptr;      // "Check P.A."
    QPlainTextEdit *TechnicalText = nullptr;
    QLabel *PendingLabel = nullptr;
    QLabel *CostNote = nullptr; // what a new N. Pz. did to the cost
    ui::DBGrid *DBGrid1 = nullptr; // supplier articles
    ui::DBGrid *DBGrid2 = nullptr; // connections
    ui::DBGrid *DBGrid3 = nullptr; // categories
    ui::DBGrid *GridTecnici = nullptr, *GridAlternativi = nullptr, *GridAccessori = nullptr;
    ui::DBNavigator *Navigator = nullptr;

    // Whether the optional tables exist (the three pages are shown).
    bool HasOptionalPages() const { return m_optional; }

public Q_SLOTS:
    void BitBtn1Click() override;
    void BitBtn2Click() override;
    void ListiniChange();
    void DBGrid1DblClick(); // also "Aggiunge Connessione"
    void SpeedButton1Click();
    void DBEdit1Exit();
    void BitBtn5Click();
    void btnGoClick();
    void BitBtn4Click();
    // Fills the new article from the supplier article where the supplier grid stands.
    void FillFromSupplierArticle();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildArticlePage(QWidget *page);
    void buildStockPage(QWidget *page);
    void FormShow();
    void FormHide();
    bool inserting() const;
    void refreshPending();
    // A changed N. Pz. converts the cost shown to the new price unit and says
    // so, unless the cost was typed in this edit; a typed cost stays as typed
    // and the note says what OK stores.
    void keepPieceCost(int field);
    // The note's words for a cost OK would store with the N. Pz. shown.
    QString storedCostNote(double cost) const;
    void setNavigatorTarget(engine::DataSource *source);
    // The navigator's buttons and "Check P.A." for the article's state.
    void updateArticleCommands();
    QString articleCode() const;
    // The group closed by the check, less the members taken off the card since.
    QStringList groupKept(const QString &code) const;

    // The rows held until OK (declared before the data sources over them).
    std::unique_ptr<HeldRows> m_links, m_tecnici, m_alternativi, m_accessori;
    // The group of alternatives that "Check P.A." closed, stored by OK.
    QStringList m_pendingGroup;
    std::unique_ptr<engine::DataSource> m_categoriesSource, m_linksSource, m_supplierSource, m_vatSource;
    std::unique_ptr<engine::DataSource> m_tecniciSource, m_alternativiSource, m_accessoriSource;
    ui::DBComboBox *m_category = nullptr;
    ui::DBLookupCombo *m_vat = nullptr;
    QLabel *m_articleLabel = nullptr;
    bool m_optional = false;
    bool m_shown = false;
    double m_unitPieces = 1; // the article's N. Pz. the cost shown is for
    bool m_costTyped = false;      // the cost was typed in this edit
    bool m_convertingCost = false; // the card itself is writing the converted cost
    bool m_vatWasOpen = true;
    std::unique_ptr<Connections> m_connections;
    std::function<void(engine::Dataset &)> m_savedCalc; // the supplier articles' own handler
    QString m_savedIndex;
    // Where a dropped supplier article fills the new article: the article
    // panel and its field controls.
    QList<QObject *> m_articleDropTargets;
    QPoint m_dragStart;
};

} // namespace catalog
