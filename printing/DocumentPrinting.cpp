/*
 * Prints the open document, one stored document, or a batch of stored documents. PrintDocument
 * runs the steps. It may first ask for missing address data and for a recalculation. It then
 * builds the print copies, finds the print module for the customer and type, and sends the output
 * one of three ways: a library module, a TFStampaDoc template form, or a text layout printed from
 * the Test01 and Dett01 copies. Stored documents first pass storedRefusal, and only those without
 * a refusal message print. PrintBatch filters its list this way and hands the remaining numbers to
 * one template form.
 */
#include "printing/DocumentPrinting.h"

#include "core/Dati.h"
#include "core/DocumentFigures.h"
#include "core/DocumentStore.h"
#include "core/WorkingCopy.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"
#include "printing/PrintDispatch.h"
#include "printing/TextLayoutPrinting.h"
#include "printing/TFRNotaMateriale.h"
#include "printing/TFStampaDoc.h"
#include "reports/ReportDialogs.h"

namespace printing {

DocumentPrinting::DocumentPrinting(PrintServices services) : m_services(std::move(services)) {}

QString DocumentPrinting::typeDescription(const QString &type) const
{
    // An unknown type code finds no row, so the description is an empty string.
    engine::Database &db = m_services.dati->database();
    return db
        .scalar(QStringLiteral("SELECT DESCRIZION FROM %1 WHERE DOC = ?")
                    .arg(db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))),
                {type})
        .toString();
}

// An empty result means the document may print. This is also the result when the number is not
// found or when FiguresReachMoney is false for its type. The LEFT JOIN keeps the document even
// without a row in DOC00.
QString DocumentPrinting::storedRefusal(qint64 numero) const
{
    engine::Database &db = m_services.dati->database();
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT D.TIPODOC, D.NUMDOC, D.DATA, D.CALCOLATO, T.SCADENZE, T.CAUS_CONT FROM %1 D "
                       "LEFT JOIN %2 T ON T.DOC = D.TIPODOC WHERE D.NUMERO = ?1 LIMIT 1")
            .arg(db.qualifiedName(db.table(QStringLiteral("doct00.DBF"))),
                 db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))));
    st.bind(1, numero);
    if (!st.next() || !core::FiguresReachMoney(st.textValue(4), st.textValue(5)))
        return {};
    // DATA is read from its first ten characters as an ISO date (yyyy-MM-dd) and shown as
    // dd/MM/yyyy in the document's name.
    const QDate date = QDate::fromString(st.textValue(2).left(10), Qt::ISODate);
    // The name reads "<type description> n. <NUMDOC> del <dd/MM/yyyy>", and FiguresRefusal builds
    // the message around it.
    const QString name = typeDescription(st.textValue(0)).trimmed() + QStringLiteral(" n. ") + st.textValue(1).trimmed()
                         + QStringLiteral(" del ") + date.toString(QStringLiteral("dd/MM/yyyy"));
    return core::FiguresRefusal(st.value(3), name);
}

void AskRecalculation(platform::IUserInteraction *ui, bool calculated, const std::function<bool()> &isDocumentReadOnly,
                      const std::function<void()> &recalcDialog)
{
    // Nothing is asked when the document is already calculated or when there is no ui. An unset
    // isDocumentReadOnly counts as writable, and an unset recalcDialog makes a yes do nothing.
    if (calculated || !ui)
        return;
    if (!ui->askYesNo(QStringLiteral("Documento non calcolato.  Vuoi eseguire il ricalcolo ora?")))
        return;
    if (isDocumentReadOnly && isDocumentReadOnly()) {
        ui->showWarning(QStringLiteral("Impossibile ricalcolare il documento."));
        return;
    }
    if (recalcDialog)
        recalcDialog();
}

void DocumentPrinting::askRecalculation()
{
    AskRecalculation(m_services.ui, m_services.flag("Calcolato"), m_services.isDocumentReadOnly,
                     m_services.recalcDialog);
}

void DocumentPrinting::showForm(TFStampaDoc &form)
{
    if (showReportForm)
        showReportForm(form);
    else
        m_services.dialogs->runModal(form);
}

