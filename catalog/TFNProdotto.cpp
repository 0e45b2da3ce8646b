/*
 * Runs the warehouse article card over a row of Listini. The constructor builds the article page,
 * which holds the supplier-article grid, the connections grid and the connection panel, then the
 * stock page and the long description. The technical sheet, alternatives and accessories are added
 * only when dtecnici, Prod_acc and Prod_alt all exist. Rows that belong to the article live in
 * HeldRows buffers that FormShow loads and BitBtn1Click writes together with the article in one
 * transaction. FormShow also reconfigures the shared Categorie, T_IVA, Magazzino and Connessioni
 * tables, and FormHide restores them; m_shown keeps the two paired.
 */
#include "catalog/TFNProdotto.h"
#include "catalog/ArticleDrag.h"

#include "catalog/CatalogHost.h"
#include "catalog/HeldRows.h"
#include "catalog/PriceCards.h"
#include "core/ArticleCost.h"
#include "core/Dati.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "platform/UserInteraction.h"
#include "ui/DBComboBox.h"
#include "ui/DBEdit.h"
#include "ui/DBLookupCombo.h"
#include "ui/TextInput.h"
#include "ui/DBNavigator.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace catalog {

namespace {
// The key column shared by the article row and every held table of the card.
const QString kArticleCode = QStringLiteral("CODICE");

QStringList fields(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromUtf8(n);
    return out;
}

// Every grid of the card is made here, selecting whole rows and bound to its data source. readOnly
// is true for the connections and supplier grids, whose rows change only through the card's own
// actions.
ui::DBGrid *makeGrid(QWidget *parent, const char *name, engine::DataSource *source, const QStringList &columns,
                     const QStringList &titles, platform::IUserInteraction *ui, bool readOnly)
{
    auto *grid = new ui::DBGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setUserInteraction(ui);
    grid->setReadOnly(readOnly);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setDataSource(source);
    grid->setColumns(columns, titles);
    return grid;
}

} // namespace

