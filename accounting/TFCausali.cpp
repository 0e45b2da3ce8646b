/*
 * Builds the causal dialog with two tabs: the list of every causal (TTutteCausali) and the
 * template lines of the one shown (TCausali). Once per table it adds two calculated fields that
 * show each side's account with its chart description. It gives the Flag column a combo editor,
 * and BDare and BAvere set one side of the current line through pickAccount. While the dialog is
 * shown, TCausali's rows wait for their causal. OK posts the pending template line before its
 * causal and closes only when both succeed. Reject cancels both edits.
 */
#include "accounting/TFCausali.h"

#include "accounting/TDM.h"
#include "engine/Database.h"
#include "engine/Statement.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace accounting {

namespace {

// The descriptions of the template line's two accounts, from the chart.
void addAccountTitles(TDM &dm)
{
    engine::Table &t = *dm.TCausali;
    // The property marks the table, so later dialogs do not add the calculated fields a second
    // time.
    if (t.property("accountTitles").toBool())
        return;
    t.setProperty("accountTitles", true);
    const bool wasActive = t.isActive();
    t.close();
    t.addCalculatedField(QStringLiteral("LookDare"), engine::FieldType::Char, 100);
    t.addCalculatedField(QStringLiteral("LookAvere"), engine::FieldType::Char, 100);
    // The handler keeps a reference to dm, so the TDM must outlive TCausali's calculations. On
    // each recalculation a non-empty side costs one PDC query. A key "10-20" whose chart
    // description is "Cassa" shows "10-20  Cassa". A key the chart lacks shows alone, and an empty
    // side shows nothing.
    t.onCalcFields = [&dm](engine::Dataset &d) {
        for (auto [key, look] : {std::pair{"Dare", "LookDare"}, {"Avere", "LookAvere"}}) {
            const QString csp = d.fieldByName(QString::fromLatin1(key)).asString().trimmed();
            QString title;
            if (!csp.isEmpty()) {
                engine::Statement st = dm.database().prepare(QStringLiteral("SELECT Descr FROM PDC WHERE CSP = ?1"));
                st.bind(1, csp);
                title = st.next() ? csp + QStringLiteral("  ") + st.textValue(0) : csp;
            }
            d.fieldByName(QString::fromLatin1(look)).setValue(title);
        }
    };
    if (wasActive)
        t.open();
}

// The Flag cell of a template line: "+" (an amount typed) or "T" (the total
// of the lines above), chosen from a list, never typed freely. The choice is
// written into the line as soon as it is made.
class FlagDelegate : public QStyledItemDelegate {
public:
    explicit FlagDelegate(ui::DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // When the model refuses to start editing the row, no editor is made and the cell keeps
        // its value.
        if (!m_grid->datasetModel()->beginEditing(index))
            return nullptr;
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("FlagChoice"));
        combo->addItems(TFCausali::Flags);
        // activated fires only on the user's choice, not on setCurrentIndex in setEditorData, so
        // commitData writes the flag at once. The const_cast is needed because createEditor is
        // const but commitData is not.
        connect(combo, &QComboBox::activated, this, [this, combo]() {
            auto *self = const_cast<FlagDelegate *>(this);
            Q_EMIT self->commitData(combo);
        });
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // The stored value is trimmed before the lookup. A flag not in Flags, or an empty one,
        // shows as the first entry, "+".
        const int i = combo->findText(index.data(Qt::EditRole).toString().trimmed());
        combo->setCurrentIndex(i >= 0 ? i : 0);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString flag = static_cast<QComboBox *>(editor)->currentText();
        // Writing only a different flag keeps the row unchanged when the same flag is chosen
        // again.
        if (index.data(Qt::EditRole).toString().trimmed() != flag)
            model->setData(index, flag, Qt::EditRole);
    }

private:
    ui::DBGrid *m_grid;
};

} // namespace

// This order fills the combo, and its first entry is the fallback in setEditorData.
const QStringList TFCausali::Flags = {QStringLiteral("+"), QStringLiteral("T")};

