#pragma once

#include "accounting/Period.h"

#include <QDate>
#include <QList>
#include <QString>

namespace accounting {

class TDM;
class TextReport;

// One line of the VAT summary: a VAT code with its signed sums in cents.
struct VatSlot {
    QString Code;        // up to 4 characters; "FCI" for merged zero-rate codes
    QString Description; // up to 40 characters; "NS %" for merged zero-rate codes
    double Rate = -1;
    qint64 Taxable = 0, Tax = 0, NonDeductibleTax = 0, DeferredTax = 0; // cents
};

// The VAT summary by code of one month (registers) or one register of the
// year (annual report): one slot per code in the order the codes come, with
// no limit on their number. Amounts are rounded to the cent, halves away from
// zero, and summed as 64-bit counts of cents.
class VatSummary {
public:
    void Reset() { m_slots.clear(); }
    void AddToVatSummary(const QString &code, const QString &description, bool accorpa, bool deferred,
                         double nonDeductibleTax, double tax, double taxable, double rate);
    const QList<VatSlot> &slots() const { return m_slots; }

private:
    QList<VatSlot> m_slots;
};

// The VAT books of the working year: the registers of sales (10), receipts
// (20) and purchases (30) by month or quarter, with the final print that gives
// each document its number in its register (IVAReg, NProt), the periodic
// settlement and the annual report. All of them are text reports.
class VatRegisters {
public:
    VatRegisters(TDM &dm, const Period &period, const QDate &euroDate);

    // Automatic protocols: documents are listed and numbered by NProt.
    bool ProtocolloAutomatico = false;
    // The deferred-VAT account ([Conti] Iva_Differita) read by the settlement.
    QString IvaDifferita;
    // The credit of earlier periods handed over by the period dialog.
    double CreditoPrecedente = 0;

    // The currency of the working year: "EUR" from the euro date on, "LIT" before.
    QString YearCurrency() const { return m_currency; }
    // +1 for causals 1, 2, 3, 6, 8 and 9, -1 for every other.
    static int DocumentSign(int causale);
    // The first and last day of quarter n (kind 'T') or month n (kind 'M').
    QDate PeriodFirst(QChar kind, int n) const;
    QDate PeriodLast(QChar kind, int n) const;

    // The register of the period into a new report; a final print numbers the
    // documents without a number in one change of the books. With the
    // settlement, the settlement of the period follows. Throws BooksError.
    void PrintVatRegister(TextReport &r, int libro, QChar kind, int n, bool final, bool withSettlement);
    // Appends the settlement of the period to the report being built.
    void PrintVatSettlement(TextReport &r, int libro, QChar kind, int n);
    // The annual report of the working year into a new report.
    void PrintAnnualVatReport(TextReport &r);

    VatSummary Summary;

private:
    struct VatLine {
        QString code, description, valuta;
        bool accorpa = false;
        double rate = 0, nonDedPerc = 0;
        double taxable = 0, tax = 0, nonDeductibleTaxable = 0, nonDeductibleTax = 0;
    };
    QList<VatLine> vatLines(qint64 nReg, const QDate &data);
    double conv(const QString &from, double amount);
    void registerHeading(TextReport &r, const QString &title, int month);
    void PrintVatSummary(TextReport &r, const QString &title, int month);
    void temporaryNumbering(const QDate &from, const QDate &to);
    QString amount(double v) const;

    TDM &m_dm;
    Period m_period;
    QString m_currency, m_mode;
    QHash<QString, QPair<QString, bool>> m_codes; // VAT code -> description, merged when zero-rate
    bool m_codesRead = false;
};

// The name of a month ("Gennaio" .. "Dicembre").
QString MonthName(int month);

} // namespace accounting
