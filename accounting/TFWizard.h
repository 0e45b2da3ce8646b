#pragma once

#include "accounting/GuidedEntry.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace platform {
class IUserInteraction;
}

namespace accounting {

class TDM;
class TFSelConto;

// "Scrittura con CAUSALE": a registration from a causal's pattern. The user
// types the amounts of the highlighted cells; total lines follow; "Fine"
// writes the lines into TDM.TUnaReg for the registration editor.
class TFWizard : public QDialog {
    Q_OBJECT
public:
    TFWizard(TDM &dm, platform::IUserInteraction *ui, QWidget *parent = nullptr);

    int Causale = 0;
    int LibroIVA = 0;
    QDate DataReg;
    QString AnnoReg;
    QDate DataDoc;
    QString NFatt, NProt;
    QString Valuta = QStringLiteral("EUR");
    int NReg = 0; // output

    // Runs a picker modally; true on OK. Tests replace it.
    std::function<bool(TFSelConto &)> runPicker;

    QLineEdit *Edit3;
    QTableWidget *Grid;
    QStackedWidget *Pages;
    QPushButton *BIndietro, *BAvanti, *BFine, *BAnnulla;

    enum Column { ColConto, ColDare, ColAvere };
    const QList<GuidedEntry::Line> &lines() const { return m_lines; }
    // Types an amount into a cell, as the user does.
    void setAmount(int row, Column column, const QString &text);
    // Whether a cell is drawn as one to fill (white on red).
    bool isHighlighted(int row, Column column) const;

public Q_SLOTS:
    void Button4Click(); // "Fine"
    void goToPage(int page);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<std::pair<QString, QString>> pick(TFSelConto &picker);
    // False when the user cancelled a partitario choice.
    bool buildLines();
    void showLines();
    void cellEdited(int row, int column);
    QString amountText(double v) const;

    TDM &m_dm;
    platform::IUserInteraction *m_ui;
    QList<GuidedEntry::Line> m_lines;
    bool m_started = false;
    bool m_filling = false;
};

} // namespace accounting
