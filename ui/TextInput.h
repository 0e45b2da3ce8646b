#pragma once

#include <QLocale>
#include <QValidator>

class QLineEdit;

namespace ui {

// Turns the letters a to z upper case as they are typed (other letters stay
// as typed, as the stored codes expect).
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
    static QString upper(const QString &text);
};

// A number field typed the Italian way: the last comma or point typed becomes
// the locale's decimal separator and any before it the thousands separator,
// so a shown "1.234,50" types back; only digits, signs and separators are taken.
class DecimalKeyValidator : public QValidator {
    Q_OBJECT
public:
    explicit DecimalKeyValidator(QObject *parent = nullptr, QLocale locale = QLocale());
    State validate(QString &input, int &pos) const override;

private:
    QChar m_separator;
};

// Gives an edit the upper-case or the decimal-key behaviour.
void makeUpperCase(QLineEdit *edit);
void makeDecimalKey(QLineEdit *edit);

} // namespace ui
