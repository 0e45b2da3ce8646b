/*
 * Picks a VAT period of the working year, as a quarter or a month, whether a settlement is wanted,
 * and the VAT credit carried from earlier periods. The credit can be typed, or computed by
 * Calcola: it totals the chart of accounts from January 1 to the period's last day and reads the
 * debit-minus-credit balance of the tax-authority account. On OK the typed credit is checked and
 * rounded, then the optional askPrintOptions callback runs, and declining it rejects the whole
 * dialog. The caller reads Kind, PeriodNumber, Settlement and CreditoPrecedente afterwards.
 */
#include "accounting/TFIntIVA.h"

#include "accounting/Books.h"
#include "accounting/Period.h"
#include "accounting/TDM.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"
#include "ui/DBSupport.h"
#include "ui/TextInput.h"
#include "ui/FormUtil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace accounting {

namespace {

// Each entry starts with a two-digit number and ")" because PeriodNumber reads the period from the
// first two characters of the shown text.
const QStringList &quarters()
{
    static const QStringList l = {QStringLiteral("01) I trimestre"), QStringLiteral("02) II trimestre"),
                                  QStringLiteral("03) III trimestre"), QStringLiteral("04) IV trimestre")};
    return l;
}

const QStringList &months()
{
    static const QStringList l = {QStringLiteral("01) Gennaio"),  QStringLiteral("02) Febbraio"), QStringLiteral("03) Marzo"),
                                  QStringLiteral("04) Aprile"),   QStringLiteral("05) Maggio"),   QStringLiteral("06) Giugno"),
                                  QStringLiteral("07) Luglio"),   QStringLiteral("08) Agosto"),   QStringLiteral("09) Settembre"),
                                  QStringLiteral("10) Ottobre"),  QStringLiteral("11) Novembre"), QStringLiteral("12) Dicembre")};
    return l;
}

} // namespace

