/*
 * A dialog that lists the lines of one stored document and appends the chosen ones to the open
 * document's working copy. On its first non-spontaneous show it loads the document's docd00 lines,
 * ordered by RIGA, into the host's shared QImpSel table. There it installs a filter that hides
 * lines already taken, either marked IMP or pending in the document store, and paints taken lines
 * green for when the filter is switched off. Importing converts each chosen line's prices from the
 * source header's currency and VAT inclusion to the open document's, and can register the line as
 * pending. On hide it detaches the grid, closes the table and puts back the filter it replaced.
 */
#include "documents/TFImpSel.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "core/VatInclusion.h"
#include "core/WorkingCopy.h"
#include "documents/Host.h"
#include "documents/WorkingLines.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/FormUtil.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace documents {

// m_lines refers to the host's QImpSel table, which other code also uses; the dialog owns only the
// DataSource that binds that table to the grid.
TFImpSel::TFImpSel(Host &host, QWidget *parent)
    : QDialog(parent), m_host(host), m_lines(host.dati().QImpSel), m_source(std::make_unique<engine::DataSource>())
{
    setObjectName(QStringLiteral("FImpSel"));
    setWindowTitle(QStringLiteral("Importazione selettiva righe documento"));
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setUserInteraction(m_host.ui());
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended row selection lets several lines be imported in one go; importLines reads exactly
    // the selected rows.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    BtnImporta = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&Importa"), this);
    BtnImporta->setObjectName(QStringLiteral("BtnImporta"));
    BtnImporta->setDefault(true);
    BtnAnnulla = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("&Annulla"), this);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    BtnAnnulla->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnImporta);
    buttons->addWidget(BtnAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The move actions act on m_lines directly, so they move the table's cursor, not the grid's
    // selection.
    ui::addMoveActions(PopupMenu1, m_lines,
                       {{"Primariga1", QStringLiteral("&Prima riga")},
                        {"Rigaprecedente1", QStringLiteral("Riga p&recedente")},
                        {"Rigasuccessiva1", QStringLiteral("Riga &successiva")},
                        {"Ultimariga1", QStringLiteral("&Ultima riga")}});
    PopupMenu1->addSeparator();
    SelezionaTutto = PopupMenu1->addAction(QStringLiteral("Seleziona &tutto"));
    SelezionaTutto->setObjectName(QStringLiteral("Selezionatutto1"));
    // Checkable, so the click handler can read the new state to select every row or to clear the
    // selection.
    SelezionaTutto->setCheckable(true);
    MostraImportati = PopupMenu1->addAction(QStringLiteral("&Mostra già importati"));
    MostraImportati->setObjectName(QStringLiteral("Mostragiaimportati1"));
    // When checked, the filter is switched off, so taken lines appear as well, painted green.
    MostraImportati->setCheckable(true);
    connect(SelezionaTutto, &QAction::triggered, this, &TFImpSel::SelezionaTuttoClick);
    connect(MostraImportati, &QAction::triggered, this, &TFImpSel::MostraImportatiClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    connect(BtnImporta, &QPushButton::clicked, this, &TFImpSel::BtnImportaClick);
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 400);
}

TFImpSel::~TFImpSel()
{
    // m_source is a member and is freed before QObject deletes the child grid, so the grid is
    // detached first, while the source still exists.
    DBGrid1->setDataSource(nullptr);
}

// A line already taken over: marked in the stored document, or taken by the
// open document and waiting for its save.
bool TFImpSel::taken(engine::Dataset &d) const
{
    // RIGA is read as a number, the same key TakeSourceLine registers lines with.
    return d.fieldByName(QStringLiteral("IMP")).asBoolean()
           || m_host.store().IsSourceLinePending(SourceNumero.toLongLong(), FieldNumber(d, "RIGA"));
}

int TFImpSel::Count() const
{
    return m_lines->isActive() ? m_lines->recordCount() : 0;
}

