/*
 * Edits the posting accounts held by PostingAccounts: one line edit per key of
 * PostingAccounts::Layout(), grouped in boxes placed two per row, each with a "..." button that
 * calls pickAccount. On OK each changed, non-empty account is checked through chartAccount and
 * takesPostings. The first refusal warns, focuses its field and keeps the dialog open with nothing
 * stored. Only when every field passes are the accounts and the automatic-protocol switch written
 * to the object and the settings file.
 */
#include "accounting/TFConfigConti.h"

#include "core/ChartAccount.h"

#include "platform/UserInteraction.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace accounting {

TFConfigConti::TFConfigConti(PostingAccounts &accounts, const QString &settingsFile, platform::IUserInteraction *ui,
                             QWidget *parent)
    : QDialog(parent), m_accounts(accounts), m_file(settingsFile), m_ui(ui)
{
    setObjectName(QStringLiteral("FConfigConti"));
    setWindowTitle(QStringLiteral("Configurazione CONTI"));
    auto *layout = new QVBoxLayout(this);
    auto *columns = new QGridLayout;
    QMap<QString, QGridLayout *> groups;
    int groupIndex = 0;
    // Groups appear in the order of their first key in Layout. groupIndex 0 and 1 fill row 0 and
    // index 2 starts row 1, so the third group goes to row 1, column 0.
    for (const PostingAccounts::KeyInfo &info : PostingAccounts::Layout()) {
        const QString group = QString::fromUtf8(info.group);
        if (!groups.contains(group)) {
            auto *box = new QGroupBox(group, this);
            auto *grid = new QGridLayout(box);
            groups.insert(group, grid);
            columns->addWidget(box, groupIndex / 2, groupIndex % 2);
            ++groupIndex;
        }
        QGridLayout *grid = groups.value(group);
        // Each key takes the next row of its group's grid.
        const int row = grid->rowCount();
        const QString key = QString::fromLatin1(info.key);
        auto *edit = new QLineEdit(accounts.account(key), this);
        edit->setObjectName(key);
        auto *pick = new QToolButton(this);
        pick->setText(QStringLiteral("..."));
        pick->setObjectName(QStringLiteral("Pick_") + key);
        grid->addWidget(new QLabel(QString::fromUtf8(info.caption), this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(pick, row, 2);
        edits.insert(key, edit);
        m_captions.insert(key, QString::fromUtf8(info.caption));
        // The picker's search starts from the field's current text. A cancelled pick leaves the
        // field as it was.
        connect(pick, &QToolButton::clicked, this, [this, edit]() {
            if (!pickAccount)
                return;
            if (const auto csp = pickAccount(edit->text()))
                edit->setText(*csp);
        });
    }
    layout->addLayout(columns);
    CheckBox1 = new QCheckBox(QStringLiteral("Creazione protocollo automatico"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(accounts.protocolloAutomatico);
    // Attached after the box is set, so that opening gives no advice.
    connect(CheckBox1, &QCheckBox::clicked, this, &TFConfigConti::CheckBox1Click);
    layout->addWidget(CheckBox1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFConfigConti::BitBtn1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFConfigConti::CheckBox1Click()
{
    if (CheckBox1->isChecked() && m_ui)
        m_ui->showMessage(QStringLiteral("Si consiglia, se non ancora fatto, di eseguire la procedura di protocollazione."));
}

void TFConfigConti::BitBtn1Click()
{
    // Every account typed is one of the chart, kept in the chart's form: an
    // account the chart lacks would be written on every line posted to it.
    // Those left as they were stay as they are.
    QMap<QString, QString> taken;
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it) {
        const QString typed = it.value()->text().trimmed();
        // An empty field, a missing chartAccount, or text equal to the stored account (compared
        // untrimmed) is taken trimmed, without any check.
        if (typed.isEmpty() || !chartAccount || it.value()->text() == m_accounts.account(it.key())) {
            taken.insert(it.key(), typed);
            continue;
        }
        // The chart's form replaces what was typed, and that form is what gets stored.
        const std::optional<QString> account = chartAccount(typed);
        if (!account) {
            if (m_ui)
                m_ui->showWarning(QStringLiteral("Il conto «%1» indicato in «%2» non è nel piano dei conti.")
                                      .arg(typed, m_captions.value(it.key())));
            it.value()->setFocus();
            it.value()->selectAll();
            return;
        }
        // The customers' and suppliers' ledgers open below these two: a
        // sottoconto, so that each one's key is the chart's form.
        const bool ledgers = it.key() == QLatin1String("Crediti_Clienti") || it.key() == QLatin1String("Debiti_Fornitori");
        // Exactly one '-' is required, so "10-20" passes while "10" and "10-20-3" are refused.
        if (ledgers && account->count(QLatin1Char('-')) != 1) {
            if (m_ui)
                m_ui->showWarning(QStringLiteral("Il conto «%1» indicato in «%2» deve essere un sottoconto (conto-sottoconto): "
                                                 "i partitari dei clienti e dei fornitori si aprono sotto di esso.")
                                      .arg(typed, m_captions.value(it.key())));
            it.value()->setFocus();
            it.value()->selectAll();
            return;
        }
        // Every other account is posted on: a ledger account, or a sottoconto without any.
        if (!ledgers && takesPostings && !takesPostings(*account)) {
            if (m_ui)
                m_ui->showWarning(core::ChartAccount::NotPostingRefusal(m_captions.value(it.key()), *account,
                                                                        !account->contains(QLatin1Char('-'))));
            it.value()->setFocus();
            it.value()->selectAll();
            return;
        }
        taken.insert(it.key(), *account);
    }
    // Written only after every field passed, so a refusal leaves m_accounts untouched.
    for (auto it = taken.constBegin(); it != taken.constEnd(); ++it)
        m_accounts.setAccount(it.key(), it.value());
    m_accounts.protocolloAutomatico = CheckBox1->isChecked();
    // A failed write warns but still closes the dialog, and the object keeps the new values.
    if (!m_accounts.write(m_file) && m_ui)
        m_ui->showWarning(QStringLiteral("Impossibile salvare il file %1.").arg(m_file));
    accept();
}

} // namespace accounting