TFIntIVA::TFIntIVA(TDM &dm, platform::IUserInteraction *ui, int year, const QString &erarioIva, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_year(year), m_erarioIva(erarioIva)
{
    setObjectName(QStringLiteral("FIntIVA"));
    setWindowTitle(QStringLiteral("Scelta intervallo"));
    auto *layout = new QVBoxLayout(this);
    auto *kind = new QGroupBox(QStringLiteral(" Tipo intervallo IVA "), this);
    kind->setObjectName(QStringLiteral("RadioGroup1"));
    auto *kl = new QHBoxLayout(kind);
    RBTrimestrale = new QRadioButton(QStringLiteral("Trimestrale"), kind);
    RBTrimestrale->setObjectName(QStringLiteral("RBTrimestrale"));
    RBMensile = new QRadioButton(QStringLiteral("Mensile"), kind);
    RBMensile->setObjectName(QStringLiteral("RBMensile"));
    kl->addWidget(RBTrimestrale);
    kl->addWidget(RBMensile);
    // Checked before the toggled signal is connected, so RadioGroup1Click does not run here; the
    // combo gets its quarters explicitly below.
    RBTrimestrale->setChecked(true);
    layout->addWidget(kind);

    auto *range = new QGroupBox(QStringLiteral(" Intervallo "), this);
    auto *rl = new QVBoxLayout(range);
    ComboBox1 = new QComboBox(range);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(quarters());
    // No period is preselected: PeriodNumber stays 0 until one is picked, and RxSpeedButton1Click
    // refuses that.
    ComboBox1->setCurrentIndex(-1);
    rl->addWidget(ComboBox1);
    layout->addWidget(range);

    CheckBox1 = new QCheckBox(QStringLiteral("Liquidazione IVA"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(CheckBox1);
    auto *credit = new QHBoxLayout;
    auto *creditLabel = new QLabel(QStringLiteral("Credito IVA precedente"), this);
    credit->addWidget(creditLabel);
    RxCredito = new QLineEdit(this);
    RxCredito->setObjectName(QStringLiteral("RxCredito"));
    ::ui::makeRefusingNumberEdit(RxCredito, ui);
    creditLabel->setBuddy(RxCredito);
    RxCredito->setText(QStringLiteral("0,00"));
    credit->addWidget(RxCredito);
    RxSpeedButton1 = new QPushButton(QStringLiteral("Calcola"), this);
    RxSpeedButton1->setObjectName(QStringLiteral("RxSpeedButton1"));
    // Not auto-default, so Enter in the credit field does not start the computation.
    RxSpeedButton1->setAutoDefault(false);
    credit->addWidget(RxSpeedButton1);
    layout->addLayout(credit);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = new QPushButton(QStringLiteral("Annulla"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    cancel->setAutoDefault(false);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Only RBTrimestrale is connected: choosing Mensile unchecks it, which emits toggled as well,
    // so both directions refill the list.
    connect(RBTrimestrale, &QRadioButton::toggled, this, &TFIntIVA::RadioGroup1Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFIntIVA::CheckBox1Click);
    connect(RxSpeedButton1, &QPushButton::clicked, this, &TFIntIVA::RxSpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFIntIVA::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The settlement box starts unchecked, so this starts the credit controls disabled.
    CheckBox1Click();
}

void TFIntIVA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::FitFormHeight(this);
}

QChar TFIntIVA::Kind() const
{
    return RBTrimestrale->isChecked() ? QLatin1Char('T') : QLatin1Char('M');
}

int TFIntIVA::PeriodNumber() const
{
    // Example: "03) III trimestre" gives "03" and so 3; with nothing selected the text is empty
    // and toInt yields 0.
    return ComboBox1->currentText().left(2).toInt();
}

bool TFIntIVA::Settlement() const
{
    return CheckBox1->isChecked();
}

void TFIntIVA::RadioGroup1Click()
{
    // Rebuilt and left unselected on each switch, so a number chosen in the other mode never
    // carries over.
    ComboBox1->clear();
    ComboBox1->addItems(RBTrimestrale->isChecked() ? quarters() : months());
    ComboBox1->setCurrentIndex(-1);
}

void TFIntIVA::CheckBox1Click()
{
    // The credit only matters for a settlement; BitBtn1Click reads it only while this field is
    // enabled.
    RxCredito->setEnabled(CheckBox1->isChecked());
    RxSpeedButton1->setEnabled(CheckBox1->isChecked());
}

void TFIntIVA::RxSpeedButton1Click()
{
    const int n = PeriodNumber();
    if (n <= 0) {
        m_ui->showMessage(QStringLiteral("Scegliere l'intervallo prima."));
        return;
    }
    if (m_erarioIva.trimmed().isEmpty()) {
        m_ui->showMessage(QStringLiteral("Eseguire la configurazione conti prima."));
        return;
    }
    // A quarter n ends on month 3n: quarter 2 totals January 1 to the last day of month 6 as
    // DaysOfMonth gives it; a monthly period n ends on month n.
    const int month = RBTrimestrale->isChecked() ? 3 * n : n;
    // The totals read below come from this step; when it returns false the field keeps its text.
    if (!m_dm.TotalizzaPDC(0, QDate(m_year, 1, 1), QDate(m_year, month, DaysOfMonth(m_year, month))))
        return;
    QList<Row> rows;
    try {
        engine::SqlStatement st(QStringLiteral("SELECT TOTDARE, TOTAVERE FROM PDC WHERE CSP = "));
        st.value(m_erarioIva.trimmed());
        rows = m_dm.books().select(st);
    } catch (const BooksError &e) {
        m_ui->showWarning(e.text());
        return;
    }
    // No row means the configured account code is not in PDC.
    if (rows.isEmpty()) {
        m_ui->showMessage(QStringLiteral("Eseguire la configurazione conti prima."));
        return;
    }
    // Debit minus credit of the first matching row: TOTDARE 1500 and TOTAVERE 400 give 1100, which
    // is then formatted as text for the field.
    const double balance = rowNumber(rows.first(), QStringLiteral("TOTDARE")) - rowNumber(rows.first(), QStringLiteral("TOTAVERE"));
    RxCredito->setText(m_dm.ConvertAmountText(QStringLiteral("EUR"), QStringLiteral("EUR"), 1, QStringLiteral("V"), balance));
}

void TFIntIVA::BitBtn1Click()
{
    // Reset first, so an OK without settlement leaves 0.
    CreditoPrecedente = 0;
    if (RxCredito->isEnabled()) {
        const QString typed = RxCredito->text();
        const QString refusal = platform::TypedNumberRefusal(::ui::fieldCaption(RxCredito), typed);
        if (!refusal.isEmpty()) {
            // No number, or too large a one: said, and the dialog stays for it to be put right.
            ::ui::showError(m_ui, refusal);
            RxCredito->setFocus();
            return;
        }
        // Held as it is shown, with two decimals.
        CreditoPrecedente = typed.trimmed().isEmpty() ? 0.0 : ::ui::asShown(*platform::ReadTypedNumber(typed), 2);
    }
    // Without a callback OK accepts at once; a declined print-settings step cancels the whole
    // choice.
    if (askPrintOptions && !askPrintOptions()) {
        reject();
        return;
    }
    accept();
}

} // namespace accounting
