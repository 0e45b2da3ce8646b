#pragma once

#include "printing/PrintServices.h"
#include "reports/ReportLayout.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace engine {
class DataSource;
}
namespace ui {
class DBGrid;
class DBNavigator;
} // namespace ui

namespace printing {

// "Nota Materiali": the open document's lines merged by supplier article and
// unit price (comment lines left out), editable in a grid, printed grouped by
// supplier, each supplier on its own pages numbered from 1. A quantity typed
// in the grid keeps the line's unit price: its amount follows the quantity.
class TFRNotaMateriale : public QDialog {
    Q_OBJECT
public:
    explicit TFRNotaMateriale(PrintServices services, QWidget *parent = nullptr);
    ~TFRNotaMateriale() override;

    QLineEdit *Intestazione;
    QRadioButton *SenzaPrezzi, *ConPrezzi, *CodiciSi, *CodiciNo;
    ui::DBGrid *Grid;
    ui::DBNavigator *Navigator;
    QPushButton *Stampa, *Esci;

    // The materials note's layout for the options chosen.
    static reports::ReportLayout NoteLayout(const QString &heading, bool withPrices, bool withCodes,
                                            bool fourDecimals);

public Q_SLOTS:
    void FormShow();
    void FormHide();
    void StampaClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void keepUnitPrice(int field);

    PrintServices m_services;
    engine::DataSource *m_source = nullptr;
    bool m_shown = false;
    // The unit price of the merged line being edited, as it was when the edit began.
    double m_unitPrice = 0;
    QList<QMetaObject::Connection> m_clipWatch;
};

} // namespace printing