// Works out the EAN-13 check digit of the first 12 characters. Even positions 0,2,4… weigh 1 and
// odd positions weigh 3, and a non-digit counts as 0. Example: 400638133393 gives odd =
// 4+0+3+1+3+9 = 20 and even = 0+6+8+3+3+3 = 23. The sum is 20 + 3·23 = 89, and the digit is 10 − 9
// = 1. A sum ending in 0 gives 0.
int EanCheckDigit(const QString &body)
{
    int odd = 0, even = 0;
    for (int i = 0; i < body.size() && i < 12; ++i) {
        const int digit = body.at(i).digitValue();
        (i % 2 == 0 ? odd : even) += digit < 0 ? 0 : digit;
    }
    const int sum = odd + 3 * even;
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

// rightJustified pads on the left and never cuts a longer text. That is why SpeedButton1Click also
// takes right(11).
QString PadZeros(const QString &text, int width)
{
    return text.rightJustified(width, QLatin1Char('0'));
}

TFNProdotto::TFNProdotto(const CatalogHost &host, QWidget *parent)
    : MasterCard(host, host.dati->Listini, QStringLiteral("FNProdotto"), QStringLiteral("Articolo magazzino"), parent)
{
    core::TDati &d = *host.dati;
    // The Connections helper adds the pending connections at OK. It also gives the sale and cost
    // prices when a supplier article fills a new article.
    m_connections = std::make_unique<Connections>(d, host.pricing, host.assArt);
    m_categoriesSource = std::make_unique<engine::DataSource>(d.Categorie);
    // A new row of the card's own rows belongs to the article.
    const auto ofArticle = [this](HeldRows &held) {
        held.table()->onNewRecord = [this](engine::Dataset &row) {
            row.fieldByName(kArticleCode).setValue(articleCode());
        };
    };
    // The connections are held like the optional pages: loaded by FormShow, edited in memory and
    // written by OK.
    m_links = std::make_unique<HeldRows>(d.database(), QStringLiteral("Conness.dbf"), kArticleCode, kArticleCode);
    ofArticle(*m_links);
    m_linksSource = std::make_unique<engine::DataSource>(m_links->table());
    m_supplierSource = std::make_unique<engine::DataSource>(d.Magazzino);
    m_vatSource = std::make_unique<engine::DataSource>(d.T_IVA);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    fieldsLayout()->addRow(PageControl1);

    auto *article = new QWidget(PageControl1);
    article->setObjectName(QStringLiteral("TabArticolo"));
    buildArticlePage(article);
    PageControl1->addTab(article, QStringLiteral("Scheda articolo"));
    auto *stock = new QWidget(PageControl1);
    stock->setObjectName(QStringLiteral("TabMagazzino"));
    buildStockPage(stock);
    PageControl1->addTab(stock, QStringLiteral("Scheda magazzino"));

    auto *longText = new QWidget(PageControl1);
    auto *longLayout = new QFormLayout(longText);
    longLayout->setRowWrapPolicy(QFormLayout::WrapAllRows);
    addField({QStringLiteral("Descrizione approfondita del prodotto di magazzino"), QStringLiteral("DESCR_APP"),
              FieldKind::Memo},
             longLayout);
    PageControl1->addTab(longText, QStringLiteral("Descrizione approfondita"));

    // The optional pages, over tables of their own, each a detail of the article.
    const auto detail = [&](std::unique_ptr<HeldRows> &held, std::unique_ptr<engine::DataSource> &source,
                            const char *name) {
        held = std::make_unique<HeldRows>(d.database(), QString::fromLatin1(name), kArticleCode, kArticleCode);
        ofArticle(*held);
        source = std::make_unique<engine::DataSource>(held->table());
    };
    engine::TableStore store = d.database().tables();
    // All three tables must exist. With any one missing the optional buffers and sources stay
    // null, and the loops and slots below that check for null skip them.
    m_optional = store.exists(QStringLiteral("dtecnici.dbf")) && store.exists(QStringLiteral("Prod_acc.dbf"))
              && store.exists(QStringLiteral("Prod_alt.dbf"));
    if (m_optional) {
        detail(m_tecnici, m_tecniciSource, "dtecnici.dbf");
        detail(m_alternativi, m_alternativiSource, "Prod_Alt.dbf");
        detail(m_accessori, m_accessoriSource, "Prod_Acc.DBF");
    }
    // The optional tabs are always built, so their widget pointers are valid. Without the tables
    // they are hidden and never added to PageControl1.
    TabTecnica = new QWidget(PageControl1);
    TabTecnica->setObjectName(QStringLiteral("TabTecnica"));
    auto *techLayout = new QVBoxLayout(TabTecnica);
    techLayout->addWidget(new QLabel(QStringLiteral("Scheda tecnica del prodotto di magazzino"), TabTecnica));
    GridTecnici = makeGrid(TabTecnica, "GridTecnici", m_tecniciSource.get(), fields({"RIGA", "CLASSE", "DESCRIZION"}),
                           fields({"N. riga", "Categoria", "Descrizione"}), host.ui, false);
    techLayout->addWidget(GridTecnici, 2);
    TechnicalText = new QPlainTextEdit(TabTecnica);
    TechnicalText->setObjectName(QStringLiteral("TechnicalText"));
    techLayout->addWidget(TechnicalText, 1);
    btnGo = new QPushButton(QStringLiteral("Via"), TabTecnica);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    btnGo->setAutoDefault(false);
    connect(btnGo, &QPushButton::clicked, this, &TFNProdotto::btnGoClick);
    techLayout->addWidget(btnGo, 0, Qt::AlignRight);

    TabAlternativi = new QWidget(PageControl1);
    TabAlternativi->setObjectName(QStringLiteral("TabAlternativi"));
    auto *altLayout = new QVBoxLayout(TabAlternativi);
    GridAlternativi = makeGrid(TabAlternativi, "GridAlternativi", m_alternativiSource.get(), fields({"CODICE", "CODICEALT"}),
                               fields({"Codice prodotto", "Prodotto alternativo"}), host.ui, false);
    altLayout->addWidget(GridAlternativi);
    BitBtn4 = new QPushButton(QStringLiteral("Check P.A."), TabAlternativi);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setAutoDefault(false);
    connect(BitBtn4, &QPushButton::clicked, this, &TFNProdotto::BitBtn4Click);
    altLayout->addWidget(BitBtn4, 0, Qt::AlignRight);

    TabAccessori = new QWidget(PageControl1);
    TabAccessori->setObjectName(QStringLiteral("TabAccessori"));
    auto *accLayout = new QVBoxLayout(TabAccessori);
    GridAccessori = makeGrid(TabAccessori, "GridAccessori", m_accessoriSource.get(), fields({"CODICE", "CODICEACC"}),
                             fields({"Codice prodotto", "Prodotto accessorio"}), host.ui, false);
    accLayout->addWidget(GridAccessori);
    // The article's code comes with every row from the card: typing goes to the other product.
    for (ui::DBGrid *grid : {GridAlternativi, GridAccessori})
        grid->datasetModel()->setReadOnlyFields({kArticleCode});
    if (m_optional) {
        PageControl1->addTab(TabTecnica, QStringLiteral("Scheda tecnica"));
        PageControl1->addTab(TabAlternativi, QStringLiteral("Prodotti alternativi"));
        PageControl1->addTab(TabAccessori, QStringLiteral("Prodotti accessori"));
    } else {
        TabTecnica->hide();
        TabAlternativi->hide();
        TabAccessori->hide();
    }

    BitBtn5 = new QPushButton(QStringLiteral("Scheda &prodotto"), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn5->setAutoDefault(false);
    BitBtn5->setVisible(m_optional);
    connect(BitBtn5, &QPushButton::clicked, this, &TFNProdotto::BitBtn5Click);
    // BitBtn5 goes first in the base card's button row, taken as the third item of the layout that
    // holds BitBtn1. If that item is not a horizontal layout, the button is not placed.
    if (auto *buttons = qobject_cast<QHBoxLayout *>(BitBtn1->parentWidget()->layout()->itemAt(2)->layout()))
        buttons->insertWidget(0, BitBtn5);
    PageControl1->setCurrentIndex(0);
    resize(980, 640);
}

TFNProdotto::~TFNProdotto() = default;

// Gives an empty code when there is no active dataset. The held tables' new rows use it, so a row
// appended before the article has a code gets an empty key.
QString TFNProdotto::articleCode() const
{
    engine::Dataset *ds = dataset();
    return ds && ds->isActive() ? ds->fieldByName(kArticleCode).asString().trimmed() : QString();
}

void TFNProdotto::buildArticlePage(QWidget *page)
{
    const CatalogHost &h = host();
    auto *layout = new QHBoxLayout(page);
    // The article panel: a supplier article dropped on it fills a new article.
    Panel1 = new QWidget(page);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *left = new QVBoxLayout(Panel1);
    left->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1, 1);
    m_articleLabel = new QLabel(QStringLiteral("Scheda articolo"), page);
    m_articleLabel->setObjectName(QStringLiteral("Label10"));
    m_articleLabel->installEventFilter(this);
    left->addWidget(m_articleLabel);
    auto *form = new QFormLayout;
    left->addLayout(form);
    addFields({{QStringLiteral("Codice Articolo"), kArticleCode, FieldKind::Upper},
               {QStringLiteral("Car. sigla"), QStringLiteral("CARSIGLA"), FieldKind::Text}},
              form);
    // The category from the warehouse categories.
    m_category = static_cast<ui::DBComboBox *>(
        addField({QStringLiteral("Categoria"), QStringLiteral("CATEGORIA"), FieldKind::Choice}, form));
    // The barcode with its generator button.
    auto *barcode = addField({QStringLiteral("Barcode"), QStringLiteral("BARCODE"), FieldKind::Upper}, form);
    SpeedButton1 = new QToolButton(page);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("EAN"));
    SpeedButton1->setToolTip(QStringLiteral("Genera un codice a barre EAN-13"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TFNProdotto::SpeedButton1Click);
    {
        // The barcode row is the last one just added. Its editor is taken out of the form and put
        // back in the same row next to the EAN button.
        const int row = form->rowCount() - 1;
        form->removeWidget(barcode);
        auto *line = new QWidget(page);
        auto *l = new QHBoxLayout(line);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(barcode, 1);
        l->addWidget(SpeedButton1);
        form->setWidget(row, QFormLayout::FieldRole, line);
    }
    addFields({{QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZION"), FieldKind::Upper},
               {QStringLiteral("Prezzo imposto"), QStringLiteral("FIX"), FieldKind::Check},
               {QStringLiteral("U. M."), QStringLiteral("UM"), FieldKind::Upper},
               {QStringLiteral("Valuta"), QStringLiteral("VALUTA"), FieldKind::FixedList,
                {QStringLiteral("LIT"), QStringLiteral("EUR")}},
               {QStringLiteral("N.Pezzi"), QStringLiteral("NPEZZI"), FieldKind::Text},
               {QStringLiteral("Prezzo"), QStringLiteral("PR_LISTINO"), FieldKind::Amount},
               {QStringLiteral("% Sc."), QStringLiteral("SCONTO"), FieldKind::Decimal}},
              form);
    // What a new N. Pz. did to the cost, said on the card before OK.
    CostNote = new QLabel(page);
    CostNote->setObjectName(QStringLiteral("CostNote"));
    CostNote->setWordWrap(true);
    CostNote->hide();
    form->addRow(CostNote);
    // IVA stores a CODICEIVA of T_IVA, and the list shows the code with its short description. The
    // list source is attached only in FormShow, once T_IVA is open.
    m_vat = new ui::DBLookupCombo(page);
    m_vat->setObjectName(QStringLiteral("Edit_IVA"));
    m_vat->setUserInteraction(h.ui);
    m_vat->setDataSource(dataSource());
    m_vat->setDataField(QStringLiteral("IVA"));
    m_vat->setKeyField(QStringLiteral("CODICEIVA"));
    m_vat->setListField(QStringLiteral("CODICEIVA;DESCBREVE"));
    form->addRow(QStringLiteral("% Iva"), m_vat);
    addField({QStringLiteral("RAEE"), QStringLiteral("RAEE"), FieldKind::Amount}, form);
    // On a new article a code holding '%' is turned into the next free code by DBEdit1Exit.
    connect(control<QLineEdit>(kArticleCode), &QLineEdit::editingFinished, this, &TFNProdotto::DBEdit1Exit);
    // The unit the cost is for: the stored one, until N. Pz. is changed in an edit.
    const auto rememberUnit = [this](bool alsoEditing) {
        engine::Dataset *ds = dataset();
        // Row moves and refreshes do not take the unit while the row is in Edit. An N. Pz. already
        // converted in this edit then stays the base for the next change.
        if (ds && ds->isActive() && (alsoEditing || ds->state() != engine::Dataset::State::Edit))
            m_unitPieces = ds->fieldByName(QStringLiteral("NPEZZI")).asFloat();
    };
    connect(dataSource(), &engine::DataSource::stateChanged, this, [this, rememberUnit] {
        // Any state change takes the unit. Entering Edit therefore starts from the stored N. Pz.
        rememberUnit(true);
        // A new edit starts with no cost typed.
        if (dataset() && dataset()->state() != engine::Dataset::State::Edit)
            m_costTyped = false;
    });
    connect(dataSource(), &engine::DataSource::currentChanged, this, [rememberUnit] { rememberUnit(false); });
    connect(dataSource(), &engine::DataSource::dataSetChanged, this, [rememberUnit] { rememberUnit(false); });
    // recordChanged passes the index of the field that changed, and keepPieceCost tells NPEZZI
    // from COSTO by it.
    connect(dataSource(), &engine::DataSource::recordChanged, this, &TFNProdotto::keepPieceCost);

    // Categories, navigator and the connection panel.
    Navigator = new ui::DBNavigator(page);
    Navigator->setObjectName(QStringLiteral("DBNavigator1"));
    Navigator->setUserInteraction(h.ui);
    Navigator->setDataSource(dataSource());
    left->addWidget(Navigator);
    // The navigator's buttons depend on the article's state as well as on its target, so they are
    // recomputed on each state change.
    connect(dataSource(), &engine::DataSource::stateChanged, this, &TFNProdotto::updateArticleCommands);
    DBGrid3 = makeGrid(page, "DBGrid3", m_categoriesSource.get(), {QStringLiteral("CATEGORIA")}, {QStringLiteral("Categoria")},
                       h.ui, false);
    DBGrid3->installEventFilter(this);
    left->addWidget(DBGrid3, 1);

    auto *right = new QVBoxLayout;
    layout->addLayout(right, 2);
    DBGrid2 = makeGrid(page, "DBGrid2", m_linksSource.get(), fields({"LISTINO", "SIGF", "CODF", "DESCRIZION"}),
                       fields({"Connessioni", "SIGF", "CODF", "DESCRIZION"}), h.ui, true);
    // The codes read whole; the description takes the width they leave.
    for (const char *code : {"LISTINO", "CODF"})
        DBGrid2->setCodeColumn(QString::fromLatin1(code), 0);
    DBGrid2->installEventFilter(this);
    // A supplier article dropped on the connections becomes a connection.
    DBGrid2->setAcceptDrops(true);
    DBGrid2->viewport()->setAcceptDrops(true);
    DBGrid2->viewport()->installEventFilter(this);
    right->addWidget(DBGrid2, 1);
    PendingLabel = new QLabel(page);
    PendingLabel->setObjectName(QStringLiteral("PendingLabel"));
    PendingLabel->setWordWrap(true);
    right->addWidget(PendingLabel);
    auto *panel = new QGroupBox(page);
    panel->setObjectName(QStringLiteral("PanelConnessione"));
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(new QLabel(QStringLiteral("Listino"), panel));
    Listini = new QComboBox(panel);
    Listini->setObjectName(QStringLiteral("Listini"));
    Listini->setMinimumWidth(110);
    panelLayout->addWidget(Listini);
    panelLayout->addWidget(new QLabel(QStringLiteral("Codice prodotto"), panel));
    CodiceProdotto = new QLineEdit(panel);
    CodiceProdotto->setObjectName(QStringLiteral("CodiceProdotto"));
    panelLayout->addWidget(CodiceProdotto, 1);
    AggiungeConnessione = new QPushButton(QStringLiteral("Aggiunge Connessione"), panel);
    AggiungeConnessione->setObjectName(QStringLiteral("AggiungeConnessione"));
    AggiungeConnessione->setAutoDefault(false);
    panelLayout->addWidget(AggiungeConnessione);
    right->addWidget(panel);
    connect(Listini, &QComboBox::currentTextChanged, this, &TFNProdotto::ListiniChange);
    connect(CodiceProdotto, &QLineEdit::textChanged, this, &TFNProdotto::ListiniChange);
    connect(AggiungeConnessione, &QPushButton::clicked, this, &TFNProdotto::DBGrid1DblClick);
    // The supplier articles come from Magazzino. FormShow reopens it on the CODFSS index, which
    // ListiniChange searches with (list, code).
    DBGrid1 = makeGrid(page, "DBGrid1", m_supplierSource.get(),
                       fields({"LISTINO", "SIGF", "CODF", "DESCRIZION", "NPEZZI", "VALUTA", "PRZ"}),
                       fields({"Listino", "SIGF", "CODF", "DESCRIZION", "NPEZZI", "VALUTA", "PRZ"}), h.ui, true);
    for (const char *code : {"LISTINO", "CODF"})
        DBGrid1->setCodeColumn(QString::fromLatin1(code), 0);
    DBGrid1->datasetModel()->setColumnLook(QStringLiteral("PRZ"), ui::DatasetModel::ColumnLook::Price);
    DBGrid1->installEventFilter(this);
    // The supplier articles are dragged from here onto the article or its connections.
    DBGrid1->viewport()->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TFNProdotto::DBGrid1DblClick);
    right->addWidget(DBGrid1, 2);

    // The panel and the article's main editors all take drops. eventFilter treats a drop on any of
    // them as "fill this new article".
    m_articleDropTargets << Panel1;
    for (const char *field : {"CATEGORIA", "CODICE", "DESCRIZION", "UM", "PR_LISTINO", "BARCODE", "RAEE"})
        if (QWidget *w = control(QString::fromLatin1(field)))
            m_articleDropTargets << w;
    for (QObject *target : std::as_const(m_articleDropTargets)) {
        static_cast<QWidget *>(target)->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

void TFNProdotto::buildStockPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(page);
    title->setObjectName(QStringLiteral("StockTitle"));
    layout->addWidget(title);
    // The title shows "code  description" and follows row moves, edits and refreshes of the
    // article.
    const auto showTitle = [this, title] {
        engine::Dataset *ds = dataset();
        if (ds && ds->isActive())
            title->setText(ds->fieldByName(kArticleCode).asString().trimmed() + QStringLiteral("  ")
                           + ds->fieldByName(QStringLiteral("DESCRIZION")).asString().trimmed());
    };
    connect(dataSource(), &engine::DataSource::currentChanged, title, showTitle);
    connect(dataSource(), &engine::DataSource::recordChanged, title, showTitle);
    connect(dataSource(), &engine::DataSource::dataSetChanged, title, showTitle);
    auto *columns = new QHBoxLayout;
    layout->addLayout(columns);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    const auto readOnly = [this](std::initializer_list<CardField> list, QFormLayout *form) {
        for (const CardField &f : list)
            if (auto *edit = qobject_cast<QLineEdit *>(addField(f, form))) {
                if (auto *bound = qobject_cast<ui::DBEdit *>(edit))
                    bound->keepReadOnly();
                else
                    ui::makeShownOnly(edit);
                // The figures come from the documents: never typed here.
                edit->setProperty("stockFigure", true);
            }
    };
    QWidget *costField = addField({QStringLiteral("Costo"), QStringLiteral("COSTO"), FieldKind::Amount}, left);
    // The note follows the cost as it is typed, before the field takes it.
    QLineEdit *costBox = qobject_cast<QLineEdit *>(costField);
    if (!costBox && costField)
        costBox = costField->findChild<QLineEdit *>();
    if (costBox)
        connect(costBox, &QLineEdit::textEdited, this, [this](const QString &typed) {
            bool ok = false;
            // The typed text is read with the Italian decimal comma: "12,5" gives 12.5. Text that
            // does not parse leaves the note as it was.
            const double cost = QLocale(QLocale::Italian).toDouble(typed.trimmed(), &ok);
            if (ok && CostNote->isVisible())
                CostNote->setText(QStringLiteral("Costo scritto a mano: ") + storedCostNote(cost));
        });
    readOnly({{QStringLiteral("Esistenza"), QStringLiteral("QUANT"), FieldKind::Decimal},
              {QStringLiteral("Impegnato"), QStringLiteral("IMPEGNATO"), FieldKind::Decimal},
              {QStringLiteral("Ordinato"), QStringLiteral("ORDINATO"), FieldKind::Decimal},
              {QStringLiteral("Giacenza iniziale"), QStringLiteral("GIACENZA"), FieldKind::Decimal},
              {QStringLiteral("Valore giacenza"), QStringLiteral("VALORE"), FieldKind::Amount}},
             left);
    addFields({{QStringLiteral("Scorta"), QStringLiteral("SCORTA"), FieldKind::Decimal},
               {QStringLiteral("Q.tà minima ordinabile"), QStringLiteral("SCORTA_OTT"), FieldKind::Decimal}},
              left);
    readOnly({{QStringLiteral("Carico"), QStringLiteral("CARICO"), FieldKind::Decimal},
              {QStringLiteral("Altri carichi"), QStringLiteral("CALTRI"), FieldKind::Decimal},
              {QStringLiteral("Valore carichi"), QStringLiteral("CARICO_VA"), FieldKind::Amount},
              {QStringLiteral("Data ultimo carico"), QStringLiteral("DUCARICO"), FieldKind::Text},
              {QStringLiteral("Scarichi"), QStringLiteral("SVENDITA"), FieldKind::Decimal},
              {QStringLiteral("Altri scarichi"), QStringLiteral("SALTRI"), FieldKind::Decimal},
              {QStringLiteral("Valore scarichi"), QStringLiteral("SCARICO_VA"), FieldKind::Amount},
              {QStringLiteral("Data ultimo scarico"), QStringLiteral("DUSCARICO"), FieldKind::Text}},
             right);
    addFields({{QStringLiteral("Inventariabile"), QStringLiteral("INVENTARIO"), FieldKind::Check},
               {QStringLiteral("Gestito a magazzino"), QStringLiteral("STATO"), FieldKind::Check},
               {QStringLiteral("Contropartita CONTABILE"), QStringLiteral("CSP"), FieldKind::Chooser}},
              right);
    setAccountChooser(QStringLiteral("CSP"), QStringLiteral("CSP"), QStringLiteral("CSP"));
    layout->addStretch();
}

// True only while a new article is being entered. The code check, the pending connections and the
// drop fill all depend on it.
bool TFNProdotto::inserting() const
{
    return dataset() && dataset()->state() == engine::Dataset::State::Insert;
}

void TFNProdotto::showEvent(QShowEvent *event)
{
    // FormShow runs before the base show, so tables and widgets are ready when the card appears.
    if (!event->spontaneous())
        FormShow();
    MasterCard::showEvent(event);
}

void TFNProdotto::hideEvent(QHideEvent *event)
{
    MasterCard::hideEvent(event);
    // The tables are restored only on a hide the program asks for, after the base hide.
    if (!event->spontaneous())
        FormHide();
}

void TFNProdotto::FormShow()
{
    // A second FormShow without a FormHide returns at once. Otherwise it would save the card's own
    // calc handler and index as the ones to restore.
    if (m_shown)
        return;
    m_shown = true;
    core::TDati &d = *host().dati;
    ui::runUserAction(host().ui, [&] {
        // 1. Warehouse categories only; the supplier lists in the panel.
        Listini->blockSignals(true);
        Listini->clear();
        // The condition keeps Categorie to rows without a LISTINO, the warehouse categories.
        // FormHide clears it.
        d.Categorie->setCondition(QStringLiteral("(LISTINO IS NULL OR LISTINO = '')"));
        if (!d.Categorie->isActive())
            d.Categorie->open();
        // The first entry SupplierListChoices gives is left out, and the rest are sorted without
        // regard to case.
        QStringList lists = SupplierListChoices(d).mid(1);
        lists.sort(Qt::CaseInsensitive);
        Listini->addItems(lists);
        QStringList categories;
        // Bound controls are disabled while the rows are read, so they do not follow each row, and
        // the table is then put back on its first row.
        d.Categorie->disableControls();
        for (d.Categorie->first(); !d.Categorie->eof(); d.Categorie->next())
            categories << d.Categorie->fieldByName(QStringLiteral("CATEGORIA")).asString().trimmed();
        d.Categorie->first();
        d.Categorie->enableControls();
        m_category->setItems(categories, true);
        // The VAT codes of the drop-down.
        m_vatWasOpen = d.T_IVA->isActive();
        if (!m_vatWasOpen)
            d.T_IVA->open();
        m_vat->setListSource(m_vatSource.get());
        // 2. The supplier articles with their sale price, by supplier code.
        m_savedCalc = d.Magazzino->onCalcFields;
        m_savedIndex = d.Magazzino->indexName();
        d.Magazzino->close();
        d.Magazzino->onCalcFields = [&d](engine::Dataset &ds) { d.TempCalcFields(ds); };
        d.Magazzino->setIndexName(QStringLiteral("CODFSS"));
        d.Magazzino->open();
        // 3. The first list; the code is typed only for a new article.
        Listini->setCurrentIndex(Listini->count() > 0 ? 0 : -1);
        // The code can be typed only on a new article. A stored article's code stays fixed,
        // because its held rows are keyed on it.
        control<QLineEdit>(kArticleCode)->setReadOnly(!inserting());
        Listini->blockSignals(false);
        // 4. The presets of a drop.
        if (!PresetPriceList.trimmed().isEmpty()) {
            const int i = Listini->findText(PresetPriceList.trimmed(), Qt::MatchFixedString);
            if (i >= 0)
                Listini->setCurrentIndex(i);
            else
                Listini->setEditText(PresetPriceList.trimmed());
        }
        if (!PresetSupplierCode.trimmed().isEmpty())
            CodiceProdotto->setText(PresetSupplierCode.trimmed());
        ListiniChange();
        // 5. This article's connections.
        d.Connessioni->close();
        d.Connessioni->setIndexName(kArticleCode);
        d.Connessioni->setMasterSource(dataSource(), kArticleCode);
        d.Connessioni->open();
        // The article's own rows as stored (none for a new article), held
        // until OK.
        const QString code = inserting() ? QString() : articleCode();
        for (HeldRows *held : {m_links.get(), m_tecnici.get(), m_alternativi.get(), m_accessori.get()})
            if (held)
                held->load(code);
        // A group built by "Check P.A." on a card shown earlier is not carried over.
        m_pendingGroup.clear();
    });
    // The sheet text, the typed-cost mark and the cost note start empty on each show.
    TechnicalText->clear();
    // The cost shown is for the N. Pz. shown: nothing is typed yet.
    if (dataset() && dataset()->isActive())
        m_unitPieces = dataset()->fieldByName(QStringLiteral("NPEZZI")).asFloat();
    CostNote->clear();
    CostNote->hide();
    m_costTyped = false;
    PageControl1->setCurrentIndex(0);
    refreshPending();
    setNavigatorTarget(dataSource());
    // Fitted from the rows now open; the grids share their width out as
    // the layout gives it to them.
    for (ui::DBGrid *grid : {DBGrid1, DBGrid2})
        grid->fitColumns();
}

// Edits still pending on Categorie and Connessioni are cancelled before the tables close, so
// nothing of the card is posted by closing.
void TFNProdotto::FormHide()
{
    if (!m_shown)
        return;
    m_shown = false;
    core::TDati &d = *host().dati;
    ui::runUserAction(host().ui, [&] {
        for (engine::Dataset *t : {static_cast<engine::Dataset *>(d.Categorie), static_cast<engine::Dataset *>(d.Connessioni)})
            if (t && t->isEditing())
                t->cancel();
        // Kept or left, what the card held goes with it.
        for (HeldRows *held : {m_links.get(), m_tecnici.get(), m_alternativi.get(), m_accessori.get()})
            if (held)
                held->clear();
        m_pendingGroup.clear();
        d.Categorie->close();
        d.Categorie->clearCondition();
        m_vat->setListSource(nullptr);
        if (!m_vatWasOpen && d.T_IVA->isActive())
            d.T_IVA->close();
        // Set back to true so that the next FormShow records T_IVA's state again.
        m_vatWasOpen = true;
        d.Magazzino->close();
        d.Magazzino->onCalcFields = m_savedCalc;
        // An index that was empty when saved comes back as CODICE.
        d.Magazzino->setIndexName(m_savedIndex.isEmpty() ? kArticleCode : m_savedIndex);
        d.Magazzino->open();
        d.Connessioni->close();
        d.Connessioni->setMasterSource(nullptr, QString());
    });
}

QString TFNProdotto::storedCostNote(double cost) const
{
    const QLocale it(QLocale::Italian);
    // Numbers are formatted with six decimals, and trailing zeros are dropped while more than two
    // decimals remain: 12,500000 gives 12,50 and 3,141500 gives 3,1415.
    const auto number = [&it](double v) {
        QString t = it.toString(v, 'f', 6);
        const QChar comma = it.decimalPoint().at(0);
        while (t.endsWith(QLatin1Char('0')) && t.indexOf(comma) < t.size() - 3)
            t.chop(1);
        return t;
    };
    const engine::Dataset *ds = const_cast<TFNProdotto *>(this)->dataset();
    // With no dataset the unit is taken from 1 piece.
    const double n = core::PriceUnitPieces(ds ? ds->fieldByName(QStringLiteral("NPEZZI")).asFloat() : 1);
    return QStringLiteral("OK registra il costo %1 per %2 pezzi (un pezzo costa %3).")
        .arg(number(cost), QString::number(n), number(core::PieceCost(cost, n)));
}

// Acts only while a stored article is in Edit. A COSTO change counts as typed unless this method
// made it. An NPEZZI change that core::PriceUnitChanged reports either converts COSTO to the new
// unit or, when the cost was typed in this edit, leaves it, and the note says which.
void TFNProdotto::keepPieceCost(int field)
{
    engine::Dataset *ds = dataset();
    if (!ds || ds->state() != engine::Dataset::State::Edit)
        return;
    engine::Field &pieces = ds->fieldByName(QStringLiteral("NPEZZI"));
    engine::Field &cost = ds->fieldByName(QStringLiteral("COSTO"));
    const QLocale it(QLocale::Italian);
    const auto number = [&it](double v) {
        QString t = it.toString(v, 'f', 6);
        const QChar comma = it.decimalPoint().at(0);
        while (t.endsWith(QLatin1Char('0')) && t.indexOf(comma) < t.size() - 3)
            t.chop(1);
        return t;
    };
    const auto stored = [&] { return storedCostNote(cost.asFloat()); };
    if (field == cost.index()) {
        // A cost typed is stored as typed, for the N. Pz. shown.
        if (m_convertingCost)
            return;
        m_costTyped = true;
        if (CostNote->isVisible())
            CostNote->setText(QStringLiteral("Costo scritto a mano: ") + stored());
        return;
    }
    if (field != pieces.index() || !core::PriceUnitChanged(m_unitPieces, pieces.asFloat()))
        return;
    const double oldPieces = core::PriceUnitPieces(m_unitPieces), newPieces = core::PriceUnitPieces(pieces.asFloat());
    // The new unit becomes the base, so a further change in the same edit converts from it.
    m_unitPieces = newPieces;
    QString text;
    if (m_costTyped) {
        // The cost was typed in this edit: it stays as typed.
        text = QStringLiteral("N. Pz. da %1 a %2: il costo resta come scritto. ")
                   .arg(QString::number(oldPieces), QString::number(newPieces))
               + stored();
    } else {
        const double oldCost = cost.asFloat();
        const double newCost = core::ConvertedArticleCost(oldCost, oldPieces, newPieces);
        m_convertingCost = true;
        cost.setValue(newCost);
        m_convertingCost = false;
        text = QStringLiteral("N. Pz. da %1 a %2: il costo è riportato al nuovo numero di pezzi, da %3 a %4 "
                              "(un pezzo costa sempre %5). I prezzi restano come scritti.")
                   .arg(QString::number(oldPieces), QString::number(newPieces), number(oldCost), number(newCost),
                        number(core::PieceCost(newCost, newPieces)));
    }
    CostNote->setText(text);
    CostNote->show();
}

void TFNProdotto::ListiniChange()
{
    // The supplier grid goes to the nearest supplier code of the chosen list.
    core::TDati &d = *host().dati;
    // While Magazzino is closed, as during construction, the panel's signals move nothing.
    if (!d.Magazzino->isActive())
        return;
    // The code is upper-cased and stripped of everything but A–Z and 0–9, so "ab-12 x" searches as
    // "AB12X".
    QString code = CodiceProdotto->text().toUpper();
    code.remove(QRegularExpression(QStringLiteral("[^A-Z0-9]")));
    const QString list = Listini->currentText().trimmed();
    ui::runUserAction(host().ui, [&] { d.Magazzino->findNearest({list, code}); });
}

void TFNProdotto::refreshPending()
{
    QStringList names;
    for (const SupplierArticle &a : PendingConnections)
        names << a.list + QLatin1Char(' ') + a.sigf + a.codf;
    // Each pending connection is shown as list, a space and then SIGF+CODF. The label is hidden
    // when there is none.
    PendingLabel->setText(names.isEmpty() ? QString()
                                          : QStringLiteral("Connessioni salvate con l'articolo: ") + names.join(QStringLiteral(", ")));
    PendingLabel->setVisible(!names.isEmpty());
}

// Links Magazzino's current row, the supplier article, to this article after a yes. A new article
// keeps it in PendingConnections, which OK hands to m_connections. A stored article gets a row in
// m_links, which OK writes. Without a ui the question cannot be asked and nothing is linked.
void TFNProdotto::DBGrid1DblClick()
{
    core::TDati &d = *host().dati;
    if (!d.Magazzino->isActive() || d.Magazzino->isEmpty())
        return;
    const SupplierArticle supplier = SupplierArticle::fromDataset(*d.Magazzino);
    // This code is only used in the question. The held row's code is set explicitly at 1121.
    const QString code = dataset()->fieldByName(kArticleCode).asString().trimmed();
    const QString question = QStringLiteral("Conferma aggiunta connessione %1%2-> %3 ?").arg(supplier.sigf, supplier.codf, code);
    if (!host().ui || !host().ui->askYesNo(question))
        return;
    if (inserting()) {
        // Saved with the article by OK.
        PendingConnections << supplier;
        refreshPending();
        return;
    }
    // Held with the article's other rows until OK.
    ui::runUserAction(host().ui, [&] {
        engine::MemTable &links = *m_links->table();
        links.append();
        links.fieldByName(kArticleCode).setValue(code);
        links.fieldByName(QStringLiteral("LISTINO")).setValue(supplier.list);
        links.fieldByName(QStringLiteral("CODICEINT")).setValue(supplier.code);
        links.fieldByName(QStringLiteral("SIGF")).setValue(supplier.sigf);
        links.fieldByName(QStringLiteral("CODF")).setValue(supplier.codf);
        links.fieldByName(QStringLiteral("DESCRIZION")).setValue(supplier.description);
        links.post();
    });
}

// Fills a new article from the supplier article the supplier grid stands on. Example: SIGF "ABC"
// and CODF "123" give the code "ABC123", CARSIGLA 3 and the category "ABC". Outside an insert
// nothing happens.
void TFNProdotto::FillFromSupplierArticle()
{
    core::TDati &d = *host().dati;
    if (!d.Magazzino->isActive() || d.Magazzino->isEmpty() || !inserting())
        return;
    const SupplierArticle a = SupplierArticle::fromDataset(*d.Magazzino);
    ui::runUserAction(host().ui, [&] {
        // Without connection settings the sale price is asked for with an empty sale list.
        const QString saleList = host().connectionSettings ? host().connectionSettings().saleList : QString();
        const double price = m_connections->SalePrice(a, saleList);
        const double cost = m_connections->CostPrice(a);
        engine::Dataset &ds = *dataset();
        ds.fieldByName(kArticleCode).setValue(QString(a.sigf + a.codf));
        ds.fieldByName(QStringLiteral("CARSIGLA")).setValue(int(a.sigf.size()));
        ds.fieldByName(QStringLiteral("CATEGORIA")).setValue(a.sigf);
        ds.fieldByName(QStringLiteral("BARCODE")).setValue(a.barcode);
        ds.fieldByName(QStringLiteral("DESCRIZION")).setValue(a.description);
        ds.fieldByName(QStringLiteral("UM")).setValue(a.unit);
        ds.fieldByName(QStringLiteral("VALUTA")).setValue(a.currency);
        ds.fieldByName(QStringLiteral("NPEZZI")).setValue(a.pieces);
        ds.fieldByName(QStringLiteral("PR_LISTINO")).setValue(price);
        // The buying price, for the supplier's price unit copied above.
        ds.fieldByName(QStringLiteral("COSTO")).setValue(cost);
        ds.fieldByName(QStringLiteral("IVA")).setValue(a.vat);
        ds.fieldByName(QStringLiteral("RAEE")).setValue(a.raee);
    });
    // After the fill the navigator drives the article again.
    setNavigatorTarget(dataSource());
}

void TFNProdotto::SpeedButton1Click()
{
    engine::Database &db = host().dati->database();
    QString barcode;
    const bool made = ui::runUserAction(host().ui, [&] {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            // generateDouble is in [0,1), so this gives 0 to 99999999999, at most 11 digits.
            // Padding to 11, the leading "8" and the check digit make a 13-digit code.
            const qint64 drawn = qint64(QRandomGenerator::global()->generateDouble() * 99999999999.0 + 0.5);
            const QString body = QStringLiteral("8") + PadZeros(QString::number(drawn), 11).right(11);
            const QString candidate = body + QString::number(EanCheckDigit(body));
            // A candidate is kept only if no Listino row already has that BARCODE. After 1000
            // taken candidates the throw makes runUserAction report the failure.
            if (!db.scalar(QStringLiteral("SELECT 1 FROM Listino WHERE BARCODE = ?1 LIMIT 1"), {candidate}).isValid()) {
                barcode = candidate;
                return;
            }
            // Events are processed between attempts, so the window keeps repainting during a long
            // search.
            QApplication::processEvents();
        }
        throw engine::EngineError(QStringLiteral("Impossibile generare un codice a barre libero."));
    });
    if (!made || barcode.isEmpty())
        return;
    // Into the article as if typed: stored by OK.
    setFieldValue(QStringLiteral("BARCODE"), barcode);
}

void TFNProdotto::DBEdit1Exit()
{
    auto *edit = control<QLineEdit>(kArticleCode);
    // Only a new article with '%' in its code is filled. NextCodeByPattern gives the next code for
    // that pattern in Listino.dbf.
    if (!inserting() || !edit->text().contains(QLatin1Char('%')))
        return;
    const QString pattern = edit->text().trimmed();
    ui::runUserAction(host().ui, [&] {
        const QString code = host().dati->NextCodeByPattern(kArticleCode, QStringLiteral("Listino.dbf"), pattern);
        dataset()->fieldByName(kArticleCode).setValue(code);
    });
}

void TFNProdotto::BitBtn5Click()
{
    // The card cannot open a page without the host's openUrl.
    if (!host().openUrl)
        return;
    QUrl url(QStringLiteral("https://www.tarvello.it/prodotto"));
    QUrlQuery query;
    // The article code travels as the CODICE query parameter.
    query.addQueryItem(kArticleCode, dataset()->fieldByName(kArticleCode).asString().trimmed());
    url.setQuery(query);
    host().openUrl(url.toString());
}

void TFNProdotto::btnGoClick()
{
    // Without the optional tables there is no sheet to fill.
    if (!m_tecnici)
        return;
    const QStringList lines = TechnicalText->toPlainText().split(QLatin1Char('\n'));
    // The lines of the sheet: class before the first colon, text after it
    // without one final full stop.
    QList<QPair<QString, QString>> sheet;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        QString text = (colon < 0 ? line : line.mid(colon + 1)).trimmed();
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        // Example: "Peso: 2 kg." gives class "Peso" and text "2 kg", and a line without a colon
        // gives an empty class. The text is cut to 1000 characters.
        sheet.append({colon < 0 ? QString() : line.left(colon).trimmed(), text.left(1000)});
    }
    // The sheet's rows are replaced by the lines, in the card until OK.
    ui::runUserAction(host().ui, [&] {
        engine::MemTable &rows = *m_tecnici->table();
        rows.disableControls();
        // The guard turns the controls back on however the block ends, including when it throws.
        const struct Enable {
            engine::Table &t;
            ~Enable() { t.enableControls(); }
        } enable{rows};
        // A row still being edited is dropped, not posted, before the table is emptied.
        if (rows.isEditing())
            rows.cancel();
        rows.emptyTable();
        int riga = 0;
        for (const auto &[classe, text] : std::as_const(sheet)) {
            rows.append();
            // RIGA numbers the lines from 1 in the order they were typed.
            rows.fieldByName(QStringLiteral("RIGA")).setValue(++riga);
            rows.fieldByName(QStringLiteral("CLASSE")).setValue(classe);
            rows.fieldByName(QStringLiteral("DESCRIZION")).setValue(text);
            rows.post();
        }
        rows.first();
    });
}