void DocumentPrinting::PrintDocument(engine::Dataset &header, engine::Dataset &lines, bool print,
                                     bool askRecalc, bool askHeader)
{
    platform::IUserInteraction *ui = m_services.ui;
    core::TDati &dati = *m_services.dati;
    // 1. A document without address data: the header form first.
    if (askHeader && m_services.store && ui && !m_services.store->HeaderHasAddress() &&
        ui->askYesNo(QStringLiteral("Documento senza anagrafica.  Vuoi inserirla ora?")) && m_services.editHeader) {
        if (m_services.editHeader()) {
            // After a successful header edit, the header's LISTINO is passed to SetLisCli.
            const engine::Field *listino = header.findField(QStringLiteral("LISTINO"));
            if (listino)
                dati.SetLisCli(listino->asString());
        }
    }
    // 2. A document that is not calculated: the recalculation.
    if (askRecalc)
        askRecalculation();
    // 3-5. The print copies. The open document's working lines print with
    // the totals a recalculation computed for them, saved or not.
    const bool working = &lines == m_services.tmp->Documento;
    BuildPrintCopies(*m_services.tmp, header, lines,
                     working ? dati.workingTotals().For(header) : core::WorkingTotals::Values{});
    if (!print)
        return;
    // 6. The output.
    const engine::Field *cli = header.findField(QStringLiteral("CODCLI"));
    const engine::Field *tipo = header.findField(QStringLiteral("TIPODOC"));
    const QString type = tipo ? tipo->asString() : QString();
    // A missing CODCLI or TIPODOC field is passed as an empty string.
    const PrintModule module = FindPrintModule(dati, cli ? cli->asString() : QString(), type);
    if (!module.found) {
        if (ui)
            ui->showWarning(QStringLiteral("Tipo riferimento non presente."));
        return;
    }
    const QString dirPrg = m_services.text("DirPrg");
    switch (OutputKindOf(module)) {
    case OutputKind::Library:
        RunPrintModule(module.file, dirPrg, ui);
        break;
    case OutputKind::Template: {
        TFStampaDoc form(m_services);
        form.ReportFile = ResolveOutputFile(module.file, dirPrg, m_services.shippedFolder);
        form.TypeCode = type;
        form.TypeDescription = typeDescription(type);
        // The open document whose lines changed since its totals were
        // calculated prints as a draft, marked so where its type is named.
        if (working) {
            // Draft follows a missing "Calcolato" flag and Unsaved the "Modificato" flag; both are
            // set only for the working lines.
            form.Draft = !m_services.flag("Calcolato");
            form.Unsaved = m_services.flag("Modificato");
            if (form.Draft)
                form.TypeDescription = QStringLiteral("BOZZA - ") + form.TypeDescription;
        }
        showForm(form);
        break;
    }
    case OutputKind::TextLayout: {
        const QString layout = ResolveOutputFile(module.file, dirPrg, m_services.shippedFolder);
        // When printTextLayout is set, it replaces the built-in text-layout printing entirely.
        if (m_services.printTextLayout) {
            m_services.printTextLayout(layout);
            break;
        }
        // The print copies are what the layout prints; those opened here are
        // closed again, also when printing fails.
        core::TDatiTmp &tmp = *m_services.tmp;
        // Only copies that were closed beforehand are opened here and closed again; copies already
        // open stay open.
        const bool openHeader = !tmp.Test01->isActive(), openLines = !tmp.Dett01->isActive();
        const auto closeCopies = [&] {
            if (openHeader)
                tmp.Test01->close();
            if (openLines)
                tmp.Dett01->close();
        };
        try {
            if (openHeader)
                tmp.Test01->open();
            if (openLines)
                tmp.Dett01->open();
            PrintPrnDocument(layout, *tmp.Test01, *tmp.Dett01, *m_services.dialogs, ui, m_services.parent);
        } catch (...) {
            closeCopies();
            // The exception is rethrown after the copies opened here are closed.
            throw;
        }
        closeCopies();
        break;
    }
    case OutputKind::None:
        if (ui)
            ui->showWarning(QStringLiteral("Modulo di stampa %1 sconosciuto: il documento non viene stampato.")
                                .arg(module.file));
        break;
    }
}

void DocumentPrinting::FileStampaDocumentoExecute()
{
    core::TDati &dati = *m_services.dati;
    core::TDatiTmp &tmp = *m_services.tmp;
    // The open document uses DocT00 with the working lines, so every question is allowed and the
    // working totals apply.
    PrintDocument(*dati.DocT00, *tmp.Documento, true, true, true);
}

void DocumentPrinting::PrintStoredDocument(qint64 numero)
{
    core::TDati &dati = *m_services.dati;
    core::TDatiTmp &tmp = *m_services.tmp;
    // A stored invoice is printed with the totals its header holds: only
    // while they are those of its lines. The open document's print asks
    // for the recalculation instead.
    const QString refusal = storedRefusal(numero);
    if (!refusal.isEmpty()) {
        if (m_services.ui)
            m_services.ui->showWarning(refusal + QStringLiteral("\nIl documento non viene stampato."));
        return;
    }
    const QString n = QString::number(numero);
    // If the header fails to open, printing stops; if the lines fail to open, the header is closed
    // first.
    if (!dati.OpenSql(QStringLiteral("select * from doct00 where NUMERO=") + n, tmp.QT, true))
        return;
    if (!dati.OpenSql(QStringLiteral("select * from docd00 where NUMERO=") + n + QStringLiteral(" ORDER BY RIGA"),
                      tmp.QD, true)) {
        tmp.QT->close();
        return;
    }
    // No header or recalculation questions are asked for a stored document; its header totals are
    // printed as stored.
    PrintDocument(*tmp.QT, *tmp.QD, true, false, false);
    tmp.QT->close();
    tmp.QD->close();
}

void DocumentPrinting::PrintBatch(const QList<qint64> &chosen, const QString &type)
{
    const QList<qint64> numbers = Printable(chosen);
    if (numbers.isEmpty())
        return;
    // The module is looked up without a customer, and the form receives the document numbers
    // instead of print copies.
    const PrintModule module = FindPrintModule(*m_services.dati, QString(), type);
    TFStampaDoc form(m_services);
    form.ReportFile = ResolveOutputFile(module.file, m_services.text("DirPrg"), m_services.shippedFolder);
    form.DocumentNumbers = numbers;
    form.TypeCode = type;
    form.TypeDescription = typeDescription(type);
    showForm(form);
}

QList<qint64> DocumentPrinting::Printable(const QList<qint64> &chosen)
{
    QList<qint64> numbers;
    QStringList refused;
    for (qint64 numero : chosen) {
        const QString refusal = storedRefusal(numero);
        if (refusal.isEmpty())
            numbers << numero;
        else
            refused << refusal;
    }
    // All refused documents are reported in one warning, one line each, and the rest still print.
    if (!refused.isEmpty() && m_services.ui)
        m_services.ui->showWarning(QStringLiteral("Questi documenti non vengono stampati:\n")
                                   + refused.join(QLatin1Char('\n')));
    return numbers;
}

void DocumentPrinting::FileStampaNotaMaterialeExecute()
{
    // The material note also asks for the recalculation first, then runs its form modally.
    askRecalculation();
    TFRNotaMateriale form(m_services);
    m_services.dialogs->runModal(form);
}

} // namespace printing
