#include "duedates/TWScadenze.h"

#include "core/Util.h"
#include "duedates/CbiRibaFlow.h"
#include "duedates/DueDateImport.h"
#include "duedates/TFDatiRiba.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "duedates/TWTotaliScadenze.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/SqlStatement.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/UserInteraction.h"
#include "ui/DBNavigator.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/DateEdit.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <utility>

namespace duedates {

namespace {

using engine::EngineError;

const QString PostFailed = QStringLiteral("Si è verificato un errore che rende impossibile la registrazione "
                                          "dell'operazione. Se il problema si ripresenta con frequenza, "
                                          "contattare l'assistenza.");
const QString EditFailed = QStringLiteral("Il record è bloccato da un altro utente oppure si è verificato un "
                                          "errore che rende impossibile l'esecuzione dell'operazione. ");
const QString DeleteFailed = QStringLiteral("Cancellazione non riuscita!");

// The selection marks of the list: an empty box, and a box with a tick.
QIcon selectionIcon(bool selected)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 11, 11);
    if (selected) {
        p.setPen(QPen(QColor(0, 120, 0), 2));
        p.drawLine(3, 7, 6, 10);
        p.drawLine(6, 10, 11, 3);
    }
    return QIcon(pm);
}

QString fieldText(engine::Dataset &d, const char *name)
{
    engine::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

// Paints the list's rows in the colours of their state, the current row too
// (the selection's own colour would hide them).
class RowStateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_Selected;
    }
};

} // namespace

TWScadenze::TWScadenze(DueDateServices services, QWidget *parent)
    : QMainWindow(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("TWScadenze"));
    setWindowTitle(QStringLiteral("Scadenzario"));
    m_store = std::make_unique<TDMTabelleScad>(*m_services.db, m_services.workingYear);
    createComponents();
    createMenus();
    resize(1100, 700);
}

TWScadenze::~TWScadenze()
{
    delete m_inseScad;
    delete m_insePagRisc;
    delete m_totali;
}

// --- Building the window -------------------------------------------------------------

