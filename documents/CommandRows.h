#pragma once

#include "core/WorkingCopy.h"
#include "engine/Dataset.h"
#include "engine/Field.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Small row helpers of the document commands, shared by their source files.
namespace documents::commandrows {

// A field's text; empty when the dataset has no such field.
inline QString text(const engine::Dataset &d, const char *field)
{
    const engine::Field *f = d.findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// A field's number; 0 when the dataset has no such field.
inline double number(const engine::Dataset &d, const char *field)
{
    const engine::Field *f = d.findField(QLatin1String(field));
    return f ? f->asFloat() : 0.0;
}

// Sets a field when the dataset has it.
inline void set(engine::Dataset &d, const char *field, const QVariant &value)
{
    if (engine::Field *f = d.findField(QLatin1String(field)))
        f->setValue(value);
}

// Suspends a dataset's controls for a while and puts back its current record.
class Still {
public:
    explicit Still(engine::Dataset &d) : m_d(d), m_mark(d.bookmark()) { d.disableControls(); }
    ~Still()
    {
        try {
            if (m_mark.valid && m_d.bookmarkValid(m_mark))
                m_d.gotoBookmark(m_mark);
        } catch (...) {
        }
        m_d.enableControls();
    }
    Still(const Still &) = delete;
    Still &operator=(const Still &) = delete;

private:
    engine::Dataset &m_d;
    engine::Bookmark m_mark;
};

// Lines removed while it lives leave the running total alone (the caller
// recalculates), as when a command empties or replaces the lines.
class UncheckedRemovals {
public:
    explicit UncheckedRemovals(core::TDatiTmp &tmp) : m_tmp(tmp) { tmp.setCheckDelRiga(false); }
    ~UncheckedRemovals() { m_tmp.setCheckDelRiga(true); }
    UncheckedRemovals(const UncheckedRemovals &) = delete;
    UncheckedRemovals &operator=(const UncheckedRemovals &) = delete;

private:
    core::TDatiTmp &m_tmp;
};

// Suspends a dataset's controls while it lives.
class ControlsOff {
public:
    explicit ControlsOff(engine::Dataset &d) : m_d(d) { d.disableControls(); }
    ~ControlsOff() { m_d.enableControls(); }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    engine::Dataset &m_d;
};

} // namespace documents::commandrows
