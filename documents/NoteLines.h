#pragma once

#include <QStringList>

namespace documents {

// The comma list of a customer-note rule line ("*ADDRECORD*" and its items):
// items are separated by commas; a value holding blanks or commas stands
// between double quotes, a doubled double quote inside standing for one; an
// unquoted value ends at the first blank or comma.
QStringList ParseNoteItems(const QString &text);

} // namespace documents
