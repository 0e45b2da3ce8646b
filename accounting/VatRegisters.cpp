/*
 * Prints the VAT registers, their monthly summaries, the periodic settlement and the annual report
 * as fixed-width text, reading documents and their FATT rows from the books. A register print
 * walks the documents of one register for a month or quarter and prints each with its VAT lines.
 * It feeds every VAT line into Summary, whose slots are printed and reset at each change of month.
 * Every FATT amount is converted to the register currency chosen in the constructor, and the VAT
 * code table is read once on first use. A final register print also assigns and stores register
 * numbers inside one transaction.
 */
#include "accounting/VatRegisters.h"

#include "accounting/Books.h"
#include "accounting/Journal.h"
#include "accounting/TDM.h"
#include "accounting/TextReport.h"
#include "core/Rounding.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"
#include "platform/Progress.h"
#include "platform/XmlRpc.h"

namespace accounting {

using engine::SqlStatement;

namespace {

// Returns integer hundredths rounded half away from zero, so summary and balance sums add exact
// integers: 0.125 gives 13 and −0.125 gives −13.
qint64 cents(double v)
{
    return core::ToUnits(v, 2, core::RoundRule::HalfAway);
}

// Columns are separated by exactly one space, which the column widths in the layouts below
// include.
QString join(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char(' '));
}

// Uses up to 15 significant digits with no trailing zeros: 22 prints as "22" and 4.5 as "4.5".
QString rateText(double rate)
{
    return QString::number(rate, 'g', 15);
}

// Any book other than 10 and 20 is titled as purchases.
QString registerTitle(int libro)
{
    switch (libro) {
    case 10:
        return QStringLiteral("Registro IVA Vendite");
    case 20:
        return QStringLiteral("Registro IVA Corrispettivi");
    default:
        return QStringLiteral("Registro IVA Acquisti");
    }
}

// The documents of a register between two dates.
SqlStatement documents(const QDate &from, const QDate &to, int libro)
{
    // Both dates are inclusive. The TFATT <> 0 test also excludes rows whose TFATT is null, such
    // as the VAT-account line VatDocument writes, so each document is read from the line carrying
    // its total.
    SqlStatement st(QStringLiteral("SELECT * FROM REGISTRAZIONI "));
    st.line(QStringLiteral("WHERE DATA >= ")).value(from).add(QStringLiteral(" AND DATA <= ")).value(to);
    st.line(QStringLiteral("AND LIBROIVA = ")).value(libro);
    st.line(QStringLiteral("AND FATTURA = ")).value(true);
    st.line(QStringLiteral("AND TFATT <> 0 "));
    return st;
}

} // namespace

