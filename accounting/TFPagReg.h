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

// "Pagamenti da registrare": the year's payments and collections of due dates
// that the accounts do not hold yet. A selection becomes one registration;
// rows can be marked never to be registered. Registration date and amount can
// be changed in the list first.
class TFPagReg : public QDialog {
    Q_OBJECT
public:
    TFPagReg(TDM &dm, const PostingAccounts &conti, int year, platform::IUserInteraction *ui, QWidget *parent = nullptr);

    QTableWidget *Grid;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BChiudi;

    enum Column { ColDataReg, ColTipoDoc, ColImporto, ColDataDoc, ColNDoc, ColCliente };
    const QList<PaymentImport::Payment> &payments() const { return m_rows; }
    // Selects rows as the user does (by their position in the list).
    void selectRows(const QList<int> &rows);
    // Whether a row is drawn registered (green) or refused (red).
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
    QList<int> selection() const;
    void say(const QString &text);

    TDM &m_dm;
    const PostingAccounts &m_conti;
    int m_year;
    platform::IUserInteraction *m_ui;
    QList<PaymentImport::Payment> m_rows;
    bool m_started = false;
    bool m_filling = false;
};

} // namespace accounting
