/*
 * Wires the main window's "Tabelle" and "Stampa listino" commands to handlers by name, and creates
 * the catalog tree. Most handlers build a ListSpec for one master table: its caption, table,
 * columns, index and search fields, report, filter, edit flags, and money and price columns. Each
 * then passes the spec, with a record card on the stack, to showList, which fills a TFListaTab and
 * runs it through the host. The card, and any list that showList creates itself, live only while
 * the handler runs. After its list closes, the warehouse handler also empties the first catalog
 * root, so the tree reloads it.
 */
#include "catalog/CatalogCommands.h"

#include "catalog/CatalogTree.h"
#include "catalog/MasterCards.h"
#include "catalog/TFNProdotto.h"
#include "catalog/TFStampaLis.h"
#include "catalog/PriceCards.h"
#include "catalog/PriceToolForms.h"
#include "catalog/TFDClienti.h"
#include "core/Dati.h"
#include "engine/Dataset.h"
#include "engine/Table.h"
#include "shell/TFListaTab.h"
#include "shell/TFTarvello.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <QAction>
#include <QTreeWidgetItem>

namespace catalog {

namespace {

QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out << QString::fromUtf8(i);
    return out;
}

} // namespace

CatalogCommands::CatalogCommands(shell::TFTarvello &window) : QObject(&window), m_window(window), m_host(window)
{
    setObjectName(QStringLiteral("CatalogCommands"));
    // Table of command names and handlers. Each entry is wired through WireCommand with a lambda
    // that calls the member pointer on this object.
    const std::pair<const char *, void (CatalogCommands::*)()> commands[] = {
        {"TabellaMagazzino", &CatalogCommands::TabellaMagazzinoExecute},
        {"TabellaClienti", &CatalogCommands::TabellaClientiExecute},
        {"TabellaFornitori", &CatalogCommands::TabellaFornitoriExecute},
        {"TabellaPagamenti", &CatalogCommands::TabellaPagamentiExecute},
        {"TabellaPromozioni", &CatalogCommands::TabellaPromozioniExecute},
        {"TabellaScontiRicarichiExtra", &CatalogCommands::TabellaScontiRicarichiExtraExecute},
        {"TabellaAgenti", &CatalogCommands::TabellaAgentiExecute},
        {"TabellaBanche", &CatalogCommands::TabellaBancheExecute},
        {"TabellaCodiciIva", &CatalogCommands::TabellaCodiciIvaExecute},
        {"TabellaAssociazioni", &CatalogCommands::TabellaAssociazioniExecute},
        {"TabellaListini", &CatalogCommands::TabellaListiniExecute},
        {"FileStampaListino", &CatalogCommands::FileStampaListinoExecute},
    };
    for (const auto &[name, handler] : commands)
        window.WireCommand(name, this, [this, handler = handler] { (this->*handler)(); });
    m_tree = new CatalogTree(window, m_host);
}

CatalogCommands::~CatalogCommands() = default;

void CatalogCommands::showList(const ListSpec &spec, QDialog &card, shell::TFListaTab *given)
{
    // A list is created only when the caller passes none. `own` deletes it on return, while a list
    // that was passed in stays with its caller.
    std::unique_ptr<shell::TFListaTab> own;
    shell::TFListaTab *l = given;
    if (!l) {
        own = std::make_unique<shell::TFListaTab>(m_host.ui);
        l = own.get();
    }
    l->ListCaption = spec.caption;
    l->Table = spec.table;
    l->ColumnFields = spec.columns;
    l->ColumnTitles = spec.titles;
    l->KeyIndexName = spec.keyIndex;
    l->KeyFieldName = spec.keyField;
    // Every run starts with an empty key value, whatever an earlier run left on the list.
    l->KeyValue = QString();
    l->SecondIndexName = spec.secondIndex;
    l->SecondFieldName = spec.secondField;
    l->ReportName = spec.report;
    l->ReportWizard = m_host.reportWizard;
    l->FilterText = spec.filter;
    l->KeepTableOpen = spec.keepOpen;
    l->AskCodeOnInsert = spec.askCode;
    // Edit mode rather than selection mode: the list works on the table with DetailForm as its
    // record card.
    l->SelectMode = false;
    l->DetailForm = &card;
    l->Dati = m_host.dati;
    // Column looks are set by field name on the grid's model, before the list runs.
    for (const QString &field : spec.money)
        l->DBGrid1->datasetModel()->setColumnLook(field, ui::DatasetModel::ColumnLook::Money);
    for (const QString &field : spec.prices)
        l->DBGrid1->datasetModel()->setColumnLook(field, ui::DatasetModel::ColumnLook::Price);
    // The list's own modal runner is replaced only when the host has one.
    if (m_host.runModal)
        l->RunModal = m_host.runModal;
    m_host.run(*l);
    l->hide();
}

