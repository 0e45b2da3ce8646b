#include "RealInput.h"

#include <algorithm>

#include <QGuiApplication>
#include <QStyleHints>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace testsupport {

namespace {

// How long an act may take to reach the program: long, for a machine busy
// with other builds and tests; a wait that sees the act go on at once.
constexpr int ArrivalWait = 20000;

// The calls to the X server, kept apart from Qt's names (the X headers
// define KeyPress, FocusIn and the like as macros): see the end of the file.
Display *xOpen();
void xClose(Display *d);
unsigned xKeycode(Display *d, unsigned keysym);
bool xNeedsShift(Display *d, unsigned code, unsigned keysym);
void xKey(Display *d, unsigned code, bool press);
void xMotion(Display *d, int x, int y);
void xButton(Display *d, bool press);
void xSync(Display *d);
bool xHoldsKeyboard(Display *d, unsigned long window);
// A key code without any symbol, other than those in `taken`; 0 when none.
unsigned xUnusedKeycode(Display *d, const QList<unsigned> &taken);
// Gives the key code the symbol on both levels (0: none, as it was).
void xMapKeycode(Display *d, unsigned code, unsigned keysym);
void xCloseRequest(Display *d, unsigned long window);
enum XSym : unsigned { Tab, Return, KpEnter, Escape, Home, End, Left, Right, Delete, BackSpace, F2, ShiftL, ControlL,
                       AltL, LowerA, Digit0 };
unsigned xSym(XSym s);

// The X key symbol of a key of Qt.
unsigned keysymOf(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return xSym(Tab);
    case Qt::Key_Return: return xSym(Return);
    case Qt::Key_Enter: return xSym(KpEnter);
    case Qt::Key_Escape: return xSym(Escape);
    case Qt::Key_Home: return xSym(Home);
    case Qt::Key_End: return xSym(End);
    case Qt::Key_Left: return xSym(Left);
    case Qt::Key_Right: return xSym(Right);
    case Qt::Key_Delete: return xSym(Delete);
    case Qt::Key_Backspace: return xSym(BackSpace);
    case Qt::Key_F2: return xSym(F2);
    default: break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xSym(LowerA) + unsigned(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return xSym(Digit0) + unsigned(key - Qt::Key_0);
    return 0;
}

} // namespace

RealInput::RealInput()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_display = xOpen();
    if (!m_display)
        return;
    qApp->installEventFilter(this);
    // The clicks of one double click go out together, so a shorter interval
    // than a person's still joins them on a busy machine, and separate
    // clicks need not wait long apart.
    m_doubleClickWas = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(300);
    m_boxes.setInterval(15);
    connect(&m_boxes, &QTimer::timeout, this, [this] { answerBoxes(); });
    m_boxes.start();
}

RealInput::~RealInput()
{
    if (m_doubleClickWas >= 0)
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_doubleClickWas);
    if (m_display) {
        for (const auto &[keysym, code] : std::as_const(m_spare))
            xMapKeycode(m_display, code, 0);
        xSync(m_display);
        xClose(m_display);
    }
}

unsigned RealInput::spareKeycode(unsigned keysym)
{
    for (const auto &[sym, code] : std::as_const(m_spare))
        if (sym == keysym)
            return code;
    QList<unsigned> taken;
    for (const auto &spare : std::as_const(m_spare))
        taken << spare.second;
    const unsigned code = xUnusedKeycode(m_display, taken);
    if (!code)
        return 0;
    // The program learns of the new symbol from the window system before the
    // key that follows: the change and the key reach it in this order.
    xMapKeycode(m_display, code, keysym);
    xSync(m_display);
    m_spare.append({keysym, code});
    return code;
}

bool RealInput::closeBox(QWidget *window)
{
    if (!m_display || !window)
        return false;
    xCloseRequest(m_display, window->window()->winId());
    xSync(m_display);
    return true;
}

