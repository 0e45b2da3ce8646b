#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace engine {
class Field;
}

// The comma lists of the text files that carry documents and blocks of lines
// between installations: every item in double quotes, separated by commas,
// lines ending in CR LF, Windows-1252.
namespace core::ExchangeText {

// One record of a file and the line it starts on (1-based).
struct Record {
    int line = 0;
    QStringList items;
};

// A value in double quotes; a double quote inside it is written as two
// apostrophes (the readers also take a doubled double quote).
QString Quote(const QString &value);
// A whole line of quoted items, without its line end.
QString Line(const QStringList &items);

// The records of a file. Quoted items may hold doubled quotes and line
// breaks; an unquoted item ends at the first blank or comma. False, with
// *error naming the line, when a quote is never closed.
bool Parse(const QByteArray &windows1252, QList<Record> *records, QString *error);

// Stores a value read from a file into a field: numbers with "." or "," as
// decimal separator, dates as dd/MM/yyyy or YYYY-MM-DD, Booleans True or
// False, empty text as an empty field. False (the field unchanged) when the
// field cannot take the value.
bool Assign(engine::Field &field, const QString &text);

// The field's value as the files write it ("." as decimal point, dates
// dd/MM/yyyy, True/False, empty for empty).
QString Text(const engine::Field &field);
// Another value of the field, written the same way.
QString Text(const engine::Field &field, const QVariant &value);

} // namespace core::ExchangeText
