/*
 * Edits a TextReport's page layout: five page numbers and four on/off options. The numbers start
 * from the workstation settings file, falling back to the report's current values, while the
 * checkboxes start from the report alone. OK copies all nine values into the report but writes
 * only the five numbers back to the file, under keys StampaP1 to StampaP5, then saves and accepts.
 * Cancel leaves both the report and the file untouched.
 */
#include "accounting/TFImpStampa.h"

#include "accounting/TextReport.h"
#include "platform/IniFile.h"
#include "ui/NumberBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace accounting {

namespace {
// The one section every StampaP key is read from and written to; the constructor and OKClick must
// agree on it.
const QString kSection = QStringLiteral("Semprulo");
}

TFImpStampa::TFImpStampa(TextReport &report, const QString &workstationSettings, QWidget *parent)
    : QDialog(parent), m_report(report), m_settings(workstationSettings)
{
    setObjectName(QStringLiteral("FImpStampa"));
    setWindowTitle(QStringLiteral("Impostazioni di STAMPA"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const platform::IniFile ini(m_settings);
    // A stored key wins over the report's value, so a workstation that never saved shows what the
    // report already holds. The -999 to 9999 range bounds what can be typed.
    auto number = [&](const char *name, const char *caption, const char *key, int current) {
        auto *s = new ::ui::IntegerBox(this, nullptr);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(-999, 9999);
        s->setValue(ini.readInteger(kSection, QString::fromLatin1(key), current));
        form->addRow(QString::fromUtf8(caption), s);
        return s;
    };
    ETop = number("ETop", "Margine superiore ( 1° foglio )", "StampaP1", report.TopMargin);
    EHeading = number("EHeading", "Righe vuote per intestazioni e bolli", "StampaP2", report.HeadingLines);
    ELines = number("ELines", "N° righe", "StampaP3", report.LinesPerPage);
    EBottom = number("EBottom", "Margine inferiore (tutte le pagine)", "StampaP4", report.BottomMargin);
    ELastPage = number("ELastPage", "N° ultima pagina precedente stampa", "StampaP5", report.LastPageNumber);
    layout->addLayout(form);
    // Every checkbox reruns CheckBoxClick on click, so the heading field follows the
    // company-header option.
    auto check = [&](const char *name, const char *caption, bool value) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(value);
        layout->addWidget(c);
        connect(c, &QCheckBox::clicked, this, &TFImpStampa::CheckBoxClick);
        return c;
    };
    CBCompressed = check("CBCompressed", "Stampa compressa", report.Compressed);
    CBCompany = check("CBCompany", "Stampa intestazione ditta", report.PrintCompanyHeader);
    CBLedger = check("CBLedger", "Stampa saldi mastrini", report.PrintLedgerBalances);
    CBYear = check("CBYear", "Stampa anno accanto al numero pagina", report.YearBesidePageNumber);
    // Hidden unless setLedgerBalancesVisible shows it, yet its state is still copied into the
    // report on OK.
    CBLedger->setVisible(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BOK"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFImpStampa::OKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Run once so the heading field starts enabled or disabled to match the initial company-header
    // option.
    CheckBoxClick();
}

void TFImpStampa::setLedgerBalancesVisible(bool visible)
{
    CBLedger->setVisible(visible);
}

void TFImpStampa::CheckBoxClick()
{
    // The heading-lines field is disabled while the company header is printed, but its value is
    // still saved on OK.
    EHeading->setEnabled(!CBCompany->isChecked());
}

void TFImpStampa::OKClick()
{
    m_report.TopMargin = ETop->value();
    m_report.HeadingLines = EHeading->value();
    m_report.LinesPerPage = ELines->value();
    m_report.BottomMargin = EBottom->value();
    m_report.LastPageNumber = ELastPage->value();
    m_report.Compressed = CBCompressed->isChecked();
    m_report.PrintCompanyHeader = CBCompany->isChecked();
    m_report.PrintLedgerBalances = CBLedger->isChecked();
    m_report.YearBesidePageNumber = CBYear->isChecked();
    // Only the five numbers persist; the four options live in the report for this run.
    platform::IniFile ini(m_settings);
    ini.writeInteger(kSection, QStringLiteral("StampaP1"), m_report.TopMargin);
    ini.writeInteger(kSection, QStringLiteral("StampaP2"), m_report.HeadingLines);
    ini.writeInteger(kSection, QStringLiteral("StampaP3"), m_report.LinesPerPage);
    ini.writeInteger(kSection, QStringLiteral("StampaP4"), m_report.BottomMargin);
    ini.writeInteger(kSection, QStringLiteral("StampaP5"), m_report.LastPageNumber);
    ini.save();
    // Reached whatever save() returned.
    accept();
}

} // namespace accounting
