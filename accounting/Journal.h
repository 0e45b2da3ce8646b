#pragma once

#include "accounting/Period.h"

#include <QDate>

namespace accounting {

class TDM;
class TextReport;

// The general journal ("Stampa giornale") of the working period. The preview
// lists every line of the period; the final print lists the lines not yet on
// the official journal and gives each its journal number (NRegBol), taken
// after the year's highest one, all in one change of the books: a failure
// half-way leaves no number written. Lines whose account is missing from the
// chart are printed all the same, with a blank title.
class Journal {
public:
    explicit Journal(TDM &dm) : m_dm(dm) {}

    // Sums of the lines from 1 January to the end of the month before the
    // period's first month, each rounded to cents; zero for a period from January.
    void ComputeCarryForward(const Period &period, double &dare, double &avere);

    // Sums of the lines of a year that final prints numbered (NRegBol),
    // each rounded to cents: what the official journal printed so far.
    void PrintedSums(int year, double &dare, double &avere);

    // Builds the journal into the report (begun here, ended starred). A
    // final print carries forward what earlier final prints printed and
    // prints the year's lines up to the period's end that none printed.
    // Throws BooksError when a statement fails; a final print is then undone.
    void Print(TextReport &report, const Period &period, const QDate &euroDate, bool final);

    // The description column of a line: document lines name their document.
    static QString DescriptionOf(const QString &descrizione, const QString &nFatt, const QDate &dFatt);

private:
    TDM &m_dm;
};

// A date as the workstation's short date text (dd/MM/yyyy); blank when none.
QString ShortDateText(const QDate &date);

} // namespace accounting