void TWScadenze::createComponents()
{
    engine::Database &db = *m_services.db;
    QScad = new engine::Query(db, this);
    QScad->setName(QStringLiteral("QScad"));
    QScad->addCalculatedField(QStringLiteral("LookSelezionato"), engine::FieldType::Char, 1);
    QScad->addCalculatedField(QStringLiteral("Pagato"), engine::FieldType::Float, 0, 2)
        .setDisplayFormat(QString::fromLatin1(core::DisplayFormat2));
    QScad->addCalculatedField(QStringLiteral("ValutaImporto"), engine::FieldType::Char, 40);
    QScad->onCalcFields = [this](engine::Dataset &d) {
        const QString key = fieldText(d, "CHIAVE");
        d.fieldByName(QStringLiteral("LookSelezionato"))
            .setValue(m_selected.contains(key) ? QStringLiteral("X") : QString());
        double paid = 0;
        try {
            paid = m_store->PaidAmount(key);
        } catch (const EngineError &) {
        }
        d.fieldByName(QStringLiteral("Pagato")).setValue(paid);
        d.fieldByName(QStringLiteral("ValutaImporto"))
            .setValue(QString(fieldText(d, "VALUTA") + QStringLiteral(". ")
                              + FormatAmount(d.fieldByName(QStringLiteral("IMPORTO")).asFloat(), 2)));
    };
    DSScad = new engine::DataSource(QScad, this);

    QPR = new engine::Query(db, this);
    QPR->setName(QStringLiteral("QPR"));
    QPR->addCalculatedField(QStringLiteral("ValutaImporto"), engine::FieldType::Char, 40);
    QPR->onCalcFields = [](engine::Dataset &d) {
        const QString currency = fieldText(d, "VALUTA");
        d.fieldByName(QStringLiteral("ValutaImporto"))
            .setValue(QString(currency + QStringLiteral(". ")
                              + FormatAmount(d.fieldByName(QStringLiteral("IMPORTO")).asFloat(),
                                             IsLireLetter(currency) ? 0 : 2)));
    };
    DSPR = new engine::DataSource(QPR, this);

    QRiba = new engine::MemTable(db, this);
    QRiba->setName(QStringLiteral("QRiba"));
    DSRiba = new engine::DataSource(QRiba, this);
    QRiba->onNewRecord = [this](engine::Dataset &d) {
        const QDate today = platform::clock().today();
        try {
            d.fieldByName(QStringLiteral("DATACREAZ")).setValue(today);
            d.fieldByName(QStringLiteral("DATAPRES")).setValue(today);
            m_proposedBatchCode = m_store->NewRibaBatchCode();
            d.fieldByName(QStringLiteral("CODICEUNIC")).setValue(m_proposedBatchCode);
            d.fieldByName(QStringLiteral("VALUTAEI")).setValue(QStringLiteral("E"));
        } catch (const std::exception &) {
        }
    };
    QRiba->beforeEdit = [this](engine::Dataset &d) { m_batchCodeBeforeEdit = fieldText(d, "CODICEUNIC"); };
    QRiba->beforePost = [this](engine::Dataset &d) {
        const QString currency = fieldText(d, "VALUTAEI").trimmed().toUpper();
        if (currency != QLatin1String("E") && currency != QLatin1String("I"))
            throw EngineError(QStringLiteral("Valuta della distinta: «E» per l'euro, «I» per le lire."));
        Row batch;
        for (const char *f : {"CODICEUNIC", "DATACREAZ", "DATAPRES", "CCINTERESS", "VALUTAEI"})
            batch.insert(QString::fromLatin1(f), d.fieldByName(QString::fromLatin1(f)).value());
        batch.insert(QStringLiteral("VALUTAEI"), currency);
        if (d.state() == engine::Dataset::State::Insert) {
            // The code proposed is taken again when another workstation took it meanwhile.
            if (fieldText(d, "CODICEUNIC") == m_proposedBatchCode)
                batch.insert(QStringLiteral("CODICEUNIC"), QString());
            const QString code = m_store->InsertBatch(batch);
            d.fieldByName(QStringLiteral("CODICEUNIC")).setValue(code);
        } else {
            if (fieldText(d, "CODICEUNIC") != m_batchCodeBeforeEdit)
                throw EngineError(QStringLiteral("Il codice di una distinta non si può cambiare."));
            m_store->UpdateBatch(m_batchCodeBeforeEdit, batch);
        }
    };
    QRiba->afterPost = [this](engine::Dataset &) {
        updateBatchCaption();
        fillBatchCodes();
    };
    QRiba->beforeDelete = [this](engine::Dataset &d) {
        // A batch whose file was written is deleted only when asked naming it.
        bool accepted = false;
        if (!writtenBatchesAgreed({fieldText(d, "CODICEUNIC")}, accepted))
            engine::Abort();
        m_store->DeleteBatch(fieldText(d, "CODICEUNIC"), accepted);
    };
    QRiba->afterDelete = [this](engine::Dataset &) { RunFilter(); };

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *bar = new QHBoxLayout;
    BVaria = new QPushButton(QStringLiteral("Varia (F3)"), central);
    BVaria->setObjectName(QStringLiteral("BVaria"));
    BInserisci = new QPushButton(QStringLiteral("Inserisci (F4)"), central);
    BInserisci->setObjectName(QStringLiteral("BInserisci"));
    DBNavigator1 = new ui::DBNavigator(central);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setVisibleButtons(ui::DBNavigator::MoveButtons);
    DBNavigator1->setDataSource(DSScad);
    DBNavigator1->button(ui::DBNavigator::First)->setToolTip(QStringLiteral("Primo"));
    DBNavigator1->button(ui::DBNavigator::Prior)->setToolTip(QStringLiteral("Precedente"));
    DBNavigator1->button(ui::DBNavigator::Next)->setToolTip(QStringLiteral("Successivo"));
    DBNavigator1->button(ui::DBNavigator::Last)->setToolTip(QStringLiteral("Ultimo"));
    BCancella = new QPushButton(QStringLiteral("Cancella (F5)"), central);
    BCancella->setObjectName(QStringLiteral("BCancella"));
    BImporta = new QPushButton(QStringLiteral("Importa scadenze da Tarvello"), central);
    BImporta->setObjectName(QStringLiteral("BImporta"));
    bar->addWidget(BVaria);
    bar->addWidget(BInserisci);
    bar->addWidget(DBNavigator1);
    bar->addWidget(BCancella);
    bar->addStretch();
    bar->addWidget(BImporta);
    layout->addLayout(bar);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    auto *general = new QWidget(PageControl1);
    general->setObjectName(QStringLiteral("TabSheet1"));
    auto *gl = new QVBoxLayout(general);
    gl->addWidget(new QLabel(QStringLiteral("Scadenze:"), general));
    gl->addWidget(createFilter(general));
    RxDBGrid1 = new ui::DBGrid(general);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setUserInteraction(m_services.ui);
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RxDBGrid1->setItemDelegate(new RowStateDelegate(RxDBGrid1));
    RxDBGrid1->setDataSource(DSScad);
    RxDBGrid1->setColumns({QStringLiteral("LookSelezionato"), QStringLiteral("CHIAVE"), QStringLiteral("TIPOSCAD"),
                           QStringLiteral("DATA"), QStringLiteral("ValutaImporto"), QStringLiteral("DESC1"),
                           QStringLiteral("CLIENTE"), QStringLiteral("Pagato"), QStringLiteral("PAGCONRIBA"),
                           QStringLiteral("CCINTERESS"), QStringLiteral("STATOPAG")},
                          {QStringLiteral("A"), QStringLiteral("Cod."), QStringLiteral("A/P"), QStringLiteral("Data"),
                           QStringLiteral("Importo"), QStringLiteral("Descrizione"),
                           QStringLiteral("Cliente/Fornitore"), QStringLiteral("Pagato"), QStringLiteral("Ri. Ba."),
                           QStringLiteral("C.C."), QStringLiteral("Pag.")});
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    const QIcon marked = selectionIcon(true), unmarked = selectionIcon(false);
    RxDBGrid1->datasetModel()->setCellStyle(
        [marked, unmarked](const engine::Field &f, const std::function<QVariant(const QString &)> &valueOf, int role,
                           bool current) -> QVariant {
            const QString name = f.name();
            if (name == QLatin1String("LookSelezionato")) {
                if (role == Qt::DecorationRole)
                    return valueOf(name).toString().isEmpty() ? unmarked : marked;
                return {};
            }
            if (role == Qt::DecorationRole)
                return {};
            const QString state = valueOf(QStringLiteral("STATOPAG")).toString();
            const bool merged = !valueOf(QStringLiteral("CHIAVEACC")).toString().isEmpty();
            if (name == QLatin1String("TIPOSCAD")) {
                const QString type = valueOf(name).toString();
                if (type == QLatin1String("A") || type == QLatin1String("P")) {
                    if (role == Qt::BackgroundRole)
                        return QColor(type == QLatin1String("A") ? Qt::green : Qt::red);
                    if (role == Qt::ForegroundRole)
                        return QColor(Qt::black);
                    if (role == Qt::FontRole) {
                        QFont bold;
                        bold.setBold(true);
                        return bold;
                    }
                }
            }
            if (name == QLatin1String("PAGCONRIBA")) {
                const QString channel = valueOf(name).toString();
                if (channel == QLatin1String("S") || channel == QLatin1String("N")) {
                    if (role == Qt::BackgroundRole)
                        return QColor(channel == QLatin1String("S") ? QColor(Qt::yellow) : QColor(128, 128, 0));
                    if (role == Qt::ForegroundRole)
                        return QColor(Qt::black);
                }
            }
            QColor colour, text;
            if (merged) {
                colour = Qt::gray;
                text = Qt::white;
            } else if (state == QLatin1String("N")) {
                colour = Qt::red;
                text = Qt::black;
            } else if (state == QLatin1String("P")) {
                colour = QColor(0, 128, 128);
                text = Qt::yellow;
            } else if (state == QLatin1String("T")) {
                colour = QColor(0, 0, 128);
                text = Qt::white;
            } else {
                return {};
            }
            if (role == Qt::BackgroundRole)
                return current ? QVariant(colour) : QVariant();
            if (role == Qt::ForegroundRole)
                return current ? text : colour;
            return {};
        });
    gl->addWidget(RxDBGrid1, 1);
    BCalcolaTotali = new QPushButton(QStringLiteral("Calcola totali"), general);
    BCalcolaTotali->setObjectName(QStringLiteral("BCalcolaTotali"));
    auto *tl = new QHBoxLayout;
    tl->addStretch();
    tl->addWidget(BCalcolaTotali);
    gl->addLayout(tl);
    PageControl1->addTab(general, QStringLiteral("Generale"));
    PageControl1->addTab(createDetailPage(PageControl1), QStringLiteral("Dettaglio pagamenti e Ricevute bancarie"));
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    connect(BVaria, &QPushButton::clicked, this, &TWScadenze::Modifica1Click);
    connect(BInserisci, &QPushButton::clicked, this, &TWScadenze::Inserimento1Click);
    connect(BCancella, &QPushButton::clicked, this, &TWScadenze::Cancellazione1Click);
    connect(BImporta, &QPushButton::clicked, this, &TWScadenze::BImportaClick);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { RunFilter(); });
    connect(BCalcolaTotali, &QPushButton::clicked, this, &TWScadenze::BCalcolaTotaliClick);
    connect(RxDBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0)
            ToggleCurrent();
    });
    connect(RxDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        Accorpaselezionati1->setVisible(!m_selected.isEmpty());
        updateBatchCaption();
        PopupMenu1->popup(RxDBGrid1->viewport()->mapToGlobal(pos));
    });
    connect(DSScad, &engine::DataSource::currentChanged, this, [this] { onCurrentDueDateChanged(); });
    connect(DSScad, &engine::DataSource::dataSetChanged, this, [this] { onCurrentDueDateChanged(); });
    connect(DSRiba, &engine::DataSource::currentChanged, this, [this] { updateBatchCaption(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 1 && QRiba->isEditing()) {
            warn(QStringLiteral("Confermare inserimenti/modifiche prima di disattivare il pannello delle R.Ba.!"));
            PageControl1->setCurrentIndex(1);
            return;
        }
        if (index == 1)
            onCurrentDueDateChanged();
    });
}

