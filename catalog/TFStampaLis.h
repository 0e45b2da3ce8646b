#pragma once

#include "catalog/PriceSwitchesDialog.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace engine {
class Dataset;
class MemTable;
} // namespace engine
namespace reports {
struct ReportLayout;
}

namespace catalog {

struct CatalogHost;

// The range of supplier codes a price-list print covers, as CODFSS holds
// codes (letters and digits only, upper case): the two ends swapped when
// given the wrong way round; an empty end reaches every code after the
// start; equal ends cover every code that begins with them.
struct PriceListRange {
    QString from, to;
};
PriceListRange MakePriceListRange(const QString &from, const QString &to);

// The layout of the price-list print when the program folder has none yet:
// the articles by category, with prefix, code, description, unit, pieces,
// price and price with VAT.
reports::ReportLayout PriceListLayout();
// The report name the print runs under, and its template file's name.
extern const char *const kPriceListReport;

// "Stampa listino": prints a range of codes of one supplier price list
// through the report wizard, with the price switches chosen in the window.
// The main window's switches are put back when the window closes.
class TFStampaLis : public PriceSwitchesDialog {
    Q_OBJECT
public:
    explicit TFStampaLis(CatalogHost &host, QWidget *parent = nullptr);
    ~TFStampaLis() override;

    QComboBox *ComboBox1 = nullptr; // "Listino"
    QLineEdit *Edit1 = nullptr;     // "Da codice fornitore"
    QLineEdit *Edit2 = nullptr;     // "A codice fornitore"
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "&Stampa"
    QPushButton *BitBtn2 = nullptr; // "&Annulla"
    engine::MemTable *Query1 = nullptr;

public Q_SLOTS:
    void FormShow() override;
    void BitBtn1Click();

private:
    void Query1CalcFields(engine::Dataset &row);
    void ensureTemplate();

    std::unique_ptr<engine::MemTable> m_query;
    QHash<QString, double> m_vatRates;
};

} // namespace catalog
