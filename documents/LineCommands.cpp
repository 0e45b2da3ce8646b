/*
 * LineCommands ties the main window's line actions to its slots and runs each one's dialog against
 * the open document. Every slot first checks canChange(), then runs a form through Host::run so a
 * test can drive it. Afterwards it marks the session changed or refreshes the hypothetical total.
 * importDocuments installs a selective-import callback on the store for as long as the document
 * list is open. Exceptions thrown by a slot are caught in wire(): aborts are silent and other
 * std::exception errors become warnings.
 */
#include "documents/LineCommands.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "core/WorkingCopy.h"
#include "documents/DocumentCommands.h"
#include "documents/Host.h"
#include "documents/LineTools.h"
#include "documents/Pr4Import.h"
#include "documents/TFIns.h"
#include "documents/TFImpSel.h"
#include "documents/TFLTDoc.h"
#include "documents/TFormTipi.h"
#include "documents/WorkingLines.h"
#include "engine/Table.h"
#include "shell/TFTarvello.h"

#include <QAction>
#include <QFileInfo>

namespace documents {

LineCommands::LineCommands(DocumentCommands &commands)
    : QObject(nullptr), m_commands(commands), m_host(commands.host())
{
    setObjectName(QStringLiteral("LineCommands"));
    using C = LineCommands;
    // If the window has no action with a given name, wire returns early, so that command stays
    // disabled and unconnected.
    wire("InserisciDocumento", &C::InserisciDocumentoExecute);
    wire("InserisciTuttiDocumenti", &C::InserisciTuttiDocumentiExecute);
    wire("InserisciFilePR4", &C::InserisciFilePR4Execute);
    wire("DocumentoInserimentoVeloce", &C::DocumentoInserimentoVeloceExecute);
    wire("DocumentoCommentoLungo", &C::DocumentoCommentoLungoExecute);
    wire("DocumentoFissaPrezzi", &C::DocumentoFissaPrezziExecute);
    wire("DocumentoFissaIva", &C::DocumentoFissaIvaExecute);
    wire("DocumentoFissaScontiRicarichiRiga", &C::DocumentoFissaScontiRicarichiRigaExecute);
    wire("DocumentoFissaCommessa", &C::DocumentoFissaCommessaExecute);
    wire("DocumentoFissaCausaleContabile", &C::DocumentoFissaCausaleContabileExecute);
    wire("DocumentoProprietaConnessione", &C::DocumentoProprietaConnessioneExecute);
    wire("DocumentoAssociaConnessioni", &C::DocumentoAssociaConnessioniExecute);

}

LineCommands::~LineCommands() = default;

QAction *LineCommands::action(const char *name) const
{
    return m_host.main.Action(QString::fromLatin1(name));
}

void LineCommands::wire(const char *name, void (LineCommands::*slot)())
{
    QAction *a = action(name);
    if (!a)
        return;
    // Only actions that are actually wired get enabled here.
    a->setEnabled(true);
    // Because this object is the connection's context, the connection ends when this object is
    // destroyed.
    connect(a, &QAction::triggered, this, [this, slot] {
        // An AbortException ends the command quietly. Any other std::exception is shown as a
        // warning, with generic text when what() is empty. Exceptions not derived from
        // std::exception are not caught here.
        try {
            (this->*slot)();
        } catch (const engine::AbortException &) {
        } catch (const std::exception &e) {
            const QString text = QString::fromUtf8(e.what());
            m_host.main.ShowWarning(text.isEmpty() ? QStringLiteral("Errore imprevisto.") : text);
        }
    });
}

bool LineCommands::canChange()
{
    // A negative NrInt is taken to mean no document is open, so nothing may change.
    if (m_host.session().NrInt() < 0)
        return false;
    return !m_commands.IsDocumentReadOnly();
}

void LineCommands::markChanged()
{
    // Marks the document modified and clears the calculated flag, so its totals count as stale.
    m_host.session().SetModificato(true);
    m_host.session().SetCalcolato(false);
}

void LineCommands::importDocuments(int mode)
{
    if (!canChange())
        return;
    TFLTDoc list(m_host, &m_host.main);
    list.ListMode = mode;
    // Mode 1 asks for a document type first and filters the list by it. If that choice is
    // cancelled, the method returns before the store is hooked. Mode 2 opens the list with no type
    // filter.
    if (mode == 1) {
        const std::optional<DocumentType> type =
            m_commands.chooseType(QStringLiteral("Scelta documento"), {}, {}, true);
        if (!type)
            return;
        list.TypeFilter = type->code;
        list.TypeDescription = type->description;
        list.VatInclusive = type->vatInclusive;
    }
    // The customer filter is set only when PositionHeader succeeds. It is the trimmed CODCLI of
    // DocT00.
    if (m_commands.PositionHeader())
        list.CustomerFilter = FieldText(*m_host.dati().DocT00, "CODCLI").trimmed();
    // The selective import shows the line chooser for each source document.
    core::DocumentStore &store = m_host.store();
    // The store calls this once for each source document during a selective import. It copies that
    // document's details into a TFImpSel and runs it modally.
    store.selectiveImport = [this](const core::DocumentStore::SelectiveImport &s) {
        TFImpSel form(m_host, &m_host.main);
        form.SourceNumero = QString::number(s.source);
        form.SourceDescription = s.typeDescription;
        form.TargetCurrency = s.targetCurrency;
        form.SourceVatInclusive = s.sourceVatInclusive;
        form.SourceCounterAccount = s.defaultCounterAccount;
        form.MarkImported = s.markImported;
        m_host.run(form);
    };
    // The destructor clears the callback on every exit, including when run() throws, so the store
    // never keeps a lambda pointing at this object after the list closes.
    struct Unhook {
        core::DocumentStore &s;
        ~Unhook() { s.selectiveImport = nullptr; }
    } unhook{store};
    m_host.run(list);
    // The header is repositioned and the hypothetical total refreshed whatever the list dialog
    // returned.
    m_commands.PositionHeader();
    m_commands.ShowHypotheticalTotal();
}

void LineCommands::InserisciDocumentoExecute()
{
    importDocuments(1);
}

void LineCommands::InserisciTuttiDocumentiExecute()
{
    importDocuments(2);
}

void LineCommands::InserisciFilePR4Execute()
{
    if (!canChange())
        return;
    const std::optional<QString> chosen = m_host.chooseFile(
        QStringLiteral("File documento PR4"), QStringLiteral("Documenti PR4 win (*.gad);;Tutti i files (*)"));
    // Both a cancelled chooser and an empty name end the command without importing.
    if (!chosen || chosen->isEmpty())
        return;
    const QFileInfo info(*chosen);
    // The import receives the folder and the file name as separate arguments.
    ImportPr4Lines(m_host, info.absolutePath(), info.fileName());
    m_commands.ShowHypotheticalTotal();
}

void LineCommands::DocumentoInserimentoVeloceExecute()
{
    if (!canChange())
        return;
    TFIns form(m_host, m_commands, &m_host.main);
    m_host.run(form);
    m_commands.ShowHypotheticalTotal();
}

void LineCommands::DocumentoCommentoLungoExecute()
{
    if (!canChange())
        return;
    TFLongComm form(m_host, &m_host.main);
    m_host.run(form);
}

void LineCommands::DocumentoFissaPrezziExecute()
{
    if (!canChange())
        return;
    TFFixRighe form(m_host, &m_host.main);
    // The modified and not-calculated flags change only when the dialog is accepted.
    if (m_host.run(form) == QDialog::Accepted)
        markChanged();
}

void LineCommands::DocumentoFissaIvaExecute()
{
    if (!canChange())
        return;
    TFFixIVA form(m_host, &m_host.main);
    if (m_host.run(form) == QDialog::Accepted)
        markChanged();
}

void LineCommands::DocumentoFissaScontiRicarichiRigaExecute()
{
    if (!canChange())
        return;
    TFFixScoRic form(m_host, &m_host.main);
    if (m_host.run(form) == QDialog::Accepted)
        markChanged();
}

void LineCommands::DocumentoFissaCommessaExecute()
{
    if (!canChange())
        return;
    TFFixComm form(m_host, &m_host.main);
    // There is no markChanged here. The dialog's own afterChange sets the modified flag and leaves
    // the calculated flag as it is.
    m_host.run(form);
}

void LineCommands::DocumentoFissaCausaleContabileExecute()
{
    if (!canChange())
        return;
    TFFixCausale form(m_host, &m_host.main);
    m_host.run(form);
}

void LineCommands::DocumentoProprietaConnessioneExecute()
{
    engine::Table &d = *m_host.tmp().Documento;
    // A connection belongs to the current line, so an inactive or empty line table ends the
    // command.
    if (!canChange() || !d.isActive() || d.isEmpty())
        return;
    TFGestConn form(m_host, &m_host.main);
    m_host.run(form);
}

void LineCommands::DocumentoAssociaConnessioniExecute()
{
    if (!canChange())
        return;
    engine::Table &d = *m_host.tmp().Documento;
    // The line table is opened if needed, so the walk below always runs on an active dataset.
    if (!d.isActive())
        d.open();
    // The current position is saved and restored after the walk. Controls stay disabled while
    // every row is visited.
    const engine::Bookmark place = d.bookmark();
    d.disableControls();
    bool changed = false;
    try {
        for (d.first(); !d.eof(); d.next()) {
            // The comparison uses the trimmed, upper-case list name. For example, " Magazzino "
            // matches MAGAZZINO, so that line is skipped.
            const QString list = FieldText(d, "LISTINO").trimmed().toUpper();
            if (list == QLatin1String("MAGAZZINO") || list == QLatin1String("FUORI LISTINO") ||
                list == QLatin1String("COMMENTO"))
                continue;
            // The look-up receives the raw LISTINO text, not the trimmed and upper-cased copy used
            // for the skip test.
            if (const auto article = FindConnectedArticle(m_host, FieldText(d, "LISTINO"), FieldText(d, "CODART"))) {
                ApplyConnection(m_host, d, *article);
                changed = true;
            }
        }
    } catch (...) {
        // On failure, any pending edit is cancelled and controls are re-enabled before the error
        // goes back to wire(). The saved position is not restored on this path.
        if (d.isEditing())
            d.cancel();
        d.enableControls();
        throw;
    }
    if (place.valid && d.bookmarkValid(place))
        d.gotoBookmark(place);
    d.enableControls();
    // The flags change only when at least one line received a connected article.
    if (changed)
        markChanged();
    // The closing message appears even when no line changed.
    m_host.ui()->showMessage(QStringLiteral("Associazione alle connessioni terminata."));
}

} // namespace documents