QWidget *TWScadenze::createFilter(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Opzioni dI filtraggio e ordinamento"), parent);
    box->setObjectName(QStringLiteral("GroupBoxFiltro"));
    auto *grid = new QGridLayout(box);

    auto *dates = new QGroupBox(QStringLiteral("Da data a data"), box);
    auto *dl = new QGridLayout(dates);
    EDaData = new ui::DateEdit(dates, m_services.ui);
    EDaData->setObjectName(QStringLiteral("EDaData"));
    EDaData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EAData = new ui::DateEdit(dates, m_services.ui);
    EAData->setObjectName(QStringLiteral("EAData"));
    EAData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    CBCompetenza = new QCheckBox(QStringLiteral("Competenza"), dates);
    CBCompetenza->setObjectName(QStringLiteral("CBCompetenza"));
    dl->addWidget(EDaData, 0, 0);
    dl->addWidget(EAData, 0, 1);
    dl->addWidget(CBCompetenza, 1, 0, 1, 2);
    grid->addWidget(dates, 0, 0);

    auto *type = new QGroupBox(QStringLiteral("Tipo"), box);
    auto *tl = new QVBoxLayout(type);
    RGAPTutti = new QRadioButton(QStringLiteral("Tutti"), type);
    RGAPTutti->setObjectName(QStringLiteral("RGAPTutti"));
    RGAPAttive = new QRadioButton(QStringLiteral("Attive"), type);
    RGAPAttive->setObjectName(QStringLiteral("RGAPAttive"));
    RGAPPassive = new QRadioButton(QStringLiteral("Passive"), type);
    RGAPPassive->setObjectName(QStringLiteral("RGAPPassive"));
    tl->addWidget(RGAPTutti);
    tl->addWidget(RGAPAttive);
    tl->addWidget(RGAPPassive);
    grid->addWidget(type, 0, 1);

    auto *who = new QGroupBox(QStringLiteral("Cliente/Fornitore"), box);
    auto *wl = new QGridLayout(who);
    EDSOGG = new QLineEdit(who);
    EDSOGG->setObjectName(QStringLiteral("EDSOGG"));
    EDSOGG->setMaxLength(10);
    connect(EDSOGG, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = EDSOGG->cursorPosition();
        EDSOGG->setText(t.toUpper());
        EDSOGG->setCursorPosition(pos);
    });
    EDSOGG->installEventFilter(this);
    auto *pick = new QPushButton(QStringLiteral("..."), who);
    pick->setObjectName(QStringLiteral("EDSOGGButton"));
    pick->setFixedWidth(28);
    LabelSogg = new QLabel(who);
    LabelSogg->setObjectName(QStringLiteral("LabelSogg"));
    LabelSogg->setStyleSheet(QStringLiteral("color: gray"));
    wl->addWidget(EDSOGG, 0, 0);
    wl->addWidget(pick, 0, 1);
    wl->addWidget(LabelSogg, 1, 0, 1, 2);
    grid->addWidget(who, 0, 2);
    connect(pick, &QPushButton::clicked, this, &TWScadenze::EDSOGGButtonClick);
    connect(EDSOGG, &QLineEdit::textChanged, this, [this] { showCustomerName(); });

    auto *channel = new QGroupBox(QStringLiteral("Modalità di pagamento"), box);
    auto *cl = new QVBoxLayout(channel);
    CBTipoPag = new QComboBox(channel);
    CBTipoPag->setObjectName(QStringLiteral("CBTipoPag"));
    CBRiba = new QComboBox(channel);
    CBRiba->setObjectName(QStringLiteral("CBRiba"));
    CBRiba->installEventFilter(this);
    cl->addWidget(CBTipoPag);
    cl->addWidget(CBRiba);
    grid->addWidget(channel, 0, 3);
    connect(CBTipoPag, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        const bool riba = t == RibaWaiting;
        if (!riba)
            CBRiba->setCurrentIndex(0);
        CBRiba->setEnabled(riba);
    });

    auto *state = new QGroupBox(QStringLiteral("Stato pag."), box);
    auto *sl = new QGridLayout(state);
    CNP = new QCheckBox(QStringLiteral("&Non pagate"), state);
    CNP->setObjectName(QStringLiteral("CNP"));
    CPP = new QCheckBox(QStringLiteral("&Parzialmente"), state);
    CPP->setObjectName(QStringLiteral("CPP"));
    CTP = new QCheckBox(QStringLiteral("&Totalmente"), state);
    CTP->setObjectName(QStringLiteral("CTP"));
    CA = new QCheckBox(QStringLiteral("&Accorpate"), state);
    CA->setObjectName(QStringLiteral("CA"));
    sl->addWidget(CNP, 0, 0);
    sl->addWidget(CPP, 0, 1);
    sl->addWidget(CTP, 1, 0);
    sl->addWidget(CA, 1, 1);
    grid->addWidget(state, 1, 0);

    auto *account = new QGroupBox(QStringLiteral("Conto corrente"), box);
    auto *al = new QHBoxLayout(account);
    CBContoCorrente = new QLineEdit(account);
    CBContoCorrente->setObjectName(QStringLiteral("CBContoCorrente"));
    CBContoCorrente->setMaxLength(5);
    auto *accountButton = new QPushButton(QStringLiteral("..."), account);
    accountButton->setObjectName(QStringLiteral("CBContoCorrenteButton"));
    accountButton->setFixedWidth(28);
    al->addWidget(CBContoCorrente);
    al->addWidget(accountButton);
    grid->addWidget(account, 1, 1);
    connect(accountButton, &QPushButton::clicked, this, &TWScadenze::CBContoCorrenteButtonClick);

    auto *amount = new QGroupBox(QStringLiteral("Importo"), box);
    auto *ml = new QGridLayout(amount);
    CBTuttiPrezzi = new QCheckBox(QStringLiteral("Tutti gli importi"), amount);
    CBTuttiPrezzi->setObjectName(QStringLiteral("CBTuttiPrezzi"));
    DaEuro = new AmountEdit(amount);
    DaEuro->setObjectName(QStringLiteral("DaEuro"));
    DaEuro->setAccessibleName(QStringLiteral("Importo da"));
    AEuro = new AmountEdit(amount);
    AEuro->setObjectName(QStringLiteral("AEuro"));
    AEuro->setAccessibleName(QStringLiteral("Importo a"));
    for (AmountEdit *e : {DaEuro, AEuro})
        e->setUserInteraction(m_services.ui);
    ml->addWidget(CBTuttiPrezzi, 0, 0, 1, 4);
    ml->addWidget(new QLabel(QStringLiteral("DA"), amount), 1, 0);
    ml->addWidget(DaEuro, 1, 1);
    ml->addWidget(new QLabel(QStringLiteral("A"), amount), 1, 2);
    ml->addWidget(AEuro, 1, 3);
    grid->addWidget(amount, 1, 2);
    connect(CBTuttiPrezzi, &QCheckBox::toggled, this, [this] { updateAmountFilter(); });
    connect(CBCompetenza, &QCheckBox::toggled, this, [this](bool on) {
        EDaData->setEnabled(!on);
        EAData->setEnabled(!on);
    });

    BitBtn1 = new QPushButton(QStringLiteral("Aggiorna"), box);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Attiva/Aggiorna interrogazione (F9)"));
    grid->addWidget(BitBtn1, 1, 3);
    return box;
}

