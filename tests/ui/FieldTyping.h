#pragma once

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace uitest {

// What a field shows: a line edit's or a spin box's text.
inline QString fieldText(QWidget *field)
{
    if (auto *box = qobject_cast<QAbstractSpinBox *>(field))
        return box->text();
    return static_cast<QLineEdit *>(field)->text();
}

// Puts the keyboard in the field as the program does, selects what it shows
// and types over it, without leaving it.
inline void typeOverField(QWidget *field, const QString &text)
{
    field->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }))
        << field->objectName().toStdString() << " has the keyboard before the keys are typed";
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    else if (auto *box = qobject_cast<QAbstractSpinBox *>(field))
        box->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace uitest