// Builds the closure of alternatives. Example: the card lists B for A, B is stored with C, and C
// with A and D. The group is then A, B, C, D, and A's rows become B, C, D. OK then makes each
// other member list all the others.
void TFNProdotto::BitBtn4Click()
{
    // The group is closed over stored articles: a new one takes part once OK stored it.
    if (!m_alternativi || inserting())
        return;
    const QString code = articleCode();
    if (code.isEmpty())
        return;
    engine::Database &db = host().dati->database();
    ui::runUserAction(host().ui, [&] {
        engine::MemTable &rows = *m_alternativi->table();
        // A row in edit is posted first, so rows() includes it.
        rows.checkBrowseMode();
        // The group: the article, its alternatives as the card holds them,
        // and theirs as stored, to the end.
        QStringList group{code};
        const int alt = rows.fieldByName(QStringLiteral("CODICEALT")).index();
        for (const QVariantList &row : m_alternativi->rows()) {
            const QString other = row.value(alt).toString().trimmed();
            if (!other.isEmpty() && !group.contains(other))
                group << other;
        }
        const auto alternativesOf = [&db](const QString &c) {
            QStringList out;
            // rowid order keeps each article's alternatives in the order they were stored.
            engine::Statement st = db.prepare(QStringLiteral("SELECT CODICEALT FROM Prod_Alt WHERE CODICE = ?1 ORDER BY rowid"));
            st.bind(1, c);
            while (st.next())
                out << st.textValue(0).trimmed();
            return out;
        };
        // The loop reads members appended during the loop. The contains check adds each code once,
        // so the loop ends.
        for (int i = 1; i < group.size(); ++i)
            for (const QString &other : alternativesOf(group.at(i)))
                if (!other.isEmpty() && !group.contains(other))
                    group << other;
        // The article lists all the others, in the group's order; the other
        // members are written so by OK.
        rows.disableControls();
        const struct Enable {
            engine::Table &t;
            ~Enable() { t.enableControls(); }
        } enable{rows};
        rows.emptyTable();
        for (const QString &other : std::as_const(group))
            if (other != code) {
                rows.append();
                rows.fieldByName(QStringLiteral("CODICEALT")).setValue(other);
                rows.post();
            }
        rows.first();
        // The group waits for OK. Until then only the article's own rows have changed, in memory.
        m_pendingGroup = group;
    });
}

