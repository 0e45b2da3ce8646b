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

DecimalKeyValidator::DecimalKeyValidator(QObject *parent, QLocale locale)
    : QValidator(parent), m_separator(locale.decimalPoint().isEmpty() ? QLatin1Char(',') : locale.decimalPoint().at(0))
{
    // The program works in Italian: a C locale still types a decimal comma.
    if (locale.language() == QLocale::C)
        m_separator = QLatin1Char(',');
}

QValidator::State DecimalKeyValidator::validate(QString &input, int &) const
{
    for (QChar &c : input)
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            c = m_separator;
    for (const QChar c : std::as_const(input))
        if (!c.isDigit() && c != m_separator && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return Invalid;
    return Acceptable;
}

void makeUpperCase(QLineEdit *edit)
{
    edit->setValidator(new UpperCaseValidator(edit));
}

void makeDecimalKey(QLineEdit *edit)
{
    edit->setValidator(new DecimalKeyValidator(edit, QLocale(QLocale::Italian, QLocale::Italy)));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace ui
