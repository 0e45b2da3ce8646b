#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

namespace cashbook {

// The calculator of the amount field: an expression typed or built with the
// keys; "=" shows its value, OK gives it to the field.
class TFCalcolatrice : public QDialog {
    Q_OBJECT
public:
    explicit TFCalcolatrice(double start, QWidget *parent = nullptr);

    QLineEdit *Display = nullptr;
    QLabel *Message = nullptr;

    // The value of the expression shown; none when it is no expression.
    std::optional<double> value() const;
    // Presses a key of the keypad ("7", ",", "+", "=", "C", "OK").
    void press(const QString &key);

    void accept() override;
};

} // namespace cashbook
