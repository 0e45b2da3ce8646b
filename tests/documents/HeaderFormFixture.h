#pragma once

// The main window started on the sample company with no document open, for
// the tests of the header form; a field is typed into as a person does.

#include "DocumentsFixture.h"

#include <QLineEdit>

class HeaderFormFixture : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        answers.clear();
    }
    // Types into an edit and leaves it with Tab, as a person does.
    static void typeAndTab(QDialog &form, QLineEdit *edit, const QString &text)
    {
        ASSERT_NE(edit, nullptr);
        QApplication::setActiveWindow(&form);
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_FALSE(edit->hasFocus()) << "Tab leaves the edit";
    }
    // A field of the open document's stored header, trimmed.
    QString stored(const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)),
                      {session().NrInt()})
            .toString()
            .trimmed();
    }
};
