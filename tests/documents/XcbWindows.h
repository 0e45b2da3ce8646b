#pragma once

// The main window typed into by hand through the window system: what it
// tells and asks goes through the program's own message boxes, answered by
// the hands (RealInput); the inputs it asks (the number of a new document)
// are still answered by script.

#include "platform/ScriptedUserInteraction.h"
#include "shell/MessageDialog.h"

class ProgramBoxes : public shell::PlainDialogs {
public:
    explicit ProgramBoxes(platform::ScriptedUserInteraction &inputs) : m_inputs(inputs) {}
    std::optional<QString> askInput(const QString &caption, const QString &prompt,
                                    const QString &defaultValue) override
    {
        return m_inputs.askInput(caption, prompt, defaultValue);
    }

private:
    platform::ScriptedUserInteraction &m_inputs;
};
