// The batch panel of the due-date register: the batch list, the commands
// that put due dates into and out of the current batch, its print and its
// CBI file.

#include "duedates/TWScadenze.h"

#include "duedates/CbiRibaFlow.h"
#include "duedates/TFDatiRiba.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/UserInteraction.h"
#include "reports/SaveFolder.h"
#include "ui/DBSupport.h"
#include "ui/DateEdit.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace duedates {

// --- Batches ----------------------------------------------------------------------

QString TWScadenze::CurrentBatchCode() const
{
    if (!QRiba->isActive() || QRiba->currentRecord() == nullptr || QRiba->isEditing())
        return {};
    return QRiba->fieldByName(QStringLiteral("CODICEUNIC")).asString().trimmed();
}

void TWScadenze::SpeedButton1Click()
{
    // A missing date ends the click here, before the wait cursor is set and before the list is
    // touched.
    const std::optional<QDate> from = MaskEdit1->takenDate();
    if (!from)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // An edit in progress on the batch grid is cancelled, because the reload replaces every
        // row and the unposted change would be lost anyway.
        if (QRiba->isEditing())
            QRiba->cancel();
        engine::Statement st = m_services.db->prepare(
            QStringLiteral("SELECT * FROM RIBAT WHERE DATACREAZ >= ? ORDER BY DATACREAZ, CODICEUNIC"));
        // The start date is bound as ISO text (yyyy-MM-dd), the form in which it is compared with
        // DATACREAZ.
        st.bind(1, from->toString(Qt::ISODate));
        QRiba->loadFromStatement(st, true);
    } catch (const engine::EngineError &) {
        // On an engine error the batch list is closed. From then on QRiba is inactive and
        // CurrentBatchCode gives empty, so the batch commands do nothing until a reload succeeds.
        QRiba->close();
    }
    QApplication::restoreOverrideCursor();
    // The reload may change the current batch, so the menu caption and the account label are
    // refreshed after it.
    updateBatchCaption();
}

// The "Includi nella distinta" command is named after the current batch code. The label shows the
// description and C/C of the bank that the batch's CCINTERESS names in Banca.DBF.
void TWScadenze::updateBatchCaption()
{
    const QString code = CurrentBatchCode();
    Inseriscinelladistinta1->setText(code.isEmpty() ? QStringLiteral("Includi nella distinta")
                                                    : QStringLiteral("Includi nella distinta: «%1»").arg(code));
    QString account;
    if (QRiba->isActive() && QRiba->currentRecord()) {
        TableRows banks(*m_services.db, QStringLiteral("Banca.DBF"));
        const QString bank = QRiba->fieldByName(QStringLiteral("CCINTERESS")).asString();
        // When no batch row is current, or no bank has that CODBANCA, `account` stays empty and
        // the label is cleared.
        if (const std::optional<Row> b = banks.first(QStringLiteral("CODBANCA = ?"),
                                                     banks.keyParams(QStringLiteral("CODBANCA"), bank)))
            account = b->value(QStringLiteral("DESCRIZION")).toString() + QStringLiteral("  C/C ")
                      + b->value(QStringLiteral("CC")).toString();
    }
    LabelContoRiba->setText(account);
}

void TWScadenze::BContoRibaClick()
{
    // The account a registered batch was presented on stays: refused before the list.
    if (!QRiba->isActive() || refusedAsRegistered(CurrentBatchCode()))
        return;
    // The batch's current bank code is offered to the picker as the starting value; it is empty
    // when no batch row exists.
    const QString current = QRiba->currentRecord() ? QRiba->fieldByName(QStringLiteral("CCINTERESS")).asString()
                                                   : QString();
    // Column 0 of the picked bank row is its code, which is stored in CCINTERESS.
    if (const std::optional<QVariantList> r = PickBank(pickers(), current, this)) {
        ui::runUserAction(m_services.ui, [&] {
            // A row already being edited is only updated. With no current row a new batch is
            // appended, so this is also how a batch gets its first account. The row is left
            // unposted, and CurrentBatchCode stays empty until it is posted.
            if (!QRiba->isEditing()) {
                if (QRiba->currentRecord() == nullptr)
                    QRiba->append();
                else
                    QRiba->edit();
            }
            QRiba->fieldByName(QStringLiteral("CCINTERESS")).setValue(r->value(0));
        });
    }
}

