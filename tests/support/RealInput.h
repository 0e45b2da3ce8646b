#pragma once

// Hands that act through the X server, as a person's do: the pointer moved
// to a point of a widget and its button pressed and released, keys pressed
// and released by their key codes (XTest), with Shift where the keyboard
// needs it. Each act waits until the program has received it from the
// window system, never for a fixed time. A message box that comes up is
// answered with Return once the window manager has given it the keyboard,
// and its text kept. Works on the xcb platform only (see available()).

#include "Hands.h"

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QtGlobal>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <utility>

typedef struct _XDisplay Display;

namespace testsupport {

// Whether the test runs in the tier that types through the window system
// (tests/xcb/run-with-wm.sh says so): there, hands that cannot act fail the
// test instead of skipping it.
inline bool inWindowSystemTier() { return qEnvironmentVariableIsSet("TARVELLO_XCB_TIER"); }

// Skips the test where the hands cannot act (no X server), and fails it in the tier.
#define REQUIRE_REAL_INPUT(hands)                                                                                  \
    if (!(hands).available()) {                                                                                    \
        if (testsupport::inWindowSystemTier())                                                                     \
            FAIL() << "the hands cannot act through the X server";                                                 \
        GTEST_SKIP() << "needs an X server that takes faked input (tests/xcb/run-with-wm.sh)";                     \
    }

class RealInput : public QObject, public Hands {
public:
    RealInput();
    ~RealInput() override;

    // Whether the program runs on an X server that takes faked input.
    bool available() const { return m_display != nullptr; }

    bool click(QWidget *widget, QPoint at, int clicks = 1) override;
    bool key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) override;
    bool type(const QString &text) override;
    QStringList takeMessages() override;
    bool answering() const override;
    bool holdsKeyboard(QWidget *window) override;
    bool waitActive(QWidget *window, int timeoutMs = 10000) override;
    // Asks the window manager to close the window, as a click on its close
    // box does (_NET_CLOSE_WINDOW); false without an X server.
    bool closeBox(QWidget *window);

    // The buttons, by their text, that the next message boxes are answered
    // with, one each, by a click; once none is left, Return.
    QStringList replies;
    // Message boxes that the window manager did not give the keyboard to in
    // time, and that were activated by the program's call to be answered.
    QStringList notGivenTheKeyboard;
    // What was seen of the last click that did not come back.
    QString lastMiss;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool press(unsigned keysym, Qt::KeyboardModifiers modifiers);
    // A key code for a character the keyboard lacks (è, à on a US layout):
    // an unused key code given that character, as a person's keyboard with
    // it has; 0 when none is free. Put back as found at the end.
    unsigned spareKeycode(unsigned keysym);
    void answerBoxes();

    Display *m_display = nullptr;
    unsigned m_awaitedKey = 0;   // the key code whose release is awaited
    bool m_keyArrived = false;
    bool m_awaitingClick = false;
    int m_clicksArrived = 0; // the releases of the clicks awaited
    bool m_pressed = false; // the press of the act awaited has arrived
    QElapsedTimer m_sinceDoubleClick; // the program read the clicks awaited as a double click
    bool m_blocked = false; // a modal window blocked a window since the act
    QTimer m_boxes;
    QPointer<QWidget> m_answered; // the box last answered
    QString m_reply;              // the button it is answered with; Return when empty
    QElapsedTimer m_sinceAnswer;
    QElapsedTimer m_clock;                        // since the first click
    QList<std::pair<qint64, QPoint>> m_recentClicks; // when they reached the program, where on the screen
    int m_doubleClickWas = -1;  // the interval set before, put back at the end
    QElapsedTimer m_sinceShown;
    QPointer<QWidget> m_shown; // the box waiting for the keyboard
    QStringList m_messages;
    QList<std::pair<unsigned, unsigned>> m_spare; // key symbol, the unused key code given it
};

} // namespace testsupport
