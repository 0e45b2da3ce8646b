#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace shell {

class AssistantBalloon;

// The main window's helper character and its balloons. The character is a
// small window of its own near the bottom-right corner of the screen; it
// speaks through balloons: a modal message balloon with buttons, a modal
// input balloon, and a balloon of its own that a click on it opens and
// closes. Activities are short movements of the character, by number.
class TAssistant : public QWidget {
    Q_OBJECT
public:
    // The kinds of balloon (0 none, 1 message, 4 the character's own, 7 input).
    enum BalloonKind { bkNone = 0, bkMessage = 1, bkOther2 = 2, bkOther3 = 3, bkOwn = 4,
                       bkOther5 = 5, bkOther6 = 6, bkInput = 7 };

    explicit TAssistant(QWidget *owner);
    ~TAssistant() override;

    // Whether the character is on screen.
    bool IsOnScreen() const { return m_onScreen; }
    // The character file; a picture file shows that picture, any other file
    // the built-in character. An empty name unloads the character.
    void SetCharacterFile(const QString &file);
    QString CharacterFile() const { return m_file; }
    // Moves the character's top-left corner to a screen position.
    void MoveTo(int left, int top);
    // Where the character may stand: the available area of its screen.
    QRect DockArea() const;
    // The balloons' alternative look.
    void SetBalloonLook(bool alternative) { m_alternativeLook = alternative; }
    bool BalloonLook() const { return m_alternativeLook; }

    // Shows the character with its entrance movement; nothing without a character file.
    void ShowCharacter();
    // Hides the character with its exit movement.
    void HideCharacter();

    // Plays an activity by number; the number of the activity being played (0 when none).
    void Play(int activity);
    bool IsPlaying(int activity) const { return activity != 0 && m_playing == activity; }
    int Playing() const { return m_playing; }
    // Every activity started, in order (for whoever wants to know what the character did).
    const QList<int> &Played() const { return m_played; }

    // The balloon now open: its kind and its place around the character
    // (1 and 2 above, 3 and 4 to the right, 5 and 6 below, 7 and 8 to the left).
    int BalloonKind() const;
    int BalloonPosition() const { return m_position; }
    QWidget *Balloon() const;
    void CloseBalloon();
    void CloseBalloons() { CloseBalloon(); }
    void OpenOwnBalloon();

    // A modal message balloon; the result of the button that closed it, 0
    // when no balloon can be opened (no character on screen, or a modal
    // balloon already open).
    int MessageBalloon(const QString &text, int type, int helpContext, int buttons);
    // A modal input balloon; true when confirmed, with the entered text.
    bool InputBalloon(const QString &caption, const QString &prompt, QString &text);

Q_SIGNALS:
    // A balloon has opened.
    void BalloonShow();
    // The character was clicked.
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AssistantBalloon *openBalloon(int kind);
    void placeBalloon();
    int runModal(const std::function<void(int)> &onResult);

    QString m_file;
    QPixmap m_picture;
    bool m_onScreen = false;
    bool m_alternativeLook = true;
    int m_playing = 0;
    QList<int> m_played;
    qreal m_phase = 0;
    QVariantAnimation *m_animation = nullptr;
    QPointer<AssistantBalloon> m_balloon;
    int m_position = 0;
    bool m_modalOpen = false;
};

} // namespace shell
