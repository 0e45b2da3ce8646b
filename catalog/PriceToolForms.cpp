/*
 * Dialogs for two list-price tools and the warehouse article list that opens them from its pop-up
 * menu. TFRRicPrz loads the kept switches when shown. On OK it gathers the options, puts the
 * switches into force through PriceSwitchesDialog and runs RecalcListPrices. TFVarList checks the
 * typed percentage and runs VaryListPrices, moving a progress bar as it goes. Both run their work
 * through runTool, refresh the article grids whether or not the work finished, and accept only
 * when it did. TFListaTab1 builds each dialog on the stack, runs it through the host, hides it and
 * refreshes its own table.
 */
#include "catalog/PriceToolForms.h"

#include "catalog/CatalogHost.h"
#include "catalog/PriceTools.h"
#include "core/Dati.h"
#include "engine/EngineError.h"
#include "engine/Table.h"
#include "platform/NumberText.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/NumberBox.h"
#include "ui/TextInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace catalog {

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

ui::NumberBox *percentBox(QWidget *parent, const char *name, platform::IUserInteraction *ui)
{
    auto *s = new ui::NumberBox(parent);
    s->setObjectName(QLatin1String(name));
    s->makePercent();
    s->setUserInteraction(ui);
    return s;
}

// Runs a tool's work with the hourglass; an error is shown and false returned.
bool runTool(CatalogHost &host, const std::function<void()> &work)
{
    // The wait cursor is set before the work, and it is restored both after a normal end and
    // before any exception that runUserAction lets through is rethrown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    try {
        // The result is whatever runUserAction reports for the work.
        done = ui::runUserAction(host.ui, work);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return done;
}

} // namespace

// ---- TFRRicPrz -------------------------------------------------------------------

