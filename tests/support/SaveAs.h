#pragma once

// Names the file in Qt's own save dialog and saves, as a person does: the
// name typed into the file name field, a type picked if asked, then "Salva".
// The field is written whether or not it already holds the keyboard (Qt's
// selectFile() leaves a field that has it as it was).

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

inline void saveAs(QFileDialog &dialog, const QString &path, const QString &nameFilter = QString())
{
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(buttons, nullptr);
    name->setText(path);
    if (!nameFilter.isEmpty())
        dialog.selectNameFilter(nameFilter);
    QPushButton *save = buttons->button(QDialogButtonBox::Save);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled()) << name->text().toStdString();
    QTest::mouseClick(save, Qt::LeftButton);
}

} // namespace testsupport
