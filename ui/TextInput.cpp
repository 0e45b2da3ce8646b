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
    // The last comma or point typed is the decimal separator; any before it
    // group thousands, so that "1.234,50", as amounts are shown, types back.
    const QChar group = m_separator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    bool last = true;
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
        QChar &c = input[i];
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            c = last ? m_separator : group;
            last = false;
        }
    }
    for (const QChar c : std::as_const(input))
        if (!c.isDigit() && c != m_separator && c != group && c != QLatin1Char('-') && c != QLatin1Char('+'))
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
