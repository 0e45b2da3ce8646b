#pragma once

#include "accounting/Books.h"

namespace accounting {

// A RiBa batch (RIBAT.DB) or a payment (PAGRISC.DB) booked in the accounts
// carries the number and the year of the registration that booked it (NREG,
// ANNOREG). Bookings stored with the number alone (by older versions, or by
// another workstation still running one) get their year here, once:
// - from the registration of that number whose lines name the booking (a
//   batch by its "Pres. RIBA <code>" line, a payment by the document number
//   and date of its line);
// - else from the one registration that holds the number, when only one does;
// - else from the booking's own date.
// When several registrations of that number qualify, the one of the booking
// date's year wins, then the nearest later year, then the nearest earlier one.
// Returns how many bookings got their year. Runs inside the caller's change.
namespace BookingYears {

int Fill(Books &books);

} // namespace BookingYears

} // namespace accounting
