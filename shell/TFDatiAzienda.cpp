/*
 * Edits the company's single data record in a dialog. The constructor builds two titled groups of
 * length-limited fields and an account combo. FormShow fills them from the stored record and the
 * banks' table, then snapshots what it showed in m_shown. BOKClick compares the typed values
 * against that snapshot and hands the changed-field mask to SaveCompanyChanges. FormShow has to
 * run before OK; otherwise the comparison is made against a default-constructed CompanyData rather
 * than the stored record.
 */
#include "shell/TFDatiAzienda.h"

#include "core/CompanyData.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Statement.h"

#include "ui/FormUtil.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

TFDatiAzienda::TFDatiAzienda(engine::Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TFDatiAzienda"));
    setWindowTitle(QStringLiteral("Dati azienda"));
    auto *layout = new QVBoxLayout(this);
    // Each call appends a titled group box to the vertical layout and returns the form layout
    // inside it. Later rows go there until `form` is reassigned.
    const auto group = [&](const QString &title) {
        auto *g = new QGroupBox(title, this);
        layout->addWidget(g);
        return new QFormLayout(g);
    };
    // `edit` captures `form` by reference, so each row lands in the group opened last. It is null
    // until the first `group` call, so `edit` must not run before one.
    QFormLayout *form = nullptr;
    // Widths as the company's record keeps them: nothing typed is cut on save.
    const auto edit = [&](QLineEdit *&e, const char *name, const QString &label, int maxLength) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        form->addRow(label, e);
    };
    form = group(QStringLiteral(" Azienda "));
    edit(ERagione, "ERagione", QStringLiteral("Ragione sociale"), 60);
    edit(EIndirizzo, "EIndirizzo", QStringLiteral("Indirizzo"), 60);
    edit(ECap, "ECap", QStringLiteral("CAP"), 5);
    edit(ECitta, "ECitta", QStringLiteral("Località"), 40);
    edit(EProvincia, "EProvincia", QStringLiteral("Provincia"), 2);
    edit(EPartitaIVA, "EPartitaIVA", QStringLiteral("Partita IVA"), 16);
    edit(ECodiceFiscale, "ECodiceFiscale", QStringLiteral("Codice fiscale"), 16);
    // The short codes in boxes of their own size.
    for (auto [e, width] : {std::pair{ECap, 8}, {EProvincia, 5}})
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * width + 16);
    form = group(QStringLiteral(" Banca "));
    edit(ECodiceSIA, "ECodiceSIA", QStringLiteral("Codice SIA (flusso RiBa)"), 5);
    // The SIA box is sized for seven of the widest glyph plus 16 pixels. For example, with 'W' 10
    // pixels wide the maximum width is 10*7+16 = 86.
    ECodiceSIA->setMaximumWidth(ECodiceSIA->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 7 + 16);
    CBConto = new QComboBox(this);
    CBConto->setObjectName(QStringLiteral("CBConto"));
    form->addRow(QStringLiteral("Conto dell'azienda"), CBConto);

    // Only BOK gets a handler here; BOKClick decides whether the dialog closes.
    ui::AddOkCancelRow(this, layout, BOK, BAnnulla);
    connect(BOK, &QPushButton::clicked, this, &TFDatiAzienda::BOKClick);
    // The width is fixed, while the height comes from the layout's size hint so every row fits.
    resize(480, sizeHint().height());
}

void TFDatiAzienda::FormShow()
{
    // Each FormShow rereads the stored record and overwrites the fields, discarding anything typed
    // but not saved.
    const core::CompanyData d = core::ReadCompanyData(m_db);
    ERagione->setText(d.name);
    EIndirizzo->setText(d.address);
    ECap->setText(d.postCode);
    ECitta->setText(d.town);
    EProvincia->setText(d.province);
    EPartitaIVA->setText(d.vatNumber);
    ECodiceFiscale->setText(d.fiscalCode);
    ECodiceSIA->setText(d.siaCode);
    // The accounts of the banks' table ("Tabelle" > "Banche"), or none.
    CBConto->clear();
    // The blank first entry has empty text and empty data, so "no account" can be chosen and is
    // saved as an empty bankCode.
    CBConto->addItem(QString(), QString());
    try {
        engine::Statement st = m_db.prepare(QStringLiteral("SELECT CODBANCA, DESCRIZION, AGENZIA FROM %1 ORDER BY CODBANCA")
                                                .arg(m_db.qualifiedName(m_db.table(QStringLiteral("Banca.DBF")))));
        while (st.next()) {
            const QString code = st.value(0).toString().trimmed();
            // Rows with a blank code are skipped, since their data would be the same as the blank
            // "no account" entry.
            if (code.isEmpty())
                continue;
            // For code "01", description "X" and no branch the caption is "01 - X"; with branch
            // "Y" it becomes "01 - X, Y". The item data is the trimmed code alone.
            QString caption = code + QStringLiteral(" - ") + st.value(1).toString().trimmed();
            if (const QString branch = st.value(2).toString().trimmed(); !branch.isEmpty())
                caption += QStringLiteral(", ") + branch;
            CBConto->addItem(caption, code);
        }
    } catch (const engine::EngineError &) {
        // Without the banks' table only the stored code is offered.
    }
    // findData matches the stored code against item data, not captions. An empty stored code finds
    // the blank entry at index 0.
    int at = CBConto->findData(d.bankCode);
    if (at < 0) {
        // A code no longer in the table stays as it is until changed.
        CBConto->addItem(d.bankCode, d.bankCode);
        at = CBConto->count() - 1;
    }
    CBConto->setCurrentIndex(at);
    // The snapshot is taken after the combo is set, so an untouched form reads back equal to
    // m_shown.
    m_shown = typed();
}

// Reads the current widget values into a CompanyData. bankCode comes from the selected item's
// data, not from its caption.
core::CompanyData TFDatiAzienda::typed() const
{
    core::CompanyData d;
    d.name = ERagione->text();
    d.address = EIndirizzo->text();
    d.postCode = ECap->text();
    d.town = ECitta->text();
    d.province = EProvincia->text();
    d.vatNumber = EPartitaIVA->text();
    d.fiscalCode = ECodiceFiscale->text();
    d.siaCode = ECodiceSIA->text();
    d.bankCode = CBConto->currentData().toString();
    return d;
}

void TFDatiAzienda::BOKClick()
{
    core::CompanyData d = typed();
    // The comparison uses the values exactly as typed, before the upper-casing below.
    const unsigned changed = core::ChangedCompanyFields(m_shown, d, core::AllCompanyFields);
    // Province and fiscal code are saved in capitals however they were typed.
    d.province = d.province.toUpper();
    d.fiscalCode = d.fiscalCode.toUpper();
    QString error;
    if (!core::SaveCompanyChanges(m_db, d, changed, core::AllCompanyFields, &error)) {
        // On failure the window stays open with the typed values. If reportError is empty, the
        // failure shows nothing.
        if (reportError)
            reportError(error);
        return;
    }
    accept();
}

} // namespace shell
