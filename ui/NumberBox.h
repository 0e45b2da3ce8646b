#pragma once

#include "ui/TypedInput.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

#include <optional>
#include <utility>

namespace platform {
class IUserInteraction;
}

namespace ui {

// What both number boxes share: a text that cannot be taken is refused when
// the box is left or Enter is pressed, with a message naming the field, and
// the box goes back to the value it had before the person typed. The
// refusal holds back Return and the click that left the box (TypedInput).
template <class SpinBox>
class RefusingBox : public SpinBox, public TypedInput {
public:
    using Value = decltype(std::declval<const SpinBox &>().value());

    explicit RefusingBox(QWidget *parent, platform::IUserInteraction *ui);

    // Where a refusal is shown; without one it is logged.
    void setUserInteraction(platform::IUserInteraction *ui) { m_ui = ui; }
    platform::IUserInteraction *userInteraction() const { return m_ui; }

    void fixup(QString &) const override {} // nothing is guessed: an unreadable text is refused

    bool takeTyped() override { return acceptShownText(); }

protected:
    // Why the shown text cannot be taken.
    virtual QString refusal(const QString &shown) const = 0;

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Refuses the shown text when the box cannot take it: puts the last
    // value back and shows why. False when the text was refused.
    bool acceptShownText();

    platform::IUserInteraction *m_ui = nullptr;
    // The value before the person started typing: what a refusal puts back.
    Value m_committed = 0;
};

// A spin box for a number a person types: shown in Italian like every other
// field ("1.234,50", "15,00 %"), read by platform::ReadTypedNumber, so that
// what it shows reads back and "1.5" or "1,5" are both one and a half.
// A text it cannot read, or a number out of its range, is refused.
class NumberBox : public RefusingBox<QDoubleSpinBox> {
    Q_OBJECT
public:
    explicit NumberBox(QWidget *parent = nullptr, platform::IUserInteraction *ui = nullptr);

    // A percentage: two decimals, from 0 to 100, shown as "15,00 %".
    void makePercent();

    QValidator::State validate(QString &text, int &pos) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;

protected:
    QString refusal(const QString &shown) const override;

private:
    // The number in the text without the prefix and the suffix.
    std::optional<double> read(const QString &text) const;
};

// The same for a whole number (a row, a year, a count): "1.5" or "1,5" are
// refused rather than read as 15; a number out of the range is refused too.
class IntegerBox : public RefusingBox<QSpinBox> {
    Q_OBJECT
public:
    explicit IntegerBox(QWidget *parent = nullptr, platform::IUserInteraction *ui = nullptr);

    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;

protected:
    QString refusal(const QString &shown) const override;

private:
    std::optional<double> read(const QString &text) const;
};

// Gives every number box and date box of a window that has nowhere to show
// its refusals the window's message routines, so that no refusal goes unseen.
void ShowNumberRefusalsThrough(QWidget *window, platform::IUserInteraction *ui);

} // namespace ui