// Gives the pending group reduced to the article and the members the card still lists. Example:
// group A, B, C, D with C's row deleted gives A, B, D. Fewer than two members, or no alternatives
// page, gives an empty list.
QStringList TFNProdotto::groupKept(const QString &code) const
{
    if (m_pendingGroup.size() < 2 || !m_alternativi)
        return {};
    QStringList onCard;
    const int alt = m_alternativi->table()->fieldByName(QStringLiteral("CODICEALT")).index();
    for (const QVariantList &row : m_alternativi->rows())
        onCard << row.value(alt).toString().trimmed();
    QStringList group;
    for (const QString &c : m_pendingGroup)
        if (c == code || onCard.contains(c))
            group << c;
    return group;
}

void TFNProdotto::BitBtn1Click()
{
    core::TDati &d = *host().dati;
    engine::Dataset *ds = dataset();
    const bool ok = ui::runUserAction(host().ui, [&] {
        // A category edit is posted outside the article's transaction, so a later failure does not
        // take it back.
        if (d.Categorie->isEditing())
            d.Categorie->post();
    });
    if (!ok)
        return;
    if (inserting()) {
        // The code must be new and not blank, checked on a table of its own.
        auto *codeEdit = control<QLineEdit>(kArticleCode);
        QString code = codeEdit->text().trimmed();
        // The check uses a table of its own, so the card's dataset keeps its row and state.
        engine::Table check(d.database());
        check.setTableName(QStringLiteral("Listino.DBF"));
        check.setIndexName(kArticleCode);
        bool taken = false;
        ui::runUserAction(host().ui, [&] {
            check.open();
            // An empty code is never searched, so a blank code is rejected as invalid rather than
            // as taken.
            taken = !code.isEmpty() && check.findKey({code});
        });
        if (code.isEmpty() || taken) {
            if (host().ui)
                host().ui->showWarning(QStringLiteral("Codice prodotto non valido o già esistente."));
            codeEdit->setFocus();
            return;
        }
    }
    // The article, its connections, the pages' rows and the group of
    // alternatives: all or none. The rows go first, so that an article the
    // post refuses stays on the card as typed.
    const bool saved = ui::runUserAction(host().ui, [&] {
        engine::Transaction tx(d.database());
        beforePost();
        const QString code = ds->fieldByName(kArticleCode).asString().trimmed();
        for (const SupplierArticle &a : PendingConnections)
            m_connections->AddConnection(code, a);
        for (HeldRows *held : {m_links.get(), m_tecnici.get(), m_alternativi.get(), m_accessori.get()})
            if (held)
                held->write(code);
        // Every other member of the group lists all the others, in the group's
        // order; a member taken off the card since the check has left it.
        const QStringList group = groupKept(code);
        if (group.size() > 1)
            for (const QString &c : group) {
                if (c == code)
                    continue;
                // Each other member's stored alternatives are replaced by all the other members.
                // With A, B, D, B gets A and D, and D gets A and B. A's own rows come from
                // m_alternativi, written above.
                d.database().exec(QStringLiteral("DELETE FROM Prod_Alt WHERE CODICE = ?1"), {c});
                for (const QString &other : group)
                    if (other != c)
                        d.database().exec(QStringLiteral("INSERT INTO Prod_Alt (CODICE, CODICEALT) VALUES (?1, ?2)"),
                                          {c, other});
            }
        // The article is posted after its rows, then a pending Connessioni edit, and all commit
        // together.
        if (ds->isEditing())
            ds->post();
        if (d.Connessioni->isEditing())
            d.Connessioni->post();
        tx.commit();
    });
    if (!saved) {
        // What the failed transaction took back is read again; the card stays.
        ui::runUserAction(host().ui, [ds] {
            // A row still in edit keeps what was typed. Only a row the post left is read back.
            if (!ds->isEditing())
                ds->refresh();
        });
        return;
    }
    // After a commit the pending group and connections are spent, and the card closes as accepted.
    m_pendingGroup.clear();
    PendingConnections.clear();
    QDialog::done(QDialog::Accepted);
}