QWidget *TWScadenze::createDetailPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Riscossioni e pagamenti relativi alla scadenza:"), page));
    LabelScadenza = new QLabel(page);
    LabelScadenza->setObjectName(QStringLiteral("LabelScadenza"));
    layout->addWidget(LabelScadenza);
    DBGridPR = new ui::DBGrid(page);
    DBGridPR->setObjectName(QStringLiteral("DBGridPR"));
    DBGridPR->setReadOnly(true);
    DBGridPR->setUserInteraction(m_services.ui);
    DBGridPR->setDataSource(DSPR);
    DBGridPR->setColumns({QStringLiteral("DATAPAGRIS"), QStringLiteral("PRP"), QStringLiteral("ValutaImporto"),
                          QStringLiteral("DESCROP"), QStringLiteral("CCINTERESS")},
                         {QStringLiteral("DATA"), QStringLiteral("P/R"), QStringLiteral("IMPORTO"),
                          QStringLiteral("DESCRIZIONE OPERAZIONE/MODALITA' DEL PAGAMENTO"), QStringLiteral("C/C")});
    DBGridPR->setMinimumHeight(8 * 22 + 26);
    DBGridPR->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(DBGridPR);
    LabelTotale = new QLabel(page);
    LabelTotale->setObjectName(QStringLiteral("LabelTotale"));
    layout->addWidget(LabelTotale);

    auto *riba = new QGroupBox(QStringLiteral("Ricevute bancarie"), page);
    auto *rl = new QGridLayout(riba);
    // Two lines, the second naming the date box beside it.
    auto *ribaCaption = new QVBoxLayout;
    ribaCaption->setSpacing(0);
    ribaCaption->addWidget(new QLabel(QStringLiteral("Visualizza ricevute bancarie"), riba));
    auto *ribaFrom = new QLabel(QStringLiteral("emesse a partire dal:"), riba);
    ribaCaption->addWidget(ribaFrom);
    rl->addLayout(ribaCaption, 0, 0);
    MaskEdit1 = new ui::DateEdit(riba, m_services.ui);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setCalendarPopup(true);
    ribaFrom->setBuddy(MaskEdit1);
    rl->addWidget(MaskEdit1, 0, 1);
    SpeedButton1 = new QToolButton(riba);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Aggiorna"));
    SpeedButton1->setToolTip(QStringLiteral("Aggiorna interrogazione"));
    rl->addWidget(SpeedButton1, 0, 2);
    DBGridRiba = new ui::DBGrid(riba);
    DBGridRiba->setObjectName(QStringLiteral("DBGridRiba"));
    DBGridRiba->setUserInteraction(m_services.ui);
    DBGridRiba->setDataSource(DSRiba);
    DBGridRiba->setColumns({QStringLiteral("CODICEUNIC"), QStringLiteral("CCINTERESS"), QStringLiteral("VALUTAEI"),
                            QStringLiteral("DATACREAZ"), QStringLiteral("DATAPRES")},
                           {QStringLiteral("COD. DISTINTA"), QStringLiteral("CONTO CORRENTE"), QStringLiteral("VAL."),
                            QStringLiteral("DATA CREAZ/PRES."), QStringLiteral(" ")});
    DBGridRiba->setMinimumHeight(4 * 22 + 26);
    rl->addWidget(DBGridRiba, 1, 0, 1, 4);
    DBNavigator2 = new ui::DBNavigator(riba);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    DBNavigator2->setUserInteraction(m_services.ui);
    DBNavigator2->setVisibleButtons(ui::DBNavigator::AllButtons & ~ui::DBNavigator::Buttons(ui::DBNavigator::Refresh));
    DBNavigator2->setDataSource(DSRiba);
    rl->addWidget(DBNavigator2, 2, 0, 1, 2);
    BContoRiba = new QPushButton(QStringLiteral("Conto..."), riba);
    BContoRiba->setObjectName(QStringLiteral("BContoRiba"));
    rl->addWidget(BContoRiba, 2, 2);
    LabelContoRiba = new QLabel(riba);
    LabelContoRiba->setObjectName(QStringLiteral("LabelContoRiba"));
    rl->addWidget(LabelContoRiba, 2, 3);
    ToolbarButton971 = new QPushButton(QStringLiteral("Stampa distinta"), riba);
    ToolbarButton971->setObjectName(QStringLiteral("ToolbarButton971"));
    ToolbarButton972 = new QPushButton(QStringLiteral("Flusso CBI"), riba);
    ToolbarButton972->setObjectName(QStringLiteral("ToolbarButton972"));
    rl->addWidget(ToolbarButton971, 3, 2);
    rl->addWidget(ToolbarButton972, 3, 3);
    layout->addWidget(riba, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BContoRiba, &QPushButton::clicked, this, &TWScadenze::BContoRibaClick);
    connect(ToolbarButton971, &QPushButton::clicked, this, &TWScadenze::ToolbarButton971Click);
    connect(ToolbarButton972, &QPushButton::clicked, this, &TWScadenze::ToolbarButton972Click);
    return page;
}

void TWScadenze::createMenus()
{
    const auto action = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                               void (TWScadenze::*slot)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        if (menu)
            menu->addAction(a);
        if (slot)
            connect(a, &QAction::triggered, this, [this, slot] {
                ui::runUserAction(m_services.ui, [this, slot] { (this->*slot)(); });
            });
        return a;
    };
    QMenu *ops = menuBar()->addMenu(QStringLiteral("&Operazioni"));
    ops->setObjectName(QStringLiteral("Operazioni1"));
    Inserimento1 = action(ops, "Inserimento1", QStringLiteral("&Inserimento"), Qt::Key_F4, &TWScadenze::Inserimento1Click);
    Modifica1 = action(ops, "Modifica1", QStringLiteral("&Modifica"), Qt::Key_F3, &TWScadenze::Modifica1Click);
    Cancellazione1 = action(ops, "Cancellazione1", QStringLiteral("&Cancellazione"), Qt::Key_F5,
                            &TWScadenze::Cancellazione1Click);
    ops->addSeparator();
    Eseguiquery1 = action(ops, "Eseguiquery1", QStringLiteral("&Esegui query"), Qt::Key_F9, nullptr);
    connect(Eseguiquery1, &QAction::triggered, this, [this] { RunFilter(); });
    ops->addSeparator();
    Uscita1 = action(ops, "Uscita1", QStringLiteral("&Uscita"), QKeySequence(Qt::CTRL | Qt::Key_X), nullptr);
    connect(Uscita1, &QAction::triggered, this, &QWidget::close);
    QMenu *view = menuBar()->addMenu(QStringLiteral("&Visualizza"));
    view->setObjectName(QStringLiteral("Visualizza1"));
    Generale1 = action(view, "Generale1", QStringLiteral("&Generale"), QKeySequence(Qt::CTRL | Qt::Key_F1), nullptr);
    connect(Generale1, &QAction::triggered, this, [this] { PageControl1->setCurrentIndex(0); });
    Dettaglio1 = action(view, "Dettaglio1", QStringLiteral("&Dettaglio pagamenti && Ri.Ba. emesse"),
                        QKeySequence(Qt::CTRL | Qt::Key_F2), nullptr);
    connect(Dettaglio1, &QAction::triggered, this, [this] { PageControl1->setCurrentIndex(1); });
    QMenu *prints = menuBar()->addMenu(QStringLiteral("&Stampe"));
    prints->setObjectName(QStringLiteral("Stampe1"));
    Stampascadenze1 = action(prints, "Stampascadenze1", QStringLiteral("Stampa scadenze selezionate"),
                             QKeySequence(Qt::CTRL | Qt::Key_P), &TWScadenze::Stampascadenze1Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Inseriscinelladistinta1 = action(PopupMenu1, "Inseriscinelladistinta1", QStringLiteral("Includi nella distinta"),
                                     {}, &TWScadenze::Inseriscinelladistinta1Click);
    Estraidalladistinta1 = action(PopupMenu1, "Estraidalladistinta1",
                                  QStringLiteral("Escludi (verrà inclusa in un'altra distinta)"), {},
                                  &TWScadenze::Estraidalladistinta1Click);
    Includitutte1 = action(PopupMenu1, "Includitutte1", QStringLiteral("Includi tutte le scadenze filtrate"), {},
                           &TWScadenze::Includitutte1Click);
    Escluditutte1 = action(PopupMenu1, "Escluditutte1", QStringLiteral("Escludi tutte"), {},
                           &TWScadenze::Escluditutte1Click);
    ImpostacomescadenzaconpagamentodiversodaRiBa1 =
        action(PopupMenu1, "ImpostacomescadenzaconpagamentodiversodaRiBa1",
               QStringLiteral("Imposta come scadenza con pagamento diverso da Ri.Ba."), {},
               &TWScadenze::ImpostacomescadenzaconpagamentodiversodaRiBa1Click);
    PopupMenu1->addSeparator();
    Impostacomepagatatuttelescadenzefiltrate1 =
        action(PopupMenu1, "Impostacomepagatatuttelescadenzefiltrate1",
               QStringLiteral("Imposta come pagata tutte le scadenze filtrate"), {},
               &TWScadenze::Impostacomepagatatuttelescadenzefiltrate1Click);
    Impostacomepagata1 = action(PopupMenu1, "Impostacomepagata1", QStringLiteral("Imposta come pagata"), {},
                                &TWScadenze::Impostacomepagata1Click);
    PopupMenu1->addSeparator();
    QMenu *merge = PopupMenu1->addMenu(QStringLiteral("Accorpamento"));
    merge->setObjectName(QStringLiteral("Accorpamento1"));
    Selezionatutti1 = action(merge, "Selezionatutti1", QStringLiteral("Seleziona tutti"), {},
                             &TWScadenze::Selezionatutti1Click);
    Deselezionatutti1 = action(merge, "Deselezionatutti1", QStringLiteral("Deseleziona tutti"), {},
                               &TWScadenze::Deselezionatutti1Click);
    Accorpaselezionati1 = action(merge, "Accorpaselezionati1", QStringLiteral("Accorpa selezionati"), {},
                                 &TWScadenze::Accorpaselezionati1Click);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("Varia (F3)"), this, &TWScadenze::Modifica1Click);
    PopupMenu1->addAction(QStringLiteral("Inserisci (F4)"), this, &TWScadenze::Inserimento1Click);
    PopupMenu1->addAction(QStringLiteral("Cancella (F5)"), this, &TWScadenze::Cancellazione1Click);
}

