#pragma once

#include "core/Recalc.h"
#include "ui/DateEdit.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace platform {
class IUserInteraction;
}
namespace ui {
class NumberBox;
}

namespace documents {

struct Host;

// "Ricalcolo documento": the switches and the line range of one
// recalculation of the open document. OK recalculates; the session's price
// options and the customer price list are put back when the dialog hides, so
// the choices apply to this recalculation only.
class TFRRic : public QDialog {
    Q_OBJECT
public:
    TFRRic(Host &host, QWidget *parent = nullptr);
    ~TFRRic() override;

    QLabel *Panel1 = nullptr;
    QSpinBox *DallaRiga = nullptr;
    QSpinBox *AllaRiga = nullptr;
    ui::NumberBox *RicaricoGenerale = nullptr;
    ui::NumberBox *ScontoGenerale = nullptr;
    QCheckBox *ScontiBase = nullptr, *ScontiExtra = nullptr, *RicarichiExtra = nullptr, *Promozioni = nullptr,
              *ScontiCliente = nullptr, *Precisione = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // "&Annulla"

    // Whether the last OK recalculated the document.
    bool Recalculated() const { return m_recalculated; }

public Q_SLOTS:
    void FormShow();
    void FormHide();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    core::RecalcOptions options() const;
    // The named lines become "Prezzo fisso": the recalculation keeps their price.
    void keepAsFixed(const QList<core::Recalc::PriceChange> &changes);

    Host &m_host;
    bool m_shown = false;
    bool m_recalculated = false;
    QString m_lisCli;
    bool m_options[5] = {};
};

// "Data documento trasformato": the date of the document being transformed
// and the suggested date of the new one (today).
class TFDataDoc : public QDialog {
    Q_OBJECT
public:
    explicit TFDataDoc(QWidget *parent = nullptr);
    void setOriginalDate(const QDate &date);
    QDate suggestedDate() const;

    ui::DateEdit *DataOriginale = nullptr;
    ui::DateEdit *DataConsigliata = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// "Fissa scadenza": one instalment date as day, month and year.
class TFFixScad : public QDialog {
    Q_OBJECT
public:
    explicit TFFixScad(QWidget *parent = nullptr);
    QDate date;
    // Where the refusal of a day that does not exist is shown.
    platform::IUserInteraction *ui = nullptr;

    QSpinBox *Giorno = nullptr;
    QSpinBox *Mese = nullptr;
    QSpinBox *Anno = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace documents