void TFNProdotto::BitBtn2Click()
{
    // Cancelling drops the pending connections as well. The held rows are emptied by FormHide when
    // the card hides.
    PendingConnections.clear();
    MasterCard::BitBtn2Click();
}

void TFNProdotto::updateArticleCommands()
{
    // One article per card, stored by OK alone (a new one after its code is
    // checked) with the rows the card holds for it: on the article the
    // navigator neither starts, moves to, stores nor deletes an article.
    using Nav = ui::DBNavigator;
    Nav::Buttons visible = Nav::AllButtons;
    // The connections and categories keep every button. BitBtn4 is disabled while inserting,
    // matching the guard in BitBtn4Click.
    if (Navigator->dataSource() == dataSource())
        visible = Nav::Buttons(Nav::Edit) | Nav::Cancel;
    else if (Navigator->dataSource() == m_supplierSource.get())
        visible = Nav::MoveButtons | Nav::Refresh; // the supplier articles are only read here
    if (Navigator->visibleButtons() != visible)
        Navigator->setVisibleButtons(visible);
    if (BitBtn4)
        BitBtn4->setEnabled(!inserting());
}

void TFNProdotto::setNavigatorTarget(engine::DataSource *source)
{
    Navigator->setDataSource(source);
    updateArticleCommands();
    const auto paint = [](QWidget *w, bool on) {
        // The grid the navigator drives is painted cyan. The article label turns blue when the
        // article itself is the target and grey otherwise.
        w->setStyleSheet(on ? QStringLiteral("QTableView { background-color: #00ffff; }") : QString());
    };
    paint(DBGrid1, source == m_supplierSource.get());
    paint(DBGrid2, source == m_linksSource.get());
    paint(DBGrid3, source == m_categoriesSource.get());
    m_articleLabel->setStyleSheet(source == dataSource() ? QStringLiteral("color: blue;") : QStringLiteral("color: grey;"));
}

