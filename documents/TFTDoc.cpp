/*
 * Builds and runs the document-header dialog: five tabbed pages of edits bound through m_source to
 * the header table, with Indietro, Avanti, Fine and Annulla buttons to move between pages and to
 * close. FormShow runs once, on the first show. It takes snapshots of the causal, job and
 * counter-account, and fits the captions, the customer filter and the visible pages to the
 * document type. Lookups, combos and typed codes write into the header through setField, which
 * puts the row into edit. Fine takes pending typed text, posts the header, writes any pending type
 * causal and updates the session, then carries a changed job, causal or counter-account into the
 * lines. reject cancels the header edit and restores the session's counter-account; m_closing
 * makes only one of these two paths do its work.
 */
#include "documents/TFTDoc.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/Util.h"
#include "core/WorkingCopy.h"
#include "documents/DocumentCommands.h"
#include "documents/Host.h"
#include "documents/TFormTipi.h"
#include "documents/Rows.h"
#include "engine/Table.h"
#include "shell/ListFilter.h"
#include "shell/LookupDialog.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"
#include "ui/DBCheckBox.h"
#include "ui/DBEdit.h"
#include "ui/DBLookupCombo.h"
#include "ui/DBSupport.h"
#include "documents/FormEditKind.h"
#include "documents/MoneyEdit.h"
#include "platform/NumberText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

#include <utility>

namespace documents {

using namespace formedit;

namespace {

// Renders an amount as money text for the summary labels; ComputeSummary also passes the margin
// percentage through it before adding the percent sign.
QString formatted(double v)
{
    return platform::MoneyText(v);
}
} // namespace

// m_header is a reference to the shared header table. Both data sources are owned here and bind
// the form's controls: m_source to the header, m_vatSource to the VAT codes that the
// collection-expenses combo lists.
TFTDoc::TFTDoc(Host &host, DocumentCommands &commands, QWidget *parent)
    : QDialog(parent), m_host(host), m_commands(commands), m_header(*host.dati().DocT00),
      m_source(std::make_unique<engine::DataSource>(host.dati().DocT00)),
      m_vatSource(std::make_unique<engine::DataSource>(host.dati().T_IVA))
{
    setObjectName(QStringLiteral("FTDoc"));
    setWindowTitle(QStringLiteral("Testata documento"));
    // The default store step posts the header and reports success. FineClick calls it through
    // postHeader inside runUserAction, so if the post does not complete, FineClick's flag stays
    // false and the form stays open.
    postHeader = [this] {
        m_header.post();
        return true;
    };
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    // The pages are built after PageControl1 exists, because each page is added as one of its
    // tabs, and before the buttons, which sit below it in the layout.
    buildPages();

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Buttons do not become default when focused, so Enter triggers Fine, the one default
        // button, rather than whichever button last had focus.
        b->setAutoDefault(false);
        return b;
    };
    Indietro = button("Indietro", QStringLiteral("< &Indietro"));
    Avanti = button("Avanti", QStringLiteral("A&vanti >"));
    Fine = button("Fine", QStringLiteral("&Fine"));
    Fine->setDefault(true);
    Annulla = button("Annulla", QStringLiteral("&Annulla"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {Indietro, Avanti, Fine, Annulla})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    connect(Indietro, &QPushButton::clicked, this, &TFTDoc::IndietroClick);
    connect(Avanti, &QPushButton::clicked, this, &TFTDoc::AvantiClick);
    connect(Fine, &QPushButton::clicked, this, &TFTDoc::FineClick);
    connect(Annulla, &QPushButton::clicked, this, &TFTDoc::AnnullaClick);
    // A click on a tab sets the navigation buttons for that index; tabBarClicked reports -1 for a
    // click outside any tab, and that click is ignored.
    connect(PageControl1->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0)
            return;
        Indietro->setEnabled(true);
        Avanti->setEnabled(true);
        if (index == 0)
            Indietro->setEnabled(false);
        if (index == PageControl1->count() - 1)
            Avanti->setEnabled(false);
        // The totals summary is recomputed only here, on a click of the Totali tab itself;
        // reaching that page with Avanti or Indietro leaves the labels as last computed.
        if (PageControl1->tabText(index) == QLatin1String("T&otali"))
            ComputeSummary();
    });
    resize(760, 460);
}

// The owned data sources are destroyed right after this body, but the combo, a child widget, goes
// only when the QDialog base is destroyed; detaching it here keeps it from reading destroyed
// sources in between.
TFTDoc::~TFTDoc()
{
    // The combo outlives the sources it reads.
    ComboIvaSpBanca->setDataSource(nullptr);
    ComboIvaSpBanca->setListSource(nullptr);
}

// Creates the edit class that kind selects (upper-case, decimal, money, date, or plain), binds it
// to field through m_source, and places an optional label at column with the edit at column + 1
// across span columns; a span of 4 from column 1 reaches both stretching columns.
ui::DBEdit *TFTDoc::addEdit(QWidget *page, QGridLayout *grid, int row, int column, const QString &label,
                            const QString &field, int kind, int span)
{
    ui::DBEdit *edit = nullptr;
    switch (kind) {
    case Upper: edit = new ui::DBUpperEdit(page); break;
    case Decimal: edit = new ui::DBDecimalEdit(page); break;
    case Money:
    case ShownMoney: edit = new MoneyEdit(page); break;
    case Date: edit = new ui::DBDateEdit(page); break;
    default: edit = new ui::DBEdit(page); break;
    }
    edit->setObjectName(QStringLiteral("Edit") + field);
    edit->setUserInteraction(m_host.ui());
    edit->setDataSource(m_source.get());
    edit->setDataField(field);
    // Shown and ShownMoney fields hold computed figures: they stay read-only and are right-aligned
    // like numbers.
    if (kind == Shown || kind == ShownMoney) {
        edit->keepReadOnly();
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, page);
        l->setBuddy(edit);
        grid->addWidget(l, row, column);
    }
    grid->addWidget(edit, row, column + 1, 1, span);
    // Registered under the upper-case field name, so a lookup by field name finds the edit
    // whatever case the caller uses.
    m_edits.insert(field.toUpper(), edit);
    return edit;
}

// A narrow "..." picker at column, between the edit at column - 1 and the next label; autoDefault
// is off so it does not take Enter from Fine.
QPushButton *TFTDoc::lookupButton(QWidget *page, QGridLayout *grid, int row, int column, void (TFTDoc::*slot)())
{
    auto *b = new QPushButton(QStringLiteral("..."), page);
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    connect(b, &QPushButton::clicked, this, slot);
    grid->addWidget(b, row, column);
    return b;
}