TFRRicPrz::TFRRicPrz(CatalogHost &host, QWidget *parent) : PriceSwitchesDialog(host, parent)
{
    setObjectName(QStringLiteral("TFRRicPrz"));
    setWindowTitle(QStringLiteral("Ricalcolo prezzi"));
    auto *options = new QGroupBox(QStringLiteral("Opzioni di ricalcolo"), this);
    auto *optionLayout = new QVBoxLayout(options);
    // Each box is added to the options group in the order it is created, which is also the order
    // FormShow and BitBtn1Click map to the switches.
    const auto check = [&](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, options);
        c->setObjectName(QLatin1String(name));
        optionLayout->addWidget(c);
        return c;
    };
    CheckBox1 = check("CheckBox1", QStringLiteral("Sconti base"));
    CheckBox2 = check("CheckBox2", QStringLiteral("Sconti extra"));
    CheckBox3 = check("CheckBox3", QStringLiteral("Ricarichi extra"));
    CheckBox4 = check("CheckBox4", QStringLiteral("Promozioni"));
    CheckBox5 = check("CheckBox5", QStringLiteral("Precisione"));

    auto *choice = new QGroupBox(QStringLiteral("Scelta del prezzo"), this);
    auto *choiceLayout = new QVBoxLayout(choice);
    RadioButton1 = new QRadioButton(QStringLiteral("Prezzo più alto"), choice);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // "Prezzo più alto" starts checked, so the highest connection price is used unless the user
    // changes it.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Prezzo più basso"), choice);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    choiceLayout->addWidget(RadioButton1);
    choiceLayout->addWidget(RadioButton2);

    VR = percentBox(this, "VR", host.ui);
    VS = percentBox(this, "VS", host.ui);
    auto *figures = new QFormLayout;
    figures->addRow(QStringLiteral("Ricarico generale"), VR);
    figures->addRow(QStringLiteral("Sconto generale"), VS);

    BitBtn1 = button(this, "BitBtn1", QStringLiteral("OK"));
    // OK is the default button, so Enter starts the recalculation.
    BitBtn1->setDefault(true);
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("&Annulla"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *top = new QHBoxLayout;
    top->addWidget(options);
    auto *right = new QVBoxLayout;
    right->addWidget(choice);
    right->addLayout(figures);
    top->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFRRicPrz::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRRicPrz::FormShow()
{
    // The switches shown are those kept from the main window when this showing began.
    const core::PriceSwitches s = keepSwitches();
    CheckBox1->setChecked(s.baseDiscounts);
    CheckBox2->setChecked(s.extraDiscounts);
    CheckBox3->setChecked(s.extraMarkups);
    CheckBox4->setChecked(s.promotions);
    CheckBox5->setChecked(s.precision);
}

void TFRRicPrz::BitBtn1Click()
{
    // Without dati, pricing or currency, nothing is done and the dialog stays open.
    if (!m_host.dati || !m_host.pricing || !m_host.currency)
        return;
    PriceRecalcOptions o;
    o.switches.baseDiscounts = CheckBox1->isChecked();
    o.switches.extraDiscounts = CheckBox2->isChecked();
    o.switches.extraMarkups = CheckBox3->isChecked();
    o.switches.promotions = CheckBox4->isChecked();
    o.switches.precision = CheckBox5->isChecked();
    o.highest = RadioButton1->isChecked();
    o.markup = VR->value();
    o.discount = VS->value();
    // RAEE is recalculated only when the host supplies the callback and it returns true.
    o.calcRaee = m_host.calcRaee && m_host.calcRaee();
    // The chosen switches take effect before the recalculation, so the supplier articles are
    // priced with them; they stay in force until the dialog hides.
    useSwitches(o.switches);
    const bool done = runTool(m_host, [&] {
        RecalcListPrices(*m_host.dati, *m_host.pricing, *m_host.currency, o, m_host.ui);
    });
    // The grids are refreshed whether or not the work finished.
    if (m_host.dati->host().refreshArticleGrids)
        ui::runUserAction(m_host.ui, m_host.dati->host().refreshArticleGrids);
    // On failure the dialog stays open with the user's choices.
    if (done)
        accept();
}

// ---- TFVarList -------------------------------------------------------------------

TFVarList::TFVarList(CatalogHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("TFVarList"));
    setWindowTitle(QStringLiteral("Variazione listino interno"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    ui::makeRefusingNumberEdit(Edit3, host.ui);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar starts empty; the step callback sets its range once the work begins.
    ProgressBar1->setValue(0);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Da codice"), Edit1);
    form->addRow(QStringLiteral("A codice"), Edit2);
    form->addRow(QStringLiteral("% variazione"), Edit3);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("OK"));
    BitBtn1->setDefault(true);
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("&Annulla"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFVarList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFVarList::BitBtn1Click()
{
    if (!m_host.dati)
        return;
    const QString typed = Edit3->text();
    const std::optional<double> percent = platform::ReadTypedNumber(typed);
    // A refusal is checked separately from parsing, so text that reads as a number can still be
    // refused. The refusal message takes precedence, and the not-a-number message is shown only
    // when there is no refusal.
    const QString refusal = platform::TypedNumberRefusal(ui::fieldCaption(Edit3), typed);
    if (!percent || !refusal.isEmpty()) {
        ui::showError(m_host.ui, refusal.isEmpty() ? platform::NotANumberMessage(ui::fieldCaption(Edit3), typed)
                                                   : refusal);
        // Focus goes back to the percentage field, so the user can correct it.
        Edit3->setFocus();
        return;
    }
    const bool done = runTool(m_host, [&] {
        // The code bounds are passed as typed; InCodeRange trims them and compares them in upper
        // case.
        VaryListPrices(*m_host.dati, Edit1->text(), Edit2->text(), *percent, [this](int position, int count) {
            // Every row visited moves the bar, changed or not. repaint draws it at once, since the
            // walk runs without returning to the event loop.
            ProgressBar1->setMaximum(count);
            ProgressBar1->setValue(position);
            ProgressBar1->repaint();
        });
    });
    if (m_host.dati->host().refreshArticleGrids)
        ui::runUserAction(m_host.ui, m_host.dati->host().refreshArticleGrids);
    if (done)
        accept();
    else
        ProgressBar1->setValue(0);
}

// ---- TFListaTab1 -----------------------------------------------------------------

TFListaTab1::TFListaTab1(CatalogHost &host, QWidget *parent) : shell::TFListaTab(host.ui, parent), m_host(host)
{
    setObjectName(QStringLiteral("TFListaTab1"));
    // The separator and the two tools are appended to the pop-up menu built by the base list
    // window.
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Variaprezzilistino1 = PopupMenu1->addAction(QStringLiteral("Varia prezzi listino"));
    Variaprezzilistino1->setObjectName(QStringLiteral("Variaprezzilistino1"));
    Ricalcoloprezzidilistino1 = PopupMenu1->addAction(QStringLiteral("&Ricalcolo prezzi di listino"));
    Ricalcoloprezzidilistino1->setObjectName(QStringLiteral("Ricalcoloprezzidilistino1"));
    connect(Variaprezzilistino1, &QAction::triggered, this, &TFListaTab1::Variaprezzilistino1Click);
    connect(Ricalcoloprezzidilistino1, &QAction::triggered, this, &TFListaTab1::Ricalcoloprezzidilistino1Click);
}

void TFListaTab1::PrepareEditMode()
{
    shell::TFListaTab::PrepareEditMode();
    // In edit mode the pop-up offers the two price tools only.
    for (QAction *a : {Inseriscinuovorecord1, Modificarecord1, Cancellarecord1, N1})
        a->setVisible(false);
    // Both the window and its grid emit customContextMenuRequested in place of Qt's default menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TFListaTab1::refreshList()
{
    // The refresh is skipped when the table is closed or while a row is being edited.
    if (Table && Table->isActive() && !Table->isEditing())
        ui::runUserAction(m_host.ui, [this] { Table->refresh(); });
}

void TFListaTab1::Variaprezzilistino1Click()
{
    // The dialog lives on the stack and is destroyed when this slot returns.
    TFVarList form(m_host, this);
    m_host.run(form);
    form.hide();
    refreshList();
}

void TFListaTab1::Ricalcoloprezzidilistino1Click()
{
    // The recalculation dialog is made without a parent.
    TFRRicPrz form(m_host);
    m_host.run(form);
    // Hiding it ends its switch session, because the hide event calls FormHide, so the main
    // window's switches are back before the list is refreshed.
    form.hide();
    refreshList();
}

} // namespace catalog
