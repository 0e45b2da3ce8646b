#include "duedates/TFDatiRiba.h"

#include "core/CompanyData.h"
#include "duedates/TDMTabelleScad.h"
#include "ui/FormUtil.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace duedates {

TFDatiRiba::TFDatiRiba(TDMTabelleScad &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TFDatiRiba"));
    setWindowTitle(QStringLiteral("Dati per flusso RIBA"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Dati RIBA "), this);
    auto *form = new QFormLayout(group);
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
    ui::AddOkCancelRow(this, layout, BOK, BAnnulla);
    connect(BOK, &QPushButton::clicked, this, &TFDatiRiba::BOKClick);
}

void TFDatiRiba::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFDatiRiba::FormShow()
{
    const core::CompanyData company = core::ReadCompanyData(m_store.database());
    EditSIA->setText(company.siaCode);
    EditRagSoc->setText(company.name);
    EditPartitaIVA->setText(company.vatNumber);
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

void TFDatiRiba::BOKClick()
{
    // Bad data are said and the window stays open with what was typed.
    core::CompanyData typed;
    typed.siaCode = EditSIA->text();
    typed.name = EditRagSoc->text();
    typed.vatNumber = EditPartitaIVA->text();
    const QString refusal = core::CompanyFieldsRefusal(
        m_store.database(), typed, core::CompanySiaCode | core::CompanyName | core::CompanyVatNumber);
    if (!refusal.isEmpty()) {
        if (reportError)
            reportError(refusal);
        (typed.name.trimmed().isEmpty() ? EditRagSoc : EditPartitaIVA)->setFocus();
        return;
    }
    // The window has no fiscal code: another company's stored one goes, said.
    const QString dropped = core::CompanyFieldsDroppedNote(
        m_store.database(), typed, core::CompanySiaCode | core::CompanyName | core::CompanyVatNumber);
    QString error;
    // A record that cannot be written is said; the data still serve this file.
    if (!m_store.SaveParametri(EditSIA->text(), EditRagSoc->text(), EditPartitaIVA->text(), &error)) {
        if (reportError)
            reportError(error);
    } else if (!dropped.isEmpty() && reportError) {
        reportError(dropped);
    }
    accept();
}

} // namespace duedates