void TFTDoc::buildPages()
{
    // Each page is a tab whose grid runs label, edit, picker, label, edit; columns 1 and 4 take
    // the spare width. The new page widget is also stored in the member passed by reference.
    const auto page = [this](const char *name, const QString &caption, QWidget *&w) {
        w = new QWidget(PageControl1);
        w->setObjectName(QLatin1String(name));
        PageControl1->addTab(w, caption);
        auto *grid = new QGridLayout(w);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(4, 1);
        return grid;
    };
    // 1. Customer or supplier.
    QGridLayout *g = page("Tabcliente", QStringLiteral("&Cliente - Fornitore"), Tabcliente);
    addEdit(Tabcliente, g, 0, 0, QStringLiteral("Data documento"), QStringLiteral("DATA"), Date);
    addEdit(Tabcliente, g, 0, 3, QStringLiteral("Anno"), QStringLiteral("ANNO"), Shown);
    addEdit(Tabcliente, g, 1, 3, QStringLiteral("Numero"), QStringLiteral("NUMDOC"), Shown);
    addEdit(Tabcliente, g, 1, 0, QStringLiteral("Codice"), QStringLiteral("CODCLI"), Upper);
    lookupButton(Tabcliente, g, 1, 2, &TFTDoc::ClienteLookup)->setObjectName(QStringLiteral("BtnCliente"));
    addEdit(Tabcliente, g, 2, 0, QStringLiteral("Ragione sociale"), QStringLiteral("RAGSOC"), Upper, 4);
    addEdit(Tabcliente, g, 3, 0, QString(), QStringLiteral("RAGSOC2"), Plain, 4);
    addEdit(Tabcliente, g, 4, 0, QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), Upper, 4);
    addEdit(Tabcliente, g, 5, 0, QStringLiteral("CAP"), QStringLiteral("CAP"), Upper);
    addEdit(Tabcliente, g, 5, 3, QStringLiteral("Città"), QStringLiteral("CITTA"), Upper);
    addEdit(Tabcliente, g, 6, 0, QStringLiteral("Provincia"), QStringLiteral("PROVINCIA"), Upper);
    addEdit(Tabcliente, g, 7, 0, QStringLiteral("Partita IVA"), QStringLiteral("PIVA"), Upper);
    addEdit(Tabcliente, g, 7, 3, QStringLiteral("Codice fiscale"), QStringLiteral("CF"), Upper);
    addEdit(Tabcliente, g, 8, 0, QStringLiteral("Riferimento COMMESSA"), QStringLiteral("CCOMMESSA"), Upper);
    lookupButton(Tabcliente, g, 8, 2, &TFTDoc::CommessaLookup)->setObjectName(QStringLiteral("BtnCommessa"));
    addEdit(Tabcliente, g, 8, 3, QString(), QStringLiteral("DCOMMESSA"), Upper);
    addEdit(Tabcliente, g, 9, 0, QStringLiteral("Listino"), QStringLiteral("LISTINO"), Upper);
    lookupButton(Tabcliente, g, 9, 2, &TFTDoc::ListinoLookup)->setObjectName(QStringLiteral("BtnListino"));
    g->setRowStretch(10, 1);
    // These checks run when the user leaves the field and only warn; the typed value is not
    // blocked by them.
    connect(Edit(QStringLiteral("PIVA")), &QLineEdit::editingFinished, this, &TFTDoc::checkVat);
    connect(Edit(QStringLiteral("CF")), &QLineEdit::editingFinished, this, &TFTDoc::checkFiscalCode);
    connect(Edit(QStringLiteral("DCOMMESSA")), &QLineEdit::editingFinished, this, &TFTDoc::checkFiscalCode);

    // 2. Payment and bank.
    g = page("TabPag", QStringLiteral("&Pagamenti"), TabPag);
    addEdit(TabPag, g, 0, 0, QStringLiteral("Codice pagamento"), QStringLiteral("CODPAG"), Upper);
    lookupButton(TabPag, g, 0, 2, &TFTDoc::PagamentoLookup)->setObjectName(QStringLiteral("BtnPagamento"));
    addEdit(TabPag, g, 0, 3, QString(), QStringLiteral("DESPAG"), Shown);
    addEdit(TabPag, g, 1, 0, QStringLiteral("Sconto pagamento"), QStringLiteral("SCPAG"), Decimal);
    addEdit(TabPag, g, 2, 0, QStringLiteral("Codice banca"), QStringLiteral("CODBANCA"), Upper);
    lookupButton(TabPag, g, 2, 2, &TFTDoc::BancaLookup)->setObjectName(QStringLiteral("BtnBanca"));
    addEdit(TabPag, g, 3, 0, QStringLiteral("Banca di appoggio"), QStringLiteral("BANCA"), Upper, 4);
    addEdit(TabPag, g, 4, 0, QStringLiteral("Agenzia"), QStringLiteral("AGENZIA"), Plain, 4);
    addEdit(TabPag, g, 5, 0, QStringLiteral("ABI"), QStringLiteral("ABI"), Plain);
    addEdit(TabPag, g, 5, 3, QStringLiteral("CAB"), QStringLiteral("CAB"), Plain);
    addEdit(TabPag, g, 6, 0, QStringLiteral("C/C"), QStringLiteral("CC"), Plain);
    addEdit(TabPag, g, 7, 0, QStringLiteral("IBAN"), QStringLiteral("IBAN"), Plain, 4);
    g->setRowStretch(8, 1);

    // 3. Destination and more.
    g = page("TabDest", QStringLiteral("&Destinazione e varie"), TabDest);
    auto *dest = new QPushButton(QStringLiteral("Destinatario"), TabDest);
    dest->setObjectName(QStringLiteral("BtnDestinatario"));
    dest->setAutoDefault(false);
    connect(dest, &QPushButton::clicked, this, &TFTDoc::DestinatarioLookup);
    g->addWidget(dest, 0, 0);
    addEdit(TabDest, g, 1, 0, QStringLiteral("Ragione sociale"), QStringLiteral("DESTIN"), Upper, 4);
    addEdit(TabDest, g, 2, 0, QStringLiteral("Indirizzo"), QStringLiteral("DESTIN_VIA"), Upper, 4);
    addEdit(TabDest, g, 3, 0, QStringLiteral("CAP"), QStringLiteral("DESTIN_CAP"), Upper);
    addEdit(TabDest, g, 3, 3, QStringLiteral("Città"), QStringLiteral("DESTIN_CIT"), Upper);
    addEdit(TabDest, g, 4, 0, QStringLiteral("Provincia"), QStringLiteral("DESTIN_PRO"), Upper);
    addEdit(TabDest, g, 5, 0, QStringLiteral("Causale"), QStringLiteral("CAUSALE"), Upper, 4);
    addEdit(TabDest, g, 6, 0, QStringLiteral("Note"), QStringLiteral("NOTE"), Upper, 4);
    addEdit(TabDest, g, 7, 0, QStringLiteral("Codice causale di magazzino"), QStringLiteral("COD_CAUS"), Upper);
    lookupButton(TabDest, g, 7, 2, &TFTDoc::CausaleLookup)->setObjectName(QStringLiteral("BtnCausale"));
    addEdit(TabDest, g, 8, 0, QStringLiteral("Codice ag."), QStringLiteral("CODAGE"), Upper);
    lookupButton(TabDest, g, 8, 2, &TFTDoc::AgenteLookup)->setObjectName(QStringLiteral("BtnAgente"));
    addEdit(TabDest, g, 8, 3, QStringLiteral("Agente"), QStringLiteral("AGENTE"), Plain);
    addEdit(TabDest, g, 9, 0, QStringLiteral("% Provv."), QStringLiteral("PROVV"), Decimal);
    g->setRowStretch(10, 1);

    // 4. Transport.
    g = page("TabTrasp", QStringLiteral("&Trasporto"), TabTrasp);
    ComboTrasporto = new QComboBox(TabTrasp);
    ComboTrasporto->setObjectName(QStringLiteral("ComboTrasporto"));
    // The empty first entry stands for no choice; its empty text is written to TRASP_CURA like any
    // other entry.
    ComboTrasporto->addItems({QString(), QStringLiteral("Vettore"), QStringLiteral("Cedente"), QStringLiteral("Cessionario")});
    g->addWidget(new QLabel(QStringLiteral("Trasporto a cura"), TabTrasp), 0, 0);
    g->addWidget(ComboTrasporto, 0, 1);
    // activated fires only on a user choice, so setting the text in FormShow writes nothing back;
    // each choice writes TRASP_CURA and then enables or offers to clear the carrier fields.
    connect(ComboTrasporto, &QComboBox::activated, this, [this] {
        setField(QStringLiteral("TRASP_CURA"), ComboTrasporto->currentText());
        refreshVettor();
    });
    addEdit(TabTrasp, g, 1, 0, QStringLiteral("VETTORE  -  Ragione sociale"), QStringLiteral("TRASPO"), Upper, 4);
    addEdit(TabTrasp, g, 2, 0, QStringLiteral("Indirizzo"), QStringLiteral("TRASPO_VIA"), Upper, 4);
    addEdit(TabTrasp, g, 3, 0, QStringLiteral("CAP"), QStringLiteral("TRASPO_CAP"), Upper);
    addEdit(TabTrasp, g, 3, 3, QStringLiteral("Città"), QStringLiteral("TRASPO_CIT"), Upper);
    addEdit(TabTrasp, g, 4, 0, QStringLiteral("Provincia"), QStringLiteral("TRASPO_PRO"), Upper);
    addEdit(TabTrasp, g, 5, 0, QStringLiteral("Aspetto"), QStringLiteral("ASPETTO"), Upper);
    addEdit(TabTrasp, g, 5, 3, QStringLiteral("N. Colli"), QStringLiteral("NCOLLI"), Decimal);
    addEdit(TabTrasp, g, 6, 0, QStringLiteral("Peso Kg."), QStringLiteral("PESO"), Decimal);
    addEdit(TabTrasp, g, 6, 3, QStringLiteral("Porto"), QStringLiteral("PORTO"), Upper);
    addEdit(TabTrasp, g, 7, 0, QStringLiteral("Ordine"), QStringLiteral("ORDINE"), Upper);
    addEdit(TabTrasp, g, 8, 0, QStringLiteral("Data trasporto"), QStringLiteral("DATA_T"), Date);
    addEdit(TabTrasp, g, 8, 3, QStringLiteral("Ora trasporto"), QStringLiteral("ORA_T"), Plain);
    g->setRowStretch(9, 1);
    // While the form is open, a transport date taken into the header stamps
    // the time; a refused one changes nothing.
    connect(m_source.get(), &engine::DataSource::recordChanged, this, [this](int changed) {
        // recordChanged passes the index of the changed field; only a change of DATA_T leads on,
        // and stampTransportTime then decides whether the date really differs.
        const engine::Field *date = m_header.findField(QStringLiteral("DATA_T"));
        if (date && changed == date->index())
            stampTransportTime();
    });

    // 5. Totals.
    g = page("TabSheet1", QStringLiteral("T&otali"), TabSheet1);
    addEdit(TabSheet1, g, 0, 0, QStringLiteral("Acconto non documentato"), QStringLiteral("ACCONTO"), Money);
    addEdit(TabSheet1, g, 1, 0, QStringLiteral("Trasporto / Imballo (non imp. art. 15)"), QStringLiteral("SPESEDOC"), Money);
    addEdit(TabSheet1, g, 2, 0, QStringLiteral("Spese incasso"), QStringLiteral("SPESEBANCA"), Money);
    // The collection expenses' VAT code is chosen among the VAT codes.
    ComboIvaSpBanca = new ui::DBLookupCombo(TabSheet1);
    ComboIvaSpBanca->setObjectName(QStringLiteral("ComboIvaSpBanca"));
    ComboIvaSpBanca->setUserInteraction(m_host.ui());
    ComboIvaSpBanca->setListSource(m_vatSource.get());
    ComboIvaSpBanca->setKeyField(QStringLiteral("CODICEIVA"));
    ComboIvaSpBanca->setListField(QStringLiteral("CODICEIVA;DESCBREVE"));
    ComboIvaSpBanca->setDataSource(m_source.get());
    ComboIvaSpBanca->setDataField(QStringLiteral("IVASPBANCA"));
    {
        auto *l = new QLabel(QStringLiteral("Cod. IVA"), TabSheet1);
        l->setBuddy(ComboIvaSpBanca);
        g->addWidget(l, 2, 3);
        g->addWidget(ComboIvaSpBanca, 2, 4);
    }
    addEdit(TabSheet1, g, 3, 0, QStringLiteral("Bolli (non imponibile art. 15)"), QStringLiteral("BOLLI"), Money);
    // Three VAT-rate rows on grid rows 4 to 6; for i = 2 the row is 5 with IMPONIB2, ALIVA2 and
    // IVA2, the last edit placed at column 6 with no label.
    for (int i = 1; i <= 3; ++i) {
        addEdit(TabSheet1, g, 3 + i, 0, i == 1 ? QStringLiteral("Imponibili") : QString(),
                QStringLiteral("IMPONIB%1").arg(i), ShownMoney);
        addEdit(TabSheet1, g, 3 + i, 3, i == 1 ? QStringLiteral("Al. IVA / IVA") : QString(),
                QStringLiteral("ALIVA%1").arg(i), Shown);
        addEdit(TabSheet1, g, 3 + i, 5, QString(), QStringLiteral("IVA%1").arg(i), ShownMoney);
    }
    addEdit(TabSheet1, g, 7, 0, QStringLiteral("Imponibile"), QStringLiteral("IMPONIBILE"), ShownMoney);
    addEdit(TabSheet1, g, 7, 3, QStringLiteral("IVA"), QStringLiteral("IVA"), ShownMoney);
    addEdit(TabSheet1, g, 8, 0, QStringLiteral("Spese doc."), QStringLiteral("TOTSPDOC"), ShownMoney);
    addEdit(TabSheet1, g, 8, 3, QStringLiteral("Totale doc."), QStringLiteral("TOTPRIRIT"), ShownMoney);
    addEdit(TabSheet1, g, 9, 0, QStringLiteral("Rit. acc."), QStringLiteral("IMP_RIT"), Money);
    addEdit(TabSheet1, g, 9, 3, QStringLiteral("Tot. Vs Dare"), QStringLiteral("TOTALE"), ShownMoney);
    // Six due dates, two per row, from grid row 10: i = 1 goes to row 10 column 0, i = 2 to row 10
    // column 3, and i = 6 to row 12 column 3.
    for (int i = 1; i <= 6; ++i) {
        const int row = 10 + (i - 1) / 2;
        const int col = (i - 1) % 2 == 0 ? 0 : 3;
        addEdit(TabSheet1, g, row, col, i == 1 ? QStringLiteral("Scadenze") : QString(), QStringLiteral("SCAD%1").arg(i), Date);
        Q_UNUSED(row)
    }
    // The six amounts use the same pairing on rows 13 to 15, so IMPn sits in the same column as
    // SCADn, three rows lower.
    for (int i = 1; i <= 6; ++i) {
        const int row = 13 + (i - 1) / 2;
        const int col = (i - 1) % 2 == 0 ? 0 : 3;
        addEdit(TabSheet1, g, row, col, i == 1 ? QStringLiteral("Importi") : QString(), QStringLiteral("IMP%1").arg(i), Money);
    }
    CheckFixPag = new ui::DBCheckBox(QStringLiteral("Fissa scadenze"), TabSheet1);
    CheckFixPag->setObjectName(QStringLiteral("CheckFixPag"));
    CheckFixPag->setDataSource(m_source.get());
    CheckFixPag->setDataField(QStringLiteral("FIXPAG"));
    CheckFixPag->setUserInteraction(m_host.ui());
    g->addWidget(CheckFixPag, 16, 1);
    // Checking the box only warns and unchecking says nothing; FormShow gives the same warning
    // when the stored row already has FIXPAG set.
    connect(CheckFixPag, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_host.main.ShowWarning(QStringLiteral("Attenzione le scadenza non verranno MAI ricalcolate."));
    });
    ComboValuta = new QComboBox(TabSheet1);
    ComboValuta->setObjectName(QStringLiteral("ComboValuta"));
    ComboValuta->addItems({QStringLiteral("LIT"), QStringLiteral("EUR")});
    g->addWidget(new QLabel(QStringLiteral("Valuta applicata"), TabSheet1), 16, 3);
    g->addWidget(ComboValuta, 16, 4);
    // Only a user choice writes VALUTA, and FormShow enables this combo only while the header is
    // being inserted.
    connect(ComboValuta, &QComboBox::activated, this,
            [this] { setField(QStringLiteral("VALUTA"), ComboValuta->currentText()); });
    addEdit(TabSheet1, g, 17, 0, QStringLiteral("Aliquota ritenuta d'acconto"), QStringLiteral("AL_RIT"), Decimal);
    auto *fixRit = new ui::DBCheckBox(QStringLiteral("Importo fisso"), TabSheet1);
    fixRit->setObjectName(QStringLiteral("CheckFixRit"));
    fixRit->setDataSource(m_source.get());
    fixRit->setDataField(QStringLiteral("FIX_RIT"));
    fixRit->setUserInteraction(m_host.ui());
    g->addWidget(fixRit, 17, 4);
    auto *summary = new QLabel(QStringLiteral("Riepilogo documento"), TabSheet1);
    g->addWidget(summary, 18, 0);
    // Adds a caption in column 0 and a right-aligned value label in column 1, storing the value
    // label in the given member for ComputeSummary to fill.
    const auto line = [&](int row, const QString &text, QLabel *&value, const char *name) {
        g->addWidget(new QLabel(text, TabSheet1), row, 0);
        value = new QLabel(TabSheet1);
        value->setObjectName(QLatin1String(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(value, row, 1);
    };
    line(19, QStringLiteral("- Totale documento"), LabelTotale, "LabelTotale");
    line(20, QStringLiteral("- Totale costi"), LabelCosti, "LabelCosti");
    line(21, QStringLiteral("- Guadagno"), LabelGuadagno, "LabelGuadagno");
    line(22, QStringLiteral("- Margine"), LabelMargine, "LabelMargine");

    // A payment, bank, agent, price-list or warehouse-causal code typed fills
    // what choosing it in its list fills; one its list lacks is refused.
    for (const QString &field : {QStringLiteral("CODPAG"), QStringLiteral("CODBANCA"), QStringLiteral("CODAGE"),
                                 QStringLiteral("LISTINO"), QStringLiteral("COD_CAUS")})
        Edit(field)->takeCodesWith(codeList(field).lookup.caption,
                                   [this, field](const QString &code) { return takeTypedCode(field, code); });
    // So is the customer's code: any other text (a supplier on a sale, a
    // date, a word) is refused whichever way the field is left, said once,
    // and nothing of it is held.
    Edit(QStringLiteral("CODCLI"))->takeCodesWith(QStringLiteral("Lista clienti/fornitori"),
                                                  [this](const QString &code) { return takeTypedCustomer(code); });
}

// Every write from lookups, combos and typed codes comes through here. The header is put into edit
// only if it is not already editing, and the write runs inside runUserAction, the same wrapper
// CommessaLookup relies on to report a failure and let the form go on.
void TFTDoc::setField(const QString &field, const QVariant &value)
{
    ui::runUserAction(m_host.ui(), [&] {
        if (!m_header.isEditing())
            m_header.edit();
        m_header.fieldByName(field).setValue(value);
    });
    // Whatever path fills the customer's code, its customer is taken.
    if (field == QLatin1String("CODCLI"))
        customerTaken(text(field));
}

// Returns the header field as text, or an empty string when the table has no such field, so
// callers can read optional fields without a lookup failure.
QString TFTDoc::text(const QString &field) const
{
    const engine::Field *f = m_header.findField(field);
    return f ? f->asString() : QString();
}

// page is 1-based and TIPOTEST is a bit mask with bit page-1 for each page: TIPOTEST 5 (binary
// 101) shows pages 1 and 3 and hides 2, 4 and 5. A page outside 1 to 5 counts as hidden.
bool TFTDoc::PageShown(int page) const
{
    return page >= 1 && page <= 5 && (m_tipotest & (1 << (page - 1)));
}

// Runs FormShow once, on the first show the program itself asks for; show events that come from
// the window system, and any later show, do not repeat it.
void TFTDoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !m_shown)
        FormShow();
}