void TWScadenze::CBContoCorrenteButtonClick()
{
    // Only the filter field is set. The list is not filtered again until the filter is run.
    if (const std::optional<QVariantList> r = PickBank(pickers(), CBContoCorrente->text(), this))
        CBContoCorrente->setText(r->value(0).toString());
}

void TWScadenze::EDSOGGButtonClick()
{
    // The picked customer's code, column 0, goes into the subject filter field without running the
    // filter.
    if (const std::optional<QVariantList> r = PickCustomer(pickers(), EDSOGG->text(), this, true))
        EDSOGG->setText(r->value(0).toString());
}

void TWScadenze::tellToMakeABatchFirst()
{
    // This is shown as information, not a warning: an empty CurrentBatchCode means no posted batch
    // row is current.
    info(QStringLiteral("Nessuna distinta in cui includere la scadenza: crearne prima una nella pagina "
                        "\"Dettaglio pagamenti e Ricevute bancarie\", riquadro \"Ricevute bancarie\", con "
                        "\"Inserisci record\" del navigatore e il conto scelto con \"Conto...\"; poi "
                        "selezionarla e includere le scadenze."));
}

bool TWScadenze::refusedAsRegistered(const QString &batchCode)
{
    // The store gives an empty text when the batch may still be changed. Any other text is its
    // refusal, shown as a warning.
    const QString refused = m_store->RegisteredBatchRefusal(batchCode);
    if (refused.isEmpty())
        return false;
    warn(refused);
    return true;
}

bool TWScadenze::writtenBatchesAgreed(const QStringList &codes, bool &accepted)
{
    // The store gives an empty question when none of `codes` has a written bank file.
    const QString question = m_store->WrittenBatchQuestion(codes);
    // Three cases follow. With no question, `accepted` is false and the result is true. With the
    // question answered yes, both are true. Answered no, both are false. Callers pass `accepted`
    // on so the store knows the rewrite was agreed.
    accepted = !question.isEmpty() && ask(question);
    return question.isEmpty() || accepted;
}

QString TWScadenze::currentChannel() const
{
    // The due date's batch code is trimmed so that it compares equal to CurrentBatchCode. It is
    // empty for a due date in no batch.
    return CurrentDueDate().value(QStringLiteral("PAGCONRIBA")).toString().trimmed();
}

void TWScadenze::Inseriscinelladistinta1Click()
{
    // The key and batch code are read before the checks. An empty key means no due date is
    // current.
    const QString key = CurrentKey();
    const QString code = CurrentBatchCode();
    if (!QScad->isActive() || key.isEmpty())
        return;
    if (code.isEmpty()) {
        tellToMakeABatchFirst();
        return;
    }
    // The due date is taken as a row once, so the bank checks and the standing question judge the
    // same values.
    const Row due = CurrentDueDate();
    // Out of the batch it is in, into this one: neither may be registered.
    if (refusedAsRegistered(currentChannel()) || refusedAsRegistered(code))
        return;
    // RibaRefusal checks this due date against the chosen batch. Its reason is shown as
    // information and nothing is changed.
    const BankRefusal refused = m_store->RibaRefusal(due, code);
    if (refused.refused()) {
        info(refused.reason);
        return;
    }
    // Out of a batch whose file was written, or into one: asked naming them.
    bool accepted = false;
    // Both the batch being left (empty when there is none) and the one being joined are put in one
    // question.
    if (!writtenBatchesAgreed({currentChannel(), code}, accepted))
        return;
    // Leaving a written batch was just asked: the question names it.
    const bool leftAsked = accepted && m_store->WrittenBatchFile(currentChannel()).written();
    // This is asked only when the due date is not a receipt waiting for a batch, meaning no Ri.Ba.
    // was planned for it.
    if (!leftAsked && m_store->Standing(due) != core::RibaStanding::Waiting
        && !ask(QStringLiteral("Per la scadenza selezionata non era prevista l'emissione della Ri.Ba. Includo comunque?")))
        return;
    try {
        // The due date takes the batch's own account. `accepted` tells the store that the
        // written-file question was answered.
        m_store->IncludeInBatch(key, code, QRiba->fieldByName(QStringLiteral("CCINTERESS")).asString(), accepted);
    } catch (const engine::EngineError &e) {
        // Changed meanwhile (paid on another workstation): the rule's reason.
        if (e.kind() == engine::EngineError::Kind::Constraint)
            info(e.message());
        // On any engine error the list is not reloaded. Only constraint errors are shown, with the
        // rule's own text.
        return;
    }
    // The reload shows the new PAGCONRIBA and account of the included due date.
    RunFilter();
}

