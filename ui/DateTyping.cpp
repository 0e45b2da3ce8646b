#include "ui/DateTyping.h"

#include "ui/TypedInput.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>

#include <array>
#include <optional>

namespace ui {

namespace {

constexpr int Widths[3] = {2, 2, 4};

// The places of a date typed as dd/MM/yyyy, split as they were typed: each
// place ends when it is full or at a "/"; a "/" just after a place that
// filled itself ends nothing more. None when the keys are no such date (a
// letter, a fifth digit of the year, a "/" too many). `reached` is the place
// the next key goes to.
std::optional<std::array<QString, 3>> typedPlaces(const QString &typed, int *reached)
{
    std::array<QString, 3> places;
    int place = 0;
    bool filled = false; // the last digit filled its place and moved on
    for (const QChar c : typed) {
        if (c.isDigit()) {
            if (place > 2 || places[place].size() == Widths[place])
                return std::nullopt;
            places[place] += c;
            filled = false;
            if (places[place].size() == Widths[place] && place < 2) {
                ++place;
                filled = true;
            }
        } else if (c == QLatin1Char('/')) {
            if (filled)
                filled = false;
            else if (place < 2 && !places[place].isEmpty())
                ++place;
            else
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    *reached = place;
    return places;
}

} // namespace

void DateTyping::start()
{
    m_typing = true;
    m_typed.clear();
}

void DateTyping::stop()
{
    m_typing = false;
    m_typed.clear();
}

bool DateTyping::backspace()
{
    m_typed.chop(1);
    return !m_typed.isEmpty();
}

QString DateTyping::text(const QDate &shown) const
{
    int reached = 0;
    const auto places = typedPlaces(m_typed, &reached);
    if (!places)
        return m_typed;
    const QString shownPlaces[3] = {
        shown.isValid() ? shown.toString(QStringLiteral("dd")) : QString(),
        shown.isValid() ? shown.toString(QStringLiteral("MM")) : QString(),
        shown.isValid() ? shown.toString(QStringLiteral("yyyy")) : QString()};
    QStringList text;
    for (int i = 0; i < 3; ++i)
        text << ((*places)[i].isEmpty() && i >= reached ? shownPlaces[i] : (*places)[i]);
    return text.join(QLatin1Char('/'));
}

int DateTyping::cursor(const QDate &shown) const
{
    const QString shownText = text(shown);
    int reached = 0;
    const auto places = typedPlaces(m_typed, &reached);
    if (!places)
        return int(shownText.size());
    int end = 0;
    for (int i = 0; i <= reached && i < 3; ++i)
        end += int((i < reached || !(*places)[i].isEmpty() ? (*places)[i].size() : 0)) + (i > 0 ? 1 : 0);
    return std::min(end, int(shownText.size()));
}

bool DateTyping::isLetterWithAlt(const QKeyEvent *event)
{
    const QString text = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers();
    return !text.isEmpty() && text.front().isPrint() && (mods & (Qt::AltModifier | Qt::MetaModifier))
           && !(mods & Qt::ControlModifier);
}

bool DateTyping::keyPress(QLineEdit *edit, QKeyEvent *event, const QDate &shown,
                          const std::function<bool()> &starting, const std::function<void()> &putBack)
{
    if (edit->isReadOnly())
        return false;
    if (m_typing && event->key() == Qt::Key_Backspace) {
        if (!backspace()) {
            stop();
            putBack();
            edit->selectAll();
            return true;
        }
    } else if (isLetterWithAlt(event)) {
        // Alt or Meta with a key that no command takes types nothing into a date.
        return true;
    } else if (isTypingKey(event)) {
        // A key typed over the date selected whole (the box entered again,
        // a refusal) starts it anew too.
        if (m_typing && edit->hasSelectedText() && edit->selectedText() == edit->text())
            stop();
        if (!m_typing) {
            if (starting && !starting())
                return true;
            start();
        }
        add(event->text());
    } else {
        return false;
    }
    edit->setText(text(shown));
    edit->setCursorPosition(cursor(shown));
    return true;
}

QDate typedDate(const QString &text, const QDate &min, const QDate &max)
{
    const QString t = text.trimmed();
    QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() == 1 && t.size() == 8)
        parts = {t.left(2), t.mid(2, 2), t.mid(4)};
    if (parts.size() != 3 || parts[2].size() != 4)
        return {};
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        for (const QChar c : parts[i])
            if (!c.isDigit())
                return {};
        values[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].isEmpty() || parts[i].size() > Widths[i])
            return {};
    }
    const QDate date(values[2], values[1], values[0]);
    if (!date.isValid() || (min.isValid() && date < min) || (max.isValid() && date > max))
        return {};
    return date;
}

bool isBlankDate(const QString &text)
{
    for (const QChar c : text)
        if (c != QLatin1Char('/') && !c.isSpace() && c != QLatin1Char('_'))
            return false;
    return true;
}

QString dateRefusal(const QString &caption, const QString &text)
{
    const QString shown = text.trimmed();
    const QString sentence = isBlankDate(shown) ? QStringLiteral("manca la data.")
                                                : QStringLiteral("«%1» non è una data valida.").arg(shown);
    return caption.isEmpty() ? sentence.left(1).toUpper() + sentence.mid(1)
                             : QStringLiteral("«%1»: %2").arg(caption, sentence);
}

} // namespace ui
