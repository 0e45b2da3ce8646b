#pragma once

// How the field walker acts on a field: the keyboard put in it (by a click
// at a place of its text, by hand, or by Qt's own calls), a text typed, the
// field left by Tab or another way, and the window's buttons that register,
// confirm or leave.

#include "FieldDiscovery.h"
#include "Hands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <array>

namespace testsupport::walking {

class FieldActs : public FieldDiscovery {
public:
    // The object names of the buttons that register or confirm, where the
    // window's default button has no mnemonic and none is called so.
    QStringList registerButtons;
    // The hands that act: none for the walker's own calls (setFocus, Qt's
    // key events, messages through a scripted interaction).
    Hands *hands = nullptr;

    // The walker's failures, one line each.
    QStringList failures;

protected:
    // Where a hand clicks into a field's text: a date as dd/MM/yyyy.
    enum class Place { First, Middle, Day, Month, Year };

    // How a refused text is entered.
    enum class Way { Tab, BackTab, Return, Ok, Mnemonic };
    static constexpr std::array<Way, 5> ways{Way::Tab, Way::BackTab, Way::Return, Way::Ok, Way::Mnemonic};

    // The window's default button: what Return presses, its "OK".
    static QPushButton *defaultButton(QWidget &window)
    {
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->isDefault() && b->isVisible() && b->isEnabled())
                return b;
        return nullptr;
    }

    // The letter of a button's mnemonic ("&Registra": R); none without one.
    static QChar mnemonicOf(const QAbstractButton *b)
    {
        const QString text = b ? b->text() : QString();
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&'))
                continue;
            if (text.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text.at(i + 1).toUpper();
        }
        return {};
    }

