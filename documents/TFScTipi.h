#pragma once

#include <QDialog>
#include <QMap>
#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace documents {

struct Host;
class TFormTipi;

// The card of one document type ("Scheda tipo documento"), opened by the
// chooser's "A&ggiungi" (IsNew) and "&Modifica". OK saves and closes;
// "Annulla" closes without saving.
class TFScTipi : public QDialog {
    Q_OBJECT
public:
    TFScTipi(Host &host, TFormTipi &chooser, QWidget *parent = nullptr);

    bool IsNew = false;

    QLineEdit *EditDoc = nullptr;        // "Identificativo documento"
    QLineEdit *EditCodNum = nullptr;     // "Numeratore documento"
    QPushButton *BtnCodNum = nullptr;    // "..."
    QLineEdit *EditDescr = nullptr;      // "Descrizione documento"
    QLineEdit *EditIcona = nullptr;      // "File icona"
    QCheckBox *Testata[5] = {};          // the header pages
    QLineEdit *EditModulo = nullptr;     // "Modulo stampa"
    QButtonGroup *GroupScadenze = nullptr;   // 0, 1, -1
    QLineEdit *EditCausale = nullptr;    // "Causale magazzino"
    QPushButton *BtnCausale = nullptr;
    QLineEdit *EditCausTrasp = nullptr;  // "Causale documento"
    QComboBox *ComboCausCont = nullptr;  // "Causale contabile"
    QLineEdit *EditCsp = nullptr;        // "Contropartita contabile"
    QPushButton *BtnCsp = nullptr;       // its chart-of-accounts picker
    QComboBox *ComboCommesse = nullptr;  // "Commessa"
    QCheckBox *CheckFido = nullptr;      // "Controllo FIDO"
    QButtonGroup *GroupIva = nullptr;    // 0 not included, 1 included
    QButtonGroup *GroupTipo = nullptr;   // -1, 1, 0
    QButtonGroup *GroupProgressiv = nullptr; // 1 yes, 0 no
    QPushButton *BitBtn1 = nullptr;      // OK
    QPushButton *BitBtn2 = nullptr;      // "Annulla"

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void CausaleLookup();
    void NumeratoreLookup();
    void ContoLookup();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void save();
    // The row's fields as the card's controls give them (the icon and the
    // print module as typed); m_shown holds them as the card showed them.
    QMap<QString, QVariant> typedFields() const;
    QMap<QString, QVariant> m_shown;

    Host &m_host;
    TFormTipi &m_chooser;
};

} // namespace documents