// --- Showing and hiding ---------------------------------------------------------------

void TWScadenze::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TWScadenze::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    if (isVisible() || isMinimized())
        return;
    delete m_inseScad;
    delete m_insePagRisc;
    delete m_totali;
    m_inseScad = nullptr;
    m_insePagRisc = nullptr;
    m_totali = nullptr;
    m_shownOnce = false;
}

void TWScadenze::FormShow()
{
    const PickerContext context = pickers();
    if (!m_inseScad) {
        m_inseScad = new TWInseScad(*m_store, context, this);
        // A due date entered or changed into a batch meets the batch's rule;
        // set as totally paid there, the same question as any other payment.
        m_inseScad->confirm = [this](Row &values) { return confirmEntry(values, m_inseScad->EditKey); };
    }
    if (!m_insePagRisc)
        m_insePagRisc = new TWInsePagRisc(*m_store, context, this);
    if (!m_totali)
        m_totali = new TWTotaliScadenze(this);

    const QDate today = platform::clock().today();
    EDaData->setDate(QDate(today.year(), 1, 1));
    EAData->setDate(QDate(today.year(), 12, 31));
    CBCompetenza->setChecked(true);
    EDaData->setEnabled(false);
    EAData->setEnabled(false);
    RGAPTutti->setChecked(true);
    EDSOGG->clear();
    CNP->setChecked(true);
    CPP->setChecked(true);
    CTP->setChecked(true);
    CA->setChecked(false);
    CBContoCorrente->clear();
    CBTuttiPrezzi->setChecked(true);
    updateAmountFilter();
    QScad->close();
    QPR->close();
    QRiba->close();
    MaskEdit1->setDate(QDate(today.year(), today.month(), 1));
    fillChannels();
    fillBatchCodes();
    EnableEditing();
    SpeedButton1Click();
    RunFilter();
}

PickerContext TWScadenze::pickers()
{
    PickerContext c;
    c.dati = m_services.dati;
    c.ui = m_services.ui;
    c.runModal = m_services.runModal;
    c.customerCard = m_services.customerCard;
    c.bankCard = m_services.bankCard;
    return c;
}

int TWScadenze::runModal(QDialog &dialog)
{
    return m_services.runModal ? m_services.runModal(dialog) : dialog.exec();
}

void TWScadenze::warn(const QString &text)
{
    if (m_services.ui)
        m_services.ui->showWarning(text);
}

void TWScadenze::info(const QString &text)
{
    if (m_services.ui)
        m_services.ui->showMessage(text);
}

bool TWScadenze::ask(const QString &text)
{
    return m_services.ui && m_services.ui->askYesNo(text);
}

bool TWScadenze::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EDSOGG && event->type() == QEvent::MouseButtonDblClick) {
        EDSOGG->clear();
        return true;
    }
    if (watched == CBRiba && event->type() == QEvent::FocusIn)
        fillBatchCodes();
    return QMainWindow::eventFilter(watched, event);
}

void TWScadenze::fillChannels()
{
    CBTipoPag->blockSignals(true);
    CBTipoPag->clear();
    CBTipoPag->addItem(QStringLiteral("Tutte"));
    try {
        engine::Statement st = m_services.db->prepare(
            QStringLiteral("SELECT DISTINCT TIPO FROM PAG00 WHERE TIPO IS NOT NULL ORDER BY TIPO"));
        while (st.next())
            CBTipoPag->addItem(st.textValue(0));
    } catch (const EngineError &) {
    }
    CBTipoPag->setCurrentIndex(0);
    CBTipoPag->blockSignals(false);
    CBRiba->setEnabled(false);
}

void TWScadenze::fillBatchCodes()
{
    const QString current = CBRiba->currentText();
    CBRiba->blockSignals(true);
    CBRiba->clear();
    CBRiba->addItem(QString());
    try {
        engine::Statement st = m_services.db->prepare(QStringLiteral("SELECT CODICEUNIC FROM RIBAT ORDER BY CODICEUNIC"));
        while (st.next())
            CBRiba->addItem(st.textValue(0));
    } catch (const EngineError &) {
    }
    CBRiba->setCurrentIndex(qMax(0, CBRiba->findText(current)));
    CBRiba->blockSignals(false);
}

void TWScadenze::showCustomerName()
{
    QString name;
    if (!EDSOGG->text().trimmed().isEmpty()) {
        TableRows cli(*m_services.db, QStringLiteral("CLI00.DBF"));
        if (const std::optional<Row> c = cli.first(QStringLiteral("CODICE = ?"),
                                                   cli.keyParams(QStringLiteral("CODICE"), EDSOGG->text())))
            name = c->value(QStringLiteral("RAGIONE")).toString();
    }
    LabelSogg->setText(name);
}

void TWScadenze::updateAmountFilter()
{
    const bool all = CBTuttiPrezzi->isChecked();
    if (all) {
        DaEuro->setValue(0);
        AEuro->setValue(0);
    }
    DaEuro->setEnabled(!all);
    AEuro->setEnabled(!all);
}

void TWScadenze::EnableEditing()
{
    m_editing = false;
    for (QPushButton *b : {BVaria, BInserisci, BCancella})
        b->setVisible(true);
    Inserimento1->setEnabled(true);
    Modifica1->setEnabled(true);
    DBNavigator1->setEnabled(true);
    BImporta->setEnabled(true);
}

void TWScadenze::DisableEditing()
{
    m_editing = true;
    for (QPushButton *b : {BVaria, BInserisci, BCancella})
        b->setVisible(false);
    Inserimento1->setEnabled(false);
    Modifica1->setEnabled(false);
    DBNavigator1->setEnabled(false);
    BImporta->setEnabled(false);
}

bool TWScadenze::editingBatchOrPayment() const
{
    return QRiba->isEditing() || m_editing;
}

// --- The list ---------------------------------------------------------------------

