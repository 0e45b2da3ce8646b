// The main window's message routines (warnings, questions and input prompts,
// through the animated assistant's balloon when it is switched on), the
// wiring of its commands to their failure reports, and the assistant itself.
#include "shell/TFTarvello.h"

#include "core/Util.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "shell/Assistant.h"
#include "shell/MessageDialog.h"

#include <QAction>
#include <QFileInfo>
#include <QRect>

namespace shell {

// ---- Message routines --------------------------------------------------------------

void TFTarvello::ShowWarning(const QString &text)
{
    // Goes through AskQuestion, so a warning shows in the assistant's balloon when the character
    // is on screen.
    AskQuestion(text, mtWarning, mbOK, 0);
}

// Three routes, and the first that applies wins: the assistant's balloon, after the character
// plays an animation; then the interaction object from the options; then the plain message dialog.
// The result is the chosen route's mr code, which the callers below compare.
int TFTarvello::AskQuestion(const QString &text, int type, int buttons, int helpContext)
{
    if (Assistant1->IsOnScreen()) {
        Assistant1->Play(65);
        return Assistant1->MessageBalloon(text, type, helpContext, buttons);
    }
    if (m_options.interaction)
        return AskThrough(*m_options.interaction, text, type, buttons);
    return MessageDlg(this, text, type, buttons);
}

// value is both the default shown and the answer. On cancel through the interaction object, it
// stays as it was and false is returned.
bool TFTarvello::AskInput(const QString &caption, const QString &prompt, QString &value)
{
    if (Assistant1->IsOnScreen()) {
        Assistant1->Play(65);
        return Assistant1->InputBalloon(caption, prompt, value);
    }
    if (m_options.interaction) {
        const std::optional<QString> answer = m_options.interaction->askInput(caption, prompt, value);
        if (!answer)
            return false;
        value = *answer;
        return true;
    }
    return InputQuery(this, caption, prompt, value);
}

void TFTarvello::showWarning(const QString &text)
{
    ShowWarning(text);
}

void TFTarvello::showMessage(const QString &text)
{
    AskQuestion(text, mtInformation, mbOK, 0);
}

bool TFTarvello::askYesNo(const QString &text)
{
    return AskQuestion(text, mtConfirmation, mbYesNo, 0) == mrYes;
}

bool TFTarvello::askOkCancel(const QString &text)
{
    return AskQuestion(text, mtConfirmation, mbOK | mbCancel, 0) == mrOk;
}

bool TFTarvello::askWarningYesNo(const QString &text)
{
    // The plain message dialog of the warning type, not the assistant's balloon.
    if (m_options.interaction)
        return AskThrough(*m_options.interaction, text, mtWarning, mbYesNo) == mrYes;
    return MessageDlg(this, text, mtWarning, mbYesNo) == mrYes;
}

std::optional<bool> TFTarvello::askYesNoCancel(const QString &text)
{
    // Yes gives true and No gives false; Cancel or any other answer, such as a closed dialog,
    // gives nullopt.
    const int answer = AskQuestion(text, mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrYes || answer == mrNo)
        return answer == mrYes;
    return std::nullopt;
}

std::optional<bool> TFTarvello::askYesNoOrLeave(const QString &text)
{
    // Same mapping as askYesNoCancel, with Leave taking the place of Cancel.
    const int answer = AskQuestion(text, mtConfirmation, mbYesNo | mbLeave, 0);
    if (answer == mrYes || answer == mrNo)
        return answer == mrYes;
    return std::nullopt;
}

bool TFTarvello::askRetry(const QString &text)
{
    return AskQuestion(text, mtWarning, mbRetryCancel, 0) == mrRetry;
}

std::optional<QString> TFTarvello::askInput(const QString &caption, const QString &prompt,
                                            const QString &defaultValue)
{
    // The default is shown in the prompt; nullopt means the user cancelled.
    QString value = defaultValue;
    if (!AskInput(caption, prompt, value))
        return std::nullopt;
    return value;
}

// Returns false when no action carries the name. The handler lives as long as context:
// AbortException ends a command silently, any other std::exception becomes a warning with its
// text, and other exception types are not caught here.
bool TFTarvello::WireCommand(const char *name, QObject *context, const std::function<void()> &work)
{
    QAction *action = Action(QString::fromLatin1(name));
    if (!action)
        return false;
    action->setEnabled(true);
    connect(action, &QAction::triggered, context, [this, work] {
        try {
            work();
        } catch (const engine::AbortException &) {
        } catch (const std::exception &e) {
            ShowWarning(QString::fromUtf8(e.what()));
        }
    });
    return true;
}

void TFTarvello::reportFailure(const QString &text)
{
    AskQuestion(text, mtError, mbOK, 0);
}

// ---- Assistant ---------------------------------------------------------------------

void TFTarvello::StartAssistant()
{
    // Nothing is done if the character is already shown or its file is absent.
    const QString file = core::JoinPath(m_session.DirPrg(), QStringLiteral("Rana.aal"));
    if (Assistant1->IsOnScreen() || !QFileInfo::exists(file))
        return;
    Assistant1->SetCharacterFile(file);
    const QRect area = Assistant1->DockArea();
    // QRect's right and bottom are inclusive, hence the +1: with the dock area's right at 1023,
    // the character stands at x 874, 150 pixels from the edge.
    Assistant1->MoveTo(area.right() + 1 - 150, area.bottom() + 1 - 150);
    Assistant1->SetBalloonLook(m_session.cLookOffice2000());
    Assistant1->ShowCharacter();
}

void TFTarvello::StopAssistant()
{
    if (!Assistant1->IsOnScreen())
        return;
    Assistant1->CloseBalloons();
    Assistant1->HideCharacter();
    // Clearing the file makes the next StartAssistant load it again.
    Assistant1->SetCharacterFile(QString());
}

void TFTarvello::Assistant1BalloonShow()
{
    // Zero means no animation. For message balloons the balloon's position picks one in pairs of
    // positions, and positions outside 1 to 8 play nothing.
    int activity = 0;
    const int kind = Assistant1->BalloonKind();
    if (kind == TAssistant::bkMessage || kind == TAssistant::bkOther5) {
        switch (Assistant1->BalloonPosition()) {
        case 1: case 2: activity = 16; break;
        case 3: case 4: activity = 14; break;
        case 5: case 6: activity = 11; break;
        case 7: case 8: activity = 15; break;
        default: break;
        }
    } else if (kind == TAssistant::bkOther2 || kind == TAssistant::bkOther3) {
        activity = 69;
    }
    // An animation already running is not restarted.
    if (activity != 0 && !Assistant1->IsPlaying(activity))
        Assistant1->Play(activity);
}

void TFTarvello::Assistant1Click()
{
    // With no balloon, a click opens the character's own. The own balloon and the other listed
    // kinds close, and the rest are left open.
    switch (Assistant1->BalloonKind()) {
    case TAssistant::bkNone: Assistant1->OpenOwnBalloon(); break;
    case TAssistant::bkOwn:
    case TAssistant::bkOther5:
    case TAssistant::bkOther6: Assistant1->CloseBalloon(); break;
    default: break;
    }
}

} // namespace shell
