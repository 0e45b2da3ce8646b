#pragma once

#include "engine/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace engine {
class Field;
}
namespace platform {
class IUserInteraction;
}

namespace ui {

// The tie between one data-aware control and one field of a data source. It
// follows the data source (scrolling, edits, state) and asks the control to
// show the value again; it puts the dataset in edit state when the user starts
// typing; it writes the control's pending input when the control is left and
// whenever the dataset asks for it (before a post or a scroll).
class DBFieldLink : public QObject {
    Q_OBJECT
public:
    explicit DBFieldLink(QObject *parent = nullptr);

    engine::DataSource *dataSource() const { return m_source; }
    void setDataSource(engine::DataSource *source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    platform::IUserInteraction *userInteraction() const { return m_ui; }
    void setUserInteraction(platform::IUserInteraction *ui) { m_ui = ui; }

    engine::Dataset *dataset() const;
    // The bound field; null when there is no data source, the dataset is
    // closed or has no such field.
    engine::Field *field() const;
    // Whether the user may change the value: an open dataset that accepts
    // changes and a field that is not read-only.
    bool canModify() const;
    bool isEditing() const;

    // The control shows the value again (not while the user has pending input).
    std::function<void()> onRefresh;
    // The control's pending input as a value for the field (may throw
    // engine::EngineError for input that cannot be read).
    std::function<QVariant()> pendingValue;
    // The pending input was refused when the dataset asked for it (a post,
    // a scroll): the control gets the keyboard back, its text selected whole.
    std::function<void()> onRefusedOnUpdate;
    // The control's read-only look follows canModify().
    std::function<void(bool readOnly)> onReadOnlyChanged;
    // How the pending input goes into the record; none: the field takes it.
    // May throw engine::EngineError to refuse it (a code a list lacks).
    std::function<void(engine::Field &field, const QVariant &value)> writeTyped;

    // The user changed the control's text: puts the dataset in edit state and
    // marks the input pending. False (with the reason shown and the value shown
    // again) when editing is refused.
    bool userStartsEditing();
    bool isModified() const { return m_modified; }
    // Writes the pending input into the field; true when there was none or
    // it was written. A refusal is shown to the user and the input stays.
    bool writePending();
    // Writes a value chosen by the user at once (check box, look-up list).
    bool writeValue(const QVariant &value);
    // Drops the pending input and shows the field's value.
    void reset();

private:
    void refresh();
    void updateReadOnly();
    void onUpdateRecord();

    QPointer<engine::DataSource> m_source;
    QString m_fieldName;
    platform::IUserInteraction *m_ui = nullptr;
    bool m_modified = false;
    bool m_busy = false; // our own change is under way: ignore its echoes
    bool m_lastReadOnly = true;
    bool m_readOnlyKnown = false;
};

} // namespace ui