// Sets the form up for the current header row and document type. The old causal, job and
// counter-account read here are what closingSteps compares against on Fine, and m_shownCsp is what
// reject restores.
void TFTDoc::FormShow()
{
    // Set first, so the carrier question in refreshVettor below can already come up when stored
    // carrier fields are filled while the transport is not by a carrier.
    m_shown = true;
    core::DocumentSession &session = m_host.session();
    // The first page's caption and the customer filter follow the type's kind.
    const int kind = session.CFDoc();
    // -1 is taken as a sale, hiding suppliers (TIPO 'F'), and 1 as a purchase, hiding customers
    // ('C'); any other kind shows both with no filter. takeTypedCustomer applies the same split to
    // typed codes.
    if (kind == -1) {
        PageControl1->setTabText(0, QStringLiteral("&Cliente"));
        m_customerFilter = QStringLiteral("TIPO<>'F'");
    } else if (kind == 1) {
        PageControl1->setTabText(0, QStringLiteral("&Fornitore"));
        m_customerFilter = QStringLiteral("TIPO<>'C'");
    } else {
        PageControl1->setTabText(0, QStringLiteral("&Cliente - Fornitore"));
        m_customerFilter.clear();
    }
    // The VAT table is opened if needed before the combo reloads its list, which it reads through
    // m_vatSource.
    if (!m_host.dati().T_IVA->isActive())
        ui::runUserAction(m_host.ui(), [this] { m_host.dati().T_IVA->open(); });
    ComboIvaSpBanca->reloadList();
    // The currency can be chosen only while a new header is being inserted; a document already
    // stored keeps its currency.
    ComboValuta->setEnabled(m_header.state() == engine::Dataset::State::Insert);
    ComboValuta->setCurrentText(text(QStringLiteral("VALUTA")).trimmed());
    ComboTrasporto->setCurrentText(text(QStringLiteral("TRASP_CURA")).trimmed());
    refreshVettor();
    m_oldCausal = text(QStringLiteral("COD_CAUS"));
    m_oldJob = text(QStringLiteral("CCOMMESSA"));
    // The counter-account given by the type and the stored customer; in closingSteps only lines
    // still carrying it are moved to a new one.
    m_oldCsp = m_host.dati().GetDocCSP(text(QStringLiteral("TIPODOC")), text(QStringLiteral("CODCLI")));
    // The session's value as shown; reject puts it back after takeCustomer may have changed it.
    m_shownCsp = session.ControPartita();
    customerTaken(text(QStringLiteral("CODCLI")));
    if (const engine::Field *date = m_header.findField(QStringLiteral("DATA_T")))
        m_transportDate = date->value();
    // Time stamping is allowed from here on; FineClick and reject turn it off so their own writes
    // stamp nothing.
    m_stampTime = true;
    if (m_header.findField(QStringLiteral("FIXPAG")) && m_header.fieldByName(QStringLiteral("FIXPAG")).asBoolean())
        m_host.main.ShowWarning(QStringLiteral("Attenzione le scadenza non verranno MAI ricalcolate."));
    // The first shown page is current.
    for (int i = 0; i < PageControl1->count(); ++i) {
        if (PageControl1->isTabVisible(i)) {
            PageControl1->setCurrentIndex(i);
            break;
        }
    }
    Indietro->setEnabled(false);
    Avanti->setEnabled(PageControl1->count() > 1);
    // A read-only document keeps its pages visible but disables each page and Fine, so nothing can
    // be edited or stored; Annulla still closes.
    if (m_commands.IsDocumentReadOnly()) {
        Fine->setEnabled(false);
        for (int i = 0; i < PageControl1->count(); ++i)
            PageControl1->widget(i)->setEnabled(false);
    }
}