bool TWScadenze::confirmEntry(Row &values, const QString &editKey)
{
    // An empty editKey means a new due date, so there is no stored row to compare with.
    const std::optional<Row> stored = editKey.isEmpty() ? std::nullopt : m_store->DueDate(editKey);
    // The flag is reset on every call, so an earlier acceptance never carries over to this save.
    m_rewriteAccepted = false;
    // What a registered batch asks of the bank stays: the form stays open.
    QString registered = m_store->DueDateChangeRefusal(stored, values);
    // Nor does what the accounts booked of its payments.
    if (registered.isEmpty() && stored)
        registered = m_store->BookedDueDateRefusal(*stored, values);
    // Nor a merged due date another document type than its due dates share.
    if (registered.isEmpty())
        registered = m_store->MergedTypeRefusal(stored ? m_store->MergedInto(editKey) : m_mergingKeys, stored, values);
    // Nor a paid state that its payments do not give.
    if (registered.isEmpty())
        registered = m_store->PaidStateRefusal(stored, values);
    // Nor a document's instalment its amount.
    if (registered.isEmpty())
        registered = m_store->InstalmentAmountRefusal(stored, values);
    // The refusals are tried in order and the first non-empty one is shown. The form stays open
    // because false is returned.
    if (!registered.isEmpty()) {
        warn(registered);
        return false;
    }
    // What a batch's written file asked of the bank changes only when asked.
    if (!writtenBatchesAgreed(m_store->WrittenBatchesChanged(stored, values), m_rewriteAccepted))
        return false;
    const auto state = [](const Row &r) { return r.value(QStringLiteral("STATOPAG")).toString().trimmed(); };
    // setPaid is true only when the state moves to "T": a new due date saved as T, or a stored one
    // that was not T before.
    const bool setPaid = state(values) == QLatin1String("T") && (!stored || state(*stored) != QLatin1String("T"));
    // A receipt waiting for a batch saved as paid gets its payment: asked
    // as a payment on it is, since it leaves the receipts.
    if (setPaid && m_store->Standing(values) == core::RibaStanding::PaidBeforeBatch
        && (!stored || m_store->Standing(*stored) == core::RibaStanding::Waiting)) {
        // What is still to be paid is the amount minus what the store has recorded as paid. For
        // example, IMPORTO 150 with 50 already paid leaves 100, which is asked about. A new due
        // date counts as having nothing paid.
        const double left = values.value(QStringLiteral("IMPORTO")).toDouble()
                            - (stored ? m_store->PaidAmount(editKey) : 0.0);
        if (TDMTabelleScad::HasPaid(left))
            return ask(PaidOutOfRibaText(stored ? QStringLiteral("La scadenza ") + editKey.trimmed()
                                                : QStringLiteral("La nuova scadenza")));
        // A receipt that leaves the receipts as paid skips the batch checks below.
        return true;
    }
    // A due date not in a batch needs none of the batch checks that follow.
    if (!m_store->IsInBatch(values))
        return true;
    const QString code = values.value(QStringLiteral("PAGCONRIBA")).toString().trimmed();
    // In the batch its account is the batch's, as "Includi" gives it.
    values.insert(QStringLiteral("CCINTERESS"), m_store->BatchAccount(code));
    // A due date already in this batch keeps what it had there (a payment
    // asked about); a change brings nothing new that the bank may not be asked.
    QList<BankFault> had;
    // Faults count as already present only when the due date stays in the same batch. One moved
    // into another batch gets no allowance.
    if (stored && stored->value(QStringLiteral("PAGCONRIBA")).toString().trimmed() == code)
        for (const BankRefusal &f : m_store->RibaFaults(*stored))
            had << f.fault;
    for (const BankRefusal &f : m_store->RibaFaults(values)) {
        // The Paid fault is let through when the due date is being set as paid now, since the
        // payment question below covers it.
        if (had.contains(f.fault) || (setPaid && f.fault == BankFault::Paid))
            continue;
        // Only the first new fault is shown, and the form stays open.
        info(f.reason);
        return false;
    }
    // Asked when there is something left to record as paid.
    const double left = values.value(QStringLiteral("IMPORTO")).toDouble()
                        - (stored ? m_store->PaidAmount(editKey) : 0.0);
    // This is asked only when setPaid holds and HasPaid finds an amount left to record.
    if (setPaid && TDMTabelleScad::HasPaid(left))
        return confirmPaymentInBatch(values);
    return true;
}