void CatalogCommands::TabellaMagazzinoExecute()
{
    TFNProdotto card(m_host);
    ListSpec spec{QStringLiteral("Articoli di magazzino"), m_host.dati->Listini,
                  list({"CODICE", "DESCRIZION", "CATEGORIA", "UM", "QUANT", "NPEZZI", "VALUTA", "PREZZO"}),
                  list({"Codice", "Descrizione", "Categoria", "UM", "Esist.", "N. Pz.", "Valuta", "Prezzo"}),
                  QStringLiteral("CODICE"), QStringLiteral("CODICE"), QStringLiteral("DESCRIZION"),
                  QStringLiteral("DESCRIZION"), QStringLiteral("Magazzino")};
    // keepOpen follows whether the articles table was already open before the list.
    spec.keepOpen = m_host.dati->Listini->isActive();
    spec.askCode = false;
    spec.prices = list({"PREZZO"});
    // TFListaTab1 is passed as the list, so showList fills and runs that list instead of creating
    // a plain TFListaTab.
    TFListaTab1 list(m_host);
    try {
        showList(spec, card, &list);
    } catch (...) {
        // On any exception, the first catalog root's children are removed as on success, and the
        // exception is then rethrown.
        if (QTreeWidgetItem *root = m_window.CatalogRoot(0))
            qDeleteAll(root->takeChildren());
        throw;
    }
    // The tree reads the warehouse again at the next expansion.
    if (QTreeWidgetItem *root = m_window.CatalogRoot(0))
        qDeleteAll(root->takeChildren());
}

void CatalogCommands::TabellaClientiExecute()
{
    TFDClienti card(m_host);
    // New records from this card default to type "C". The filter below shows every record whose
    // TIPO is not 'F'.
    card.DefaultTipo = QStringLiteral("C");
    showList({QStringLiteral("Lista clienti"), m_host.dati->Cli00, list({"CODICE", "RAGIONE"}),
              list({"Codice cliente", "Ragione sociale"}), QStringLiteral("CODICE"), QStringLiteral("CODICE"),
              QStringLiteral("RAGIONE"), QStringLiteral("RAGIONE"), QStringLiteral("Clienti_Fornitori"),
              QStringLiteral("TIPO<>'F'")},
             card);
}

void CatalogCommands::TabellaFornitoriExecute()
{
    TFDClienti card(m_host);
    card.DefaultTipo = QStringLiteral("F");
    // This filter hides only TIPO 'C', so a record of any third type appears in both the client
    // and the supplier list.
    showList({QStringLiteral("Lista fornitori"), m_host.dati->Cli00, list({"CODICE", "RAGIONE"}),
              list({"Codice fornitore", "Ragione sociale"}), QStringLiteral("CODICE"), QStringLiteral("CODICE"),
              QStringLiteral("RAGIONE"), QStringLiteral("RAGIONE"), QStringLiteral("Clienti_Fornitori"),
              QStringLiteral("TIPO<>'C'")},
             card);
}

void CatalogCommands::TabellaPagamentiExecute()
{
    TFScPag00 card(m_host);
    ListSpec spec{QStringLiteral("Codici pagamento"), m_host.dati->Pagamenti,
                  list({"CODICE", "DESCRIZION", "TIPO", "INIZIO", "PERIODO", "TIPOSCAD", "NRATE", "SCONTO",
                        "SPESEINC", "CODIVA"}),
                  list({"Cod.", "Descrizione", "Tipo", "Inizio", "Periodo", "Tipo Scad.", "N. rate", "Sconto",
                        "Spese incasso", "Cod.IVA"}),
                  QStringLiteral("CODICE"), QStringLiteral("CODICE"), QString(), QString(),
                  QStringLiteral("Pagamenti")};
    // SPESEINC is shown as money with two decimals. This list gives no second index, so it
    // searches by code only.
    spec.money = list({"SPESEINC"});
    showList(spec, card);
}

