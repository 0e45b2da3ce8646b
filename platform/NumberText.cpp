#include "platform/NumberText.h"

#include <QLocale>

namespace platform {

namespace {

const QLocale &italian()
{
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

QString withoutNegativeZero(const QString &text)
{
    return text == QStringLiteral("-0,00") ? QStringLiteral("0,00") : text;
}

} // namespace

QString MoneyText(double value)
{
    return withoutNegativeZero(italian().toString(value, 'f', 2));
}

QString PriceText(double value)
{
    QString text = italian().toString(value, 'f', 4);
    // The third and fourth decimals show only when they are not zero.
    for (int optional = 2; optional > 0 && text.endsWith(QLatin1Char('0')); --optional)
        text.chop(1);
    return withoutNegativeZero(text);
}

} // namespace platform