// An act has reached the program when its release has, or when its press
// has and a modal window came up in between: Qt drops the release that
// comes to a window a modal message blocks.
bool RealInput::eventFilter(QObject *watched, QEvent *event)
{
    // A click comes to its window, then to the widget under it and on to
    // that widget's parents: it is counted once, as it comes to the window.
    const bool toWindow = watched->isWindowType();
    const bool ourKey = m_awaitedKey && event->spontaneous()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && static_cast<QKeyEvent *>(event)->nativeScanCode() == m_awaitedKey;
    switch (event->type()) {
    case QEvent::KeyPress:
        m_pressed = m_pressed || ourKey;
        break;
    case QEvent::KeyRelease:
        m_keyArrived = m_keyArrived || ourKey;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressed = m_pressed || (m_awaitingClick && event->spontaneous() && toWindow);
        if (event->type() == QEvent::MouseButtonDblClick && m_awaitingClick && event->spontaneous() && toWindow)
            m_sinceDoubleClick.start();
        break;
    case QEvent::MouseButtonRelease:
        if (m_awaitingClick && event->spontaneous() && toWindow)
            ++m_clicksArrived;
        break;
    case QEvent::WindowBlocked:
        m_blocked = true;
        break;
    default:
        break;
    }
    return false;
}

bool RealInput::click(QWidget *widget, QPoint at, int clicks)
{
    if (!m_display || !widget)
        return false;
    const QPoint global = widget->mapToGlobal(at);
    // A click of its own is not taken with one just before it near the same
    // place for a double or a triple click: a person's separate clicks at one
    // place are farther apart in time than that. The time counts from when
    // the click before reached the program, so that a busy X server that
    // stamped it late still leaves them apart.
    const QStyleHints *hints = QGuiApplication::styleHints();
    const qint64 apart = hints->mouseDoubleClickInterval() + 50;
    const int near = 2 * std::max(hints->mouseDoubleClickDistance(), hints->startDragDistance()) + 2;
    if (!m_clock.isValid())
        m_clock.start();
    qint64 last = -1;
    for (const auto &[when, where] : std::as_const(m_recentClicks))
        if ((global - where).manhattanLength() <= near)
            last = std::max(last, when);
    // The time always passes within the bound: there is nothing to check.
    if (last >= 0)
        static_cast<void>(QTest::qWaitFor([&] { return m_clock.elapsed() - last > apart; }, int(apart) + 1000));
    m_recentClicks.removeIf([&](const std::pair<qint64, QPoint> &c) { return m_clock.elapsed() - c.first > apart; });
    xMotion(m_display, global.x(), global.y());
    // The clicks of a double click go out together, so that a busy program
    // still reads them as one by their times.
    m_awaitingClick = true;
    m_clicksArrived = 0;
    m_pressed = m_blocked = false;
    m_sinceDoubleClick.invalidate();
    for (int i = 0; i < clicks; ++i) {
        xButton(m_display, true);
        xButton(m_display, false);
    }
    xSync(m_display);
    // A double click has come when its last release has, or a moment after
    // the program read it as a double click: on a busy machine that last
    // release at times never reaches the program.
    const bool arrived = QTest::qWaitFor(
        [this, clicks] {
            return m_clicksArrived >= clicks || m_blocked
                   || (clicks == 2 && m_sinceDoubleClick.isValid() && m_sinceDoubleClick.elapsed() > 500);
        },
        ArrivalWait);
    m_awaitingClick = false;
    if (!arrived) {
        const QWidget *modal = QApplication::activeModalWidget();
        const QWidget *popup = QApplication::activePopupWidget();
        const QWidget *under = QApplication::widgetAt(global);
        lastMiss = QStringLiteral("press %1, %2 of %3 releases; modal %4, pop-up %5, under the point %6")
                       .arg(m_pressed ? QStringLiteral("came") : QStringLiteral("never came"))
                       .arg(m_clicksArrived)
                       .arg(clicks)
                       .arg(modal ? modal->objectName() + QLatin1Char('/') + QLatin1String(modal->metaObject()->className())
                                  : QStringLiteral("none"),
                            popup ? QLatin1String(popup->metaObject()->className()) : QStringLiteral("none"),
                            under ? under->objectName() + QLatin1Char('/') + QLatin1String(under->metaObject()->className())
                                  : QStringLiteral("nothing"));
    }
    m_recentClicks.append({m_clock.elapsed(), global});
    QApplication::processEvents();
    return arrived;
}