void TWScadenze::Estraidalladistinta1Click()
{
    const QString key = CurrentKey();
    // A due date in a registered batch is refused before any question is asked.
    if (key.isEmpty() || refusedAsRegistered(currentChannel()))
        return;
    bool accepted = false;
    if (!writtenBatchesAgreed({currentChannel()}, accepted))
        return;
    try {
        // The store decides what leaving the batch means for this key. `accepted` carries the
        // answer to the written-file question.
        m_store->ExcludeFromBatch(key, accepted);
    } catch (const engine::EngineError &e) {
        // Registered on another workstation meanwhile.
        if (e.kind() == engine::EngineError::Kind::Constraint)
            warn(e.message());
    }
    // The list is reloaded even after an error, and the same due date is selected again.
    RunFilter();
    locateKey(key);
}

void TWScadenze::Includitutte1Click()
{
    const QString code = CurrentBatchCode();
    // A current due date is required, but the command acts on every listed due date, not only on
    // the current one.
    if (!QScad->isActive() || QScad->isEmpty() || CurrentKey().isEmpty())
        return;
    if (code.isEmpty()) {
        tellToMakeABatchFirst();
        return;
    }
    if (refusedAsRegistered(code))
        return;
    if (!ask(QStringLiteral("Confermi inserimento automatico di tutte le scadenze filtrate (per le quali è previsto il "
                            "pagamento con Ri.Ba.)?")))
        return;
    bool accepted = false;
    if (!writtenBatchesAgreed({code}, accepted))
        return;
    // The key is taken after the questions and is used only to go back to the same row after the
    // reload.
    const QString key = CurrentKey();
    IncludeAllSkipped skipped;
    try {
        // listedKeys gives the due dates the filter currently lists. Those the store leaves out
        // are counted by reason in `skipped`.
        m_store->IncludeAll(listedKeys(), code, QRiba->fieldByName(QStringLiteral("CCINTERESS")).asString(),
                            &skipped, accepted);
    } catch (const engine::EngineError &e) {
        if (e.kind() == engine::EngineError::Kind::Constraint)
            warn(e.message());
    }
    RunFilter();
    locateKey(key);
    // The report of skipped due dates comes after the reload, so the list already shows what was
    // included.
    if (skipped.total() > 0)
        info(skippedText(skipped, code));
}

