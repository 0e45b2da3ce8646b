#pragma once

#include <QString>

#include <optional>

namespace platform {

// An amount of money as a person reads it: two decimals with thousands
// separators, in Italian ("1.220,00", "-0,50"); never "-0,00".
QString MoneyText(double value);
// A unit price: at least two decimals and at most four, the third and fourth
// only when they are not zero ("18,50", "0,1234", "1.250,125").
QString PriceText(double value);

// A number as a person types it, in every field of every program:
// - a comma is the decimal mark, and points before it group thousands
//   ("1.234,50", "1.000.000,00");
// - with no comma, a single point is the decimal mark, as the keypad types it
//   ("1.5" is 1,5), and several points group thousands ("1.000.000");
// - grouped digits come in threes after the first group ("1.23.4" is no
//   number);
// - a leading sign, spaces (also non-breaking) and a trailing "%" or "€" are
//   allowed.
// Nothing for anything else, the empty text included: each field decides
// what an empty text means.
std::optional<double> ReadTypedNumber(const QString &text);

// The message that refuses a typed text that is no number, naming the field:
// "«Sconto generale»: «12a» non è un numero valido."
QString NotANumberMessage(const QString &fieldName, const QString &text);

// A whole number typed in a field that takes one from `minimum` to `maximum`
// (a month, a year, a port, a font size), read by ReadTypedNumber: nothing
// when the text is no number, has decimals or falls outside the range.
std::optional<qint64> ReadWholeNumber(const QString &text, qint64 minimum, qint64 maximum);
// Why ReadWholeNumber refuses a text, naming the field: no number
// (NotANumberMessage), "«Mese»: «1,5» non è un numero intero." or
// "«Mese»: 13 è fuori dall'intervallo ammesso (da 1 a 12)."; empty when the
// text is taken.
QString WholeNumberRefusal(const QString &fieldName, const QString &text, qint64 minimum, qint64 maximum);

// The smallest number too large for any field: a number has fifteen digits
// at most before its decimal mark, beyond them a double no longer keeps every
// digit typed (12345678901234567 would be held as ...568).
inline constexpr double TooLargeNumber = 1e15;

// The message that refuses a typed number too large for its field, naming the
// field: "«Quantità»: «12345678901234567» è troppo grande."
QString TooLargeMessage(const QString &fieldName, const QString &text);

// Why a text typed into a number field is refused: no number
// (NotANumberMessage) or too large a number to be held (TooLargeMessage);
// empty when it is a number that can be taken. An empty text is for the
// field to decide, so it is not refused here.
QString TypedNumberRefusal(const QString &fieldName, const QString &text);

} // namespace platform
