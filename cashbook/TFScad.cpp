/*
 * Shows the instalments in TDati's Scadenze through a navigator and a grid that share one data
 * source; they can browse, edit, delete, post and cancel, but not add rows. OK reads every
 * instalment's amount, paid amount and paid mark, and lets ApplyPaidRules decide the marks. It
 * then writes back, in one transaction, only the marks that changed or were empty, and closes the
 * dialog.
 */
#include "cashbook/TFScad.h"

#include "cashbook/Dati.h"
#include "cashbook/PaidRules.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace cashbook {

using Nav = ui::DBNavigator;

TFScad::TFScad(TDati &dati, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_dati(dati), m_ui(ui)
{
    setObjectName(QStringLiteral("FScad"));
    setWindowTitle(QStringLiteral("Scadenze"));
    setModal(true);

    DBNavigator1 = new ui::DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(dati.DSScadenze);
    DBNavigator1->setUserInteraction(ui);
    DBNavigator1->setVisibleButtons(Nav::MoveButtons | Nav::Delete | Nav::Edit | Nav::Post | Nav::Cancel);
    const std::pair<Nav::Button, const char *> hints[] = {
        {Nav::First, "Primo record"},      {Nav::Prior, "Record precedente"}, {Nav::Next, "Record successivo"},
        {Nav::Last, "Ultimo record"},      {Nav::Delete, "Cancella record"},  {Nav::Edit, "Modifica record"},
        {Nav::Post, "Conferma modifiche"}, {Nav::Cancel, "Annulla modifiche"}};
    for (const auto &[button, hint] : hints)
        DBNavigator1->button(button)->setToolTip(QString::fromUtf8(hint));

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setUserInteraction(ui);
    DBGrid1->setDataSource(dati.DSScadenze);
    // The instalments come from the import only: the grid adds none, as its navigator offers no insert.
    DBGrid1->setAllowsNewRows(false);
    DBGrid1->setColumns({QStringLiteral("RATA"), QStringLiteral("SCADENZA"), QStringLiteral("IMPORTO"),
                         QStringLiteral("VALUTA"), QStringLiteral("IMPPAG"), QStringLiteral("PAGATO")},
                        {QStringLiteral("Rata"), QStringLiteral("Scadenza"), QStringLiteral("Importo"),
                         QStringLiteral("Valuta"), QStringLiteral("Già pagato"), QStringLiteral("Pagato")});
    using Look = ui::DatasetModel::ColumnLook;
    DBGrid1->datasetModel()->setColumnLook(QStringLiteral("RATA"), Look::Right);
    DBGrid1->datasetModel()->setColumnLook(QStringLiteral("IMPORTO"), Look::Money);
    DBGrid1->datasetModel()->setColumnLook(QStringLiteral("IMPPAG"), Look::MoneyOrZero);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &TFScad::BitBtn1Click);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBNavigator1);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);
    resize(620, 300);
}

void TFScad::BitBtn1Click()
{
    engine::Table &t = *m_dati.Scadenze;
    try {
        t.checkBrowseMode();
        // The first pass copies every instalment in table order, so that ApplyPaidRules sees the
        // whole document at once.
        std::vector<InstalmentState> rows;
        for (t.first(); !t.eof(); t.next()) {
            rows.push_back({t.fieldByName(QStringLiteral("IMPORTO")).asFloat(),
                            t.fieldByName(QStringLiteral("IMPPAG")).asFloat(),
                            t.fieldByName(QStringLiteral("PAGATO")).asBoolean()});
        }
        ApplyPaidRules(rows);
        // The marks are written together: all of them or none.
        engine::Transaction tx(t.database());
        size_t i = 0;
        // The second pass walks the table in the same order and pairs row i with the i-th record.
        // A record is written only when its mark differs or is still null, so unchanged
        // instalments are never edited.
        for (t.first(); !t.eof() && i < rows.size(); t.next(), ++i) {
            if (t.fieldByName(QStringLiteral("PAGATO")).asBoolean() == rows[i].pagato
                && !t.fieldByName(QStringLiteral("PAGATO")).isNull())
                continue;
            t.edit();
            t.fieldByName(QStringLiteral("PAGATO")).setValue(rows[i].pagato);
            t.post();
        }
        tx.commit();
    } catch (const engine::AbortException &) {
        // An abort leaves the dialog open and shows no message.
        return;
    } catch (const std::exception &e) {
        // On any other error, a pending edit is cancelled and the table is reread, so the grid
        // shows the stored marks again. The error is then shown and the dialog stays open.
        if (t.isEditing())
            t.cancel();
        t.refresh();
        if (m_ui)
            m_ui->showWarning(QString::fromUtf8(e.what()));
        return;
    }
    // The dialog closes only once the transaction has been committed.
    accept();
}

} // namespace cashbook
