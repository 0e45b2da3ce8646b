#pragma once

#include "platform/UserInteraction.h"

#include <QStringList>

namespace core {

// Warnings raised while a write transaction is open wait until it has ended,
// so that no message box keeps the data folder locked for other workstations.
// The same text is shown once. Nothing inside the transaction waits on a person.
class DeferredWarnings : public platform::IUserInteraction {
public:
    explicit DeferredWarnings(platform::IUserInteraction *ui) : m_ui(ui) {}
    void showWarning(const QString &text) override
    {
        if (!m_texts.contains(text))
            m_texts << text;
    }
    void showMessage(const QString &text) override { showWarning(text); }
    bool askYesNo(const QString &) override { return false; }
    // Nobody answers inside the transaction: the question counts as left,
    // so the command that asked stops.
    std::optional<bool> askYesNoCancel(const QString &) override { return std::nullopt; }
    std::optional<bool> askYesNoOrLeave(const QString &) override { return std::nullopt; }
    bool askRetry(const QString &) override { return false; }
    std::optional<QString> askInput(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    void flush()
    {
        if (m_ui)
            for (const QString &t : std::as_const(m_texts))
                m_ui->showWarning(t);
        m_texts.clear();
    }

private:
    platform::IUserInteraction *m_ui;
    QStringList m_texts;
};

} // namespace core