void TWScadenze::BuildFilter()
{
    engine::SqlStatement s(QStringLiteral("Select * from SCADENZE.DB"));
    s.line(QStringLiteral("where (CHIAVE is not null)"));
    if (RGAPAttive->isChecked())
        s.add(QStringLiteral(" and TIPOSCAD=")).value(QStringLiteral("A"));
    else if (RGAPPassive->isChecked())
        s.add(QStringLiteral(" and TIPOSCAD=")).value(QStringLiteral("P"));
    if (CBCompetenza->isChecked()) {
        s.add(QStringLiteral(" and chiave like ")).value(QString(QStringLiteral("%-") + m_store->workingYear()));
    } else {
        if (EDaData->date().isValid())
            s.add(QStringLiteral(" and DATA>=")).value(EDaData->date());
        if (EAData->date().isValid())
            s.add(QStringLiteral(" and DATA<=")).value(EAData->date());
    }
    if (!EDSOGG->text().trimmed().isEmpty())
        s.add(QStringLiteral(" and RIFSOGG=")).value(EDSOGG->text().trimmed());
    const QString channel = CBTipoPag->currentText();
    if (channel != QLatin1String("Tutte") && !channel.isEmpty()) {
        if (channel != RibaWaiting) {
            s.add(QStringLiteral(" and (PAGCONRIBA=")).value(QStringLiteral("N"));
            s.add(QStringLiteral(" or PAGCONRIBA=")).value(channel).add(QStringLiteral(")"));
        } else if (!CBRiba->currentText().isEmpty()) {
            s.add(QStringLiteral(" and PAGCONRIBA=")).value(CBRiba->currentText());
        } else {
            // Receipts waiting for a batch: money to collect only.
            s.add(QStringLiteral(" and (PAGCONRIBA=")).value(QStringLiteral("S"));
            s.add(QStringLiteral(" or PAGCONRIBA=")).value(RibaWaiting).add(QStringLiteral(")"));
            s.add(QStringLiteral(" and TIPOSCAD=")).value(QStringLiteral("A"));
        }
    }
    const auto state = [&](QCheckBox *box, const char *letter) {
        if (!box->isChecked())
            s.add(QStringLiteral(" and (STATOPAG is null or STATOPAG<>"))
                .value(QString::fromLatin1(letter))
                .add(QStringLiteral(")"));
    };
    state(CNP, "N");
    state(CPP, "P");
    state(CTP, "T");
    if (!CBContoCorrente->text().trimmed().isEmpty())
        s.add(QStringLiteral(" and CCINTERESS=")).value(CBContoCorrente->text().trimmed());
    if (!CBTuttiPrezzi->isChecked()) {
        s.add(QStringLiteral(" and IMPORTO>=")).value(DaEuro->value());
        s.add(QStringLiteral(" and IMPORTO<=")).value(AEuro->value());
    }
    if (!CA->isChecked())
        s.add(QStringLiteral(" and (CHIAVEACC=\"\" or CHIAVEACC IS NULL)"));
    s.line(QStringLiteral("order by DATA, TIPODOC, CODDOC"));
    QScad->setSql(s);
}