void TFTDoc::refreshVettor()
{
    // The carrier fields are editable only when the transport is by "Vettore", compared without
    // regard to case.
    const bool carrier = ComboTrasporto->currentText().toUpper() == QLatin1String("VETTORE");
    const QStringList fields = {QStringLiteral("TRASPO"), QStringLiteral("TRASPO_VIA"), QStringLiteral("TRASPO_CAP"),
                                QStringLiteral("TRASPO_CIT"), QStringLiteral("TRASPO_PRO")};
    if (!carrier) {
        bool any = false;
        for (const QString &f : fields) {
            Edit(f)->setEnabled(false);
            any = any || !text(f).trimmed().isEmpty();
        }
        // Leaving carrier mode with carrier data present asks whether to clear it, but only once
        // the form has been shown; answering no keeps the values in the disabled fields.
        if (any && m_shown && m_host.ui()->askYesNo(QStringLiteral("Vuoi cancellare i dati del vettore?")))
            for (const QString &f : fields)
                setField(f, QVariant());
    } else {
        for (const QString &f : fields)
            Edit(f)->setEnabled(true);
    }
    // The pages of the document type.
    const auto type = ReadByKey(m_host.dati(), QStringLiteral("DOC00"), QStringLiteral("DOC"), m_host.session().TipoDoc());
    // A type row that cannot be read gives a mask of 0, which hides all five pages.
    m_tipotest = type ? type->value(QStringLiteral("TIPOTEST")).toInt() : 0;
    // Tabs 0 to 4 match pages 1 to 5 of the mask; visibility is worked out again on each call,
    // including after each transport choice.
    for (int i = 0; i < 5; ++i)
        PageControl1->setTabVisible(i, PageShown(i + 1));
}

int TFTDoc::pageIndex(QWidget *page) const
{
    return PageControl1->indexOf(page);
}

