#pragma once

#include "engine/Dataset.h"

#include <QFlags>
#include <QPointer>
#include <QWidget>

#include <array>

class QToolButton;

namespace platform {
class IUserInteraction;
}

namespace ui {

// The row of buttons that moves through a data source and edits it: first,
// prior, next, last, insert, delete, edit, post, cancel, refresh. Buttons are
// enabled by the dataset's position and state; a refused action is shown
// through the user interaction, an aborted one shows nothing. Deleting asks
// for confirmation first when a user interaction is set. A navigator whose
// insert button is hidden starts no new record, also not by an edit of an
// empty list.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        First = 0x001, Prior = 0x002, Next = 0x004, Last = 0x008, Insert = 0x010,
        Delete = 0x020, Edit = 0x040, Post = 0x080, Cancel = 0x100, Refresh = 0x200,
    };
    Q_DECLARE_FLAGS(Buttons, Button)
    static constexpr Buttons AllButtons = Buttons(0x3ff);
    static constexpr Buttons MoveButtons = Buttons(First | Prior | Next | Last);

    explicit DBNavigator(QWidget *parent = nullptr);

    engine::DataSource *dataSource() const { return m_source; }
    void setDataSource(engine::DataSource *source);
    void setUserInteraction(platform::IUserInteraction *ui) { m_ui = ui; }
    Buttons visibleButtons() const { return m_visible; }
    void setVisibleButtons(Buttons buttons);
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }

    QToolButton *button(Button which) const;
    // Runs the button's action as a click would.
    void clickButton(Button which);

Q_SIGNALS:
    // After a button's action ran (also when it was refused).
    void clicked(ui::DBNavigator::Button button);

private:
    void updateButtons();
    engine::Dataset *dataset() const;

    QPointer<engine::DataSource> m_source;
    platform::IUserInteraction *m_ui = nullptr;
    Buttons m_visible = AllButtons;
    bool m_confirmDelete = true;
    std::array<QToolButton *, 10> m_buttons{};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DBNavigator::Buttons)

} // namespace ui
