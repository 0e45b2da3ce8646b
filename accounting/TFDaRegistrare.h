#pragma once

#include "accounting/PaymentImport.h"

#include <QColor>
#include <QDialog>

class QDate;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace platform {
class IUserInteraction;
}

namespace accounting {

class TDM;

// The lists of what the accounts do not hold yet ("... da registrare"): the
// buttons "Registra", "Non registrare mai", "Ricarica query" and "Chiudi" over
// a grid whose rows turn green once registered and red once refused. The list
// is loaded when the window first shows; the registration date can be edited
// in the grid.
class TFDaRegistrare : public QDialog {
    Q_OBJECT
public:
    QTableWidget *Grid;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BChiudi;
    // The record navigator of the list: first, prior, next, last.
    QPushButton *NavFirst, *NavPrior, *NavNext, *NavLast;

    ~TFDaRegistrare() override;

    // Whether a row is drawn registered (green) or refused (red).
    QColor rowColour(int row) const;

public Q_SLOTS:
    virtual void BitBtn1Click() = 0; // "Registra"
    virtual void BitBtn2Click() = 0; // "Non registrare mai"
    virtual void BitBtn3Click() = 0; // "Ricarica query"

protected:
    TFDaRegistrare(TDM &dm, const PostingAccounts &conti, int year, platform::IUserInteraction *ui,
                   const QStringList &columns, QWidget *parent);

    void showEvent(QShowEvent *event) override;

    // The registration number of a row: 0 not registered, -1 never to be.
    virtual int registrationOf(int row) const = 0;
    virtual void cellEdited(int row, int column) = 0;

    // A cell of the grid, read only unless editable.
    QTableWidgetItem *setCell(int row, int column, const QString &text, bool editable);
    // Takes the date typed in a cell, or warns and shows the one kept.
    void editDate(QTableWidgetItem *item, QDate &date);
    void paintRow(int row);
    // Moves the current row (clamped to the list) and the navigator follows.
    void moveTo(int row);
    void updateNavigator();
    // True, and the user told so, while a cell editor is still open.
    bool stillEditing();
    void say(const QString &text);
    void warn(const QString &text);

    TDM &m_dm;
    const PostingAccounts &m_conti;
    int m_year;
    platform::IUserInteraction *m_ui;
    bool m_filling = false;

private:
    bool m_started = false;
};

} // namespace accounting
