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

// A number field typed the Italian way: a typed comma or point becomes the
// locale's decimal separator; only digits, signs and separators are taken.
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