QString TWScadenze::skippedText(const IncludeAllSkipped &skipped, const QString &code)
{
    // One due date gives the singular text as it is. Any other count fills the plural text's %1
    // with the number.
    const auto count = [](int n, const char *one, const char *many) {
        return n == 1 ? QString::fromUtf8(one) : QString::fromUtf8(many).arg(n);
    };
    QStringList lines;
    // %2 is replaced literally after arg has filled %1, so the batch code is put in whether or not
    // the text had a %1. For example, 3 skipped with 2 paid and 1 without a bank gives three
    // lines.
    lines << count(skipped.total(), "Una scadenza in attesa di Ri.Ba. non è stata inclusa nella distinta «%2»:",
                   "%1 scadenze in attesa di Ri.Ba. non sono state incluse nella distinta «%2»:")
                 .replace(QStringLiteral("%2"), code);
    if (skipped.partlyPaid > 0)
        lines << count(skipped.partlyPaid, "- una già pagata in parte", "- %1 già pagate in parte")
                     + QStringLiteral(" (la ricevuta chiederebbe alla banca l'intero importo);");
    if (skipped.paid > 0)
        lines << count(skipped.paid, "- una già pagata;", "- %1 già pagate;");
    if (skipped.merged > 0)
        lines << count(skipped.merged, "- una accorpata in un'altra scadenza, da includere al suo posto;",
                       "- %1 accorpate in un'altra scadenza, da includere al loro posto;");
    if (skipped.unnamed > 0)
        lines << count(skipped.unnamed, "- una senza il nome del cliente;", "- %1 senza il nome del cliente;");
    if (skipped.noBank > 0)
        lines << count(skipped.noBank, "- una senza ABI e CAB della banca del cliente;",
                       "- %1 senza ABI e CAB della banca del cliente;");
    if (skipped.notPositive > 0)
        lines << count(skipped.notPositive, "- una con importo non maggiore di zero;",
                       "- %1 con importo non maggiore di zero;");
    // Each line ends with ":" or ";". The last one's final character is swapped for a full stop,
    // so the text always closes with ".".
    lines.last().chop(1);
    lines.last() += QLatin1Char('.');
    return lines.join(QLatin1Char('\n'));
}

void TWScadenze::Escluditutte1Click()
{
    const QString code = CurrentBatchCode();
    // With no batch, an empty list or a registered batch, the command does nothing. Only a
    // registered batch says why.
    if (!QScad->isActive() || QScad->isEmpty() || code.isEmpty() || refusedAsRegistered(code))
        return;
    if (!ask(QStringLiteral("L'esclusione di tutte le scadenze comporta in pratica l'azzeramento della distinta Ri.Ba. "
                            "Le scadenze verranno comunque considerate per l'emissione delle successive ricevute "
                            "bancarie. Procedere con l'azzeramento della distinta: «%1»?")
                 .arg(code)))
        return;
    bool accepted = false;
    if (!writtenBatchesAgreed({code}, accepted))
        return;
    const QString key = CurrentKey();
    try {
        m_store->ExcludeAll(code, accepted);
    } catch (const engine::EngineError &e) {
        // Unlike the other commands, every error is shown here: a constraint with its own text,
        // any other error as a failed cancellation.
        warn(e.kind() == engine::EngineError::Kind::Constraint ? e.message() : QStringLiteral("Annullamento non riuscito!"));
    }
    RunFilter();
    locateKey(key);
}

void TWScadenze::ImpostacomescadenzaconpagamentodiversodaRiBa1Click()
{
    const QString key = CurrentKey();
    if (key.isEmpty() || refusedAsRegistered(currentChannel()))
        return;
    // A receipt waiting for a batch stays one: the command is for the others.
    const core::RibaStanding standing = m_store->Standing(CurrentDueDate());
    // Receipts already paid before a batch, and those still waiting for one, are told why and left
    // unchanged. Only due dates in any other standing are marked.
    if (standing == core::RibaStanding::PaidBeforeBatch) {
        info(QStringLiteral("La scadenza %1 è una Ri.Ba. già pagata: è già fuori dalle ricevute Ri.Ba. e il pagamento "
                            "viene proposto dall'«Importazione pagamenti» della contabilità.")
                 .arg(key.trimmed()));
        return;
    }
    if (standing == core::RibaStanding::Waiting) {
        info(QStringLiteral("La scadenza %1 è una Ri.Ba. in attesa di distinta e resta tale. Per incassarla in altro "
                            "modo, cambiarne la modalità di pagamento con \"Varia\".")
                 .arg(key.trimmed()));
        return;
    }
    bool accepted = false;
    if (!writtenBatchesAgreed({currentChannel()}, accepted))
        return;
    try {
        // The store marks the due date as paid in a way other than Ri.Ba. `accepted` carries the
        // written-file answer.
        m_store->MarkNotRiba(key, accepted);
    } catch (const engine::EngineError &e) {
        if (e.kind() == engine::EngineError::Kind::Constraint)
            warn(e.message());
    }
    RunFilter();
    locateKey(key);
}