void CatalogCommands::TabellaPromozioniExecute()
{
    TFScPromo00 card(m_host);
    ListSpec spec{QStringLiteral("Gestione Promozioni"), m_host.dati->Promo00,
                  list({"TIPOLIST", "LISTINO", "CODF", "VALUTA", "NPEZZI", "QTA", "PREZZOQTA", "SCONTOQTA", "DATAINI",
                        "DATAFINE"}),
                  list({"Listino", "Forn.", "Codice prodotto", "Valuta", "N.Pz.", "Qtà", "Prezzo a Qtà",
                        "% sconto a Qtà", "Da...", "Fino a..."}),
                  QStringLiteral("CODICE"), QString(), QString(), QString(), QStringLiteral("Promozioni")};
    // Promotions give a key index but no key field, and keep their table open after the list.
    spec.keepOpen = true;
    spec.askCode = false;
    // PREZZOQTA uses the unit-price look rather than the money look.
    spec.prices = list({"PREZZOQTA"});
    showList(spec, card);
}

void CatalogCommands::TabellaScontiRicarichiExtraExecute()
{
    TFScScoRic card(m_host);
    ListSpec spec{QStringLiteral("Gestione sconti e ricarichi extra"), m_host.dati->ScoRic,
                  list({"LISTINO", "SIGLA", "FAMIGLIA", "SCONTO1", "SCONTO2", "SCONTO3", "RICARICO", "DATA"}),
                  list({"Listino", "Sigla", "Famiglia", "% sconto 1", "% sconto 2", "% sconto 3", "% ricarico",
                        "Fino a..."}),
                  QStringLiteral("INDICE"), QString(), QString(), QString(), QStringLiteral("Sconti_Ricarichi_Extra")};
    // Extra discounts are indexed by INDICE with no key field, and keep their table open like
    // promotions.
    spec.keepOpen = true;
    spec.askCode = false;
    showList(spec, card);
}

void CatalogCommands::TabellaAgentiExecute()
{
    TFScAgenti card(m_host);
    showList({QStringLiteral("Gestione agenti"), m_host.dati->Agenti, list({"CODAGENTE", "NOME", "PROVV"}),
              list({"Codice", "Nome", "% Provv."}), QStringLiteral("CODAGENTE"), QStringLiteral("CODAGENTE"),
              QStringLiteral("NOME"), QStringLiteral("NOME"), QStringLiteral("Agenti")},
             card);
}

void CatalogCommands::TabellaBancheExecute()
{
    TFScBanca card(m_host);
    showList({QStringLiteral("Gestione Banche"), m_host.dati->Banca, list({"CODBANCA", "ABI", "CAB", "DESCRIZION", "AGENZIA"}),
              list({"Codice", "ABI", "CAB", "Banca", "Agenzia"}), QStringLiteral("CODBANCA"), QStringLiteral("CODBANCA"),
              QStringLiteral("DESCRIZION"), QStringLiteral("DESCRIZION"), QStringLiteral("Banche")},
             card);
}

void CatalogCommands::TabellaCodiciIvaExecute()
{
    TFScCodIva card(m_host);
    // VAT codes give no second index and no report name.
    ListSpec spec{QStringLiteral("Lista Codice IVA"), m_host.dati->T_IVA, list({"CODICEIVA", "DESCRIZION", "IVA", "DEDUZIONE"}),
                  list({"Codice", "Descrizione", "%IVA", "% Non ded."}), QStringLiteral("CODICEIVA"),
                  QStringLiteral("CODICEIVA")};
    // As with the warehouse, the table is kept open only if it was already open.
    spec.keepOpen = m_host.dati->T_IVA->isActive();
    showList(spec, card);
}

void CatalogCommands::TabellaAssociazioniExecute()
{
    // The prefix editor runs directly through the host, with no list window.
    TfrmAssociazioni editor(m_host);
    m_host.run(editor);
}

void CatalogCommands::TabellaListiniExecute()
{
    TFScListini card(m_host);
    showList({QStringLiteral("Codici listini"), m_host.dati->TipoListini,
              list({"LISTINO", "DESCRIZION", "_TIPOPRZ", "SCBASE", "SCEXTRA", "RICEXTRA", "PROMOZIONI", "SCCLIENTE",
                    "PRECISIONE", "RICGEN", "SCGEN"}),
              list({"Cod.", "Descrizione", "Tipo prezzo", "ScBase", "ScExtra", "RicExtra", "Promozioni", "ScCliente",
                    "Precisione", "RicGen", "ScGen"}),
              QStringLiteral("LISTINO"), QStringLiteral("LISTINO"), QStringLiteral("DESCRIZION"),
              QStringLiteral("DESCRIZION")},
             card);
}

void CatalogCommands::FileStampaListinoExecute()
{
    // The price-list print form is parented to the main window, and hidden once its run returns.
    TFStampaLis form(m_host, &m_window);
    m_host.run(form);
    form.hide();
}

} // namespace catalog
