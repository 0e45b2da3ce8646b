#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QPushButton;
class QTabWidget;

namespace platform {
class IUserInteraction;
}
namespace ui {
class DBGrid;
class DBNavigator;
} // namespace ui

namespace accounting {

class TDM;

// "Causali": the user's causal templates (20 to 80) and, for each, its lines:
// one account on the Dare or the Avere side and a flag, "+" for an amount
// line and "T" for a total line.
class TFCausali : public QDialog {
    Q_OBJECT
public:
    TFCausali(TDM &dm, platform::IUserInteraction *ui, QWidget *parent = nullptr);
    ~TFCausali() override;

    // Opens the chart in pick mode with a text; the chosen key.
    std::function<std::optional<QString>(const QString &)> pickAccount;

    // The flags a template line may carry, as its Flag cell offers them.
    static const QStringList Flags;
    // DBGrid2's columns: "Conti DARE", "Conti AVERE", "Flag".
    enum DetailColumn { ColDare, ColAvere, ColFlag };

    QTabWidget *Pages;
    ui::DBGrid *DBGrid1, *DBGrid2;
    ui::DBNavigator *Navigator1, *Navigator2;
    QPushButton *BDare, *BAvere, *BOk;

public Q_SLOTS:
    // The account of the current template line on one side; the other side is emptied.
    void PickSide(bool dare);
    void BOkClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;

private:
    void postPending();
    TDM &m_dm;
    platform::IUserInteraction *m_ui;
};

} // namespace accounting
