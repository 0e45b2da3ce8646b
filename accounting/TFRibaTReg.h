#pragma once

#include "accounting/PaymentImport.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace platform {
class IUserInteraction;
}

namespace accounting {

class TDM;

// "Distinte RIBA da registrare": the year's RiBa batches presented to a bank
// that the accounts do not hold yet; one batch at a time is registered (its
// due dates' receivables move to the bills presented) or marked never to be.
class TFRibaTReg : public QDialog {
    Q_OBJECT
public:
    TFRibaTReg(TDM &dm, const PostingAccounts &conti, int year, platform::IUserInteraction *ui, QWidget *parent = nullptr);

    QTableWidget *Grid;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BChiudi;

    enum Column { ColDataReg, ColCodice, ColDataCreaz, ColDataPres, ColValuta };
    const QList<PaymentImport::Batch> &batches() const { return m_rows; }
    QColor rowColour(int row) const;

public Q_SLOTS:
    void BitBtn1Click(); // "Registra"
    void BitBtn2Click(); // "Non registrare mai"
    void BitBtn3Click(); // "Ricarica query"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void paintRow(int row);
    void cellEdited(int row, int column);
    bool editing() const;
    void say(const QString &text);

    TDM &m_dm;
    const PostingAccounts &m_conti;
    int m_year;
    platform::IUserInteraction *m_ui;
    QList<PaymentImport::Batch> m_rows;
    bool m_started = false;
    bool m_filling = false;
};

} // namespace accounting
