/*
 * A calculator dialog whose display holds the expression text; the display text is its only state.
 * Each keypad button calls press, which clears the display, evaluates it, accepts the dialog or
 * inserts the key at the cursor. value parses the display through EvaluateExpression every time it
 * is called. accept keeps the dialog open while the display does not evaluate, whether it was
 * reached from the OK key or from Return in the display.
 */
#include "cashbook/TFCalcolatrice.h"

#include "cashbook/CashUtil.h"
#include "core/Util.h"
#include "platform/NumberText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cashbook {

TFCalcolatrice::TFCalcolatrice(double start, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCalcolatrice"));
    setWindowTitle(QStringLiteral("Calcolatrice"));
    // The display starts from the start amount as money text, so "=" or OK right away gives that
    // amount back.
    Display = new QLineEdit(platform::MoneyText(start), this);
    Display->setObjectName(QStringLiteral("Display"));
    Display->setAlignment(Qt::AlignRight);
    Message = new QLabel(this);
    auto *grid = new QGridLayout;
    const char *keys[5][4] = {{"C", "(", ")", "/"},
                              {"7", "8", "9", "*"},
                              {"4", "5", "6", "-"},
                              {"1", "2", "3", "+"},
                              {"0", ",", "=", "OK"}};
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QString key = QString::fromLatin1(keys[r][c]);
            auto *b = new QPushButton(key, this);
            b->setObjectName(QStringLiteral("Key") + key);
            // Turning auto-default off keeps a keypad button from taking Return; Return in the
            // display reaches returnPressed instead.
            b->setAutoDefault(false);
            // Each button captures its own key text by value.
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(b, r, c);
        }
    }
    connect(Display, &QLineEdit::returnPressed, this, &TFCalcolatrice::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Display);
    layout->addLayout(grid);
    layout->addWidget(Message);
}

std::optional<double> TFCalcolatrice::value() const
{
    return EvaluateExpression(Display->text());
}

void TFCalcolatrice::press(const QString &key)
{
    // Every key clears the previous error message first.
    Message->clear();
    if (key == QLatin1String("C")) {
        Display->clear();
    } else if (key == QLatin1String("=")) {
        // A valid expression is replaced by its value as money text, so further keys continue from
        // the result.
        if (const std::optional<double> v = value())
            Display->setText(platform::MoneyText(*v));
        else
            Message->setText(QStringLiteral("Espressione non valida"));
    } else if (key == QLatin1String("OK")) {
        accept();
    } else {
        // Digits, the comma, operators and parentheses are inserted at the cursor, replacing any
        // selected text.
        Display->insert(key);
    }
}

void TFCalcolatrice::accept()
{
    // An expression that does not evaluate shows the message and leaves the dialog open.
    if (!value()) {
        Message->setText(QStringLiteral("Espressione non valida"));
        return;
    }
    QDialog::accept();
}

} // namespace cashbook