void TWScadenze::ToolbarButton971Click()
{
    const QString code = CurrentBatchCode();
    if (code.isEmpty())
        return;
    // The printout shows what the bank file asks of the bank: a batch that
    // cannot go to the bank is not printed either.
    const BankRefusal refused = m_store->BatchRefusal(code);
    if (refused.refused()) {
        warn(refused.message);
        return;
    }
    // LastBatchPrint is filled before the template dialog runs, which reads it through the
    // register. Without printTemplates it is filled but nothing is printed.
    LastBatchPrint = m_store->FillRibaBatchPrint(code);
    if (m_services.printTemplates)
        m_services.printTemplates(*this, QStringLiteral("DISTINTARIBA"));
}

void TWScadenze::ToolbarButton972Click()
{
    const QString code = CurrentBatchCode();
    if (code.isEmpty())
        return;
    // Said before the creditor's data and the file are asked for.
    const QString empty = m_store->EmptyBatchRefusal(code);
    // An empty batch is refused before the creditor form opens, so no data is typed in for
    // nothing.
    if (!empty.isEmpty()) {
        warn(empty);
        return;
    }
    TFDatiRiba form(*m_store, this);
    // The form is given the batch's bank account. Its errors are shown through the register's
    // warning.
    form.BatchAccount = QRiba->fieldByName(QStringLiteral("CCINTERESS")).asString();
    form.reportError = [this](const QString &text) { warn(text); };
    if (runModal(form) != QDialog::Accepted)
        return;
    // A configured save dialog is used when there is one, otherwise Qt's own.
    const auto askFile = m_services.askSaveFile ? m_services.askSaveFile
                                                : [this](const QString &title, const QString &name,
                                                         const QString &filter) {
                                                      return QFileDialog::getSaveFileName(this, title, name, filter);
                                                  };
    // Opens where the person last saved (else in the documents folder), as
    // every save dialog of the suite does.
    QString path = askFile(QStringLiteral("SELEZIONE DESTINAZIONE DEL FLUSSO"),
                           reports::ProposedSavePath(QStringLiteral("FlussoRiba.txt")), QStringLiteral("File TXT (*.txt)"));
    if (path.isEmpty())
        return;
    // A name with no extension gets ".txt": "Flusso" becomes "Flusso.txt", while "Flusso.dat" is
    // kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    // The creditor is built from the fields of the accepted form, exactly as typed.
    CbiCreditor creditor;
    creditor.sia = form.EditSIA->text();
    creditor.abi = form.EditABI->text();
    creditor.vat = form.EditPartitaIVA->text();
    creditor.name = form.EditRagSoc->text();
    creditor.account = form.EditCC->text();
    creditor.cab = form.EditCAB->text();
    const CbiResult result =
        CbiRibaFlow::WriteRibaFlow(*m_store, creditor, code, path, platform::clock().today(), m_services.progress);
    // A result code of 0 means the file was written. Only then is its folder remembered for the
    // next save proposal.
    if (result.code == 0) {
        reports::RememberReportSaveFolder(path);
        info(QStringLiteral("Flusso creato regolarmente."));
    } else {
        warn(QStringLiteral("Flusso non creato. Codice errore: %1\n%2").arg(result.code).arg(result.message));
    }
}

} // namespace duedates