TFCausali::TFCausali(TDM &dm, platform::IUserInteraction *ui, QWidget *parent) : QDialog(parent), m_dm(dm), m_ui(ui)
{
    setObjectName(QStringLiteral("FCausali"));
    setWindowTitle(QStringLiteral("Causali"));
    addAccountTitles(dm);
    auto *layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setTabPosition(QTabWidget::South);

    auto *list = new QWidget(Pages);
    auto *l1 = new QVBoxLayout(list);
    Navigator1 = new ui::DBNavigator(list);
    Navigator1->setObjectName(QStringLiteral("Navigator1"));
    Navigator1->setUserInteraction(ui);
    Navigator1->setDataSource(dm.DSTutteCausali);
    l1->addWidget(Navigator1);
    DBGrid1 = new ui::DBGrid(list);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setUserInteraction(ui);
    DBGrid1->setDataSource(dm.DSTutteCausali);
    DBGrid1->setColumns({QStringLiteral("Causale"), QStringLiteral("Descr")},
                        {QStringLiteral("Causale"), QStringLiteral("Descrizione causale")});
    l1->addWidget(DBGrid1, 1);
    Pages->addTab(list, QStringLiteral("  LISTA CAUSALI"));

    auto *detail = new QWidget(Pages);
    auto *l2 = new QVBoxLayout(detail);
    auto *bar = new QHBoxLayout;
    Navigator2 = new ui::DBNavigator(detail);
    Navigator2->setObjectName(QStringLiteral("Navigator2"));
    Navigator2->setUserInteraction(ui);
    Navigator2->setDataSource(dm.DSCausali);
    bar->addWidget(Navigator2);
    BDare = new QPushButton(QStringLiteral("Conti DARE..."), detail);
    BDare->setObjectName(QStringLiteral("BDare"));
    BAvere = new QPushButton(QStringLiteral("Conti AVERE..."), detail);
    BAvere->setObjectName(QStringLiteral("BAvere"));
    for (QPushButton *b : {BDare, BAvere}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    l2->addLayout(bar);
    DBGrid2 = new ui::DBGrid(detail);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setUserInteraction(ui);
    DBGrid2->setDataSource(dm.DSCausali);
    DBGrid2->setColumns({QStringLiteral("LookDare"), QStringLiteral("LookAvere"), QStringLiteral("Flag")},
                        {QStringLiteral("Conti DARE"), QStringLiteral("Conti AVERE"), QStringLiteral("Flag")});
    DBGrid2->setItemDelegateForColumn(ColFlag, new FlagDelegate(DBGrid2));
    l2->addWidget(DBGrid2, 1);
    Pages->addTab(detail, QStringLiteral("  DETTAGLIO CAUSALE"));
    layout->addWidget(Pages, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BOk = new QPushButton(QStringLiteral("OK"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setAutoDefault(false);
    buttons->addWidget(BOk);
    layout->addLayout(buttons);
    resize(720, 480);

    connect(BDare, &QPushButton::clicked, this, [this]() { PickSide(true); });
    connect(BAvere, &QPushButton::clicked, this, [this]() { PickSide(false); });
    connect(BOk, &QPushButton::clicked, this, &TFCausali::BOkClick);
}

void TFCausali::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing opens whichever of the two tables is closed.
    for (engine::Table *t : {m_dm.TTutteCausali, m_dm.TCausali})
        if (!t->isActive())
            t->open();
    // A template line changed here waits for its causal: OK keeps both,
    // leaving the window drops both.
    m_dm.TCausali->setMasterEditedForRows(true);
}

TFCausali::~TFCausali()
{
    // Cleared here as well as in hideEvent, so the waiting mode never outlives the window.
    m_dm.TCausali->setMasterEditedForRows(false);
}

void TFCausali::hideEvent(QHideEvent *event)
{
    m_dm.TCausali->setMasterEditedForRows(false);
    QDialog::hideEvent(event);
}

void TFCausali::PickSide(bool dare)
{
    engine::Table &t = *m_dm.TCausali;
    // Without a picker, or with no causal at all, there is no line to set.
    if (!pickAccount || m_dm.TTutteCausali->isEmpty())
        return;
    const QString side = dare ? QStringLiteral("Dare") : QStringLiteral("Avere");
    const QString other = dare ? QStringLiteral("Avere") : QStringLiteral("Dare");
    // The current account seeds the picker's search. It is empty when there is no template line
    // and none is being appended.
    const QString current = t.isEmpty() && !t.isEditing() ? QString() : t.fieldByName(side).asString();
    const auto csp = pickAccount(current.trimmed());
    // A cancelled pick leaves the line untouched.
    if (!csp)
        return;
    try {
        if (!t.isEditing()) {
            if (t.isEmpty())
                t.append(); // of the causal shown, by the link to the list
            else
                t.edit();
        }
        t.fieldByName(side).setValue(*csp);
        // Clearing the other side keeps one account per template line.
        t.fieldByName(other).clear();
        // A line without a flag, such as a new one, becomes an amount line ("+").
        if (t.fieldByName(QStringLiteral("Flag")).asString().trimmed().isEmpty())
            t.fieldByName(QStringLiteral("Flag")).setValue(QStringLiteral("+"));
        t.post();
    } catch (const engine::EngineError &e) {
        // On an engine failure the message is shown and the half-changed line is cancelled. An
        // abort is ignored here, without cancelling.
        if (m_ui)
            m_ui->showWarning(e.message());
        if (t.isEditing())
            t.cancel();
    } catch (const engine::AbortException &) {
    }
}

void TFCausali::postPending()
{
    // The template line first: it is written with its causal's post.
    for (engine::Table *t : {m_dm.TCausali, m_dm.TTutteCausali}) {
        // Only a table in edit has anything to post.
        if (!t->isEditing())
            continue;
        try {
            // A row with nothing typed in it (the empty one Down leaves
            // last) is dropped, not stored.
            t->checkBrowseMode();
        } catch (const engine::EngineError &e) {
            if (m_ui)
                m_ui->showWarning(e.message());
            // Rethrowing lets BOkClick keep the dialog open. An abort is not caught here and
            // reaches BOkClick unchanged.
            throw;
        }
    }
}

void TFCausali::BOkClick()
{
    try {
        postPending();
    } catch (const engine::AbortException &) {
        return; // the range message was shown; the row stays in edit
    } catch (const engine::EngineError &) {
        // The warning was already shown in postPending.
        return;
    }
    // Reached only when both tables left edit mode without error.
    accept();
}

void TFCausali::reject()
{
    // Pending edits of both tables are dropped, so leaving by Escape or the close button stores
    // nothing typed since the last post.
    for (engine::Table *t : {m_dm.TTutteCausali, m_dm.TCausali})
        if (t->isEditing())
            t->cancel();
    QDialog::reject();
}

} // namespace accounting