void TWScadenze::RunFilter()
{
    if (editingBatchOrPayment())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString key = CurrentKey();
    m_selected.clear();
    try {
        BuildFilter();
        QScad->open();
        if (!key.isEmpty())
            QScad->locate(QStringLiteral("CHIAVE"), {key});
    } catch (const EngineError &e) {
        QScad->close();
        QApplication::restoreOverrideCursor();
        warn(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    const int widths[] = {24, 70, 36, 80, 110, 230, 200, 90, 100, 50, 40};
    for (int c = 0; c < int(std::size(widths)); ++c)
        RxDBGrid1->setColumnWidth(c, widths[c]);
    RxDBGrid1->viewport()->update();
}

void TWScadenze::locateKey(const QString &key)
{
    if (QScad->isActive() && !key.isEmpty())
        QScad->locate(QStringLiteral("CHIAVE"), {key});
}

QString TWScadenze::CurrentKey() const
{
    if (!QScad->isActive() || QScad->currentRecord() == nullptr)
        return {};
    return QScad->fieldByName(QStringLiteral("CHIAVE")).asString();
}

Row TWScadenze::CurrentDueDate() const
{
    Row row;
    if (!QScad->isActive() || QScad->currentRecord() == nullptr)
        return row;
    for (engine::Field *f : QScad->fields())
        if (!f->isCalculated())
            row.insert(f->name().toUpper(), f->value());
    return row;
}

QStringList TWScadenze::listedKeys()
{
    QStringList keys;
    if (!QScad->isActive())
        return keys;
    const engine::Bookmark mark = QScad->bookmark();
    QScad->disableControls();
    for (QScad->first(); !QScad->eof(); QScad->next())
        keys << QScad->fieldByName(QStringLiteral("CHIAVE")).asString();
    if (mark.valid)
        QScad->gotoBookmark(mark);
    QScad->enableControls();
    return keys;
}

void TWScadenze::onCurrentDueDateChanged()
{
    const Row due = CurrentDueDate();
    const QString key = due.value(QStringLiteral("CHIAVE")).toString();
    if (due.isEmpty()) {
        LabelScadenza->clear();
        LabelTotale->clear();
    } else {
        const QString currency = due.value(QStringLiteral("VALUTA")).toString();
        LabelScadenza->setText(QStringLiteral("%1  %2  %3 %4  %5  (%6)")
                                   .arg(due.value(QStringLiteral("DATA")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                        due.value(QStringLiteral("DESC1")).toString(), currency,
                                        FormatAmount(due.value(QStringLiteral("IMPORTO")).toDouble(), 2),
                                        due.value(QStringLiteral("DESC2")).toString(),
                                        due.value(QStringLiteral("TIPOSCAD")).toString()));
        LabelTotale->setText(QStringLiteral("TOT: %1 %2").arg(currency, FormatAmount(m_store->PaidAmount(key), 2)));
    }
    if (PageControl1->currentIndex() != 1 && QPR->isActive()
        && QPR->property("dueKey").toString() == key)
        return;
    try {
        QPR->setSql(QStringLiteral("Select * from PAGRISC.DB\nwhere RIFSCADENZ=:A\norder by NRIGA"));
        QPR->setParam(QStringLiteral("A"), key);
        QPR->setProperty("dueKey", key);
        QPR->open();
    } catch (const EngineError &) {
        QPR->close();
    }
}

void TWScadenze::ReloadPayments()
{
    const QString key = CurrentKey();
    RunFilter();
    locateKey(key);
    QPR->close();
    onCurrentDueDateChanged();
    if (QPR->isActive())
        QPR->last();
}

void TWScadenze::SelectCurrent()
{
    const QString key = CurrentKey();
    if (key.isEmpty())
        return;
    m_selected.insert(key);
    QScad->refresh();
}

void TWScadenze::UnselectCurrent()
{
    m_selected.remove(CurrentKey());
    QScad->refresh();
}

void TWScadenze::ToggleCurrent()
{
    if (m_selected.contains(CurrentKey()))
        UnselectCurrent();
    else
        SelectCurrent();
    RxDBGrid1->viewport()->update();
}

void TWScadenze::Selezionatutti1Click()
{
    for (const QString &k : listedKeys())
        m_selected.insert(k);
    QScad->refresh();
    QScad->first();
}

void TWScadenze::Deselezionatutti1Click()
{
    m_selected.clear();
    QScad->refresh();
    QScad->first();
}

// --- Due dates --------------------------------------------------------------------

void TWScadenze::Inserimento1Click()
{
    if (PageControl1->currentIndex() == 0)
        NewDueDate();
    else
        NewPayment();
}

void TWScadenze::Modifica1Click()
{
    if (PageControl1->currentIndex() == 0)
        EditDueDate();
    else
        EditPayment();
}

void TWScadenze::Cancellazione1Click()
{
    if (PageControl1->currentIndex() == 0)
        DeleteDueDate();
    else
        DeletePayment();
}

void TWScadenze::NewDueDate(const QStringList &presetFields, const QVariantList &presetValues,
                            const QStringList &mergeKeys)
{
    if (!QScad->isActive() || !m_inseScad)
        return;
    DisableEditing();
    m_inseScad->EditKey.clear();
    m_inseScad->PresetFields = presetFields;
    m_inseScad->PresetValues = presetValues;
    m_mergingKeys = mergeKeys;
    const int result = runModal(*m_inseScad);
    m_mergingKeys.clear();
    m_inseScad->PresetFields.clear();
    m_inseScad->PresetValues.clear();
    EnableEditing();
    if (result != QDialog::Accepted)
        return;
    QString key;
    PaymentResult paid;
    try {
        key = mergeKeys.isEmpty() ? m_store->InsertDueDate(m_inseScad->Values, &paid)
                                  : m_store->MergeDueDates(m_inseScad->Values, mergeKeys);
    } catch (const EngineError &e) {
        warn(PostFailed + QLatin1Char('\n') + e.message());
        return;
    }
    RunFilter();
    const QDate date = m_inseScad->Values.value(QStringLiteral("DATA")).toDate();
    if (CBCompetenza->isChecked() || (date >= EDaData->date() && date <= EAData->date()))
        locateKey(key);
    offerWithholding(paid);
}

void TWScadenze::offerWithholding(const PaymentResult &result)
{
    if (!result.withholdingDueDate)
        return;
    const Row &tax = *result.withholdingDueDate;
    NewDueDate(tax.keys(), tax.values());
}

void TWScadenze::EditDueDate()
{
    const QString key = CurrentKey();
    if (!QScad->isActive() || key.isEmpty() || !m_inseScad)
        return;
    DisableEditing();
    m_inseScad->EditKey = key;
    const int result = runModal(*m_inseScad);
    m_inseScad->EditKey.clear();
    EnableEditing();
    if (result != QDialog::Accepted)
        return;
    // Set as totally paid: the payment of what is left is recorded with the
    // change, as "Imposta come pagata" records it, so that the books have a
    // receipt to book.
    PaymentResult paid;
    try {
        m_store->UpdateDueDate(key, m_inseScad->Values, &paid, std::exchange(m_rewriteAccepted, false));
    } catch (const EngineError &e) {
        warn(EditFailed + QLatin1Char('\n') + e.message());
        return;
    }
    RunFilter();
    locateKey(key);
    offerWithholding(paid);
}

void TWScadenze::DeleteDueDate()
{
    const QString key = CurrentKey();
    if (key.isEmpty())
        return;
    // A document's instalments are deleted together: the register holds all
    // of them or none, so that the document is free again or its total whole.
    const QStringList keys = m_store->DeletedWith(key);
    for (const QString &k : keys)
        if (!m_store->Payments(k).isEmpty()) {
            info(QStringLiteral("Non è consentito cancellare una scadenza se vi sono in archivio pagamenti/riscossioni a "
                                "questa collegati!"));
            return;
        }
    if (refusedAsRegistered(currentChannel()))
        return;
    const QString question =
        keys.size() > 1
            ? QStringLiteral("La scadenza «%1» è una rata di un documento: con essa si cancellano tutte le sue scadenze "
                             "(%2). Confermi cancellazione?")
                  .arg(key, keys.join(QStringLiteral(", ")))
            : QStringLiteral("Confermi cancellazione della scadenza: «%1»?").arg(key);
    if (!ask(question))
        return;
    QStringList batches;
    for (const QString &k : keys)
        if (const std::optional<Row> due = m_store->DueDate(k))
            batches << due->value(QStringLiteral("PAGCONRIBA")).toString().trimmed();
    bool accepted = false;
    if (!writtenBatchesAgreed(batches, accepted))
        return;
    // The row to come back to: the next one, or the previous one after the last.
    QString back;
    QScad->next();
    if (QScad->eof())
        QScad->prior(), QScad->prior();
    back = CurrentKey() == key ? QString() : CurrentKey();
    try {
        if (!m_store->DeleteDueDate(key, accepted)) {
            info(QStringLiteral("Non è consentito cancellare una scadenza se vi sono in archivio pagamenti/riscossioni "
                                "a questa collegati!"));
            return;
        }
    } catch (const EngineError &e) {
        warn(e.kind() == EngineError::Kind::Constraint ? e.message() : DeleteFailed);
        return;
    }
    RunFilter();
    locateKey(back);
}

void TWScadenze::BImportaClick()
{
    if (m_editing)
        return;
    DueDateImport import(*m_store, m_services.ui, m_services.progress);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    import.ImportDueDates();
    QApplication::restoreOverrideCursor();
    RunFilter();
}

// --- Payments ---------------------------------------------------------------------

void TWScadenze::NewPayment()
{
    if (!QPR->isActive() || !m_insePagRisc || CurrentKey().isEmpty())
        return;
    const Row due = CurrentDueDate();
    if (!confirmPaymentInBatch(due))
        return;
    DisableEditing();
    m_insePagRisc->DueDateKey.clear();
    m_insePagRisc->CurrentDueDate = due;
    const int result = runModal(*m_insePagRisc);
    EnableEditing();
    if (result != QDialog::Accepted || !confirmPaymentOutOfRiba(due))
        return;
    PaymentResult paid;
    try {
        paid = m_store->InsertPayment(m_insePagRisc->Values);
    } catch (const EngineError &e) {
        warn(PostFailed + QLatin1Char('\n') + e.message());
        return;
    }
    ReloadPayments();
    offerWithholding(paid);
}

QString TWScadenze::PaidOutOfRibaText(const QString &which)
{
    return QStringLiteral("%1 è una Ri.Ba. in attesa di distinta: con un pagamento registrato esce dalle ricevute "
                          "Ri.Ba., non verrà inclusa in nessuna distinta e il pagamento verrà proposto "
                          "dall'«Importazione pagamenti» della contabilità. Registrare comunque il pagamento?")
        .arg(which);
}

bool TWScadenze::confirmPaymentOutOfRiba(const Row &due)
{
    // A receipt waiting for a batch, once paid, may no longer join one: the
    // accounts book its payment as any other, not with a batch.
    if (m_store->Standing(due) != core::RibaStanding::Waiting)
        return true;
    return ask(PaidOutOfRibaText(QStringLiteral("La scadenza ")
                                 + due.value(QStringLiteral("CHIAVE")).toString().trimmed()));
}

bool TWScadenze::confirmPaymentInBatch(const Row &due)
{
    // A due date in a batch is collected by the bank for its whole amount:
    // a payment recorded here keeps the batch's file from being written.
    if (!m_store->IsInBatch(due))
        return true;
    const QString key = due.value(QStringLiteral("CHIAVE")).toString().trimmed();
    const QString which = key.isEmpty() ? QStringLiteral("La nuova scadenza") : QStringLiteral("La scadenza ") + key;
    const QString code = due.value(QStringLiteral("PAGCONRIBA")).toString().trimmed();
    // A registered batch keeps its receipts: what is left is the payment itself.
    if (m_store->BatchRegistration(code))
        return ask(QStringLiteral("%1 è nella distinta Ri.Ba. %2, registrata in contabilità (%3), "
                                  "che chiede alla banca l'intero importo: la scadenza non può esserne esclusa, e con "
                                  "un pagamento registrato il flusso della distinta non verrà creato finché il "
                                  "pagamento non viene cancellato. Se il flusso va ancora presentato in banca, crearlo "
                                  "prima di registrare il pagamento. Registrare comunque il pagamento?")
                       .arg(which, code, m_store->BatchRegistrationText(code)));
    return ask(QStringLiteral("%1 è nella distinta Ri.Ba. %2, che chiede alla banca l'intero importo: "
                              "con un pagamento registrato il flusso della distinta non verrà creato finché la "
                              "scadenza non ne viene esclusa. Registrare comunque il pagamento?")
                   .arg(which, code));
}

void TWScadenze::EditPayment()
{
    if (!QPR->isActive() || !m_insePagRisc || QPR->currentRecord() == nullptr)
        return;
    const QString key = QPR->fieldByName(QStringLiteral("CHIAVE")).asString();
    if (refusedAsBooked(key))
        return;
    DisableEditing();
    m_insePagRisc->DueDateKey = CurrentKey();
    m_insePagRisc->RowNumber = QString::number(QPR->fieldByName(QStringLiteral("NRIGA")).asInteger());
    const int result = runModal(*m_insePagRisc);
    m_insePagRisc->DueDateKey.clear();
    EnableEditing();
    if (result != QDialog::Accepted)
        return;
    PaymentResult paid;
    try {
        paid = m_store->UpdatePayment(key, m_insePagRisc->Values);
    } catch (const EngineError &e) {
        // Booked on another workstation meanwhile: the refusal says why.
        warn(e.kind() == EngineError::Kind::Constraint ? e.message() : PostFailed + QLatin1Char('\n') + e.message());
        return;
    }
    ReloadPayments();
    offerWithholding(paid);
}

void TWScadenze::DeletePayment()
{
    if (!QPR->isActive() || QPR->currentRecord() == nullptr)
        return;
    const QString key = QPR->fieldByName(QStringLiteral("CHIAVE")).asString();
    try {
        if (const std::optional<Row> linked = m_store->scadenze().first(
                QStringLiteral("CHIAVEPAG = ?"), m_store->scadenze().keyParams(QStringLiteral("CHIAVEPAG"), key))) {
            warn(QStringLiteral("Esiste la scadenza %1 associata al pagamento.\nCancellazione non riuscita.")
                     .arg(linked->value(QStringLiteral("CHIAVE")).toString()));
            return;
        }
    } catch (const EngineError &) {
        warn(DeleteFailed);
        return;
    }
    if (refusedAsBooked(key))
        return;
    if (!ask(QStringLiteral("Confermi cancellazione del pagamento attivo?")))
        return;
    try {
        if (const std::optional<QString> linked = m_store->DeletePayment(key)) {
            warn(QStringLiteral("Esiste la scadenza %1 associata al pagamento.\nCancellazione non riuscita.").arg(*linked));
            return;
        }
    } catch (const EngineError &e) {
        warn(e.kind() == EngineError::Kind::Constraint ? e.message() : DeleteFailed);
        return;
    }
    ReloadPayments();
}

bool TWScadenze::refusedAsBooked(const QString &paymentKey)
{
    const QString refused = m_store->BookedPaymentRefusal(paymentKey);
    if (refused.isEmpty())
        return false;
    warn(refused);
    return true;
}

void TWScadenze::Impostacomepagata1Click()
{
    const QString key = CurrentKey();
    if (key.isEmpty() || editingBatchOrPayment())
        return;
    const std::optional<Row> payment = m_store->RemainderPayment(key);
    if (!payment)
        return;
    if (const std::optional<Row> due = m_store->DueDate(key);
        due && (!confirmPaymentInBatch(*due) || !confirmPaymentOutOfRiba(*due)))
        return;
    PaymentResult paid;
    try {
        paid = m_store->InsertPayment(*payment);
    } catch (const EngineError &e) {
        warn(PostFailed + QLatin1Char('\n') + e.message());
        return;
    }
    RunFilter();
    locateKey(key);
    offerWithholding(paid);
}

void TWScadenze::Impostacomepagatatuttelescadenzefiltrate1Click()
{
    if (!QScad->isActive() || QScad->isEmpty() || editingBatchOrPayment())
        return;
    if (!ask(QStringLiteral("Confermi che tutte le scadenze filtrate sia considerate come pagate?")))
        return;
    // Each due date in a batch is asked about as a single payment is; No
    // leaves that one unpaid. The receipts waiting for a batch are asked
    // about once, all together; No leaves them waiting.
    QStringList keys;
    QStringList waiting;
    for (const QString &key : listedKeys()) {
        const std::optional<Row> due = m_store->DueDate(key);
        if (due && m_store->RemainderPayment(key)) {
            if (m_store->Standing(*due) == core::RibaStanding::Waiting) {
                waiting << key;
                continue;
            }
            if (!confirmPaymentInBatch(*due))
                continue;
        }
        keys << key;
    }
    if (!waiting.isEmpty()
        && ask(PaidOutOfRibaText(waiting.size() == 1 ? QStringLiteral("La scadenza ") + waiting.first().trimmed()
                                                     : QStringLiteral("Ciascuna delle %1 scadenze %2")
                                                           .arg(waiting.size())
                                                           .arg(waiting.join(QStringLiteral(", "))))))
        keys << waiting;
    QList<PaymentResult> results;
    try {
        results = m_store->SetPaid(keys);
    } catch (const EngineError &e) {
        warn(PostFailed + QLatin1Char('\n') + e.message());
        return;
    }
    RunFilter();
    for (const PaymentResult &r : results)
        offerWithholding(r);
}

void TWScadenze::Accorpaselezionati1Click()
{
    if (m_selected.isEmpty())
        return;
    const QStringList keys = m_selected.values();
    const QString refusal = m_store->MergeRefusal(keys);
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    const Row presets = m_store->MergePresets(keys);
    NewDueDate(presets.keys(), presets.values(), keys);
}

// --- Totals and prints ----------------------------------------------------------------

void TWScadenze::ComputeTotals(bool euroAndLireFirst)
{
    if (!QScad->isActive() || !m_totali)
        return;
    m_totali->Clear();
    if (euroAndLireFirst) {
        for (auto *codes : {&m_totali->ActiveTotals, &m_totali->PassiveTotals}) {
            (*codes)[1].currency = QStringLiteral("E");
            (*codes)[2].currency = QStringLiteral("L");
        }
        m_totali->CurrencyCodes[1] = QStringLiteral("E");
        m_totali->CurrencyCodes[2] = QStringLiteral("L");
    }
    const int count = QScad->recordCount();
    if (m_services.progress)
        m_services.progress->showProgress(QStringLiteral("Calcoli in corso"), QStringLiteral("Attendere prego ..."), count);
    const engine::Bookmark mark = QScad->bookmark();
    QScad->disableControls();
    for (QScad->first(); !QScad->eof(); QScad->next()) {
        const QString currency = QScad->fieldByName(QStringLiteral("VALUTA")).asString();
        const int slot = m_totali->CurrencySlot(currency);
        if (m_services.progress)
            m_services.progress->stepProgress();
        if (slot == 0)
            continue;
        const bool active = QScad->fieldByName(QStringLiteral("TIPOSCAD")).asString() == QLatin1String("A");
        memoimporti &m = active ? m_totali->ActiveTotals[size_t(slot)] : m_totali->PassiveTotals[size_t(slot)];
        const double amount = QScad->fieldByName(QStringLiteral("IMPORTO")).asFloat();
        const double paid = QScad->fieldByName(QStringLiteral("Pagato")).asFloat();
        m.currency = currency;
        m.amount += amount;
        m.paid += paid;
        m.residual += amount - paid;
    }
    if (mark.valid)
        QScad->gotoBookmark(mark);
    QScad->enableControls();
    if (m_services.progress)
        m_services.progress->hideProgress();
}

void TWScadenze::BCalcolaTotaliClick()
{
    if (!QScad->isActive())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ComputeTotals(true);
    QApplication::restoreOverrideCursor();
    runModal(*m_totali);
    RunFilter();
}

void TWScadenze::Stampascadenze1Click()
{
    if (!QScad->isActive())
        return;
    ComputeTotals(false);
    RunFilter();
    m_totali->FillPrintTotals(TotalsRow);
    TotalsRow[60] = QStringLiteral("dal ") + EDaData->text() + QStringLiteral(" al ") + EAData->text();
    if (!EDSOGG->text().trimmed().isEmpty())
        TotalsRow[61] = LabelSogg->text();
    if (m_services.printTemplates)
        m_services.printTemplates(*this, QStringLiteral("SCADENZE"));
}

} // namespace duedates
