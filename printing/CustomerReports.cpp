/*
 * Three report forms built on DocumentReportForm read the documents of one type and year from
 * doct00, bind them to the grid and print them through the report wizard. TFTotCli reads into
 * QTotCli and narrows the rows by month with a dataset filter. TFConsCli reads into QImportazione
 * and, on print, merges the lines of the selected rows into the temporary Clip table. TFRepProvv
 * reads into QProvv and puts agent and month into the statement itself. Each FormShow sets the
 * working year, resets the choices and runs the query; each FormHide closes the dataset its form
 * used in the shared data module.
 */
#include "printing/CustomerReports.h"

#include "core/Dati.h"
#include "core/DocumentStore.h"
#include "core/WorkingCopy.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/SqlStatement.h"
#include "platform/UserInteraction.h"
#include "ui/DatasetGrid.h"
#include "ui/FormUtil.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSpinBox>

namespace printing {

namespace {

// "Select * from doct00 where TipoDoc="FA" And Anno="2005"" with the values
// rendered by the one quoting helper.
engine::SqlStatement documentsOf(const QString &fields, const QString &type, const QString &year)
{
    // Type and year go through value(), not through text concatenation, so they are quoted by
    // SqlStatement rather than pasted in raw.
    engine::SqlStatement s(QStringLiteral("Select ") + fields + QStringLiteral(" from doct00 where TipoDoc="));
    s.value(type).add(QStringLiteral(" And Anno=")).value(year);
    return s;
}

int workingYear(const PrintServices &s)
{
    // The workingYear callback may be unset. An unset, non-numeric or pre-1901 value falls back to
    // the current year: "" gives 0, which falls back, while "2005" gives 2005.
    const int y = s.workingYear ? s.workingYear().toInt() : 0;
    return y > 1900 ? y : QDate::currentDate().year();
}

} // namespace

// --- TFTotCli ------------------------------------------------------------------------

TFTotCli::TFTotCli(PrintServices services, const QString &typeCode, const QString &typeCaption, QWidget *parent)
    : DocumentReportForm(std::move(services), typeCode, typeCaption, true, false, parent)
{
    setObjectName(QStringLiteral("TFTotCli"));
}

QString TFTotCli::Statement() const
{
    // For type FA, year 2005 and customer C01, this reads "Select * from doct00 where TipoDoc=FA
    // And Anno=2005 And CodCli=C01 Order by CodCli,Anno,Numdoc", with the values quoted.
    engine::SqlStatement s = documentsOf(QStringLiteral("*"), TypeCode, year());
    // An empty code leaves the customer out of the condition, so every customer's documents are
    // read.
    if (!code().isEmpty())
        s.add(QStringLiteral(" And CodCli=")).value(code());
    s.add(QStringLiteral(" Order by CodCli,Anno,Numdoc"));
    return s.serverText();
}

void TFTotCli::setMonthFilter()
{
    core::TDati &dati = *m_services.dati;
    // The month goes to the data module with setPMese. The filter is then switched off and on, so
    // that it is applied again with the new month even when it was already on.
    dati.setPMese(month());
    dati.QTotCli->setFiltered(false);
    dati.QTotCli->setFiltered(true);
}

void TFTotCli::RunQuery()
{
    core::TDati &dati = *m_services.dati;
    // The filter is dropped before the dataset is reopened, so the reload reads every row of the
    // statement; setMonthFilter then narrows it again.
    dati.QTotCli->setFiltered(false);
    dati.QTotCli->close();
    dati.OpenSql(Statement(), dati.QTotCli, true);
    setMonthFilter();
    // Field names and captions pair up by position, so both lists must keep the same length and
    // order.
    bindGrid(dati.QTotCli,
             {QStringLiteral("ANNO"), QStringLiteral("NUMDOC"), QStringLiteral("DATA"), QStringLiteral("CODCLI"),
              QStringLiteral("RAGSOC"), QStringLiteral("VALUTA"), QStringLiteral("IMPONIBILE"), QStringLiteral("IVA"),
              QStringLiteral("TOTALE")},
             {QStringLiteral("Anno"), QStringLiteral("N. Doc."), QStringLiteral("Data Doc."),
              QStringLiteral("Codice C/F"), QStringLiteral("Ragione sociale"), QStringLiteral("Valuta"),
              QStringLiteral("Imponibile"), QStringLiteral("Iva"), QStringLiteral("Totale")});
}

void TFTotCli::FormShow()
{
    setWindowTitle(QStringLiteral("Apri documento : ") + TypeCaption);
    // The year is set before RunQuery because Statement reads year().
    Anno->setValue(workingYear(m_services));
    Codice->setCurrentIndex(0);
    Mese->setCurrentIndex(0);
    RunQuery();
    ui::FitFormHeight(this);
}

void TFTotCli::FormHide()
{
    core::TDati &dati = *m_services.dati;
    // QTotCli belongs to the shared data module, so it is left unfiltered as well as closed.
    dati.QTotCli->setFiltered(false);
    dati.QTotCli->close();
}

void TFTotCli::StampaClick()
{
    reports::TFWizReport::ShowDataSetReport(wizardContext(), *m_services.dati->QTotCli, QStringLiteral("_doct00.dbf"),
                                            QStringLiteral("Stampa_Totale_Clienti"));
    accept();
}

// --- TFConsCli -----------------------------------------------------------------------

TFConsCli::TFConsCli(PrintServices services, const QString &typeCode, const QString &typeCaption, QWidget *parent)
    : DocumentReportForm(std::move(services), typeCode, typeCaption, false, false, parent)
{
    setObjectName(QStringLiteral("TFConsCli"));
    // Row-wise extended selection lets several documents be picked for one merged print.
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PopupMenu->addSeparator();
    SelezionaTutto = PopupMenu->addAction(QStringLiteral("Seleziona &tutto"));
    SelezionaTutto->setObjectName(QStringLiteral("SelezionaTutto"));
    SelezionaTutto->setCheckable(true);
    // Checking the menu item selects every row and unchecking clears the selection; the check mark
    // itself does not follow selections made by hand.
    connect(SelezionaTutto, &QAction::toggled, this, [this](bool on) { on ? Grid->selectAll() : Grid->clearSelection(); });
}

QString TFConsCli::Statement() const
{
    engine::SqlStatement s = documentsOf(QStringLiteral("*"), TypeCode, year());
    if (!code().isEmpty())
        s.add(QStringLiteral(" And CodCli=")).value(code());
    s.add(QStringLiteral(" Order by Anno,Data,Numdoc"));
    return s.serverText();
}

void TFConsCli::RunQuery()
{
    core::TDati &dati = *m_services.dati;
    dati.QImportazione->close();
    // QImportazione is closed first, so each run reads afresh for the current year and customer.
    dati.OpenSql(Statement(), dati.QImportazione, true);
    bindGrid(dati.QImportazione,
             {QStringLiteral("ANNO"), QStringLiteral("NUMDOC"), QStringLiteral("DATA"), QStringLiteral("CODCLI"),
              QStringLiteral("RAGSOC"), QStringLiteral("NOTE")},
             {QStringLiteral("Anno"), QStringLiteral("N. Doc."), QStringLiteral("Data Doc."),
              QStringLiteral("Codice C/F"), QStringLiteral("Ragione sociale"), QStringLiteral("Note")});
}

void TFConsCli::FormShow()
{
    setWindowTitle(QStringLiteral("Consegnato al cliente del documento : ") + TypeCaption);
    Anno->setValue(workingYear(m_services));
    Codice->setCurrentIndex(0);
    RunQuery();
    ui::FitFormHeight(this);
}

void TFConsCli::FormHide()
{
    m_services.dati->QImportazione->close();
}

QList<qint64> TFConsCli::SelectedNumbers() const
{
    QList<qint64> out;
    engine::MemTable *t = m_services.dati->QImportazione;
    // The result is an empty list when the dataset is closed or the grid has no selection model.
    if (!t->isActive() || !Grid->selectionModel())
        return out;
    QList<int> rows;
    for (const QModelIndex &i : Grid->selectionModel()->selectedRows())
        rows << i.row();
    // Sorting the rows makes the numbers follow the grid's order, not the order in which rows were
    // clicked.
    std::sort(rows.begin(), rows.end());
    // The column index is -1 when NUMERO is missing; no number is then collected and the print
    // does nothing.
    const int numero = t->findField(QStringLiteral("NUMERO")) ? t->findField(QStringLiteral("NUMERO"))->index() : -1;
    for (int r : rows)
        if (const engine::Record *rec = t->recordAt(r + 1); rec && numero >= 0)
            out << rec->values[size_t(numero)].toLongLong();
    return out;
}

void TFConsCli::MergeDocuments(const QList<qint64> &numbers)
{
    core::TDati &dati = *m_services.dati;
    core::TDatiTmp &tmp = *m_services.tmp;
    engine::Database &db = dati.database();
    // Clip is opened if needed and emptied, so the print holds only the lines of this selection.
    if (!tmp.Clip->isActive())
        tmp.Clip->open();
    tmp.Clip->emptyTable();
    // The stored lines are read with queries; the open document's header lock
    // is never released.
    engine::Query header(db), lines(db);
    // Both queries are prepared once and re-run with a new pNumero for each document; each is
    // closed before the next run.
    header.setSql(QStringLiteral("select NUMERO from doct00 where NUMERO=:pNumero"));
    lines.setSql(QStringLiteral("select * from docd00 where NUMERO=:pNumero order by RIGA"));
    for (qint64 n : numbers) {
        header.setParam(QStringLiteral("pNumero"), n);
        header.open();
        const bool found = !header.isEmpty();
        header.close();
        // A number missing from doct00 gets its own warning and is skipped, while the others are
        // still merged.
        if (!found) {
            if (m_services.ui)
                m_services.ui->showWarning(QStringLiteral("Documento non trovato."));
            continue;
        }
        lines.setParam(QStringLiteral("pNumero"), n);
        // The lines arrive in RIGA order before they are merged.
        lines.open();
        tmp.MergeIntoClip(lines, false);
        lines.close();
    }
}

void TFConsCli::StampaClick()
{
    const QList<qint64> numbers = SelectedNumbers();
    // With nothing selected the form stays open and nothing prints.
    if (numbers.isEmpty())
        return;
    MergeDocuments(numbers);
    core::TDatiTmp &tmp = *m_services.tmp;
    // Clip is rewound for the report and closed afterwards, so no merged lines stay open between
    // prints.
    tmp.Clip->first();
    reports::TFWizReport::ShowDataSetReport(wizardContext(), *tmp.Clip, QStringLiteral("_docd00.dbf"),
                                            QStringLiteral("Consegnato_clienti"));
    tmp.Clip->close();
    accept();
}

// --- TFRepProvv ----------------------------------------------------------------------

TFRepProvv::TFRepProvv(PrintServices services, const QString &typeCode, const QString &typeCaption,
                       QWidget *parent)
    : DocumentReportForm(std::move(services), typeCode, typeCaption, true, true, parent)
{
    setObjectName(QStringLiteral("TFRepProvv"));
}

QString TFRepProvv::Statement() const
{
    engine::SqlStatement s = documentsOf(
        QStringLiteral("ANNO,NUMDOC,TIPODOC,NUMERO,DATA,CODCLI,RAGSOC,NETTOMERCE,CODAGE,AGENTE,PROVV,VALUTA"),
        TypeCode, year());
    if (!code().isEmpty())
        s.add(QStringLiteral(" And CodAge=")).value(code());
    // Here the month is part of the statement: month 0 reads the whole year, while month 3 adds
    // "And Extract(month from data)=3".
    if (month() > 0)
        s.add(QStringLiteral(" And Extract(month from data)=")).value(month());
    s.add(QStringLiteral(" Order by CodAge,Anno,Numdoc"));
    return s.serverText();
}

void TFRepProvv::RunQuery()
{
    core::TDati &dati = *m_services.dati;
    dati.QProvv->close();
    // QProvv is reopened for every run, with the agent and month chosen at that moment.
    dati.OpenSql(Statement(), dati.QProvv, false);
    bindGrid(dati.QProvv,
             {QStringLiteral("ANNO"), QStringLiteral("NUMDOC"), QStringLiteral("DATA"), QStringLiteral("RAGSOC"),
              QStringLiteral("AGENTE"), QStringLiteral("NETTOMERCE"), QStringLiteral("PROVV"),
              QStringLiteral("VALUTA"), QStringLiteral("CALCPROVV")},
             {QStringLiteral("Anno"), QStringLiteral("N. Doc."), QStringLiteral("Data Doc."),
              QStringLiteral("Ragione sociale"), QStringLiteral("Agente"), QStringLiteral("Merce"),
              QStringLiteral("%Provv"), QStringLiteral("Valuta"), QStringLiteral("Provv.")});
}

void TFRepProvv::FormShow()
{
    setWindowTitle(QStringLiteral("Apri documento : ") + TypeCaption);
    Anno->setValue(workingYear(m_services));
    Codice->setCurrentIndex(0);
    Mese->setCurrentIndex(0);
    RunQuery();
    ui::FitFormHeight(this);
}

void TFRepProvv::FormHide()
{
    m_services.dati->QProvv->close();
}

void TFRepProvv::StampaClick()
{
    // The report is built from QProvv as it was last read.
    reports::TFWizReport::ShowMemTableReport(wizardContext(), *m_services.dati->QProvv,
                                             QStringLiteral("_RepProvv.dbf"), QStringLiteral("Provvigioni"));
    accept();
}

} // namespace printing