QString MonthName(int month)
{
    static const char *names[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                  "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    // Months outside 1 to 12 give an empty name.
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

// Zero-rate rows whose code is flagged ACCORPA are merged into one FCI slot described as NS %,
// whatever their own code. Codes are cut to 4 characters before matching, so codes that differ
// only after the fourth character share a slot. The first row seen sets the slot's description,
// cut to 40 characters, and its rate. Slots keep first-seen order. Amounts are added in cents, and
// a deferred row adds its tax a second time, into DeferredTax.
void VatSummary::AddToVatSummary(const QString &code, const QString &description, bool accorpa, bool deferred,
                                 double nonDeductibleTax, double tax, double taxable, double rate)
{
    QString c = code, d = description;
    if (rate == 0 && accorpa) {
        c = QStringLiteral("FCI");
        d = QStringLiteral("NS %");
    }
    c = c.left(4);
    VatSlot *slot = nullptr;
    for (VatSlot &s : m_slots)
        if (s.Code == c) {
            slot = &s;
            break;
        }
    if (!slot) {
        m_slots.append(VatSlot());
        slot = &m_slots.last();
        slot->Code = c;
        slot->Description = d.left(40);
        slot->Rate = rate;
    }
    slot->Taxable += cents(taxable);
    slot->Tax += cents(tax);
    slot->NonDeductibleTax += cents(nonDeductibleTax);
    if (deferred)
        slot->DeferredTax += cents(tax);
}

// Chooses currency and rounding mode from whether the year end falls in the euro period: EUR with
// mode V, otherwise LIT with mode E.
VatRegisters::VatRegisters(TDM &dm, const Period &period, const QDate &euroDate) : m_dm(dm), m_period(period)
{
    const bool euro = TDM::IsEuroDate(period.YearEnd(), euroDate);
    m_currency = euro ? QStringLiteral("EUR") : QStringLiteral("LIT");
    m_mode = euro ? QStringLiteral("V") : QStringLiteral("E");
}

// Every causal not listed, 4, 5 and 7 included, is printed and summed with its amounts negated.
int VatRegisters::DocumentSign(int causale)
{
    switch (causale) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 8:
    case 9:
        return 1;
    default:
        return -1;
    }
}

// For kind T, n is a quarter and its first month is 3n − 2, so quarter 2 starts on 1 April. Any
// other kind treats n as a month.
QDate VatRegisters::PeriodFirst(QChar kind, int n) const
{
    const int month = kind == QLatin1Char('T') ? 3 * n - 2 : n;
    return QDate(m_period.Year(), month, 1);
}

// Quarter 2 ends on 30 June. The last day comes from DaysOfMonth for the period's year, so
// February follows leap years.
QDate VatRegisters::PeriodLast(QChar kind, int n) const
{
    const int month = kind == QLatin1Char('T') ? 3 * n : n;
    return QDate(m_period.Year(), month, DaysOfMonth(m_period.Year(), month));
}

// A zero amount returns without converting. A blank currency on the FATT row is read as the
// register currency.
double VatRegisters::conv(const QString &from, double amount)
{
    if (amount == 0)
        return 0;
    const QString c = from.trimmed().isEmpty() ? m_currency : from.trimmed();
    return m_dm.ConvertAmount(c, m_currency, 1, m_mode, amount);
}

QString VatRegisters::amount(double v) const
{
    return AmountText(v, m_currency);
}

// Reads one registration's FATT rows by NREG and by ANNOREG as a four-digit zero-padded year, so
// year 987 becomes "0987". Any code missing from the table gives an empty description and a false
// ACCORPA flag.
QList<VatRegisters::VatLine> VatRegisters::vatLines(qint64 nReg, const QDate &data)
{
    Books &books = m_dm.books();
    if (!m_codesRead) {
        // The VAT codes read once: a line whose code is missing from the
        // table is still printed and summed, with a blank description.
        for (const Row &r : books.select(SqlStatement(QStringLiteral("SELECT CODICEIVA, DESCRIZION, ACCORPA FROM IVA"))))
            m_codes.insert(rowText(r, QStringLiteral("CODICEIVA")).trimmed(),
                           {rowText(r, QStringLiteral("DESCRIZION")), rowFlag(r, QStringLiteral("ACCORPA"))});
        m_codesRead = true;
    }
    SqlStatement st(QStringLiteral("SELECT * FROM FATT "));
    st.line(QStringLiteral("WHERE NREG = ")).value(nReg);
    st.line(QStringLiteral("AND ANNOREG = ")).value(QStringLiteral("%1").arg(data.year(), 4, 10, QLatin1Char('0')));
    QList<VatLine> out;
    for (const Row &r : books.select(st)) {
        VatLine l;
        l.code = rowText(r, QStringLiteral("CODIVA")).trimmed();
        const auto code = m_codes.value(l.code);
        l.description = code.first;
        l.accorpa = code.second;
        l.valuta = rowText(r, QStringLiteral("VALUTA")).trimmed();
        l.rate = rowNumber(r, QStringLiteral("IVA_PERC"));
        l.nonDedPerc = rowNumber(r, QStringLiteral("NONDED_PERC"));
        // d is the deductible fraction: nonDedPerc 40 gives 0.6.
        const double d = (100 - l.nonDedPerc) / 100;
        const double imponibile = rowNumber(r, QStringLiteral("IMPONIBILE")), iva = rowNumber(r, QStringLiteral("IVA"));
        l.taxable = conv(l.valuta, imponibile);
        // Each non-deductible part is the whole minus the separately converted deductible part:
        // taxable 100 with d 0.6 gives 100 − 60 = 40. The tax is split the same way.
        l.nonDeductibleTaxable = l.taxable - conv(l.valuta, imponibile * d);
        l.tax = conv(l.valuta, iva);
        l.nonDeductibleTax = l.tax - conv(l.valuta, iva * d);
        out << l;
    }
    return out;
}

void VatRegisters::registerHeading(TextReport &r, const QString &title, int month)
{
    r.PrintHeading();
    QString l = Spaces(20) + title + QStringLiteral(" del mese di ") + MonthName(month) + QStringLiteral(" Anno ")
                + m_period.yearText();
    // With a four-character year text, both layouts end at column 131: 111 + 20 and 116 + 15. The
    // max keeps at least one space after a long title.
    if (r.YearBesidePageNumber)
        l = core::PadRight(l + QLatin1Char(' '), std::max<int>(111, l.size() + 1)) + QStringLiteral("   Pagina ")
            + core::PadLeft(QString::number(r.PageNumber), 5) + QLatin1Char('/') + m_period.yearText();
    else
        l = core::PadRight(l + QLatin1Char(' '), std::max<int>(116, l.size() + 1)) + QStringLiteral("   Pagina ")
            + core::PadLeft(QString::number(r.PageNumber), 5);
    r.AddLine(l);
}

// Prints the slots collected in Summary, then a totals row. An NS % slot shows Non soggetto in
// place of its tax, but that tax still enters the totals. Deferred tax is shown per slot and not
// totalled. Totals are summed in cents and converted back only for printing.
void VatRegisters::PrintVatSummary(TextReport &r, const QString &title, int month)
{
    const QString dash = RepeatString(QStringLiteral("-"), TextReport::Width);
    registerHeading(r, title, month);
    r.AddLine(dash);
    r.AddLine(join({core::PadLeft(QStringLiteral("Aliquote"), 30), core::PadLeft(QStringLiteral("Valuta"), 10),
                    core::PadLeft(QStringLiteral("Imponibile"), 20), core::PadLeft(QStringLiteral("Imposta IVA"), 20)}));
    qint64 taxable = 0, tax = 0, nonDed = 0;
    for (const VatSlot &s : Summary.slots()) {
        QString l = join({core::PadLeft(s.Description, 30), core::PadLeft(m_currency, 10),
                          core::PadLeft(amount(core::FromUnits(s.Taxable, 2)), 20)});
        l += QLatin1Char(' ') + (s.Description == QLatin1String("NS %") ? core::PadRight(QStringLiteral("Non soggetto"), 30)
                                                                        : core::PadLeft(amount(core::FromUnits(s.Tax, 2)), 20));
        if (s.NonDeductibleTax != 0)
            l += QStringLiteral(" di cui non deducibile ") + core::PadLeft(amount(core::FromUnits(s.NonDeductibleTax, 2)), 20);
        if (s.DeferredTax != 0)
            l += QStringLiteral(" di cui sospesa ") + core::PadLeft(amount(core::FromUnits(s.DeferredTax, 2)), 20);
        r.AddLine(l);
        taxable += s.Taxable;
        tax += s.Tax;
        nonDed += s.NonDeductibleTax;
    }
    r.AddLine(dash);
    QString l = join({core::PadLeft(QStringLiteral("TOTALI RIEPILOGO"), 30), core::PadLeft(m_currency, 10),
                      core::PadLeft(amount(core::FromUnits(taxable, 2)), 20), core::PadLeft(amount(core::FromUnits(tax, 2)), 20)});
    if (nonDed != 0)
        l += QStringLiteral(" di cui non deducibile ") + core::PadLeft(amount(core::FromUnits(nonDed, 2)), 20);
    r.AddLine(l);
    r.AddLine(dash);
    r.EndReportStarred();
}

void VatRegisters::temporaryNumbering(const QDate &from, const QDate &to)
{
    Books &books = m_dm.books();
    // Remote books leave the work to the NumerazioneTemporanea call, with dd/MM/yyyy dates, and
    // nothing is updated locally.
    if (books.isRemote()) {
        const QString format = QStringLiteral("dd/MM/yyyy");
        m_dm.gateway().call(QStringLiteral("NumerazioneTemporanea"),
                            {platform::XmlRpcValue::fromString(from.toString(format)),
                             platform::XmlRpcValue::fromString(to.toString(format))});
        return;
    }
    // The sort key of the sales register: the document number right-aligned,
    // so that "9" comes before "10". One change for the whole period.
    SqlStatement sel(QStringLiteral("SELECT CODICE, NFATT FROM REGISTRAZIONI WHERE DATA >= "));
    sel.value(from).add(QStringLiteral(" AND DATA <= ")).value(to);
    // Every registration in the range is updated, whatever its book. Any exception rolls back all
    // updates and is rethrown.
    books.begin();
    try {
        const QList<Row> rows = books.select(sel);
        platform::ProgressScope progress(*m_dm.progress(), QStringLiteral("Numerazione temporanea"),
                                         QStringLiteral("Elaborazione ..."), int(rows.size()));
        for (const Row &r : rows) {
            SqlStatement up(QStringLiteral("UPDATE REGISTRAZIONI SET NFATTTEMP = "));
            up.value(core::PadLeft(rowText(r, QStringLiteral("NFATT")), 20));
            up.add(QStringLiteral(" WHERE CODICE = ")).value(rowValue(r, QStringLiteral("CODICE")));
            books.exec(up);
            m_dm.progress()->stepProgress();
        }
        books.commit();
    } catch (...) {
        books.rollback();
        throw;
    }
}

// Prints one register for a month or a quarter: a heading per month, each document with its VAT
// lines, and a monthly summary when the month changes and after the last document. With no
// documents, only an empty report is begun. The settlement, when asked for, is printed after the
// commit and outside the transaction.
void VatRegisters::PrintVatRegister(TextReport &r, int libro, QChar kind, int n, bool final, bool withSettlement)
{
    Summary.Reset();
    const QDate from = PeriodFirst(kind, n), to = PeriodLast(kind, n);
    // Without automatic protocol numbering, the sales register is sorted on NFATTTEMP, so the
    // temporary keys are refreshed before the select.
    if (!ProtocolloAutomatico && libro == 10)
        temporaryNumbering(from, to);
    r.BeginReport();
    Books &books = m_dm.books();
    const QString title = registerTitle(libro);
    const QString dash = RepeatString(QStringLiteral("-"), TextReport::Width);
    auto heading = [&](int month) {
        registerHeading(r, title, month);
        r.AddLine(dash);
        r.AddLine(join({core::PadRight(QStringLiteral("N.prot."), 10), core::PadRight(QStringLiteral("Data reg."), 10),
                        core::PadRight(QStringLiteral("Data doc."), 10), core::PadRight(QStringLiteral("Numero documento"), 25),
                        core::PadRight(QStringLiteral("Ragione sociale"), 50), core::PadLeft(QStringLiteral("Tot. operazione"), 21)}));
        r.AddLine(Spaces(12)
                  + join({core::PadRight(QStringLiteral("Descrizione IVA"), 40), core::PadLeft(QStringLiteral("Valuta"), 6),
                          core::PadLeft(QStringLiteral("Imp. ded."), 14), core::PadLeft(QStringLiteral("Al."), 5),
                          core::PadLeft(QStringLiteral("Importo IVA"), 14), core::PadLeft(QStringLiteral("Imp. non ded."), 14),
                          core::PadLeft(QStringLiteral("Al.ND"), 5), core::PadLeft(QStringLiteral("IVA ND"), 14)}));
        r.AddLine(dash);
    };

    // The final print numbers its documents in one change: a failure leaves none numbered.
    if (final)
        books.begin();
    try {
        qint64 R = 0;
        // New numbers continue from the highest IVAREG of the whole year in this register, not
        // only of the printed period.
        if (!ProtocolloAutomatico) {
            SqlStatement max(QStringLiteral("SELECT MAX(IVAREG) AS MAXIVAREG FROM REGISTRAZIONI "));
            max.line(QStringLiteral("WHERE DATA >= ")).value(m_period.YearStart()).add(QStringLiteral(" AND DATA <= ")).value(m_period.YearEnd());
            max.line(QStringLiteral("AND LIBROIVA = ")).value(libro);
            max.line(QStringLiteral("AND FATTURA = ")).value(true);
            max.line(QStringLiteral("AND TFATT <> 0 "));
            R = books.scalar(max).toLongLong();
        }
        SqlStatement st = documents(from, to, libro);
        if (ProtocolloAutomatico)
            st.line(QStringLiteral("ORDER BY DATA,NPROT"));
        else if (libro == 10)
            st.line(QStringLiteral("ORDER BY DATA,NFATTTEMP,IVAREG"));
        else
            st.line(QStringLiteral("ORDER BY DATA,IVAREG"));
        const QList<Row> docs = books.select(st);
        if (!docs.isEmpty()) {
            int month = rowDate(docs.first(), QStringLiteral("DATA")).month();
            heading(month);
            platform::ProgressScope progress(*m_dm.progress(), QStringLiteral("Creazione registro IVA"),
                                             QStringLiteral("Elaborazione ..."), int(docs.size()));
            auto pageCheck = [&]() {
                if (r.PageFull()) {
                    r.NewPage();
                    heading(month);
                }
            };
            for (qsizetype i = 0; i < docs.size(); ++i) {
                const Row &doc = docs[i];
                const int causale = int(rowWhole(doc, QStringLiteral("CAUSALE")));
                const int s = DocumentSign(causale);
                const QDate data = rowDate(doc, QStringLiteral("DATA"));
                const qint64 stored = rowWhole(doc, QStringLiteral("IVAREG"));
                qint64 number = stored;
                if (stored == 0) {
                    // A document not yet in the register takes the next free
                    // number (its protocol number in protocol mode).
                    if (ProtocolloAutomatico)
                        number = rowText(doc, QStringLiteral("NPROT")).trimmed().toLongLong();
                    else
                        number = ++R;
                    // Only the final print stores the number, also as NPROT zero-padded to five
                    // digits (42 becomes "00042"). A draft print shows the same numbers without
                    // saving them. The update hits every row with that NREG and date.
                    if (final && number > 0) {
                        SqlStatement up(QStringLiteral("UPDATE REGISTRAZIONI SET IVAREG = "));
                        up.value(number).add(QStringLiteral(", NPROT = ")).value(core::PadZeroLeft(QString::number(number), 5));
                        up.line(QStringLiteral("WHERE NREG = ")).value(rowValue(doc, QStringLiteral("NREG")));
                        up.add(QStringLiteral(" AND DATA = ")).value(data);
                        books.exec(up);
                    }
                }
                const QString valuta = rowText(doc, QStringLiteral("VALUTA")).trimmed();
                const QDate dFatt = rowDate(doc, QStringLiteral("DFATT"));
                // The document total is printed signed and in the document's own currency.
                r.AddLine(join({core::PadLeft(number > 0 ? QString::number(number) : QString(), 10),
                                core::PadRight(ShortDateText(data), 10), core::PadRight(ShortDateText(dFatt), 10),
                                core::PadRight(rowText(doc, QStringLiteral("NFATT")).trimmed(), 25),
                                core::PadRight(rowText(doc, QStringLiteral("RAGSOC")), 50),
                                AmountText(s * rowNumber(doc, QStringLiteral("TFATT")), valuta, 21)}));
                pageCheck();
                for (const VatLine &v : vatLines(rowWhole(doc, QStringLiteral("NREG")), data)) {
                    // Causal 6 marks the line's tax as deferred in the summary.
                    Summary.AddToVatSummary(v.code, v.description, v.accorpa, causale == 6, s * v.nonDeductibleTax,
                                            s * v.tax, s * v.taxable, v.rate);
                    // A zero rate shows the VAT code in the rate column instead.
                    r.AddLine(Spaces(12)
                              + join({core::PadRight(v.description, 40), core::PadLeft(v.valuta, 6),
                                      AmountText(s * v.taxable, v.valuta, 14),
                                      core::PadLeft(v.rate == 0 ? v.code : rateText(v.rate), 5),
                                      AmountText(s * v.tax, v.valuta, 14), AmountText(s * v.nonDeductibleTaxable, v.valuta, 14),
                                      core::PadLeft(rateText(v.nonDedPerc), 5), AmountText(s * v.nonDeductibleTax, v.valuta, 14)}));
                    pageCheck();
                }
                m_dm.progress()->stepProgress();
                // Documents are ordered by date first, so each month's documents are contiguous
                // and get one summary before the next month's heading.
                if (i + 1 < docs.size()) {
                    const int next = rowDate(docs[i + 1], QStringLiteral("DATA")).month();
                    if (next != month) {
                        r.EndReportStarred();
                        PrintVatSummary(r, title, month);
                        Summary.Reset();
                        month = next;
                        heading(month);
                    }
                }
            }
            r.EndReportStarred();
            PrintVatSummary(r, title, month);
        }
        if (final)
            books.commit();
    } catch (...) {
        if (final)
            books.rollback();
        throw;
    }
    if (withSettlement)
        PrintVatSettlement(r, libro, kind, n);
}

// Sums the VAT of all three registers for the period, whichever book is being printed. The debit
// side and the credit side are printed in two 65-column halves, each a 50-column label, a space
// and a 14-column amount.
void VatRegisters::PrintVatSettlement(TextReport &r, int libro, QChar kind, int n)
{
    Books &books = m_dm.books();
    const QDate from = PeriodFirst(kind, n), to = PeriodLast(kind, n);
    const bool lit = m_currency == QLatin1String("LIT");
    core::AmountSum sales(2, core::RoundRule::HalfAway), receipts(2, core::RoundRule::HalfAway),
        purchases(2, core::RoundRule::HalfAway), nonDed(2, core::RoundRule::HalfAway), deferred(2, core::RoundRule::HalfAway),
        deferredPaid(2, core::RoundRule::HalfAway);
    for (int reg : {10, 20, 30}) {
        SqlStatement st = documents(from, to, reg);
        st.line(QStringLiteral("ORDER BY DATA,NREG"));
        for (const Row &doc : books.select(st)) {
            const int causale = int(rowWhole(doc, QStringLiteral("CAUSALE")));
            const int s = DocumentSign(causale);
            for (const VatLine &v : vatLines(rowWhole(doc, QStringLiteral("NREG")), rowDate(doc, QStringLiteral("DATA")))) {
                (reg == 10 ? sales : reg == 20 ? receipts : purchases).add(s * v.tax);
                // Non-deductible VAT counts only for purchases. Deferred VAT (causal 6) counts
                // from any register.
                if (reg == 30 && v.nonDedPerc != 0)
                    nonDed.add(s * v.nonDeductibleTax);
                if (causale == 6)
                    deferred.add(s * v.tax);
            }
        }
    }
    // The deferred VAT paid in the period is the Dare of causal 7 lines outside the VAT books on
    // the IvaDifferita account. A blank account skips this step.
    if (!IvaDifferita.trimmed().isEmpty()) {
        SqlStatement st(QStringLiteral("SELECT DARE FROM REGISTRAZIONI "));
        st.line(QStringLiteral("WHERE DATA >= ")).value(from).add(QStringLiteral(" AND DATA <= ")).value(to);
        st.line(QStringLiteral("AND LIBROIVA = 0 AND CAUSALE = 7 AND CONTOSOTTOCONTO = ")).value(IvaDifferita.trimmed());
        for (const Row &row : books.select(st))
            deferredPaid.add(rowNumber(row, QStringLiteral("DARE")));
    }
    const double previous = CreditoPrecedente;

    // Rounds through a same-currency conversion in mode V to the given step, then formats the
    // amount to 14 columns.
    auto shown = [&](double v, double step = 1) -> QString { return AmountText(m_dm.ConvertAmount(m_currency, m_currency, step, QStringLiteral("V"), v), m_currency, 14); };
    auto pr = [](const QString &t) -> QString { return core::PadRight(t, 50); };
    // The result lines use step 1000 in lire and 1 otherwise.
    const double resultStep = lit ? 1000 : 1;

    // For book 20 this title differs from registerTitle's.
    const QString title = libro == 10 ? QStringLiteral("Registro IVA Vendite")
                          : libro == 20 ? QStringLiteral("Registro Corrispettivi")
                                        : QStringLiteral("Registro IVA Acquisti");
    registerHeading(r, title, to.month());
    r.AddLine(CenterText(kind == QLatin1Char('M') ? QString(QStringLiteral("Liquidazione dell'IVA di ") + MonthName(n))
                                                  : QString(QStringLiteral("Liquidazione dell'IVA del ") + QString::number(n) + QStringLiteral("° trimestre")),
                         TextReport::Width));
    r.AddLine(QString());
    r.AddLine(QString());
    r.AddLine(CenterText(QStringLiteral("IVA A DEBITO"), 65) + CenterText(QStringLiteral("IVA A CREDITO"), 65));
    r.AddLine(QString());
    r.AddLine(QString());
    const double S = sales.value(), C = receipts.value(), P = purchases.value(), ND = nonDed.value(),
                 DT = deferred.value(), DP = deferredPaid.value();
    r.AddLine(join({pr(QStringLiteral("IVA Vendite")), shown(S), pr(QStringLiteral("IVA Acquisti")), shown(P)}));
    r.AddLine(join({pr(QStringLiteral("IVA scorporata da corrispettivi")), shown(C), pr(QStringLiteral("IVA Indetraibile")), shown(ND)}));
    r.AddLine(QString());
    r.AddLine(join({Spaces(65), core::PadLeft(QStringLiteral("per un TOTALE di     "), 50), shown(P - ND)}));
    r.AddLine(RepeatString(QStringLiteral("-"), TextReport::Width));
    r.AddLine(QString());
    r.AddLine(join({pr(QStringLiteral("TOTALE IVA A DEBITO")), shown(S + C), pr(QStringLiteral("TOTALE IVA A CREDITO")), shown(P - ND)}));
    if (previous != 0)
        r.AddLine(Spaces(66) + join({pr(QStringLiteral("IMPOSTA A CREDITO relativa a periodi precedenti")), shown(previous)}));
    QString l = DP != 0 ? join({pr(QStringLiteral("IVA a esigibilità differita pagata")), shown(DP)}) + QLatin1Char(' ') : Spaces(66);
    if (DT != 0)
        l += join({pr(QStringLiteral("IVA a esigibilità differita")), shown(DT)});
    r.AddLine(l);
    r.AddLine(QString());
    // The balance in cents, so that sums of many documents stay exact.
    const qint64 b = cents(S) + cents(C) - (cents(P) - cents(ND)) - cents(previous) - cents(DT) + cents(DP);
    const double B = core::FromUnits(b, 2);
    // For S 1000, C 200, P 700, ND 100, previous 50 and no deferred amounts, B is 1200 − 600 − 50
    // = 550, so the balance is payable. A quarterly settlement adds 1% interest, here 5.50; a
    // monthly one adds none.
    if (b > 0) {
        const double interest = kind == QLatin1Char('T') ? B * 0.01 : 0;
        r.AddLine(join({pr(QStringLiteral("RISULTATO")), shown(B, resultStep)}));
        r.AddLine(join({pr(QStringLiteral("INTERESSI")), shown(interest, resultStep)}));
        r.AddLine(Spaces(51) + RepeatString(QStringLiteral("="), 14));
        // The payable total adds the result and the interest, each rounded separately, as on the
        // two lines printed above it.
        const double total = m_dm.ConvertAmount(m_currency, m_currency, resultStep, QStringLiteral("V"), B)
                             + m_dm.ConvertAmount(m_currency, m_currency, resultStep, QStringLiteral("V"), interest);
        r.AddLine(join({pr(QStringLiteral("TOTALE IVA DA VERSARE")), shown(total, resultStep)}));
    } else {
        r.AddLine(join({pr(QStringLiteral("TOTALE IVA A CREDITO")), shown(B, resultStep)}));
    }
    r.EndReport();
}

// Builds each register's yearly summary in the order sales, purchases, receipts, resetting Summary
// before each one. Grand totals count purchases negative, so gTax is sales tax plus receipts tax
// minus purchases tax.
void VatRegisters::PrintAnnualVatReport(TextReport &r)
{
    Books &books = m_dm.books();
    const QString dash = RepeatString(QStringLiteral("-"), TextReport::Width);
    r.BeginReport();
    r.PrintHeading();
    QString h = QStringLiteral("Denuncia annuale IVA dell'anno ") + m_period.yearText();
    if (r.YearBesidePageNumber)
        h = core::PadRight(h + QLatin1Char(' '), std::max<int>(111, h.size() + 1)) + QStringLiteral("   Pagina ")
            + core::PadLeft(QString::number(r.PageNumber), 5) + QLatin1Char('/') + m_period.yearText();
    else
        h = core::PadRight(h + QLatin1Char(' '), std::max<int>(116, h.size() + 1)) + QStringLiteral("   Pagina ")
            + core::PadLeft(QString::number(r.PageNumber), 5);
    r.AddLine(h);
    auto a17 = [&](qint64 units) -> QString { return core::PadLeft(amount(core::FromUnits(units, 2)), 17); };
    qint64 gTaxable = 0, gTax = 0, gNonDed = 0;
    struct Reg {
        int libro;
        const char *name;
        int sign;
        const char *caption;
    };
    for (const Reg &reg : {Reg{10, "VENDITE", 1, "Registro IVA vendite"}, Reg{30, "ACQUISTI", -1, "Registro IVA acquisti"},
                           Reg{20, "CORRISPETTIVI", 1, "Registro IVA corrispettivi"}}) {
        Summary.Reset();
        SqlStatement st = documents(m_period.YearStart(), m_period.YearEnd(), reg.libro);
        st.line(QStringLiteral("ORDER BY DATA,IVAREG"));
        const QList<Row> docs = books.select(st);
        {
            // The progress scope closes before the register's summary is printed.
            platform::ProgressScope progress(*m_dm.progress(), QString::fromLatin1(reg.caption),
                                             QStringLiteral("Elaborazione ..."), int(docs.size()));
            for (const Row &doc : docs) {
                const int causale = int(rowWhole(doc, QStringLiteral("CAUSALE")));
                const int s = DocumentSign(causale);
                for (const VatLine &v : vatLines(rowWhole(doc, QStringLiteral("NREG")), rowDate(doc, QStringLiteral("DATA"))))
                    Summary.AddToVatSummary(v.code, v.description, v.accorpa, causale == 6, s * v.nonDeductibleTax,
                                            s * v.tax, s * v.taxable, v.rate);
                m_dm.progress()->stepProgress();
            }
        }
        r.AddLine(dash);
        r.AddLine(join({core::PadRight(QStringLiteral("Tipo registro"), 15), core::PadLeft(QStringLiteral("Aliquote"), 30),
                        core::PadLeft(QStringLiteral("Valuta"), 7), core::PadLeft(QStringLiteral("Imponibile"), 17),
                        core::PadLeft(QStringLiteral("Imposta IVA"), 17)}));
        // Per-register totals are kept in cents. NS % slots show Non soggetto, but their tax is
        // still added here and to the grand totals.
        qint64 taxable = 0, tax = 0, nonDed = 0;
        bool first = true;
        for (const VatSlot &s : Summary.slots()) {
            QString l = (first ? core::PadRight(QString::fromLatin1(reg.name), 15) : Spaces(15)) + core::PadLeft(s.Description, 30);
            first = false;
            l += QLatin1Char(' ') + join({core::PadLeft(m_currency, 7), a17(s.Taxable),
                                          s.Description == QLatin1String("NS %") ? core::PadLeft(QStringLiteral("Non soggetto"), 17) : a17(s.Tax)});
            if (s.NonDeductibleTax != 0)
                l += QStringLiteral(" di cui non deducibile ") + a17(s.NonDeductibleTax);
            if (s.DeferredTax != 0)
                l += QStringLiteral(" di cui sospesa ") + core::PadLeft(amount(core::FromUnits(s.DeferredTax, 2)), 20);
            r.AddLine(l);
            taxable += s.Taxable;
            tax += s.Tax;
            nonDed += s.NonDeductibleTax;
        }
        r.AddLine(dash);
        QString t = join({core::PadLeft(QStringLiteral("TOTALI REGISTRO"), 45), core::PadLeft(m_currency, 7), a17(taxable), a17(tax)});
        if (nonDed != 0)
            t += QStringLiteral(" di cui non deducibile ") + a17(nonDed);
        r.AddLine(t);
        r.AddLine(dash);
        r.AddLine(QString());
        gTaxable += reg.sign * taxable;
        gTax += reg.sign * tax;
        gNonDed += reg.sign * nonDed;
    }
    QString t = join({core::PadLeft(QStringLiteral("TOTALI GENERALI"), 45), core::PadLeft(m_currency, 7), a17(gTaxable), a17(gTax)});
    if (gNonDed != 0)
        t += QStringLiteral(" di cui non deducibile ") + a17(gNonDed);
    r.AddLine(t);
    r.EndReportStarred();
}

} // namespace accounting
