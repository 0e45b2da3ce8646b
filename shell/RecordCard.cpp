/*
 * A base dialog for editing one dataset row: a form layout of data-bound controls above an OK and
 * a cancel button. Controls added through addEdit and addCheckBox share the card's own DataSource
 * over the dataset and report through the same user interaction. OK runs beforePost and the post
 * inside runUserAction, and closes only when that succeeds. Every other way out goes through
 * cancelPending, which cancels an insert or edit still under way.
 */
#include "shell/RecordCard.h"

#include "engine/Dataset.h"
#include "ui/DBCheckBox.h"
#include "ui/DBEdit.h"
#include "ui/DBSupport.h"
#include "ui/FormUtil.h"
#include "ui/TextInput.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace shell {

RecordCard::RecordCard(engine::Dataset *dataset, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_source(std::make_unique<engine::DataSource>(dataset)), m_ui(ui)
{
    m_fields = new QFormLayout;
    // Neither button becomes the default when it takes focus, so Enter in a field does not press
    // one of them.
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("&Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &RecordCard::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &RecordCard::BitBtn2Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    // The fields sit above a stretch, so the buttons stay at the bottom when the card is taller
    // than its rows.
    layout->addLayout(m_fields);
    layout->addStretch();
    layout->addLayout(buttons);
}

RecordCard::~RecordCard()
{
    // The card's own parts are gone by now: its controls must not hear of
    // the data source going (they would clear themselves, and a handler of
    // the card would run on what is left of it).
    if (m_source)
        m_source->disconnect();
}

engine::Dataset *RecordCard::dataset() const
{
    return m_source->dataset();
}

ui::DBEdit *RecordCard::addEdit(const QString &label, const QString &fieldName, bool upper)
{
    auto *edit = new ui::DBEdit(this);
    edit->setObjectName(QStringLiteral("DBEdit_") + fieldName);
    edit->setUserInteraction(m_ui);
    edit->setDataSource(m_source.get());
    edit->setDataField(fieldName);
    if (upper)
        ui::makeUpperCase(edit);
    m_fields->addRow(label, edit);
    return edit;
}

ui::DBCheckBox *RecordCard::addCheckBox(const QString &text, const QString &fieldName)
{
    auto *box = new ui::DBCheckBox(text, this);
    box->setObjectName(QStringLiteral("DBCheckBox_") + fieldName);
    box->setUserInteraction(m_ui);
    box->setDataSource(m_source.get());
    box->setDataField(fieldName);
    m_fields->addRow(QString(), box);
    return box;
}

void RecordCard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The height is fitted only for a show the program asks for, not for one that comes from the
    // window system.
    if (!event->spontaneous())
        ui::FitFormHeight(this);
}

void RecordCard::BitBtn1Click()
{
    engine::Dataset *ds = dataset();
    // runUserAction reports whether the action completed. A refused post leaves written false and
    // keeps the card open with its values.
    const bool written = ui::runUserAction(m_ui, [this, ds] {
        beforePost();
        // A row no longer in insert or edit state is not posted.
        if (ds && ds->isEditing())
            ds->post();
    });
    if (written)
        QDialog::done(QDialog::Accepted);
}

void RecordCard::BitBtn2Click()
{
    cancelPending();
    // Calls the base done, because the row was already cancelled just above.
    QDialog::done(QDialog::Rejected);
}

void RecordCard::done(int result)
{
    // Escape, the window's close button or a caller's close: the row is not kept.
    cancelPending();
    QDialog::done(result);
}

void RecordCard::cancelPending()
{
    engine::Dataset *ds = dataset();
    // A dataset that is no longer editing, after a post or a cancel, is left alone, so a second
    // call does nothing.
    if (ds && ds->isEditing())
        ui::runUserAction(m_ui, [ds] { ds->cancel(); });
}

} // namespace shell
