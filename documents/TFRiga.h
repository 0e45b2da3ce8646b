#pragma once

#include <QDialog>
#include <QVariantList>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <memory>

class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace engine {
class DataSource;
}
namespace ui {
class DBCheckBox;
class DBEdit;
class DBLookupCombo;
} // namespace ui

namespace documents {

struct Host;

// The price of a document line as the line editor computes it on OK.
struct LinePriceInput {
    double prezzo = 0;   // list price
    double ricext = 0;   // extra mark-up %
    double scoext = 0;   // extra discount %
    double ricarico = 0; // mark-up %
    double sconto1 = 0;  // discount %
    double qta = 0;
    int npezzi = 1;      // pieces the price refers to; 0 leaves the total undivided
    QString currency;    // the header's currency
    bool precisione = true;
};
struct LinePriceResult {
    double unitBeforeRounding = 0;
    double prezzo1 = 0; // unit selling price
    double prezzo2 = 0; // line total
};
// (from, to, value, mode, step), as the working copy converts.
using ConvertFn = std::function<double(const QString &, const QString &, double, const QString &, double)>;
LinePriceResult ComputeLinePrice(const LinePriceInput &in, const ConvertFn &convertPrice,
                                 const ConvertFn &convertAmount);
// The kind of a line without article code: a free line, or a comment when
// its quantity rounds (halves to even) to 0.
QString KindOfLineWithoutArticle(double quantity);
// The quantity button's step from the quantity held (a blank one is 0): the
// next or previous value, by a step that grows with the value; none when the
// value is not a whole number, or has more digits than kLargestSteppedQuantity.
inline constexpr qint64 kLargestSteppedQuantity = 999999999999999;
std::optional<qint64> StepQuantity(double value, bool up);

// The line editor ("Riga di dettaglio") over the current working line, which
// the caller has put in insert or edit state.
class TFRiga : public QDialog {
    Q_OBJECT
public:
    TFRiga(Host &host, QWidget *parent = nullptr);
    ~TFRiga() override;

    // The description's length (50 unless set).
    void setMaxDescription(int length);

    ui::DBEdit *Edit(const QString &field) const { return m_edits.value(field.toUpper()); }
    ui::DBLookupCombo *ComboIva = nullptr;
    ui::DBCheckBox *CheckFix = nullptr;
    ui::DBCheckBox *CheckNoPrint = nullptr;
    ui::DBCheckBox *CheckNoCalc = nullptr;
    QToolButton *QtaUp = nullptr;
    QToolButton *QtaDown = nullptr;
    QPushButton *BtnConto = nullptr; // the chart-of-accounts picker of CSP
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // "&Annulla"

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void StepQuantityClick(bool up);
    void CommessaLookup();
    void ContoLookup();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    ui::DBEdit *addEdit(QGridLayout *grid, int row, int column, const QString &label, const QString &field,
                        int kind);

    Host &m_host;
    std::unique_ptr<engine::DataSource> m_source;
    std::unique_ptr<engine::DataSource> m_vatSource;
    QHash<QString, ui::DBEdit *> m_edits;
    bool m_shown = false;
    // What prices the line, as the line held it when the form was shown:
    // OK prices it again only when one of them changed (or the line is new).
    QVariantList pricingValues() const;
    QVariantList m_pricingBefore;
    bool m_newLine = false;
};

} // namespace documents
