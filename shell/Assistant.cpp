/*
 * Shows an on-screen character, either a picture file or a built-in frog, that hops while an
 * activity plays, driven by a 0-to-1 animation. At most one balloon exists at a time; opening
 * another first finishes the current one. Message and input balloons run a nested event loop until
 * the balloon finishes or closes, while the assistant's own balloon is shown without waiting. Each
 * balloon reports its result through onFinished at most once, guarded by m_done.
 */
#include "shell/Assistant.h"

#include "shell/MessageDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <functional>

namespace shell {

namespace {

// Side in pixels of the square character window and of the scaled picture; the frog is drawn
// within it.
constexpr int kCharacterSize = 96;
// Length of one hop; the phase runs from 0 to 1 over this time.
constexpr int kMovementMs = 600;

} // namespace

// A balloon beside the character: a text, and buttons or a one-line edit.
class AssistantBalloon : public QWidget {
public:
    // The balloon belongs to the assistant's parent, not to the assistant, and deletes itself on
    // close.
    AssistantBalloon(QWidget *owner, int kind, bool alternativeLook)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          m_kind(kind), m_alternativeLook(alternativeLook)
    {
        setObjectName(QStringLiteral("AssistantBalloon"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground); // only the rounded balloon is painted
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 12, 14, 12);
        m_caption = new QLabel(this);
        m_caption->setObjectName(QStringLiteral("BalloonCaption"));
        QFont bold = m_caption->font();
        bold.setBold(true);
        m_caption->setFont(bold);
        m_caption->hide();
        layout->addWidget(m_caption);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("BalloonText"));
        m_text->setWordWrap(true);
        m_text->setMaximumWidth(320);
        layout->addWidget(m_text);
        m_edit = new QLineEdit(this);
        m_edit->setObjectName(QStringLiteral("BalloonEdit"));
        m_edit->hide();
        layout->addWidget(m_edit);
        m_buttons = new QHBoxLayout;
        m_buttons->addStretch();
        layout->addLayout(m_buttons);
    }

    int kind() const { return m_kind; }
    bool isDone() const { return m_done; }
    std::function<void(int)> onFinished;

    // CRLF is replaced before lone CR, otherwise each CRLF would become two line breaks;
    // "a\r\nb\rc" ends up as three lines.
    void setText(const QString &text)
    {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        m_text->setText(shown);
    }
    void setCaption(const QString &caption)
    {
        m_caption->setText(caption);
        m_caption->setVisible(!caption.isEmpty());
    }
    // The proposed text is selected, so typing replaces it.
    void setInput(const QString &text)
    {
        m_edit->setText(text);
        m_edit->show();
        m_edit->selectAll();
        m_edit->setFocus();
    }
    QString input() const { return m_edit->text(); }

    // Each click finishes the balloon with the result its button stands for.
    void addButtons(int buttons)
    {
        const QList<int> results = ButtonResults(buttons);
        for (int result : results) {
            auto *button = new QPushButton(ButtonCaption(result), this);
            button->setObjectName(QStringLiteral("BalloonButton%1").arg(result));
            button->setProperty("modalResult", result);
            if (result == results.first())
                button->setDefault(true);
            connect(button, &QPushButton::clicked, this, [this, result] { finish(result); });
            m_buttons->addWidget(button);
        }
    }

    // close() sends closeEvent, which m_done stops from reporting a second result, as it stops a
    // second click.
    void finish(int result)
    {
        if (m_done)
            return;
        m_done = true;
        if (onFinished)
            onFinished(result);
        close();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = m_alternativeLook ? QColor(255, 255, 225) : palette().color(QPalette::Window);
        p.setBrush(fill);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Escape cancels any balloon except a message balloon; Return or Enter confirm only when
        // the edit is shown, that is, in an input balloon.
        if (event->key() == Qt::Key_Escape && m_kind != TAssistant::bkMessage) {
            finish(mrCancel);
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_edit->isVisible()) {
            finish(mrOk);
            return;
        }
        QWidget::keyPressEvent(event);
    }
    // A close not made through finish, for example by the parent, reports mrNone once.
    void closeEvent(QCloseEvent *event) override
    {
        if (!m_done) {
            m_done = true;
            if (onFinished)
                onFinished(mrNone);
        }
        QWidget::closeEvent(event);
    }

private:
    int m_kind;
    bool m_alternativeLook;
    bool m_done = false;
    QLabel *m_caption;
    QLabel *m_text;
    QLineEdit *m_edit;
    QHBoxLayout *m_buttons;
};

