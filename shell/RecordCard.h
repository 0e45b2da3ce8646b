#pragma once

#include <QDialog>

#include <memory>

class QFormLayout;
class QPushButton;

namespace engine {
class DataSource;
class Dataset;
}
namespace platform {
class IUserInteraction;
}
namespace ui {
class DBCheckBox;
class DBEdit;
}

namespace shell {

// The common ground of the record cards that a list window shows for a new
// or changed record: the list puts the row into insert or edit state, the
// card edits its fields, OK posts the row and closes, "&Annulla" cancels it
// and closes, and closing the card any other way while the row is still being
// inserted or edited cancels it.
//
// A post that is refused (a duplicate key, a locked row, a handler's check)
// shows why and keeps the card open with what was typed, so that nothing is
// lost; the user corrects it or leaves with "&Annulla".
class RecordCard : public QDialog {
    Q_OBJECT
public:
    RecordCard(engine::Dataset *dataset, platform::IUserInteraction *ui, QWidget *parent = nullptr);
    ~RecordCard() override;

    engine::DataSource *dataSource() const { return m_source.get(); }
    engine::Dataset *dataset() const;
    platform::IUserInteraction *userInteraction() const { return m_ui; }

    // The rows of labels and controls.
    QFormLayout *fieldsLayout() const { return m_fields; }
    // An edit of a field under a label; with upper, typed letters turn upper case.
    ui::DBEdit *addEdit(const QString &label, const QString &fieldName, bool upper = false);
    ui::DBCheckBox *addCheckBox(const QString &text, const QString &fieldName);

    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // "&Annulla"

public Q_SLOTS:
    // Posts the row; closes with OK when it was written.
    virtual void BitBtn1Click();
    // Cancels the row and closes with Cancel.
    virtual void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

    // Called before the post: a card writes here values that are not bound to
    // a control. Throwing engine::EngineError or aborting keeps the card open.
    virtual void beforePost() {}

private:
    void cancelPending();

    std::unique_ptr<engine::DataSource> m_source;
    platform::IUserInteraction *m_ui;
    QFormLayout *m_fields = nullptr;
};

} // namespace shell
