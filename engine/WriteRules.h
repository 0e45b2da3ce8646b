#pragma once

#include "engine/TableDef.h"

#include <QVariant>

namespace engine {

class Statement;

// The old engine's rules for values written to and read from a field.
//
// Writing: text is cut to the field's size and right-trimmed, and a blank text
// is stored as NULL; numbers are rounded to their decimals; whole-number fields
// refuse values out of their range; dates, times and timestamps are stored as
// ISO text; Booleans as 0/1. NULL stays NULL for every type.
//
// Reading turns the stored value back into the field's Qt type.
namespace WriteRules {

// The value to store; throws EngineError for a value the field cannot hold.
QVariant toStorage(const FieldDef &field, const QVariant &value);

// The stored value as the field's type (QString, double, qint64, bool, QDate, ...).
QVariant fromStorage(const FieldDef &field, const QVariant &stored);

// A column of the statement's current row read as the field's type: the
// same value as fromStorage() of the stored value, without going through a
// QVariant of the storage class first (the grids read a page of rows at a time).
QVariant fromColumn(const FieldDef &field, const Statement &statement, int column);

// Rounds half away from zero to the given decimals, snapping values that a
// double cannot hold exactly (1.005 is 1.01, not 1.00).
double roundDecimals(double value, int decimals);

// A date as ISO text (YYYY-MM-DD), as QDate::toString(Qt::ISODate) writes it.
QString isoDate(const QDate &date);

// Parses a date written as ISO (YYYY-MM-DD, optionally with a time part).
QDate parseIsoDate(const QString &text);

} // namespace WriteRules

} // namespace engine
