#pragma once

#include "engine/Dataset.h"

namespace core {

// Tolerant reads of a dataset's field by name: a field the dataset lacks
// reads as empty, 0 or false, as the pricing and calculation code expects of
// tables and memory tables that carry only some of the fields.
inline QString fieldText(const engine::Dataset &d, const char *name)
{
    const engine::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

inline double fieldNumber(const engine::Dataset &d, const char *name)
{
    const engine::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->asFloat() : 0.0;
}

inline int fieldWhole(const engine::Dataset &d, const char *name)
{
    const engine::Field *f = d.findField(QString::fromLatin1(name));
    return f ? int(f->asInteger()) : 0;
}

inline bool fieldFlag(const engine::Dataset &d, const char *name)
{
    const engine::Field *f = d.findField(QString::fromLatin1(name));
    return f && f->asBoolean();
}

} // namespace core
