#include "ui/TextInput.h"

#include <QLineEdit>

namespace ui {

QString UpperCaseValidator::upper(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

QValidator::State UpperCaseValidator::validate(QString &input, int &) const
{
    input = upper(input);
    return Acceptable;
}

void makeUpperCase(QLineEdit *edit)
{
    edit->setValidator(new UpperCaseValidator(edit));
}

void makeNumberEdit(QLineEdit *edit)
{
    edit->setValidator(nullptr);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace ui