void TFImpSel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Setup runs once: spontaneous show events from the window system, and any later shows, skip
    // it.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    ui::FitFormHeight(this);
    setWindowTitle(QStringLiteral("Importazione righe documento : ") + SourceDescription);
    engine::SqlStatement st(QStringLiteral("Select * from docd00 "));
    st.add(QStringLiteral("where Numero=")).value(SourceNumero.toLongLong()).add(QStringLiteral(" "));
    st.add(QStringLiteral("Order by Riga"));
    // The shared table may still hold another query's rows, so it is closed before it is reused.
    if (m_lines->isActive())
        m_lines->close();
    // If the query fails, the dialog stays empty: no grid binding and no filter are set.
    if (!m_host.dati().OpenSql(st.serverText(), m_lines, true))
        return;
    if (!m_lines->isActive())
        m_lines->open();
    // Saved so that hideEvent can give the shared table back its earlier filter.
    m_previousFilter = m_lines->onFilterRecord;
    m_lines->onFilterRecord = [this](engine::Dataset &d) { return !taken(d); };
    m_lines->setFiltered(true);
    m_source->setDataset(m_lines);
    DBGrid1->setDataSource(m_source.get());
    DBGrid1->setColumns({QStringLiteral("RIGA"), QStringLiteral("CODFORN"), QStringLiteral("DESCRIZION"),
                         QStringLiteral("UM"), QStringLiteral("QTA"), QStringLiteral("PREZZO2"),
                         QStringLiteral("CCOMMESSA")},
                        {QStringLiteral("Riga"), QStringLiteral("Cod. Forn."), QStringLiteral("Descrizione"),
                         QStringLiteral("UM"), QStringLiteral("Qtà"), QStringLiteral("Tot. riga"),
                         QStringLiteral("Commessa")});
    DBGrid1->datasetModel()->setColumnLook(QStringLiteral("PREZZO2"), ui::DatasetModel::ColumnLook::Money);
    DBGrid1->fitColumns();
    ui::FitFormWidthToGrid(this, DBGrid1);
    const qint64 source = SourceNumero.toLongLong();
    // Only the background role is styled. It repeats taken() using the column values rather than
    // the dataset, so taken lines show green once the filter is off.
    DBGrid1->datasetModel()->setCellStyle(
        [this, source](const engine::Field &, const std::function<QVariant(const QString &)> &valueOf, int role,
                       bool) -> QVariant {
            if (role != Qt::BackgroundRole)
                return {};
            const bool imported = valueOf(QStringLiteral("IMP")).toBool()
                                  || m_host.store().IsSourceLinePending(source, valueOf(QStringLiteral("RIGA")).toDouble());
            return imported ? QColor(0, 255, 0) : QColor(Qt::white);
        });
}

void TFImpSel::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A spontaneous hide, such as a minimise, keeps the table open and the filter in place.
    if (event->spontaneous())
        return;
    // The grid is detached before the table closes, so it does not read a closed dataset.
    DBGrid1->setDataSource(nullptr);
    if (m_lines->isActive()) {
        m_lines->setFiltered(false);
        m_lines->close();
    }
    // When there was no earlier filter, this dialog's own filter stays installed, but filtering is
    // already off.
    if (m_previousFilter)
        m_lines->onFilterRecord = m_previousFilter;
}

void TFImpSel::SelezionaTuttoClick()
{
    if (SelezionaTutto->isChecked())
        DBGrid1->selectAll();
    else
        DBGrid1->clearSelection();
}

void TFImpSel::MostraImportatiClick()
{
    if (!m_lines->isActive())
        return;
    // Checked shows every line; unchecked hides those taken() reports.
    m_lines->setFiltered(!MostraImportati->isChecked());
}

void TFImpSel::BtnImportaClick()
{
    ui::runUserAction(m_host.ui(), [&] { importLines(); });
    accept();
}

