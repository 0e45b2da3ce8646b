#pragma once

#include "catalog/PriceSwitchesDialog.h"
#include "shell/TFListaTab.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace ui {
class NumberBox;
}

namespace catalog {

struct CatalogHost;

// "Ricalcolo prezzi": the list prices of the warehouse articles from their
// connected supplier articles (see RecalcListPrices). The switches chosen
// here price the supplier articles during the recalculation only; the
// main window's are put back when the window closes.
class TFRRicPrz : public PriceSwitchesDialog {
    Q_OBJECT
public:
    explicit TFRRicPrz(CatalogHost &host, QWidget *parent = nullptr);

    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
              *CheckBox5 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // "Prezzo più alto"
    QRadioButton *RadioButton2 = nullptr; // "Prezzo più basso"
    ui::NumberBox *VR = nullptr;         // "Ricarico generale"
    ui::NumberBox *VS = nullptr;         // "Sconto generale"
    QPushButton *BitBtn1 = nullptr;       // OK
    QPushButton *BitBtn2 = nullptr;       // "&Annulla"

public Q_SLOTS:
    void FormShow() override;
    void BitBtn1Click();
};

// "Variazione listino interno": the list prices of a code range changed by
// a percentage (see VaryListPrices).
class TFVarList : public QDialog {
    Q_OBJECT
public:
    explicit TFVarList(CatalogHost &host, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // "Da codice"
    QLineEdit *Edit2 = nullptr; // "A codice"
    QLineEdit *Edit3 = nullptr; // "% variazione"
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // "&Annulla"

public Q_SLOTS:
    void BitBtn1Click();

private:
    CatalogHost &m_host;
};

// "Articoli di magazzino": the list window of the warehouse articles, whose
// pop-up menu in edit mode offers the two price tools.
class TFListaTab1 : public shell::TFListaTab {
    Q_OBJECT
public:
    explicit TFListaTab1(CatalogHost &host, QWidget *parent = nullptr);

    QAction *N1 = nullptr;                         // separator before the price tools
    QAction *Variaprezzilistino1 = nullptr;        // "Varia prezzi listino"
    QAction *Ricalcoloprezzidilistino1 = nullptr;  // "&Ricalcolo prezzi di listino"

public Q_SLOTS:
    void Variaprezzilistino1Click();
    void Ricalcoloprezzidilistino1Click();

protected:
    void PrepareEditMode() override;

private:
    void refreshList();
    CatalogHost &m_host;
};

} // namespace catalog