bool RealInput::press(unsigned keysym, Qt::KeyboardModifiers modifiers)
{
    if (!m_display || !keysym)
        return false;
    unsigned code = xKeycode(m_display, keysym);
    // A Latin-1 letter the keyboard lacks is given a key of its own.
    if (!code && keysym >= 0xa0 && keysym <= 0xff)
        code = spareKeycode(keysym);
    if (!code)
        return false;
    if (xNeedsShift(m_display, code, keysym))
        modifiers |= Qt::ShiftModifier;
    std::vector<unsigned> held;
    if (modifiers & Qt::ShiftModifier)
        held.push_back(xKeycode(m_display, xSym(ShiftL)));
    if (modifiers & Qt::ControlModifier)
        held.push_back(xKeycode(m_display, xSym(ControlL)));
    if (modifiers & Qt::AltModifier)
        held.push_back(xKeycode(m_display, xSym(AltL)));
    m_awaitedKey = code;
    m_keyArrived = m_pressed = m_blocked = false;
    for (const unsigned m : held)
        xKey(m_display, m, true);
    xKey(m_display, code, true);
    xKey(m_display, code, false);
    for (auto m = held.rbegin(); m != held.rend(); ++m)
        xKey(m_display, *m, false);
    xSync(m_display);
    const bool arrived = QTest::qWaitFor([this] { return m_keyArrived || m_blocked; }, ArrivalWait);
    m_awaitedKey = 0;
    QApplication::processEvents();
    return arrived;
}

bool RealInput::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    return press(keysymOf(key), modifiers);
}

bool RealInput::type(const QString &text)
{
    for (const QChar c : text) {
        // A Latin-1 character is its own key symbol.
        if (c.unicode() < 0x20 || c.unicode() > 0xff || !press(c.unicode(), {}))
            return false;
    }
    return true;
}

QStringList RealInput::takeMessages()
{
    QStringList out;
    out.swap(m_messages);
    return out;
}

bool RealInput::answering() const
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
}

bool RealInput::holdsKeyboard(QWidget *window)
{
    if (!window || !m_display)
        return false;
    QWidget *top = window->window();
    return QApplication::activeWindow() == top && xHoldsKeyboard(m_display, top->winId());
}

bool RealInput::waitActive(QWidget *window, int timeoutMs)
{
    return QTest::qWaitFor([this, window] { return holdsKeyboard(window); }, timeoutMs);
}

