// The work-site window's pages after the site cards: the report and document
// lists with their commands (lines, flags, export, voucher) and the search page.
#include "worksites/TWNewCantieri.h"

#include "catalog/CatalogHost.h"
#include "catalog/TFDClienti.h"
#include "catalog/TFNProdotto.h"
#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/ProgramFolders.h"
#include "documents/DocumentCommands.h"
#include "engine/EngineError.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/UserInteraction.h"
#include "reports/ReportDialogs.h"
#include "shell/LookupDialog.h"
#include "shell/TFTarvello.h"
#include "ui/DBEdit.h"
#include "ui/DBMemo.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"
#include "worksites/SiteData.h"
#include "worksites/SiteExport.h"
#include "worksites/TWShowDettaglioDE.h"
#include "worksites/TWStampaBuono.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

namespace worksites {

// ---- pages ------------------------------------------------------------------------

void TWNewCantieri::fillSiteBoxes(QLineEdit *number, QLineEdit *name)
{
    // With no open site row, both boxes are emptied rather than keeping the previous site's
    // values.
    engine::Table &sites = *dati().TCantieri;
    const bool has = sites.isActive() && !sites.isEmpty();
    number->setText(has ? sites.fieldByName(QStringLiteral("NUMERO")).asString() : QString());
    name->setText(has ? sites.fieldByName(QStringLiteral("RAGSOC1")).asString() : QString());
    // The box is as wide as the name, which is shown from its beginning.
    QStyleOptionFrame frame;
    frame.initFrom(name);
    // The wanted content size is the name's pixel width plus two average characters of slack, at
    // one line high; the style then adds the frame and margins of a line edit.
    const QSize fits = name->style()->sizeFromContents(
        QStyle::CT_LineEdit, &frame,
        QSize(name->fontMetrics().horizontalAdvance(name->text()) + 2 * name->fontMetrics().averageCharWidth(),
              name->fontMetrics().height()),
        name);
    name->setMinimumWidth(fits.width());
    // The maximum only ever grows, so a larger maximum already set on the box is kept, and a
    // narrower one is raised to fit the name.
    name->setMaximumWidth(std::max(fits.width(), name->maximumWidth()));
    // Puts the cursor at the start so that a name wider than the box still shows its first
    // characters.
    name->setCursorPosition(0);
}

// Index 0 is the only page that shows the voucher button. Each other page resets its controls
// whenever it is entered, so filters typed earlier do not survive a page change. The year comes
// from the main window's working year, not from the clock.
void TWNewCantieri::PageChanged(int index)
{
    BStampaBuono->setVisible(index == 0);
    const int year = m_commands.main().GetWorkingYear().toInt();
    switch (index) {
    case 1:
        fillSiteBoxes(EdNumCantiere_VER, EdRagSoc_VER);
        Numero_VER->clear();
        DataDal_VER->setDate(QDate(year, 1, 1));
        DataAl_VER->setDate(QDate(year, 12, 31));
        // All four status boxes start checked, so the first load of the report list excludes no
        // state.
        for (QCheckBox *c : {CBFatturati, CBDaFatturare, CBEmessi, CBDaEmettere})
            c->setChecked(true);
        DBGridVerbali->setFocus();
        loadReports();
        // Prices are chosen after the list is loaded; the radio button is only read by
        // reportOptions when printing, so this order does not change what is loaded.
        RBPrezzi->setChecked(true);
        break;
    case 2:
        fillSiteBoxes(EdNumCantiere_DOC, EdRagSoc_DOC);
        DataDal_DOC->setDate(QDate(year, 1, 1));
        DataAl_DOC->setDate(QDate(year, 12, 31));
        loadDocuments();
        break;
    case 3: {
        fillSiteBoxes(EdNumCantiere_RIC, EdRagSoc_RIC);
        // The search starts across all sites, so the site boxes are filled but disabled until
        // "only this site" is chosen.
        CBSoloCantiere->setChecked(false);
        EdNumCantiere_RIC->setEnabled(false);
        EdRagSoc_RIC->setEnabled(false);
        // The month comes from today's date but the year from the working year, so the range is
        // this month of the working year.
        const int month = platform::clock().today().month();
        StatDal->setDate(QDate(year, month, 1));
        // The last day comes from the month's length, so February of a leap year ends on the 29th.
        StatAL->setDate(QDate(year, month, QDate(year, month, 1).daysInMonth()));
        OrdCantiere_RIC->setChecked(true);
        EdArticolo->clear();
        CBCategoria->clear();
        // Only "Tutte" is offered here; the real categories are loaded by eventFilter when the box
        // takes focus.
        CBCategoria->addItem(QStringLiteral("Tutte"));
        CBCercaCategoria->setChecked(false);
        break;
    }
    default:
        break;
    }
}

// Shared base for both lists: only the site code is set, from the current site row; with no row
// the site field keeps its default.
SiteDocumentsFilter TWNewCantieri::reportFilter() const
{
    SiteDocumentsFilter f;
    engine::Table &sites = *dati().TCantieri;
    if (sites.isActive() && !sites.isEmpty())
        f.site = sites.fieldByName(QStringLiteral("CCOMMESSA")).asString();
    return f;
}

// Reads every filter on the reports page into the filter, reloads m_reports, then orders the grid
// by number or by the other ordering according to OrdNumero_VER.
void TWNewCantieri::loadReports()
{
    SiteDocumentsFilter f = reportFilter();
    f.from = DataDal_VER->date();
    f.to = DataAl_VER->date();
    f.number = Numero_VER->text();
    f.delivered = CBEmessi->isChecked();
    f.toDeliver = CBDaEmettere->isChecked();
    f.invoiced = CBFatturati->isChecked();
    f.toInvoice = CBDaFatturare->isChecked();
    LoadSiteDocuments(dati(), *m_reports, f);
    orderList(m_reports.get(), DBGridVerbali, OrdNumero_VER->isChecked());
}

void TWNewCantieri::loadDocuments()
{
    SiteDocumentsFilter f = reportFilter();
    // The documents page lists every document of the site, not only reports, and has no number or
    // status filters.
    f.reportsOnly = false;
    f.from = DataDal_DOC->date();
    f.to = DataAl_DOC->date();
    LoadSiteDocuments(dati(), *m_documents, f);
    orderList(m_documents.get(), DBGridDocumenti, OrdNumero_DOC->isChecked());
}

void TWNewCantieri::AggiornaVerbaliClick()
{
    loadReports();
}

void TWNewCantieri::AggiornaDocumentiClick()
{
    loadDocuments();
}

// Reorders the rows already loaded without reading them again.
void TWNewCantieri::OrdinamentoVerbaliClick()
{
    orderList(m_reports.get(), DBGridVerbali, OrdNumero_VER->isChecked());
}

void TWNewCantieri::OrdinamentoDocumentiClick()
{
    orderList(m_documents.get(), DBGridDocumenti, OrdNumero_DOC->isChecked());
}

// Works on the list's current row, so callers must move to the wanted row first, as eventFilter
// does.
void TWNewCantieri::showLines(engine::MemTable *list)
{
    if (!list->isActive() || list->isEmpty())
        return;
    TWShowDettaglioDE viewer(dati(), this);
    // NUMERO is read as a float and truncated to a whole number for the viewer.
    viewer.DocumentNumber = qint64(list->fieldByName(QStringLiteral("NUMERO")).asFloat());
    // A row with DOC "DDT" and NUMDOC " 12" gives the caption "Dettaglio DDT N. 12".
    viewer.WindowCaption = QStringLiteral("Dettaglio ") + list->fieldByName(QStringLiteral("DOC")).asString()
                         + QStringLiteral(" N. ") + list->fieldByName(QStringLiteral("NUMDOC")).asString().trimmed();
    m_commands.host().run(viewer);
}

void TWNewCantieri::VerbaliDblClick()
{
    showLines(m_reports.get());
}

void TWNewCantieri::DocumentiDblClick()
{
    showLines(m_documents.get());
}

// Changes the stored report first, and only after that succeeds mirrors the flag into the
// in-memory row of the list.
void TWNewCantieri::SetFlag(const QString &field, bool value)
{
    engine::MemTable &list = *m_reports;
    if (!list.isActive() || list.isEmpty())
        return;
    const qint64 numero = qint64(list.fieldByName(QStringLiteral("NUMERO")).asFloat());
    if (!SetDocumentFlag(dati(), numero, field, value)) {
        // The list keeps showing what is stored.
        reportFailure(QStringLiteral("Impossibile modificare il verbale."));
        return;
    }
    try {
        list.edit();
        list.fieldByName(field).setValue(value);
        list.post();
    } catch (const std::exception &) {
        if (list.isEditing())
            list.cancel();
    }
    // Repaints the grid so that the changed flag shows at once.
    DBGridVerbali->viewport()->update();
}

QList<qint64> TWNewCantieri::SelectedReports() const
{
    QList<int> rows;
    for (const QModelIndex &i : DBGridVerbali->selectionModel()->selectedRows())
        rows << i.row();
    // Sorting makes the numbers follow the grid's row order, whatever order the rows were selected
    // in.
    std::sort(rows.begin(), rows.end());
    QList<qint64> out;
    engine::MemTable &list = *m_reports;
    const int field = list.fieldByName(QStringLiteral("NUMERO")).index();
    for (int row : rows)
        if (const engine::Record *r = list.recordAt(row + 1))
            out << qint64(r->values[size_t(field)].toDouble());
    return out;
}

// Sends the selected reports of the current site to an export of the given kind; with no open site
// row nothing happens.
void TWNewCantieri::exportTo(const QString &kind)
{
    engine::Table &sites = *dati().TCantieri;
    if (!sites.isActive() || sites.isEmpty())
        return;
    ExportedSite site;
    site.code = sites.fieldByName(QStringLiteral("CCOMMESSA")).asString();
    site.description = sites.fieldByName(QStringLiteral("DCOMMESSA")).asString();
    site.customer = sites.fieldByName(QStringLiteral("FILIDESTDOC")).asString();
    site.destination = sites.fieldByName(QStringLiteral("FILIDESTMERCE")).asString();
    try {
        ExportReports(m_commands, site, SelectedReports(), kind);
    } catch (const engine::AbortException &) {
    } catch (const std::exception &e) {
        reportFailure(QString::fromUtf8(e.what()));
    }
    // The list is reloaded even after a failure, so it shows whatever the export managed to store.
    loadReports();
}

void TWNewCantieri::EsportaDDTClick()
{
    exportTo(QStringLiteral("DDT"));
}

void TWNewCantieri::EsportaFatturaClick()
{
    exportTo(QStringLiteral("Fattura"));
}

void TWNewCantieri::StampaBuonoClick()
{
    engine::Table &sites = *dati().TCantieri;
    if (!sites.isActive() || sites.isEmpty())
        return;
    VoucherSite site;
    // The voucher is addressed with the site's name and the second address fields (INDIRIZZO2,
    // CAP2, CITTA2, PROV2).
    auto text = [&](const char *f) { return sites.fieldByName(QLatin1String(f)).asString(); };
    site.addressee = text("RAGSOC1");
    site.address = text("INDIRIZZO2");
    site.postcode = text("CAP2");
    site.town = text("CITTA2");
    site.province = text("PROV2");
    TWStampaBuono voucher(site, m_commands.main().session().DirPrg(), ShippedFolder, m_dialogs,
                          m_commands.host().ui(), this);
    m_dialogs.runModal(voucher);
}

// ---- the search page ------------------------------------------------------------

void TWNewCantieri::ArticoloClick()
{
    // Lookup over the price-list table, searched by CODICE or by DESCRIZION and starting from the
    // typed code; its card factory lets it open a product card.
    core::TDati &d = dati();
    shell::Lookup l;
    l.caption = QStringLiteral("Articoli di magazzino");
    l.table = d.Listini;
    l.keyIndex = l.keyField = QStringLiteral("CODICE");
    l.keyValue = EdArticolo->text();
    l.secondIndex = l.secondField = QStringLiteral("DESCRIZION");
    l.columns = {QStringLiteral("CODICE"), QStringLiteral("DESCRIZION")};
    l.titles = {QStringLiteral("Codice"), QStringLiteral("Descrizione")};
    l.results = {QStringLiteral("CODICE")};
    catalog::CatalogHost &host = *m_catalog;
    l.card = [&host](QWidget *parent) { return new catalog::TFNProdotto(host, parent); };
    const auto v = shell::RunLookup(l, m_commands.host().ui(), this, m_commands.host().runModal, &d);
    // A cancelled lookup or an empty result leaves the typed code unchanged.
    if (v && !v->isEmpty())
        EdArticolo->setText(v->first().toString());
}

void TWNewCantieri::LoadCategories()
{
    // "Tutte" and the categories of the internal articles; the choice stays
    // when the category is still there.
    const QString current = CBCategoria->currentText();
    engine::SqlStatement st(QStringLiteral("Select CATEGORIA from CATEG where LISTINO="));
    // The value is added through the statement rather than pasted into the text, so the statement
    // writes it out itself.
    st.value(QString()).add(QStringLiteral(" order by CATEGORIA"));
    engine::MemTable rows(dati().database());
    rows.setObjectName(QStringLiteral("CategorieCantieri"));
    QStringList categories{QStringLiteral("Tutte")};
    bool loaded = false;
    try {
        loaded = dati().OpenSql(st.serverText(), &rows, true);
        // If OpenSql succeeds but leaves the table closed, it is opened here before reading.
        if (loaded && !rows.isActive())
            rows.open();
        if (loaded)
            for (rows.first(); !rows.eof(); rows.next())
                categories << rows.fieldByName(QStringLiteral("CATEGORIA")).asString().trimmed();
    } catch (const std::exception &) {
        loaded = false;
    }
    // On failure the box keeps its previous items.
    if (!loaded) {
        reportFailure(QStringLiteral("Impossibile caricare la scelta autom. delle categorie."));
        return;
    }
    // Blocks the box's signals so that clearing and refilling it does not report selection
    // changes.
    const QSignalBlocker block(CBCategoria);
    CBCategoria->clear();
    CBCategoria->addItems(categories);
    // If the previous choice is no longer listed, indexOf gives -1 and the box falls back to row
    // 0, "Tutte".
    CBCategoria->setCurrentIndex(std::max(0, int(categories.indexOf(current))));
}

SitePrintouts::ReportOptions TWNewCantieri::reportOptions() const
{
    SitePrintouts::ReportOptions o;
    // Costs when RBCosti is checked, otherwise prices.
    o.costs = RBCosti->isChecked();
    o.includeReferences = CBIncludiRif->isChecked();
    o.showCodes = CBMostraCodici->isChecked();
    // The dates are passed as the text shown in the boxes, for printing.
    o.fromText = DataDal_VER->text();
    o.toText = DataAl_VER->text();
    return o;
}

SitePrintouts::SearchOptions TWNewCantieri::searchOptions() const
{
    SitePrintouts::SearchOptions o;
    o.onlySite = CBSoloCantiere->isChecked();
    engine::Table &sites = *dati().TCantieri;
    if (sites.isActive() && !sites.isEmpty()) {
        // Site number and code come from the current site row, while the name comes from the edit
        // box.
        o.siteNumber = int(sites.fieldByName(QStringLiteral("NUMERO")).asInteger());
        o.siteCode = sites.fieldByName(QStringLiteral("CCOMMESSA")).asString().trimmed();
    }
    o.siteName = EdRagSoc_RIC->text().trimmed();
    o.byCategory = CBCercaCategoria->isChecked();
    o.category = CBCategoria->currentText();
    o.articleCode = EdArticolo->text();
    o.from = StatDal->date();
    o.to = StatAL->date();
    // Date order wins over article order; with neither checked, rows are ordered by site.
    o.order = OrdData_RIC->isChecked()       ? SitePrintouts::SearchOrder::ReportDate
            : OrdArticolo_RIC->isChecked() ? SitePrintouts::SearchOrder::ArticleReport
                                           : SitePrintouts::SearchOrder::SiteReport;
    return o;
}

bool TWNewCantieri::eventFilter(QObject *watched, QEvent *event)
{
    // The categories are read again each time the box takes focus, so it follows changes made
    // elsewhere.
    if (watched == CBCategoria && event->type() == QEvent::FocusIn)
        LoadCategories();
    // A double click on a row shows its lines.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (ui::DBGrid *grid : {DBGridVerbali, DBGridDocumenti}) {
            if (watched != grid->viewport())
                continue;
            // The row under the pointer becomes current before the handler runs, because showLines
            // reads the current row.
            const QModelIndex at = grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            if (at.isValid()) {
                grid->datasetModel()->moveToRow(at.row());
                grid == DBGridVerbali ? VerbaliDblClick() : DocumentiDblClick();
            }
            // Any double click on a grid's viewport is consumed, even one on empty space, which
            // does nothing.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace worksites
