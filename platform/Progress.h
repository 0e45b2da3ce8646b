#pragma once

#include <QString>

namespace platform {

// The progress window of long operations: a caption, a text and a bar.
// The main window's progress window implements it; tests record calls.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void showProgress(const QString &caption, const QString &text, int maximum) = 0;
    virtual void setText(const QString &text) = 0;
    virtual void setPosition(int position) = 0;
    virtual void stepProgress() = 0;
    virtual void hideProgress() = 0;
    // True when the user asked to stop (for operations that can stop).
    virtual bool cancelRequested() const { return false; }
};

// Does nothing: for callers without a window.
class NullProgress : public IProgress {
public:
    void showProgress(const QString &, const QString &, int) override {}
    void setText(const QString &) override {}
    void setPosition(int) override {}
    void stepProgress() override {}
    void hideProgress() override {}
};

// Hides the progress window on every way out of a piece of work; shows it
// first when given a caption.
class ProgressScope {
public:
    explicit ProgressScope(IProgress &progress) : m_progress(progress) {}
    ProgressScope(IProgress &progress, const QString &caption, const QString &text, int maximum) : m_progress(progress)
    {
        m_progress.showProgress(caption, text, maximum);
    }
    ~ProgressScope() { m_progress.hideProgress(); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

private:
    IProgress &m_progress;
};

} // namespace platform