// Answers the message box that holds the keyboard with Return, as a person
// does; one the window manager leaves without the keyboard is given it
// after a while, and named.
void RealInput::answerBoxes()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    if (box == m_answered && m_sinceAnswer.elapsed() < 3000)
        return;
    if (!holdsKeyboard(box)) {
        if (box != m_shown) {
            m_shown = box;
            m_sinceShown.start();
        } else if (m_sinceShown.elapsed() > 5000) {
            notGivenTheKeyboard << box->text();
            box->activateWindow();
            m_sinceShown.start();
        }
        return;
    }
    if (box != m_answered) {
        m_messages << box->text();
        // For looking at what the person sees: the whole screen, with the
        // first box about to be answered, into the file named.
        static const QString shot = qEnvironmentVariable("TARVELLO_TEST_SCREENSHOT");
        static bool taken = false;
        if (!shot.isEmpty() && !taken)
            taken = box->screen()->grabWindow(0).save(shot);
    }
    if (box != m_answered)
        m_reply = replies.isEmpty() ? QString() : replies.takeFirst();
    m_answered = box;
    m_sinceAnswer.start();
    if (!m_reply.isEmpty()) {
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || button->text().remove(QLatin1Char('&')) != m_reply)
                continue;
            const QPoint at = button->mapToGlobal(button->rect().center());
            xMotion(m_display, at.x(), at.y());
            xButton(m_display, true);
            xButton(m_display, false);
            xSync(m_display);
            return;
        }
        m_messages << QStringLiteral("(no button \"%1\" in the box above)").arg(m_reply);
    }
    const unsigned code = xKeycode(m_display, xSym(Return));
    xKey(m_display, code, true);
    xKey(m_display, code, false);
    xSync(m_display);
}

} // namespace testsupport

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testsupport {
namespace {

Display *xOpen()
{
    Display *d = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
        XCloseDisplay(d);
        return nullptr;
    }
    return d;
}

void xClose(Display *d) { XCloseDisplay(d); }

unsigned xKeycode(Display *d, unsigned keysym) { return XKeysymToKeycode(d, keysym); }

// A character on the key's second level needs Shift.
bool xNeedsShift(Display *d, unsigned code, unsigned keysym)
{
    return XkbKeycodeToKeysym(d, KeyCode(code), 0, 0) != keysym && XkbKeycodeToKeysym(d, KeyCode(code), 0, 1) == keysym;
}

void xKey(Display *d, unsigned code, bool press) { XTestFakeKeyEvent(d, code, press ? True : False, CurrentTime); }

void xMotion(Display *d, int x, int y) { XTestFakeMotionEvent(d, -1, x, y, CurrentTime); }

void xButton(Display *d, bool press) { XTestFakeButtonEvent(d, 1, press ? True : False, CurrentTime); }

void xSync(Display *d) { XSync(d, False); }

// The X server sends the keys to the window, and the window manager has
// made it the active one (its _NET_ACTIVE_WINDOW), so that it is done moving
// the keyboard.
bool xHoldsKeyboard(Display *d, unsigned long window)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus != window)
        return false;
    static Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool same = false;
    if (XGetWindowProperty(d, DefaultRootWindow(d), active, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success
        && data && count == 1 && format == 32)
        same = *reinterpret_cast<unsigned long *>(data) == window;
    if (data)
        XFree(data);
    return same;
}

unsigned xUnusedKeycode(Display *d, const QList<unsigned> &taken)
{
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(d, &low, &high);
    KeySym *syms = XGetKeyboardMapping(d, KeyCode(low), high - low + 1, &perCode);
    if (!syms)
        return 0;
    unsigned found = 0;
    // From the top: the codes past the keys of a real keyboard are free.
    for (int code = high; code >= low && !found; --code) {
        if (taken.contains(unsigned(code)))
            continue;
        bool empty = true;
        for (int i = 0; i < perCode && empty; ++i)
            empty = syms[(code - low) * perCode + i] == NoSymbol;
        if (empty)
            found = unsigned(code);
    }
    XFree(syms);
    return found;
}

void xMapKeycode(Display *d, unsigned code, unsigned keysym)
{
    KeySym syms[2] = {KeySym(keysym ? keysym : NoSymbol), KeySym(keysym ? keysym : NoSymbol)};
    XChangeKeyboardMapping(d, int(code), 2, syms, 1);
}

void xCloseRequest(Display *d, unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // asked by the person (a close box, a pager)
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

unsigned xSym(XSym s)
{
    switch (s) {
    case Tab: return XK_Tab;
    case Return: return XK_Return;
    case KpEnter: return XK_KP_Enter;
    case Escape: return XK_Escape;
    case Home: return XK_Home;
    case End: return XK_End;
    case Left: return XK_Left;
    case Right: return XK_Right;
    case Delete: return XK_Delete;
    case BackSpace: return XK_BackSpace;
    case F2: return XK_F2;
    case ShiftL: return XK_Shift_L;
    case ControlL: return XK_Control_L;
    case AltL: return XK_Alt_L;
    case LowerA: return XK_a;
    case Digit0: return XK_0;
    }
    return 0;
}

} // namespace
} // namespace testsupport