// Moves to the next visible tab, wrapping past the last; the loop stops after count steps, so when
// only the current tab is visible it lands back on it.
void TFTDoc::AvantiClick()
{
    Indietro->setEnabled(true);
    const int count = PageControl1->count();
    int i = PageControl1->currentIndex();
    for (int step = 0; step < count; ++step) {
        i = (i + 1) % count;
        if (PageControl1->isTabVisible(i))
            break;
    }
    PageControl1->setCurrentIndex(i);
    // Avanti is disabled only when the landing index is the last tab.
    Avanti->setEnabled(i != count - 1);
}

// Mirrors AvantiClick: steps back to the previous visible tab, with (i - 1 + count) % count
// keeping the index non-negative, so from 0 with 5 tabs it goes to 4.
void TFTDoc::IndietroClick()
{
    Avanti->setEnabled(true);
    const int count = PageControl1->count();
    int i = PageControl1->currentIndex();
    for (int step = 0; step < count; ++step) {
        i = (i - 1 + count) % count;
        if (PageControl1->isTabVisible(i))
            break;
    }
    PageControl1->setCurrentIndex(i);
    Indietro->setEnabled(i != 0);
}

void TFTDoc::updateButtons() {}

// Sums COSTTOT over each line of the working document and fills the totals, costs, gain and margin
// labels against the header's IMPONIBILE. The lines' controls are disabled during the walk, and
// the cursor returns to the bookmarked line if that line still exists.
void TFTDoc::ComputeSummary()
{
    double costs = 0;
    core::TDatiTmp &tmp = m_host.tmp();
    engine::Table &lines = *tmp.Documento;
    try {
        if (lines.isActive()) {
            const engine::Bookmark mark = lines.bookmark();
            lines.disableControls();
            for (lines.first(); !lines.eof(); lines.next())
                costs += lines.fieldByName(QStringLiteral("COSTTOT")).asFloat();
            if (lines.bookmarkValid(mark))
                lines.gotoBookmark(mark);
            lines.enableControls();
        }
    } catch (const std::exception &) {
        // On any standard exception the controls are enabled again if still disabled, and costs
        // count as 0, so the labels show the header total alone.
        if (lines.controlsDisabled())
            lines.enableControls();
        costs = 0;
    }
    const double taxable = m_header.fieldByName(QStringLiteral("IMPONIBILE")).asFloat();
    const double gain = taxable - costs;
    // The margin is the gain as a percentage of costs: a taxable 120 against costs of 100 gives (1
    // - 1.2) * -100 = 20; with no costs it shows 100.
    const double margin = costs != 0 ? (1 - taxable / costs) * -100 : 100;
    LabelTotale->setText(formatted(taxable));
    LabelCosti->setText(formatted(costs));
    LabelGuadagno->setText(formatted(gain));
    LabelMargine->setText(formatted(margin) + QStringLiteral(" %"));
    // A negative margin, meaning the taxable is below cost, is shown in red; any other value
    // clears the style.
    LabelMargine->setStyleSheet(margin < 0 ? QStringLiteral("color: red") : QString());
}

