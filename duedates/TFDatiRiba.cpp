/*
 * Dialog that gathers the creditor data a RIBA bank file needs: the SIA code, name and VAT number
 * from the company's record, and the ABI, CAB and account of the receiving bank. Each show the
 * program makes reloads the fields. FormShow first records the stored record and what it displays,
 * because the dropped-fields note and the save both compare typed text with those two. On OK, only
 * the SIA code, name and VAT number that the person changed are checked and saved; the bank fields
 * are never saved to the record.
 */
#include "duedates/TFDatiRiba.h"

#include "core/CompanyData.h"
#include "duedates/TDMTabelleScad.h"
#include "ui/FormUtil.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace duedates {

namespace {

// The fields of the company's record the window holds.
constexpr unsigned Held = core::CompanySiaCode | core::CompanyName | core::CompanyVatNumber;

} // namespace

TFDatiRiba::TFDatiRiba(TDMTabelleScad &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TFDatiRiba"));
    setWindowTitle(QStringLiteral("Dati per flusso RIBA"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Dati RIBA "), this);
    auto *form = new QFormLayout(group);
    // Each field gets an object name and, when maxLength is positive, a length limit, then its
    // labelled row in the group's form.
    const auto edit = [&](QLineEdit *&e, const char *name, const QString &label, int maxLength) {
        e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        form->addRow(label, e);
    };
    edit(EditSIA, "EditSIA", QStringLiteral("Codice SIA"), 5);
    edit(EditABI, "EditABI", QStringLiteral("ABI banca assuntrice"), 5);
    edit(EditCAB, "EditCAB", QStringLiteral("CAB banca assuntrice"), 5);
    edit(EditCC, "EditCC", QStringLiteral("C/C banca assuntrice"), 20);
    edit(EditRagSoc, "EditRagSoc", QStringLiteral("Ragione sociale"), 60);
    edit(EditPartitaIVA, "EditPartitaIVA", QStringLiteral("Partita IVA"), 16);
    layout->addWidget(group);
    LNuovaDitta = new QLabel(this);
    LNuovaDitta->setObjectName(QStringLiteral("LNuovaDitta"));
    LNuovaDitta->setWordWrap(true);
    LNuovaDitta->hide();
    layout->addWidget(LNuovaDitta);
    // The note on dropped company fields is recomputed as the VAT number is typed.
    connect(EditPartitaIVA, &QLineEdit::textChanged, this, &TFDatiRiba::ShowDropped);
    ui::AddOkCancelRow(this, layout, BOK, BAnnulla);
    connect(BOK, &QPushButton::clicked, this, &TFDatiRiba::BOKClick);
}

void TFDatiRiba::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore, so the fields
    // reload only when the program shows the dialog, keeping what was typed.
    if (!event->spontaneous())
        FormShow();
}

void TFDatiRiba::FormShow()
{
    const core::CompanyData company = core::ReadCompanyData(m_store.database());
    m_stored = company;
    EditSIA->setText(company.siaCode);
    EditRagSoc->setText(company.name);
    EditPartitaIVA->setText(company.vatNumber);
    // m_shown holds what the fields display now, so that ChangedCompanyFields later counts only
    // the person's own edits.
    m_shown = typed();
    ShowDropped();
    // The bank whose CODBANCA equals BatchAccount supplies the ABI, CAB and account when it
    // exists.
    TableRows banks(m_store.database(), QStringLiteral("Banca.DBF"));
    if (const std::optional<Row> b = banks.first(QStringLiteral("CODBANCA = ?"),
                                                 banks.keyParams(QStringLiteral("CODBANCA"), BatchAccount))) {
        EditABI->setText(b->value(QStringLiteral("ABI")).toString());
        EditCAB->setText(b->value(QStringLiteral("CAB")).toString());
        EditCC->setText(b->value(QStringLiteral("CC")).toString());
        return;
    }
    // A batch without a known account goes to the company's own account.
    EditABI->setText(company.abi);
    EditCAB->setText(company.cab);
    EditCC->setText(company.account);
}

core::CompanyData TFDatiRiba::typed() const
{
    // Only the three Held fields are filled; the bank fields stay default because they are not
    // stored in the record.
    core::CompanyData c;
    c.siaCode = EditSIA->text();
    c.name = EditRagSoc->text();
    c.vatNumber = EditPartitaIVA->text();
    return c;
}

void TFDatiRiba::ShowDropped()
{
    const core::CompanyData now = typed();
    const QString note =
        core::CompanyFieldsDroppedNote(m_stored, now, core::ChangedCompanyFields(m_shown, now, Held), Held);
    // Visibility before the update, so the window is resized only when the note appears or
    // disappears.
    const bool shown = LNuovaDitta->isVisibleTo(this);
    LNuovaDitta->setText(note);
    LNuovaDitta->setVisible(!note.isEmpty());
    // The window grows to the note (and back), never squeezing its fields.
    if (isVisible() && shown != !note.isEmpty())
        adjustSize();
}

void TFDatiRiba::BOKClick()
{
    // Bad data are said and the window stays open with what was typed.
    const core::CompanyData c = typed();
    // A mask of the Held fields that differ from what was shown.
    const unsigned changed = core::ChangedCompanyFields(m_shown, c, Held);
    const QString refusal = core::CompanyFieldsRefusal(m_store.database(), c, changed, Held);
    if (!refusal.isEmpty()) {
        if (reportError)
            reportError(refusal);
        (c.name.trimmed().isEmpty() ? EditRagSoc : EditPartitaIVA)->setFocus();
        return;
    }
    QString error;
    // Only what the person changed, over the record as stored now; a record
    // that cannot be written is said, and the data as typed still serve this
    // file.
    if (!core::SaveCompanyChanges(m_store.database(), c, changed, Held, &error)) {
        if (reportError)
            reportError(error);
    } else {
        // The file's creditor is the record as now stored.
        const core::CompanyData stored = core::ReadCompanyData(m_store.database());
        EditSIA->setText(stored.siaCode);
        EditRagSoc->setText(stored.name);
        EditPartitaIVA->setText(stored.vatNumber);
    }
    // The dialog closes even when saving failed, with the typed data still in its fields.
    accept();
}

} // namespace duedates
