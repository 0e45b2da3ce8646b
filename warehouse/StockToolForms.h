#pragma once

#include "ui/DateEdit.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace engine {
class DataSource;
class Dataset;
} // namespace engine
namespace core {
class TDati;
class TDatiTmp;
} // namespace core
namespace platform {
class IProgress;
class IUserInteraction;
} // namespace platform
namespace ui {
class DBGrid;
}

namespace warehouse {

// What the stock tool windows use of the program.
struct ToolHost {
    core::TDati *dati = nullptr;
    core::TDatiTmp *tmp = nullptr;
    platform::IProgress *progress = nullptr;
    platform::IUserInteraction *ui = nullptr;
    std::function<QString()> workingYear;
    // The report wizard over a result (dataset, field-alias map, report name).
    std::function<void(engine::Dataset &, const QString &, const QString &)> showMemTableReport;
    std::function<void(engine::Dataset &, const QString &, const QString &)> showDataSetReport;
    // The save dialog of a work-block file; none when cancelled.
    std::function<std::optional<QString>(QWidget *)> chooseBlockFile;
    // The article list in select mode, starting on a code; the chosen code.
    std::function<std::optional<QString>(const QString &, QWidget *)> pickArticle;
    // Whether a document is open (lines can be added to it).
    bool documentOpen() const;
    // Whether the open document takes lines now; false after the refusal was told.
    bool linesMayChange() const;
};

// The result radio group " Risultato " with OK and cancel buttons, shared by
// the under-stock, inventory and availability windows.
class ResultDialog : public QDialog {
    Q_OBJECT
public:
    ResultDialog(ToolHost &host, const QString &caption, const QString &second, QWidget *parent);
    QRadioButton *Stampa = nullptr;
    QRadioButton *Secondo = nullptr; // "Documento corrente" or "Blocco di lavoro"
    QPushButton *BitBtn1 = nullptr;  // OK
    QPushButton *BitBtn2 = nullptr;  // Annulla

protected:
    virtual void BitBtn1Click() = 0;
    ToolHost &m_host;
    QVBoxLayout *m_body = nullptr;
};

// "Gestione sottoscorta".
class TFGestSS : public ResultDialog {
    Q_OBJECT
public:
    TFGestSS(ToolHost &host, QWidget *parent = nullptr);
    void BitBtn1Click() override;
};

// "Gestione inventario".
class TFGestInv : public ResultDialog {
    Q_OBJECT
public:
    TFGestInv(ToolHost &host, QWidget *parent = nullptr);
    void BitBtn1Click() override;
    QCheckBox *EsistenzeNulle = nullptr;
    QCheckBox *EsistenzeNegative = nullptr;
};

// "Verifica esistenze".
class TFGestVE : public ResultDialog {
    Q_OBJECT
public:
    TFGestVE(ToolHost &host, QWidget *parent = nullptr);
    ~TFGestVE() override;
    void BitBtn1Click() override;
    ui::DBGrid *Grid = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    engine::DataSource *m_source = nullptr;
};

// "Storico magazzino": the movements of one article between two dates.
class TFStoMag : public QDialog {
    Q_OBJECT
public:
    TFStoMag(ToolHost &host, QWidget *parent = nullptr);
    ~TFStoMag() override;

    QLineEdit *CodiceArticolo = nullptr;
    QPushButton *ComboEdit1Button = nullptr;
    ui::DateEdit *DaData = nullptr;
    ui::DateEdit *AData = nullptr;
    QLabel *Descrizione = nullptr, *Esistenza = nullptr, *Impegnato = nullptr, *Ordinato = nullptr,
           *ScortaMin = nullptr;
    ui::DBGrid *Grid = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Ese&gui"
    QPushButton *BitBtn2 = nullptr; // "&Stampa"

    void BitBtn1Click();
    void BitBtn2Click();
    void ComboEdit1ButtonClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showArticle();
    ToolHost &m_host;
    engine::DataSource *m_source = nullptr;
};

} // namespace warehouse