    static std::vector<QPushButton *> shownButtons(QWidget &window)
    {
        std::vector<QPushButton *> out;
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->isVisible() && b->isEnabled())
                out.push_back(b);
        return out;
    }

    // The button that registers or confirms what was typed, with a mnemonic.
    QPushButton *registerButton(QWidget &window) const
    {
        const std::vector<QPushButton *> buttons = shownButtons(window);
        for (QPushButton *b : buttons)
            if (registerButtons.contains(b->objectName()) && !mnemonicOf(b).isNull())
                return b;
        if (QPushButton *ok = defaultButton(window); ok && !mnemonicOf(ok).isNull())
            return ok;
        static const QRegularExpression confirms(
            QStringLiteral("^(OK|Registra|Conferma|Salva|Memorizza|Fine|Applica|Aggiorna|Esegui)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        for (QPushButton *b : buttons)
            if (confirms.match(cleanLabel(b->text())).hasMatch() && !mnemonicOf(b).isNull())
                return b;
        return nullptr;
    }

    // The button that leaves the window without keeping anything.
    static QPushButton *cancelButton(QWidget &window)
    {
        const std::vector<QPushButton *> buttons = shownButtons(window);
        for (const char *pattern : {"^Annulla\\b", "^Esci senza\\b", "^(Esci|Chiudi|Uscita)$"}) {
            const QRegularExpression leaves(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption);
            for (QPushButton *b : buttons)
                if (leaves.match(cleanLabel(b->text())).hasMatch())
                    return b;
        }
        return nullptr;
    }

    QString wayName(Way way) const
    {
        switch (way) {
        case Way::Tab: return QStringLiteral("Tab");
        case Way::BackTab: return QStringLiteral("Maiusc+Tab");
        case Way::Return: return QStringLiteral("Invio");
        case Way::Ok: {
            QPushButton *ok = m_window ? defaultButton(*m_window) : nullptr;
            return QStringLiteral("clic su \"%1\"").arg(ok ? cleanLabel(ok->text()) : QString());
        }
        case Way::Mnemonic: {
            QPushButton *b = m_window ? registerButton(*m_window) : nullptr;
            return b ? QStringLiteral("Alt+%1 (\"%2\")").arg(mnemonicOf(b), cleanLabel(b->text()))
                     : QStringLiteral("Alt");
        }
        }
        return {};
    }

    // Whether the keyboard is in the field (in a cell: in its grid, on its column).
    static bool inField(const Target &t)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !t.widget || !(focus == t.widget || t.widget->isAncestorOf(focus)))
            return false;
        if (t.kind == Kind::Cell)
            return static_cast<ui::DBGrid *>(t.widget.data())->currentIndex().column() == t.column;
        if (t.kind == Kind::TableCell)
            return static_cast<QTableWidget *>(t.widget.data())->currentColumn() == t.column;
        return true;
    }

    // Puts the keyboard in the field as a person does and types the text,
    // without leaving the field. Returns what has the keys (a cell's
    // editor), or null when a cell does not open for typing.
    QWidget *typeIn(const Target &t, const QString &text)
    {
        QWidget *w = t.widget;
        if (!w)
            return nullptr;
        if (hands && t.kind != Kind::Cell && t.kind != Kind::TableCell)
            return typeInByHand(t, text);
        if (t.kind == Kind::Cell || t.kind == Kind::TableCell) {
            auto *view = static_cast<QAbstractItemView *>(w);
            QModelIndex index;
            if (t.kind == Kind::Cell) {
                auto *grid = static_cast<ui::DBGrid *>(w);
                index = grid->model()->index(std::max(0, grid->datasetModel()->currentRow()), t.column);
            } else {
                index = view->model()->index(t.row, t.column);
            }
            if (hands)
                return typeInCellByHand(t, view, index, text);
            view->setFocus();
            view->scrollTo(index);
            view->setCurrentIndex(index);
            QApplication::processEvents();
            QTest::keyClick(view, Qt::Key_F2);
            QApplication::processEvents();
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            if (!editor || !view->isAncestorOf(editor)) {
                m_noEditor = true;
                return nullptr;
            }
            editor->selectAll();
            QTest::keyClicks(editor, text);
            return editor;
        }
        if (isDate(t)) {
            // A date is typed over the date shown, as the box takes the
            // keyboard from Tab: no selecting, no deleting first.
            if (inField(t)) {
                w->clearFocus();
                QApplication::processEvents();
            }
            w->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QTest::keyClicks(w, text);
            return w;
        }
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (auto *box = qobject_cast<QAbstractSpinBox *>(w))
            box->selectAll();
        else if (auto *line = qobject_cast<QLineEdit *>(w))
            line->selectAll();
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClicks(w, text);
        return w;
    }

    // A click, by hand or by Qt's event.
    void clickAt(QWidget *w, QPoint at)
    {
        if (hands)
            hands->click(w, at);
        else
            QTest::mouseClick(w, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    // The line a field's text is typed into (a box's own).
    static QLineEdit *lineOf(QWidget *w)
    {
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return line;
        return w ? w->findChild<QLineEdit *>() : nullptr;
    }

    // The point of a line's text where a click puts the cursor before the
    // character at `position`.
    static QPoint pointAt(QLineEdit *line, int position)
    {
        const int was = line->cursorPosition();
        line->setCursorPosition(position);
        const QRect r = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        line->setCursorPosition(was);
        return QPoint(r.center().x(), line->height() / 2);
    }

    static QString placeName(Place p)
    {
        switch (p) {
        case Place::First: return QStringLiteral("clic all'inizio");
        case Place::Middle: return QStringLiteral("clic in mezzo al testo");
        case Place::Day: return QStringLiteral("clic dentro il giorno");
        case Place::Month: return QStringLiteral("clic dentro il mese");
        case Place::Year: return QStringLiteral("clic dentro l'anno");
        }
        return {};
    }

    // Enters the field by a click at its place (a number's text then
    // selected with Home and Shift+End; a date's not) and types the text.
    QWidget *typeInByHand(const Target &t, const QString &text)
    {
        QLineEdit *line = lineOf(t.widget);
        if (!line)
            return nullptr;
        const int size = int(line->text().size());
        const int position = m_place == Place::First ? 0
                             : m_place == Place::Day ? 1
                             : m_place == Place::Month ? 4
                             : m_place == Place::Year ? 8
                                                      : size / 2;
        hands->click(line, pointAt(line, std::min(position, size)));
        if (!QTest::qWaitFor([&] { return inField(t); }, 5000)) {
            failures << QStringLiteral("%1: %2 \"%3\": il %4 non porta la tastiera nel campo")
                            .arg(m_window ? m_window->windowTitle() : QString(), t.name, t.label, placeName(m_place));
            return nullptr;
        }
        if (!isDate(t)) {
            hands->key(Qt::Key_Home);
            hands->key(Qt::Key_End, Qt::ShiftModifier);
        }
        if (!hands->type(text))
            failures << QStringLiteral("%1: %2: un tasto di \"%3\" non è arrivato al programma")
                            .arg(m_window ? m_window->windowTitle() : QString(), t.name, text);
        return QApplication::focusWidget();
    }

    // The index of a grid's or a table's cell walked.
    static QModelIndex indexOf(const Target &t)
    {
        if (t.kind == Kind::Cell) {
            auto *grid = static_cast<ui::DBGrid *>(t.widget.data());
            return grid->model()->index(std::max(0, grid->datasetModel()->currentRow()), t.column);
        }
        return static_cast<QAbstractItemView *>(t.widget.data())->model()->index(t.row, t.column);
    }

    // A cell opened by hand: a click on it, F2 unless the click opened it.
    // Its editor, or null (with the failure noted) when it does not open.
    QLineEdit *openCellByHand(const Target &t, QAbstractItemView *view, const QModelIndex &index, const QString &text)
    {
        const auto editor = [view] {
            auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            return e && view->isAncestorOf(e) ? e : nullptr;
        };
        view->scrollTo(index);
        QApplication::processEvents();
        if (!editor() || view->currentIndex() != index) {
            // A click on a selected cell of a view that edits on it opens the
            // editor itself, a double click's time later: it is awaited.
            const bool opensItself = (view->editTriggers() & QAbstractItemView::SelectedClicked)
                && view->selectionModel() && view->selectionModel()->isSelected(index);
            hands->click(view->viewport(), view->visualRect(index).center());
            // Whether the editor came up is judged below, F2 opening it otherwise.
            static_cast<void>(QTest::qWaitFor([&] { return view->currentIndex() == index && inField(t); }, 5000));
            if (opensItself)
                static_cast<void>(QTest::qWaitFor([&] { return editor() != nullptr; }, 5000));
        }
        if (!editor())
            hands->key(Qt::Key_F2);
        if (!QTest::qWaitFor([&] { return editor() != nullptr; }, 5000)) {
            QWidget *f = QApplication::focusWidget();
            failures << QStringLiteral("%1: %2: per scrivere \"%3\" la cella non si apre (tastiera in %4 %5)")
                            .arg(m_window ? m_window->windowTitle() : QString(), t.name, text,
                                 f ? QString::fromLatin1(f->metaObject()->className()) : QStringLiteral("nessun campo"),
                                 f ? f->objectName() : QString());
            m_noEditor = true;
            return nullptr;
        }
        return editor();
    }

    // A cell by hand: opened, then its text selected with Home and
    // Shift+End and the text typed.
    QWidget *typeInCellByHand(const Target &t, QAbstractItemView *view, const QModelIndex &index, const QString &text)
    {
        QLineEdit *editor = openCellByHand(t, view, index, text);
        if (!editor)
            return nullptr;
        hands->key(Qt::Key_Home);
        hands->key(Qt::Key_End, Qt::ShiftModifier);
        if (!hands->type(text))
            failures << QStringLiteral("%1: %2: un tasto di \"%3\" non è arrivato al programma")
                            .arg(m_window ? m_window->windowTitle() : QString(), t.name, text);
        auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return e && view->isAncestorOf(e) ? e : nullptr;
    }

    // By hand: a click (`clicks` 2: a double click) in the line's text
    // before the character at `position`, the keyboard awaited there.
    bool clickInto(const Target &t, QLineEdit *line, int position, int clicks, const QString &what)
    {
        hands->click(line, pointAt(line, std::clamp(position, 0, int(line->text().size()))), clicks);
        if (QTest::qWaitFor([&] { return inField(t) && (line->hasFocus() || !line->isVisible()); }, 5000))
            return true;
        failures << QStringLiteral("%1: %2 \"%3\": %4 non porta la tastiera nel campo")
                        .arg(m_window ? m_window->windowTitle() : QString(), t.name, t.label, what);
        return false;
    }

    // The line a person clicks in to edit a field's text: its own, or the
    // editor of its cell, opened by hand; null when a cell does not open.
    QLineEdit *lineToEdit(const Target &t, const QString &text)
    {
        if (t.kind != Kind::Cell && t.kind != Kind::TableCell)
            return lineOf(t.widget);
        return openCellByHand(t, static_cast<QAbstractItemView *>(t.widget.data()), indexOf(t), text);
    }

    // By hand: one part of the date shown edited as in a text box (see
    // walking::DatePart), the keyboard left in the field. What has the keys,
    // or null.
    QWidget *editDatePartByHand(const Target &t, QLineEdit *line, const QString &shown, const walking::DatePartEdit &e)
    {
        using walking::DatePart;
        const int clicks = e.part == DatePart::MonthByDoubleClick ? 2 : 1;
        if (!clickInto(t, line, walking::datePartPlace(shown, e.part), clicks, walking::datePartName(e.part)))
            return nullptr;
        bool arrived = true;
        if (e.part == DatePart::BackOverMonth)
            arrived = hands->key(Qt::Key_Backspace) && hands->key(Qt::Key_Backspace);
        else if (e.part == DatePart::EndOfYear)
            arrived = hands->key(Qt::Key_End) && hands->key(Qt::Key_Backspace);
        if (!arrived || !hands->type(e.typed))
            failures << QStringLiteral("%1: %2: un tasto di \"%3\" non è arrivato al programma")
                            .arg(m_window ? m_window->windowTitle() : QString(), t.name, e.typed);
        return QApplication::focusWidget();
    }

    // Leaves the field with Tab (a cell with Return). Where Tab could not
    // move the keyboard from a field that took its text, leaving is told to
    // the field.
    void leaveWithTab(const Target &t, QWidget *keys)
    {
        if (!keys)
            return;
        if (t.kind == Kind::Cell || t.kind == Kind::TableCell) {
            if (hands)
                hands->key(Qt::Key_Return);
            else
                QTest::keyClick(keys, Qt::Key_Return);
            QApplication::processEvents();
            return;
        }
        if (hands)
            hands->key(Qt::Key_Tab);
        else
            QTest::keyClick(keys, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget *w = t.widget;
        if (w && w->hasFocus()) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(w, &out);
            if (auto *box = qobject_cast<QAbstractSpinBox *>(w))
                box->interpretText();
            QApplication::processEvents();
        }
    }

    // Types the text and leaves the field with Tab (a cell with Return).
    void type(const Target &t, const QString &text) { leaveWithTab(t, typeIn(t, text)); }

    // Goes on from a field by a way.
    void goOn(QWidget *keys, Way way)
    {
        if (hands) {
            QPushButton *ok = way == Way::Ok ? defaultButton(*m_window) : nullptr;
            QPushButton *b = way == Way::Mnemonic ? registerButton(*m_window) : nullptr;
            switch (way) {
            case Way::Tab: hands->key(Qt::Key_Tab); break;
            case Way::BackTab: hands->key(Qt::Key_Backtab); break;
            case Way::Return: hands->key(Qt::Key_Return); break;
            case Way::Ok:
                if (ok)
                    hands->click(ok, ok->rect().center());
                break;
            case Way::Mnemonic:
                if (b)
                    hands->key(Qt::Key(mnemonicOf(b).unicode()), Qt::AltModifier);
                break;
            }
            QApplication::processEvents();
            return;
        }
        switch (way) {
        case Way::Tab:
            QTest::keyClick(keys, Qt::Key_Tab);
            break;
        case Way::BackTab:
            QTest::keyClick(keys, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Way::Return:
            QTest::keyClick(keys, Qt::Key_Return);
            break;
        case Way::Ok:
            if (QPushButton *ok = defaultButton(*m_window))
                QTest::mouseClick(ok, Qt::LeftButton);
            break;
        case Way::Mnemonic:
            if (QPushButton *b = registerButton(*m_window))
                QTest::keyClick(keys, Qt::Key(mnemonicOf(b).unicode()), Qt::AltModifier);
            break;
        }
        QApplication::processEvents();
    }

    bool m_noEditor = false;
    Place m_place = Place::Middle;
};

} // namespace testsupport::walking