// Writes the current time to ORA_T when the transport date has really changed while the header is
// being edited.
void TFTDoc::stampTransportTime()
{
    const engine::Field *date = m_header.findField(QStringLiteral("DATA_T"));
    // m_transportDate holds the date last seen, so the same date posted again stamps nothing;
    // stamping also needs m_stampTime, which is off while storing or leaving.
    if (!m_stampTime || !date || !m_header.isEditing() || date->value() == m_transportDate)
        return;
    m_transportDate = date->value();
    setField(QStringLiteral("ORA_T"), QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

// The checks judge the text typed: the field takes it only once it is left.
void TFTDoc::checkVat()
{
    const QString v = Edit(QStringLiteral("PIVA"))->text().trimmed();
    // An empty VAT number passes silently; a wrong one is only warned about and kept as typed.
    if (!v.isEmpty() && !core::CheckVatNumber(v))
        m_host.main.ShowWarning(QStringLiteral("Partita Iva non corretta."));
}

void TFTDoc::checkFiscalCode()
{
    const QString v = Edit(QStringLiteral("CF"))->text().trimmed();
    if (v.isEmpty())
        return;
    // Codes of 16 or more characters are checked with CheckFiscalCode, shorter ones as a VAT
    // number: an 11-character code goes to CheckVatNumber.
    const bool ok = v.size() >= 16 ? core::CheckFiscalCode(v) : core::CheckVatNumber(v);
    if (!ok)
        m_host.main.ShowWarning(QStringLiteral("Codice Fiscale non corretto."));
}

// Tries to take the text still pending in each modified edit, page by page in tab order. The first
// edit that refuses stops the scan: its page becomes current, the navigation buttons follow it,
// and its text is selected for correction before returning false.
bool TFTDoc::takeTypedFields()
{
    for (int i = 0; i < PageControl1->count(); ++i) {
        QWidget *page = PageControl1->widget(i);
        for (ui::DBEdit *edit : page->findChildren<ui::DBEdit *>()) {
            // Unmodified edits are skipped, and an edit whose text is taken lets the scan go on.
            if (!edit->link().isModified() || edit->takeTyped())
                continue;
            PageControl1->setCurrentIndex(i);
            Indietro->setEnabled(i != 0);
            Avanti->setEnabled(i != PageControl1->count() - 1);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    return true;
}

// Stores the header and closes. Typed text is taken, the header is posted, and only a successful
// post lets the type causal, the session values and the closing steps follow, so a failed store
// changes neither the type nor the lines.
void TFTDoc::FineClick()
{
    // Guards calls made while Fine is disabled, as it is for a read-only document.
    if (!Fine->isEnabled())
        return;
    // What is still typed is taken first: a refused field keeps the form
    // open, said once, and nothing is stored.
    if (!takeTypedFields())
        return;
    Fine->setFocus(); // a pending edit is written
    // Time stamping is off while storing, so the post itself does not rewrite ORA_T.
    m_stampTime = false;
    bool posted = false;
    ui::runUserAction(m_host.ui(), [&] { posted = postHeader(); });
    if (!posted && !m_header.isEditing()) {
        // The row is gone with a failed store: nothing is left to edit.
        reject();
        return;
    }
    if (!posted) {
        // What was typed stays on the form; the user corrects it or leaves.
        m_stampTime = true;
        return;
    }
    // Written only now that the header is stored; it clears the pending causal, so a second store
    // writes nothing.
    storeTypeCausal();
    core::DocumentSession &session = m_host.session();
    // NUMERO is read as a float and truncated to the int the session keeps.
    session.SetNrInt(int(m_header.fieldByName(QStringLiteral("NUMERO")).asFloat()));
    session.SetCliDoc(text(QStringLiteral("CODCLI")));
    // Marks the form as closed, so a later call to reject no longer cancels the header or restores
    // the counter-account.
    m_closing = true;
    closingSteps();
    // The main window's lines grid shows the lines as they stand now.
    engine::Table &lines = *m_host.tmp().Documento;
    // Refreshed only when the lines are open and in Browse state, so a line being edited is left
    // alone.
    if (lines.isActive() && lines.state() == engine::Dataset::State::Browse)
        ui::runUserAction(m_host.ui(), [&] { lines.refresh(); });
    accept();
}

void TFTDoc::AnnullaClick()
{
    reject();
}

// Annulla, the window's close and Escape all reach QDialog::reject through this override.
void TFTDoc::reject()
{
    // The undo runs only once, and never after a successful Fine, which sets m_closing first.
    if (!m_closing) {
        // Leaving keeps nothing: the header goes back to what is stored, the
        // session's counter-account to what it was, and the changes the
        // closing steps carry into the lines were not kept, so they are not
        // offered (the row shown now may be another document's).
        m_closing = true;
        m_stampTime = false;
        m_typeCausal.reset();
        if (m_header.isEditing())
            ui::runUserAction(m_host.ui(), [this] { m_header.cancel(); });
        // Restores the counter-account FormShow saw, undoing any change takeCustomer made to the
        // session.
        m_host.session().SetControPartita(m_shownCsp);
    }
    QDialog::reject();
}

// Writes the causal chosen in CausaleLookup onto the current document type's stored row; nothing
// is written when the user declined or chose no causal.
void TFTDoc::storeTypeCausal()
{
    if (!m_typeCausal)
        return;
    // std::exchange empties the pending value before the write, so a repeated call writes nothing
    // even if this write fails.
    const QString code = *std::exchange(m_typeCausal, std::nullopt);
    withStoredDocumentType(m_host, m_host.session().TipoDoc(), [&code](engine::Table &doc) {
        doc.edit();
        doc.fieldByName(QStringLiteral("CAUSALE")).setValue(code);
        doc.post();
    });
}

// Carries header changes into the lines once the header is stored: first the job code, then the
// stock for the causal, then the counter-account, each asked for or applied on its own.
void TFTDoc::closingSteps()
{
    core::DocumentSession &session = m_host.session();
    engine::Table &lines = *m_host.tmp().Documento;
    // Applies change to each line of the working document inside runUserAction, with controls
    // disabled, and returns to the current line afterwards if it still exists.
    const auto eachLine = [&](const std::function<void()> &change) {
        if (!lines.isActive())
            return;
        ui::runUserAction(m_host.ui(), [&] {
            const engine::Bookmark mark = lines.bookmark();
            lines.disableControls();
            // Enables the controls again however the walk ends, including a throw from change.
            struct Resume {
                engine::Table &t;
                ~Resume() { t.enableControls(); }
            } resume{lines};
            for (lines.first(); !lines.eof(); lines.next())
                change();
            if (lines.bookmarkValid(mark))
                lines.gotoBookmark(mark);
        });
    };
    // 1. A new job code goes onto every line, or back out of the header.
    const QString job = text(QStringLiteral("CCOMMESSA")).trimmed();
    // An emptied job is never carried to the lines, and a new non-empty one asks first. Yes writes
    // it to every line and marks the session modified; no puts the old job back into the header
    // and posts it.
    if (job != m_oldJob.trimmed() && !job.isEmpty() && m_header.isActive()) {
        if (m_host.ui()->askYesNo(QStringLiteral("Codice commessa modificato.\rIl programma modificherà il codice "
                                                 "commessa su ciascuna riga.\rVuoi continuare ?"))) {
            eachLine([&] {
                lines.edit();
                lines.fieldByName(QStringLiteral("CCOMMESSA")).setValue(job);
                lines.post();
            });
            session.SetModificato(true);
        } else {
            ui::runUserAction(m_host.ui(), [&] {
                m_header.edit();
                m_header.fieldByName(QStringLiteral("CCOMMESSA")).setValue(m_oldJob);
                m_header.post();
            });
        }
    }
    // 2. The stored lines' stock moves from the old causal to the new one.
    const QString causal = text(QStringLiteral("COD_CAUS")).trimmed();
    // Only for a stored header in Browse state. The lines' stock is taken off under the old causal
    // (-1) and put back under the new one (+1), so a move from causal A to B reverses A's movement
    // before applying B's.
    if (causal != m_oldCausal.trimmed() && m_header.isActive() && m_header.state() == engine::Dataset::State::Browse) {
        m_commands.ApplyStoredLinesStock(m_oldCausal, -1);
        m_commands.ApplyStoredLinesStock(causal, +1);
    }
    // 3. A new counter-account goes onto the lines that had the old one.
    const QString csp = session.ControPartita().trimmed();
    // A new non-empty counter-account is offered to the lines; an emptied one is not.
    if (csp != m_oldCsp.trimmed() && !csp.isEmpty()) {
        if (m_host.ui()->askYesNo(
                QStringLiteral("Contropartita modificata.\rIl programma modificherà la contropartita.\rVuoi continuare ?"))) {
            eachLine([&] {
                // Only lines still carrying the old counter-account change: with old A and new B,
                // a line on A becomes B and a line set by hand to C keeps C.
                if (lines.fieldByName(QStringLiteral("CSP")).asString().trimmed() != m_oldCsp.trimmed())
                    return;
                lines.edit();
                lines.fieldByName(QStringLiteral("CSP")).setValue(csp);
                lines.post();
            });
            session.SetModificato(true);
        }
    }
}

// ---- look-ups ----------------------------------------------------------------------

void TFTDoc::ClienteLookup()
{
    // Picks a customer or supplier from the list, filtered by the kind FormShow set, and takes all
    // its fields.
    shell::Lookup l;
    l.caption = QStringLiteral("Lista clienti/fornitori");
    l.table = m_host.dati().Cli00;
    l.keyIndex = QStringLiteral("CODICE");
    l.keyField = QStringLiteral("CODICE");
    l.keyValue = text(QStringLiteral("CODCLI"));
    l.secondIndex = QStringLiteral("RAGIONE");
    l.secondField = QStringLiteral("RAGIONE");
    l.columns = {QStringLiteral("CODICE"), QStringLiteral("RAGIONE")};
    l.titles = {QStringLiteral("Codice cliente"), QStringLiteral("Ragione sociale")};
    // takeCustomer reads these by name; each name is paired below with the value at its position.
    l.results = {QStringLiteral("CODICE"), QStringLiteral("RAGIONE"), QStringLiteral("RAGIONE2"),
                 QStringLiteral("INDIRIZZO"), QStringLiteral("CAP"), QStringLiteral("CITTA"), QStringLiteral("PROVINCIA"),
                 QStringLiteral("COD_PAG"), QStringLiteral("CODBANCA"), QStringLiteral("BANCA"), QStringLiteral("AGENZIA"),
                 QStringLiteral("ABI"), QStringLiteral("CAB"), QStringLiteral("CC"), QStringLiteral("PIVA"), QStringLiteral("CF"),
                 QStringLiteral("CODAGE"), QStringLiteral("AGENTE"), QStringLiteral("PROVV"), QStringLiteral("LISTINO"),
                 QStringLiteral("IBAN")};
    l.filter = m_customerFilter;
    const auto v = shell::RunLookup(l, m_host.ui(), this, m_host.runModal, &m_host.dati());
    if (!v)
        return;
    // Values are keyed by result name, so takeCustomer reads them without knowing their positions.
    QVariantMap customer;
    for (int i = 0; i < l.results.size(); ++i)
        customer.insert(l.results[i], v->value(i));
    takeCustomer(customer);
    Edit(QStringLiteral("CODCLI"))->setFocus();
}

// Copies a customer row's fields into the header. CODCLI goes first, so setField's customerTaken
// step runs before the other fields are written. The payment code feeds PaymentTermsFields, whose
// pairs are written next, and the counter-account is then worked out again from the type and the
// new code.
void TFTDoc::takeCustomer(const QVariantMap &customer)
{
    const auto r = [&](const char *name) { return customer.value(QLatin1String(name)); };
    // Header field on the left, customer field on the right; COD_PAG lands in CODPAG.
    const QList<std::pair<const char *, const char *>> copy = {
        {"CODCLI", "CODICE"}, {"RAGSOC", "RAGIONE"}, {"RAGSOC2", "RAGIONE2"}, {"INDIRIZZO", "INDIRIZZO"},
        {"CAP", "CAP"}, {"CITTA", "CITTA"}, {"PROVINCIA", "PROVINCIA"}, {"PIVA", "PIVA"}, {"CF", "CF"},
        {"CODPAG", "COD_PAG"}};
    for (const auto &[to, from] : copy)
        setField(QLatin1String(to), r(from));
    // The customer's payment terms.
    for (const auto &[field, value] : PaymentTermsFields(m_host.dati(), r("COD_PAG")))
        setField(field, value);
    // These keep the same names in both rows, so each is copied name for name.
    for (const char *f : {"CODBANCA", "BANCA", "AGENZIA", "ABI", "CAB", "CC", "IBAN", "CODAGE", "AGENTE", "PROVV", "LISTINO"})
        setField(QLatin1String(f), r(f));
    // The session's counter-account follows the new customer; reject restores it if the form is
    // left.
    m_host.session().SetControPartita(m_host.dati().GetDocCSP(text(QStringLiteral("TIPODOC")), text(QStringLiteral("CODCLI"))));
}

// Judges a customer code typed in CODCLI. A known code of an accepted kind is taken like a list
// choice; anything else throws an EngineError whose message names the expected kind and the code.
bool TFTDoc::takeTypedCustomer(const QString &code)
{
    // No code, or the code of the customer the header holds: written as it
    // is, nothing looked up again (a name changed by hand stays).
    if (code.isEmpty() || isCustomerTaken(code)) {
        setField(QStringLiteral("CODCLI"), code.isEmpty() ? QVariant() : QVariant(code));
        return true;
    }
    // ReadByKey gives no value for an unknown code, which falls through to the throw below.
    const std::optional<QVariantMap> customer = ReadByKey(m_host.dati(), QStringLiteral("CLI00"), QStringLiteral("CODICE"), code);
    // The kind the document type takes: a sale hides the suppliers, a purchase the customers.
    const int kind = m_host.session().CFDoc();
    // TIPO is trimmed and upper-cased, so a stored "f " counts as "F".
    const QString type = customer ? customer->value(QStringLiteral("TIPO")).toString().trimmed().toUpper() : QString();
    // A sale type (-1) refuses suppliers and a purchase type (1) refuses customers; any other kind
    // accepts any code found.
    if (customer && !((kind == -1 && type == QLatin1String("F")) || (kind == 1 && type == QLatin1String("C")))) {
        takeCustomer(*customer);
        return true;
    }
    const QString who = kind == -1 ? QStringLiteral("Cliente") : kind == 1 ? QStringLiteral("Fornitore")
                                                                            : QStringLiteral("Cliente/fornitore");
    // A supplier typed on a sale lands here too and is reported as a missing Cliente, the same as
    // an unknown code.
    throw engine::EngineError(QStringLiteral("%1 inesistente: %2.\nScegliere il codice dalla lista.").arg(who, code));
}

void TFTDoc::DestinatarioLookup()
{
    // Copies a customer's name and address into the destination fields only; the header's own
    // customer does not change.
    shell::Lookup l;
    l.caption = QStringLiteral("Lista clienti/fornitori");
    l.table = m_host.dati().Cli00;
    l.keyIndex = QStringLiteral("CODICE");
    l.keyField = QStringLiteral("CODICE");
    l.keyValue = text(QStringLiteral("CODCLI"));
    l.secondIndex = QStringLiteral("RAGIONE");
    l.secondField = QStringLiteral("RAGIONE");
    l.columns = {QStringLiteral("CODICE"), QStringLiteral("RAGIONE")};
    l.titles = {QStringLiteral("Codice cliente"), QStringLiteral("Ragione sociale")};
    l.results = {QStringLiteral("RAGIONE"), QStringLiteral("INDIRIZZO"), QStringLiteral("CAP"), QStringLiteral("CITTA"),
                 QStringLiteral("PROVINCIA")};
    l.filter = m_customerFilter;
    const auto v = shell::RunLookup(l, m_host.ui(), this, m_host.runModal, &m_host.dati());
    if (!v)
        return;
    // Positions match l.results: RAGIONE goes to DESTIN, INDIRIZZO to DESTIN_VIA, and so on in
    // order.
    const QStringList to = {QStringLiteral("DESTIN"), QStringLiteral("DESTIN_VIA"), QStringLiteral("DESTIN_CAP"),
                            QStringLiteral("DESTIN_CIT"), QStringLiteral("DESTIN_PRO")};
    for (int i = 0; i < to.size(); ++i)
        setField(to[i], v->value(i));
}

// Describes the list behind a code field: the lookup to run and, in fills, the header field each
// result goes to, position by position. For CODPAG the payment's SPESEINC fills SPESEBANCA and
// CODIVA fills IVASPBANCA. A field not listed here gives an empty CodeList.
TFTDoc::CodeList TFTDoc::codeList(const QString &field) const
{
    CodeList c;
    shell::Lookup &l = c.lookup;
    if (field == QLatin1String("CODPAG")) {
        l.caption = QStringLiteral("Lista pagamenti");
        l.table = m_host.dati().Pagamenti;
        l.keyIndex = QStringLiteral("CODICE");
        l.keyField = QStringLiteral("CODICE");
        l.columns = {QStringLiteral("CODICE"), QStringLiteral("DESCRIZION")};
        l.titles = {QStringLiteral("Codice"), QStringLiteral("Descrizione")};
        l.results = {QStringLiteral("CODICE"), QStringLiteral("DESCRIZION"), QStringLiteral("SCONTO"),
                     QStringLiteral("SPESEINC"), QStringLiteral("CODIVA")};
        c.fills = {QStringLiteral("CODPAG"), QStringLiteral("DESPAG"), QStringLiteral("SCPAG"),
                   QStringLiteral("SPESEBANCA"), QStringLiteral("IVASPBANCA")};
    } else if (field == QLatin1String("CODBANCA")) {
        l.caption = QStringLiteral("Lista banche");
        l.table = m_host.dati().Banca;
        l.keyIndex = QStringLiteral("CODBANCA");
        l.keyField = QStringLiteral("CODBANCA");
        l.secondIndex = QStringLiteral("DESCRIZION");
        l.secondField = QStringLiteral("DESCRIZION");
        l.columns = {QStringLiteral("CODBANCA"), QStringLiteral("ABI"), QStringLiteral("CAB"),
                     QStringLiteral("DESCRIZION"), QStringLiteral("AGENZIA")};
        l.titles = {QStringLiteral("Codice"), QStringLiteral("ABI"), QStringLiteral("CAB"), QStringLiteral("Banca"),
                    QStringLiteral("Agenzia")};
        l.results = {QStringLiteral("CODBANCA"), QStringLiteral("DESCRIZION"), QStringLiteral("AGENZIA"),
                     QStringLiteral("ABI"), QStringLiteral("CAB"), QStringLiteral("IBAN")};
        c.fills = {QStringLiteral("CODBANCA"), QStringLiteral("BANCA"), QStringLiteral("AGENZIA"),
                   QStringLiteral("ABI"), QStringLiteral("CAB"), QStringLiteral("IBAN")};
    } else if (field == QLatin1String("CODAGE")) {
        l.caption = QStringLiteral("Lista agenti");
        l.table = m_host.dati().Agenti;
        l.keyIndex = QStringLiteral("CODAGENTE");
        l.keyField = QStringLiteral("CODAGENTE");
        l.secondIndex = QStringLiteral("NOME");
        l.secondField = QStringLiteral("NOME");
        l.columns = {QStringLiteral("CODAGENTE"), QStringLiteral("NOME"), QStringLiteral("PROVV")};
        l.titles = {QStringLiteral("Codice"), QStringLiteral("Nome"), QStringLiteral("% Provv")};
        l.results = {QStringLiteral("CODAGENTE"), QStringLiteral("NOME"), QStringLiteral("PROVV")};
        c.fills = {QStringLiteral("CODAGE"), QStringLiteral("AGENTE"), QStringLiteral("PROVV")};
    } else if (field == QLatin1String("LISTINO")) {
        l.caption = QStringLiteral("Listini");
        l.table = m_host.dati().TipoListini;
        l.keyIndex = QStringLiteral("LISTINO");
        l.keyField = QStringLiteral("LISTINO");
        l.secondIndex = QStringLiteral("DESCRIZION");
        l.secondField = QStringLiteral("DESCRIZION");
        l.columns = {QStringLiteral("LISTINO"), QStringLiteral("DESCRIZION")};
        l.titles = {QStringLiteral("Listino"), QStringLiteral("Descrizione")};
        l.results = {QStringLiteral("LISTINO")};
        c.fills = {QStringLiteral("LISTINO")};
    } else if (field == QLatin1String("COD_CAUS")) {
        l.caption = QStringLiteral("Lista causali di magazzino");
        l.table = m_host.dati().Causali;
        l.keyIndex = QStringLiteral("CODICE");
        l.keyField = QStringLiteral("CODICE");
        l.results = {QStringLiteral("CODICE")};
        c.fills = {QStringLiteral("COD_CAUS")};
    }
    return c;
}

// Opens the list for field, positioned on the code now in the header, then writes the chosen row
// through takeCode and gives focus back to the edit.
void TFTDoc::chooseCode(const QString &field)
{
    CodeList c = codeList(field);
    c.lookup.keyValue = text(field);
    const auto v = shell::RunLookup(c.lookup, m_host.ui(), this, m_host.runModal, &m_host.dati());
    if (!v)
        return;
    takeCode(c, *v);
    Edit(field)->setFocus();
}

// Writes each result into its fill field; a missing value at a position gives an empty QVariant,
// which empties that field.
void TFTDoc::takeCode(const CodeList &list, const QVariantList &values)
{
    for (int i = 0; i < list.fills.size(); ++i)
        setField(list.fills[i], values.value(i));
}

// Judges a typed code for one of the listed fields: if it is found, it fills the same fields a
// list choice would; if not, it returns false and writes nothing.
bool TFTDoc::takeTypedCode(const QString &field, const QString &code)
{
    // No choice in the list empties the rest: an empty code empties itself alone.
    if (code.isEmpty()) {
        setField(field, QVariant());
        return true;
    }
    const CodeList c = codeList(field);
    // A missing row means the code is not in the field's list and is refused.
    const std::optional<QVariantList> row = shell::LookupRow(c.lookup, code);
    if (!row)
        return false;
    takeCode(c, *row);
    return true;
}

void TFTDoc::PagamentoLookup()
{
    chooseCode(QStringLiteral("CODPAG"));
}

void TFTDoc::BancaLookup()
{
    chooseCode(QStringLiteral("CODBANCA"));
}

// Has its own lookup rather than using chooseCode because, besides filling COD_CAUS, it may change
// the causal stored on the document type.
void TFTDoc::CausaleLookup()
{
    shell::Lookup l;
    l.caption = QStringLiteral("Lista causali di magazzino");
    l.table = m_host.dati().Causali;
    l.keyIndex = QStringLiteral("CODICE");
    l.keyField = QStringLiteral("CODICE");
    l.keyValue = text(QStringLiteral("COD_CAUS"));
    l.columns = {QStringLiteral("CODICE"), QStringLiteral("DESCRIZION")};
    l.titles = {QStringLiteral("Codice"), QStringLiteral("Descrizione")};
    l.results = {QStringLiteral("CODICE")};
    l.selectPopup = false;
    const auto v = shell::RunLookup(l, m_host.ui(), this, m_host.runModal, &m_host.dati());
    if (!v)
        return;
    const QString code = v->value(0).toString();
    setField(QStringLiteral("COD_CAUS"), code);
    // The type's own causal may follow.
    core::DocumentSession &session = m_host.session();
    const auto type = ReadByKey(m_host.dati(), QStringLiteral("DOC00"), QStringLiteral("DOC"), session.TipoDoc());
    // Asked only when the type's stored causal, trimmed, differs from the one chosen; a type row
    // that cannot be read asks nothing.
    if (type && type->value(QStringLiteral("CAUSALE")).toString().trimmed() != code.trimmed()
        && m_host.ui()->askYesNo(QStringLiteral("Vuoi cambiare la causale associata al tipo documento\r")
                                 + session.DescDoc() + QStringLiteral(" ?"))) {
        // Written with the header by "&Fine"; "&Annulla" leaves the type as it is.
        m_typeCausal = code;
    }
    Edit(QStringLiteral("COD_CAUS"))->setFocus();
}

void TFTDoc::AgenteLookup()
{
    chooseCode(QStringLiteral("CODAGE"));
}

void TFTDoc::ListinoLookup()
{
    chooseCode(QStringLiteral("LISTINO"));
}

void TFTDoc::CommessaLookup()
{
    // A session value that cannot be read is said, and the form goes on.
    ui::runUserAction(m_host.ui(), [this] { jobLookup(); });
}

// Picks a job and writes its code and description; when the header has no customer yet, it also
// takes the job's customer and destination.
void TFTDoc::jobLookup()
{
    // Only where the job or work-site tables belong to the data folder.
    if (!m_host.dati().IsLombreto())
        return;
    // Chooses between two result layouts: the work-site list gives customer and destination under
    // its own field names, the other list under the header's names.
    const bool sites = m_host.main.session().cCantieriInterno();
    // The header takes the job's customer too.
    shell::Lookup l = JobLookup(m_host, text(QStringLiteral("CCOMMESSA")));
    if (sites) {
        l.results = {QStringLiteral("CCOMMESSA"), QStringLiteral("DCOMMESSA"), QStringLiteral("FILIDESTDOC"),
                     QStringLiteral("RAGSOC1"), QStringLiteral("INDIRIZZO1"), QStringLiteral("CAP1"), QStringLiteral("CITTA1"),
                     QStringLiteral("PROV1"), QStringLiteral("FILIDESTMERCE"), QStringLiteral("INDIRIZZO2"),
                     QStringLiteral("CAP2"), QStringLiteral("CITTA2"), QStringLiteral("PROV2"), QStringLiteral("PIVA1"),
                     QStringLiteral("CFISC1")};
    } else {
        l.results = {QStringLiteral("CCOMMESSA"), QStringLiteral("DCOMMESSA"), QStringLiteral("CODCLI"),
                     QStringLiteral("RAGSOC"), QStringLiteral("RAGSOC2"), QStringLiteral("INDIRIZZO"), QStringLiteral("CAP"),
                     QStringLiteral("CITTA"), QStringLiteral("PROVINCIA"), QStringLiteral("DESTIN"),
                     QStringLiteral("DESTIN_VIA"), QStringLiteral("DESTIN_CAP"), QStringLiteral("DESTIN_CIT"),
                     QStringLiteral("DESTIN_PRO"), QStringLiteral("PIVA"), QStringLiteral("CF"), QStringLiteral("CODPAG"),
                     QStringLiteral("DESPAG"), QStringLiteral("CODBANCA"), QStringLiteral("BANCA"), QStringLiteral("AGENZIA"),
                     QStringLiteral("ABI"), QStringLiteral("CAB")};
    }
    const auto v = shell::RunLookup(l, m_host.ui(), this, m_host.runModal, &m_host.dati());
    if (!v)
        return;
    // Reads a result by name through its position in l.results; a name not in the list gives
    // position -1 and so an empty value.
    const auto r = [&](const char *name) { return v->value(int(l.results.indexOf(QLatin1String(name)))); };
    setField(QStringLiteral("CCOMMESSA"), r("CCOMMESSA"));
    setField(QStringLiteral("DCOMMESSA"), r("DCOMMESSA"));
    // A customer already on the header is kept; only the job fields change.
    if (text(QStringLiteral("CODCLI")).trimmed().isEmpty()) {
        if (!sites) {
            // From position 2 on, the result names equal header field names, so each is written to
            // the field of the same name, CODCLI among them.
            for (int i = 2; i < l.results.size(); ++i)
                setField(l.results[i], v->value(i));
        } else {
            const QList<std::pair<const char *, const char *>> copy = {
                {"CODCLI", "FILIDESTDOC"}, {"RAGSOC", "RAGSOC1"}, {"INDIRIZZO", "INDIRIZZO1"}, {"CAP", "CAP1"},
                {"CITTA", "CITTA1"}, {"PROVINCIA", "PROV1"}, {"DESTIN", "FILIDESTMERCE"}, {"DESTIN_VIA", "INDIRIZZO2"},
                {"DESTIN_CAP", "CAP2"}, {"DESTIN_CIT", "CITTA2"}, {"DESTIN_PRO", "PROV2"}, {"PIVA", "PIVA1"},
                {"CF", "CFISC1"}};
            for (const auto &[to, from] : copy)
                setField(QLatin1String(to), r(from));
            // The site's customer is read again by its code for the payment and bank data the site
            // list does not carry; an unknown code leaves those fields as they were.
            if (const auto c = ReadByKey(m_host.dati(), QStringLiteral("CLI00"), QStringLiteral("CODICE"), r("FILIDESTDOC"))) {
                setField(QStringLiteral("CODPAG"), c->value(QStringLiteral("COD_PAG")));
                for (const auto &[field, value] : PaymentTermsFields(m_host.dati(), c->value(QStringLiteral("COD_PAG"))))
                    setField(field, value);
                for (const char *f : {"CODBANCA", "BANCA", "AGENZIA", "ABI", "CAB"})
                    setField(QLatin1String(f), c->value(QLatin1String(f)));
            }
        }
    }
    Edit(QStringLiteral("CCOMMESSA"))->setFocus();
}

} // namespace documents