bool TFNProdotto::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (DBGrid1 && watched == DBGrid1->viewport() && type == QEvent::MouseButtonPress) {
        // The press point is kept, so a move of at least the platform's drag distance with the
        // left button starts an article drag. The move is then consumed so the grid does not also
        // extend its selection.
        m_dragStart = static_cast<QMouseEvent *>(event)->position().toPoint();
    } else if (DBGrid1 && watched == DBGrid1->viewport() && type == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        if ((move->buttons() & Qt::LeftButton)
            && (move->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            ArticleDrag::Start(DBGrid1->viewport(), QStringLiteral("TFNProdotto.DBGrid1"));
            return true;
        }
    }
    const bool onLinks = DBGrid2 && watched == DBGrid2->viewport();
    const bool onArticle = m_articleDropTargets.contains(watched);
    if ((onLinks || onArticle) && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        // Any dragged article: the supplier article is where the supplier grid stands.
        auto *drag = static_cast<QDropEvent *>(event);
        // Drags that ArticleDrag does not recognise go to the base filter. For recognised ones the
        // data comes from Magazzino's current row, not from the mime data.
        if (ArticleDrag::SourceOf(drag->mimeData()).isEmpty())
            return MasterCard::eventFilter(watched, event);
        drag->acceptProposedAction();
        if (type == QEvent::Drop) {
            // The question and the filling come once the drag has ended.
            if (onLinks)
                QMetaObject::invokeMethod(this, &TFNProdotto::DBGrid1DblClick, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(this, &TFNProdotto::FillFromSupplierArticle, Qt::QueuedConnection);
        }
        return true;
    }
    // Focus on a grid makes the navigator drive that grid. A click released on the article label
    // brings it back to the article.
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGrid1)
            setNavigatorTarget(m_supplierSource.get());
        else if (watched == DBGrid2)
            setNavigatorTarget(m_linksSource.get());
        else if (watched == DBGrid3)
            setNavigatorTarget(m_categoriesSource.get());
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_articleLabel) {
        setNavigatorTarget(dataSource());
    }
    return MasterCard::eventFilter(watched, event);
}

} // namespace catalog
