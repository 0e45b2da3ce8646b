#pragma once

#include <QDialog>

class QPushButton;

namespace platform {
class IUserInteraction;
}
namespace ui {
class DBGrid;
class DBNavigator;
} // namespace ui

namespace cashbook {

class TDati;

// The instalments of a movement's document, where the user records what was
// paid. OK marks the instalments paid by the paid rules.
class TFScad : public QDialog {
    Q_OBJECT
public:
    TFScad(TDati &dati, platform::IUserInteraction *ui, QWidget *parent = nullptr);

    ui::DBGrid *DBGrid1 = nullptr;
    ui::DBNavigator *DBNavigator1 = nullptr;
    QPushButton *BitBtn1 = nullptr;

    void BitBtn1Click();

private:
    TDati &m_dati;
    platform::IUserInteraction *m_ui;
};

} // namespace cashbook