// The animation feeds m_phase for the hop; when it ends, phase and activity go back to 0.
TAssistant::TAssistant(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Assistant1"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kCharacterSize, kCharacterSize);
    setToolTip(QStringLiteral("Tarvello"));
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kMovementMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_phase = v.toReal();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_playing = 0;
        m_phase = 0;
        update();
    });
}

// The callback is dropped first, since it may refer to a caller's stack frame. The balloon is
// deleted here because its Qt owner is the parent, not this widget.
TAssistant::~TAssistant()
{
    if (m_balloon)
        m_balloon->onFinished = nullptr;
    delete m_balloon.data();
}

void TAssistant::SetCharacterFile(const QString &file)
{
    m_file = file;
    // Cleared first, so a missing or unreadable file leaves no picture and the frog is drawn.
    m_picture = QPixmap();
    if (!file.isEmpty()) {
        QPixmap picture(file);
        if (!picture.isNull())
            m_picture = picture.scaled(kCharacterSize, kCharacterSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    update();
}

void TAssistant::MoveTo(int left, int top)
{
    move(left, top);
    // The balloon follows the character.
    placeBalloon();
}

QRect TAssistant::DockArea() const
{
    // Falls back to the primary screen, then to a fixed 1024×768 area when there is no screen.
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TAssistant::ShowCharacter()
{
    // Without a character file the assistant never appears.
    if (m_file.isEmpty() || m_onScreen)
        return;
    m_onScreen = true;
    show();
    raise();
    Play(1); // entrance
}

void TAssistant::HideCharacter()
{
    if (!m_onScreen)
        return;
    CloseBalloon();
    m_animation->stop();
    m_playing = 0;
    // The exit is only recorded, not animated, because the widget hides at once.
    m_played << 2; // exit
    m_onScreen = false;
    hide();
}

void TAssistant::Play(int activity)
{
    // Ignored while hidden or for activity 0; a running hop restarts from the beginning.
    if (!m_onScreen || activity == 0)
        return;
    m_playing = activity;
    m_played << activity;
    m_animation->stop();
    m_animation->start();
}

int TAssistant::BalloonKind() const
{
    // A balloon that has finished but still exists counts as none.
    return m_balloon && !m_balloon->isDone() ? m_balloon->kind() : int(bkNone);
}

QWidget *TAssistant::Balloon() const
{
    return m_balloon && !m_balloon->isDone() ? m_balloon.data() : nullptr;
}

void TAssistant::CloseBalloon()
{
    if (m_balloon)
        m_balloon->finish(mrNone);
}

AssistantBalloon *TAssistant::openBalloon(int kind)
{
    CloseBalloon();
    auto *balloon = new AssistantBalloon(parentWidget(), kind, m_alternativeLook);
    m_balloon = balloon;
    return balloon;
}

// Tries above the character (right-aligned, then left-aligned), then to its left, then to its
// right, and finally below, with a 4-pixel gap. A character at top 50 with a 120-pixel balloon
// fails 50 - 120 - 4 >= 0, so the side places are tried. m_position records the choice.
void TAssistant::placeBalloon()
{
    if (!m_balloon)
        return;
    m_balloon->adjustSize();
    const QRect me = geometry();
    const QRect area = DockArea();
    const QSize size = m_balloon->size();
    QPoint at;
    if (me.top() - size.height() - 4 >= area.top()) {
        // Above the character, ending at its right edge (1) or starting at its left edge (2).
        if (me.right() - size.width() >= area.left()) {
            m_position = 1;
            at = QPoint(me.right() - size.width(), me.top() - size.height() - 4);
        } else {
            m_position = 2;
            at = QPoint(me.left(), me.top() - size.height() - 4);
        }
    } else if (me.left() - size.width() - 4 >= area.left()) {
        m_position = 7;
        at = QPoint(me.left() - size.width() - 4, me.top());
    } else if (me.right() + 4 + size.width() <= area.right()) {
        m_position = 3;
        at = QPoint(me.right() + 4, me.top());
    } else {
        m_position = 5;
        at = QPoint(me.left(), me.bottom() + 4);
    }
    m_balloon->move(at);
}

// Blocks in a nested loop until the balloon reports a result. onResult runs before close(), so the
// balloon's contents can still be read. m_modalOpen keeps another message or input balloon from
// starting meanwhile.
int TAssistant::runModal(const std::function<void(int)> &onResult)
{
    int result = mrNone;
    QEventLoop loop;
    QPointer<AssistantBalloon> balloon = m_balloon;
    balloon->onFinished = [&](int r) {
        result = r;
        if (onResult)
            onResult(r);
        loop.quit();
    };
    balloon->setWindowModality(Qt::ApplicationModal);
    placeBalloon();
    m_modalOpen = true;
    balloon->show();
    balloon->raise();
    balloon->activateWindow();
    Q_EMIT BalloonShow();
    // A handler of BalloonShow may have closed it already.
    if (balloon && balloon->isVisible())
        loop.exec(QEventLoop::DialogExec);
    m_modalOpen = false;
    return result;
}

int TAssistant::MessageBalloon(const QString &text, int type, int helpContext, int buttons)
{
    Q_UNUSED(type)
    Q_UNUSED(helpContext)
    if (!m_onScreen || m_modalOpen)
        return mrNone;
    AssistantBalloon *balloon = openBalloon(bkMessage);
    balloon->setText(text);
    balloon->addButtons(buttons);
    return runModal({});
}

bool TAssistant::InputBalloon(const QString &caption, const QString &prompt, QString &text)
{
    if (!m_onScreen || m_modalOpen)
        return false;
    AssistantBalloon *balloon = openBalloon(bkInput);
    balloon->setCaption(caption);
    balloon->setText(prompt);
    balloon->setInput(text);
    balloon->addButtons(mbOK | mbCancel);
    // text is changed only when the balloon ends with OK.
    QString entered;
    // The text is read while the balloon still exists.
    const int result = runModal([&](int r) {
        if (r == mrOk)
            entered = balloon->input();
    });
    if (result != mrOk)
        return false;
    text = entered;
    return true;
}

void TAssistant::OpenOwnBalloon()
{
    // Shown without waiting; the result is not collected.
    if (!m_onScreen)
        return;
    AssistantBalloon *balloon = openBalloon(bkOwn);
    balloon->setCaption(QStringLiteral("Tarvello"));
    balloon->setText(QStringLiteral("Fai clic su di me per chiudere questo fumetto."));
    placeBalloon();
    balloon->show();
    Q_EMIT BalloonShow();
}

void TAssistant::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The character hops while it plays an activity.
    const qreal lift = std::sin(m_phase * M_PI) * 10.0;
    p.translate(0, -lift + 8);
    if (!m_picture.isNull()) {
        // The 8-pixel offset cancels the translate's +8, so a picture at rest sits centred.
        p.drawPixmap((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2 - 8, m_picture);
        return;
    }
    // The built-in character: a frog.
    const QColor green(70, 160, 60), dark(30, 90, 30);
    p.setPen(QPen(dark, 2));
    p.setBrush(green);
    p.drawEllipse(QRectF(10, 34, 76, 50));
    p.drawEllipse(QRectF(18, 18, 24, 24));
    p.drawEllipse(QRectF(54, 18, 24, 24));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(23, 23, 14, 14));
    p.drawEllipse(QRectF(59, 23, 14, 14));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(28, 27, 6, 7));
    p.drawEllipse(QRectF(62, 27, 6, 7));
    p.setPen(QPen(dark, 2.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath mouth;
    mouth.moveTo(30, 58);
    mouth.quadTo(48, 72, 66, 58);
    p.drawPath(mouth);
}

void TAssistant::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release emits Click; the base class still gets every release.
    if (event->button() == Qt::LeftButton)
        Q_EMIT Click();
    QWidget::mouseReleaseEvent(event);
}

} // namespace shell