void TFImpSel::importLines()
{
    // Without an open table or a selection model there is nothing to read, so no line is appended.
    if (!m_lines->isActive() || !DBGrid1->selectionModel())
        return;
    QList<int> rows;
    for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty())
        return;
    // Sorted so that lines are appended in grid order, not in the order they were clicked.
    std::sort(rows.begin(), rows.end());
    // The chosen lines' numbers, in list order, read before the working copy moves.
    QList<double> rigas;
    const int rigaAt = m_lines->fieldByName(QStringLiteral("RIGA")).index();
    for (int row : rows)
        if (const engine::Record *r = m_lines->recordAt(row + 1))
            rigas << r->values[size_t(rigaAt)].toDouble();

    core::TDati &dati = m_host.dati();
    core::TDatiTmp &tmp = m_host.tmp();
    core::DocumentSession &session = m_host.session();
    // The code relies on the caller leaving DocT00 positioned on the source document's header.
    engine::Table &header = *dati.DocT00; // on the source's header
    // A blank source currency is taken as EUR.
    const QString sourceCurrency = FieldText(header, "VALUTA").trimmed().isEmpty()
                                       ? QStringLiteral("EUR")
                                       : FieldText(header, "VALUTA").trimmed();
    // A non-blank job on the source header replaces every line's own job; otherwise each line
    // keeps its own (see the CCOMMESSA line below).
    const QString headerJob = FieldText(header, "CCOMMESSA");
    const bool targetVatInclusive = session.ScorporoIVA();
    const qint64 source = SourceNumero.toLongLong();
    engine::Table &working = *tmp.Documento;
    // The working copy's position before the import, so that the cursor can be put back once the
    // lines are appended.
    const engine::Bookmark mark = working.isActive() ? working.bookmark() : engine::Bookmark{};
    for (double riga : rigas) {
        // Each line is found again by its RIGA, because appending can move the table's cursor; a
        // line that can no longer be found is skipped.
        if (!m_lines->locate(QStringLiteral("RIGA"), {riga}))
            continue;
        engine::MemTable &l = *m_lines;
        const QString vat = FieldText(l, "IVA");
        // Line totals go through ConvertAmount and unit prices through ConvertPrice. Both then
        // have their VAT inclusion switched using the line's own VAT code, from SourceVatInclusive
        // to the open document's setting.
        auto convert = [&](double value, bool amount) {
            const double v = amount ? tmp.ConvertAmount(sourceCurrency, TargetCurrency, value, QStringLiteral("V"), 1)
                                    : tmp.ConvertPrice(sourceCurrency, TargetCurrency, value, QStringLiteral("V"), 1);
            return core::ConvertVatInclusion(dati.database(), vat, SourceVatInclusive, targetVatInclusive, v);
        };
        AppendWorkingLine(tmp, session, [&](engine::Dataset &d) {
            // Only fields the source table actually has are copied, and they are copied as they
            // are, with no conversion.
            for (const char *n : {"CODART", "CODARTF", "CODFORN", "DESCRIZION", "UM", "QTA", "RICEXT", "SCOEXT",
                                  "SCONTO1", "RICARICO", "IVA", "FIX", "NPEZZI", "LISTEST", "LISTINO"})
                if (const engine::Field *f = l.findField(QLatin1String(n)))
                    SetField(d, n, f->value());
            // The new line starts as not imported, so it can itself be taken over later.
            SetField(d, "IMP", false);
            const double price1 = convert(FieldNumber(l, "PREZZO1"), false);
            SetField(d, "PREZZO", convert(FieldNumber(l, "PREZZO"), false));
            SetField(d, "PREZZO1", price1);
            SetField(d, "PREZZO2", convert(FieldNumber(l, "PREZZO2"), true));
            SetField(d, "CCOMMESSA", headerJob.trimmed().isEmpty() ? FieldText(l, "CCOMMESSA") : headerJob);
            SetField(d, "NOTE", FieldText(l, "NOTE"));
            const QString csp = FieldText(l, "CSP");
            // When the source line's CSP equals SourceCounterAccount, it is not copied, and the
            // new line keeps whatever CSP it already holds.
            if (csp.trimmed() != SourceCounterAccount.trimmed())
                SetField(d, "CSP", csp);
            // The unit cost is the source line's, in the open document's currency
            // (a cost equal to the selling price would show no margin).
            SetField(d, "COSTUNI", tmp.ConvertPrice(sourceCurrency, TargetCurrency, FieldNumber(l, "COSTUNI"),
                                                    QStringLiteral("V"), 1));
            // RAEE is copied without currency conversion, unlike the prices.
            SetField(d, "RAEE", FieldNumber(l, "RAEE"));
        });
        // Registering the line as pending makes taken() hide it the next time the list is loaded,
        // before the open document is saved.
        if (MarkImported)
            m_host.store().TakeSourceLine(source, riga);
    }
    // A bookmark that can no longer be reached is ignored, so the lines already appended stay even
    // when the cursor cannot go back.
    if (mark.valid) {
        try {
            working.gotoBookmark(mark);
        } catch (...) {
        }
    }
}

} // namespace documents
