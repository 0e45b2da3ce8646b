/*
 * Stores accounting registrations: their lines in REGISTRAZIONI, keyed by NREG and DATA, and their
 * VAT rows in FATT, keyed by NREG and a four-digit year text. save, remove and restore each run
 * inside one transaction of m_books and roll it back on any exception. save refuses closed years
 * and registrations changed since they were read, deletes the old lines, picks a number and
 * protocol, and inserts normalized lines. It then rewrites or moves the VAT rows and moves
 * RIBAT/PAGRISC bookings along through rebook. stored captures a snapshot that restore later puts
 * back under the same checks.
 */
#include "accounting/RegistrationService.h"

#include "accounting/Causals.h"
#include "accounting/ChartOfAccounts.h"
#include "accounting/YearEnd.h"
#include "core/ChartAccount.h"
#include "core/Currency.h"
#include "core/Rounding.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/SqlStatement.h"
#include "engine/TableStore.h"

namespace accounting {

using engine::SqlStatement;

namespace {

QString yearText(const QDate &d)
{
    // Zero-padded to four digits, so 2024 gives "2024" and 999 gives "0999". FATT's ANNOREG is
    // matched against this text, while rebook matches its tables on the integer year.
    return QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
}

SqlStatement yearRange(SqlStatement st, int year)
{
    // Appends inclusive bounds from 1 January to 31 December to a statement ending in WHERE.
    // Callers then add their own " AND ..." conditions to the returned copy.
    st.add(QStringLiteral("DATA >= ")).value(QDate(year, 1, 1)).add(QStringLiteral(" AND DATA <= ")).value(QDate(year, 12, 31));
    return st;
}

bool hasValue(const QVariant &v)
{
    // Null and blank text both count as no value, so a protocol of spaces is treated as absent.
    return !v.isNull() && !v.toString().trimmed().isEmpty();
}

} // namespace

const QStringList &RegistrationService::LineFields()
{
    // The columns insertLine writes, in this order. load drops CODICE and storeLines sets a fresh
    // one, while NREG and DATA come from the registration.
    static const QStringList fields = {
        QStringLiteral("CODICE"),     QStringLiteral("IVAREG"),      QStringLiteral("NREG"),
        QStringLiteral("NREGBOL"),    QStringLiteral("NRIGA"),       QStringLiteral("DATA"),
        QStringLiteral("CONTOSOTTOCONTO"), QStringLiteral("CONTO"),  QStringLiteral("SOTTOCONTO"),
        QStringLiteral("PARTITARIO"), QStringLiteral("DESCRIZIONE"), QStringLiteral("CAUSALE"),
        QStringLiteral("LIBROIVA"),   QStringLiteral("FATTURA"),     QStringLiteral("CODICEINT"),
        QStringLiteral("RAGSOC"),     QStringLiteral("PARTITAIVA"),  QStringLiteral("CODICEFISCALE"),
        QStringLiteral("DFATT"),      QStringLiteral("NFATT"),       QStringLiteral("NFATTTEMP"),
        QStringLiteral("NPROT"),      QStringLiteral("VALUTA"),      QStringLiteral("TFATT"),
        QStringLiteral("DARE"),       QStringLiteral("AVERE")};
    return fields;
}

const QString &RegistrationService::DocumentField()
{
    static const QString field = QStringLiteral("NUMERODOC");
    return field;
}

QStringList RegistrationService::storedFields()
{
    // Adds NUMERODOC only where the store can take it, so an insert never names a column a local
    // table lacks.
    QStringList fields = LineFields();
    // The server's tables got the field with the start-up's upgrade, which
    // warns when it could not add it.
    if (m_books.isRemote() || m_books.database().tables().hasField(QStringLiteral("Registrazioni.DB"), DocumentField()))
        fields << DocumentField();
    return fields;
}

void RegistrationService::insertLine(const Row &line, const QStringList &fields)
{
    SqlStatement ins(QStringLiteral("INSERT INTO REGISTRAZIONI "));
    // The column list and the values below follow the same field order, so each value lands in its
    // column.
    ins.line(QStringLiteral("(") + fields.join(QStringLiteral(", ")) + QStringLiteral(")"));
    ins.line(QStringLiteral("VALUES ("));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // A document reference is a document's number or nothing.
        QVariant v = rowValue(line, fields[i]);
        // A NUMERODOC of 0 or below is stored as NULL.
        if (fields[i] == DocumentField() && rowWhole(line, fields[i]) <= 0)
            v = QVariant();
        ins.add(i ? QStringLiteral(", ") : QString()).value(v);
    }
    ins.add(QStringLiteral(")"));
    m_books.exec(ins);
}

const QStringList &RegistrationService::VatFields()
{
    // The FATT columns after NREG and ANNOREG. insertVat and restore append values in this order
    // after the literal column list, so the two must stay in step.
    static const QStringList fields = {QStringLiteral("CODIVA"),     QStringLiteral("VALUTA"),
                                       QStringLiteral("IVA_PERC"),   QStringLiteral("IMPONIBILE"),
                                       QStringLiteral("IVA"),        QStringLiteral("NONDED_PERC")};
    return fields;
}

RegistrationService::RegistrationService(Books &books, core::Currency &currency)
    : m_books(books), m_currency(currency)
{
}

void RegistrationService::step(const QString &name)
{
    // Without a hook this does nothing. An exception thrown from the hook at a named stage goes
    // through save's handlers and rolls the transaction back like any other failure.
    if (faultInjection)
        faultInjection(name);
}

Registration RegistrationService::load(int nReg, const QDate &data)
{
    Registration reg;
    reg.nReg = nReg;
    reg.data = data;
    SqlStatement st(QStringLiteral("SELECT * FROM REGISTRAZIONI "));
    st.line(QStringLiteral("WHERE NREG = ")).value(nReg).add(QStringLiteral(" AND DATA = ")).value(data);
    st.line(QStringLiteral("ORDER BY NRIGA"));
    reg.lines = m_books.select(st);
    // CODICE is dropped so that a later save inserts these lines under fresh keys.
    for (Row &r : reg.lines)
        r.remove(QStringLiteral("CODICE"));
    SqlStatement v(QStringLiteral("SELECT * FROM FATT "));
    v.line(QStringLiteral("WHERE NREG = ")).value(nReg).add(QStringLiteral(" AND ANNOREG = ")).value(yearText(data));
    reg.vat = m_books.select(v);
    return reg;
}

QStringList RegistrationService::validate(const Registration &reg, bool requireBalance) const
{
    QStringList problems;
    // Problems are collected, not thrown. Each per-line check reports at most once because of its
    // break.
    if (reg.lines.isEmpty())
        problems << QStringLiteral("La registrazione non ha righe.");
    if (!reg.data.isValid())
        problems << QStringLiteral("E' necessario inserire la data di registrazione!");
    for (const Row &line : reg.lines) {
        if (rowWhole(line, QStringLiteral("NRIGA")) == 0) {
            problems << QStringLiteral("E' necessario inserire il numero di riga!");
            break;
        }
    }
    for (const Row &line : reg.lines) {
        if (rowText(line, QStringLiteral("CONTOSOTTOCONTO")).trimmed().isEmpty()) {
            problems << QStringLiteral("E' necessario inserire conto/sottoconto!");
            break;
        }
    }
    if (requireBalance) {
        // The totals are compared through core::AmountSum's units rather than raw doubles. With no
        // lines both sums are zero and count as balanced.
        core::AmountSum dare, avere;
        for (const Row &line : reg.lines) {
            dare.add(rowNumber(line, QStringLiteral("DARE")));
            avere.add(rowNumber(line, QStringLiteral("AVERE")));
        }
        if (dare.units() != avere.units())
            problems << QStringLiteral("Attenzione. Scritture non a pareggio.");
    }
    return problems;
}

int RegistrationService::lastRegistrationNumber(int year)
{
    const QVariant v = m_books.scalar(yearRange(SqlStatement(QStringLiteral("SELECT MAX(NREG) FROM REGISTRAZIONI WHERE ")), year));
    // Zero when the year has no lines, so the first number of a year is 1.
    return v.isNull() ? 0 : v.toInt();
}

int RegistrationService::lastProtocol(int year, int libroIva)
{
    // NPROT is text and is cast so the maximum is numeric: "00010" beats "00009". The scope is one
    // year and one VAT book.
    SqlStatement st = yearRange(SqlStatement(QStringLiteral("SELECT MAX(CAST(NPROT AS INTEGER)) FROM REGISTRAZIONI WHERE ")), year);
    st.add(QStringLiteral(" AND LIBROIVA = ")).value(libroIva).add(QStringLiteral(" AND NPROT IS NOT NULL"));
    const QVariant v = m_books.scalar(st);
    return v.isNull() ? 0 : v.toInt();
}

bool RegistrationService::protocolTaken(int year, int libroIva, const QString &nProt)
{
    SqlStatement st = yearRange(SqlStatement(QStringLiteral("SELECT COUNT(*) FROM REGISTRAZIONI WHERE ")), year);
    // The text must match exactly, so "12" and "00012" count as different protocols.
    st.add(QStringLiteral(" AND LIBROIVA = ")).value(libroIva).add(QStringLiteral(" AND NPROT = ")).value(nProt);
    return m_books.scalar(st).toInt() > 0;
}

qint64 RegistrationService::nextKeyValue(const QString &table, const QString &field)
{
    const QVariant v = m_books.scalar(SqlStatement(QStringLiteral("SELECT MAX(") + field + QStringLiteral(") FROM ") + table));
    // The maximum plus one, or 1 for an empty table. Within save's transaction the lines then take
    // consecutive values from it.
    return v.isNull() ? 1 : v.toLongLong() + 1;
}

void RegistrationService::requireOpenYear(const QDate &day)
{
    const QString closed = ClosedYearRefusal(m_books, day);
    if (!closed.isEmpty())
        throw ClosedYearError(closed);
}

bool RegistrationService::isClosing(const RegistrationKey &key, std::optional<qint64> causale)
{
    // Only a registration dated 31 December can qualify.
    if (!key.data.isValid() || key.data != QDate(key.data.year(), 12, 31))
        return false;
    auto count = [&](bool otherCausals) {
        SqlStatement st(QStringLiteral("SELECT COUNT(*) FROM REGISTRAZIONI "));
        st.line(QStringLiteral("WHERE NREG = ")).value(key.nReg).add(QStringLiteral(" AND DATA = ")).value(key.data);
        if (causale)
            st.line(QStringLiteral("AND CAUSALE = ")).value(*causale);
        if (otherCausals)
            st.line(QStringLiteral("AND (CAUSALE IS NULL OR CAUSALE <> 99)"));
        return m_books.scalar(st).toInt();
    };
    // True when the registration has at least one line (of the given causal, if one is named) and
    // none whose causal is null or other than 99. All lines on causal 99 gives true; one line on
    // causal 1 gives false.
    return count(false) > 0 && count(true) == 0;
}

void RegistrationService::normalizeLine(Row &line)
{
    auto put = [&line](const char *field, const QVariant &v) { line.insert(QString::fromLatin1(field), v); };
    // The account as the chart writes it, with its parts: a key typed with
    // blanks around it or in another case names the same account.
    // A line on an account the chart lacks would sit in no ledger and
    // no balance: it is never stored.
    const QString key = rowText(line, QStringLiteral("CONTOSOTTOCONTO"));
    // The chart's row for the typed key. Its CSP, CONTO, SOTTOCONTO and PARTITARIO then overwrite
    // what the line held.
    const std::optional<Row> account = ChartOfAccounts(m_books).accountRow(key);
    if (!account)
        throw UnknownAccountError(key.trimmed());
    requirePostingAccount(*account, line);
    put("CONTOSOTTOCONTO", rowText(*account, QStringLiteral("CSP")));
    put("CONTO", rowValue(*account, QStringLiteral("CONTO")));
    put("SOTTOCONTO", rowValue(*account, QStringLiteral("SOTTOCONTO")));
    put("PARTITARIO", rowValue(*account, QStringLiteral("PARTITARIO")));
    // Zero book numbers become NULL. printed() treats both the same, but the stored value stays
    // uniform.
    for (const char *f : {"IVAREG", "NREGBOL"})
        if (rowWhole(line, QString::fromLatin1(f)) == 0)
            put(f, QVariant());
    if (rowNumber(line, QStringLiteral("TFATT")) == 0)
        put("TFATT", QVariant());
    const QString valuta = rowText(line, QStringLiteral("VALUTA")).trimmed();
    for (const char *f : {"DARE", "AVERE"}) {
        const double amount = rowNumber(line, QString::fromLatin1(f));
        if (amount == 0) {
            put(f, QVariant());
            continue;
        }
        // Converting the currency into itself only rounds the amount by that currency's rule. A
        // missing rate throws and aborts the save.
        const auto rounded = core::Currency::convert(valuta, valuta, amount, core::RoundMode::Nearest, 1);
        if (!rounded)
            throw BooksError(QStringLiteral("Tasso di conversione non trovato."));
        // An amount that rounds to zero is stored as NULL, like one that was zero already.
        put(f, *rounded == 0 ? QVariant() : QVariant(*rounded));
    }
    // An invalid invoice date, or one before 1900, is stored as NULL.
    if (!rowDate(line, QStringLiteral("DFATT")).isValid() || rowDate(line, QStringLiteral("DFATT")).year() < 1900)
        put("DFATT", QVariant());
    const int causale = int(rowWhole(line, QStringLiteral("CAUSALE")));
    // Reads the amounts already rounded above. An invoice line on causal 8 or 9 with DARE 122.00
    // and no AVERE gets TFATT 122.00, overriding the NULL set for a zero TFATT.
    if (rowFlag(line, QStringLiteral("FATTURA")) && (causale == 8 || causale == 9))
        put("TFATT", core::MaxFloat(rowNumber(line, QStringLiteral("DARE")), rowNumber(line, QStringLiteral("AVERE"))));
}

void RegistrationService::requirePostingAccount(const Row &account, const Row &line)
{
    // A line on a conto, or on a sottoconto whose ledger accounts hold its
    // postings, would sit in no ledger and in no statement's rows. The year
    // end's own registrations (result, epilogue, closing, opening) only move
    // what an account holds, lines of older data included.
    const qint64 causale = rowWhole(line, QStringLiteral("CAUSALE"));
    // Lines on causals 95, 96, 98 and 99 pass whatever the account. Any other line needs an
    // account the chart says takes postings.
    if (causale == 95 || causale == 96 || causale == 98 || causale == 99 || ChartOfAccounts(m_books).takesPostings(account))
        return;
    const QString csp = rowText(account, QStringLiteral("CSP")).trimmed();
    // The refusal names the line by its NRIGA and tells whether the account has no sottoconto.
    throw NotPostingAccountError(csp, core::ChartAccount::NotPostingRefusal(
                                          QStringLiteral("Riga %1").arg(rowWhole(line, QStringLiteral("NRIGA"))), csp,
                                          rowText(account, QStringLiteral("SOTTOCONTO")).trimmed().isEmpty()));
}

void RegistrationService::save(Registration &reg, const std::optional<RegistrationKey> &original)
{
    // Checked before the transaction opens. A problem throws only its first message.
    const QStringList problems = validate(reg);
    if (!problems.isEmpty())
        throw BooksError(problems.first());
    // All changes go to a copy, so the caller's registration is left untouched when anything
    // fails.
    Registration work = reg;
    m_books.begin();
    try {
        // A closed year keeps the balances its closing carried into the next
        // one: nothing is booked into it, nor changed there, while the closing stands.
        for (const QDate &day : {work.data, original ? original->data : QDate()})
            requireOpenYear(day);
        // Numbers a final print gave meanwhile, or another's save, are never
        // written over by a window that read the registration before them.
        if (original && work.read)
            requireUnchanged(*original, *work.read);
        step(QStringLiteral("delete"));
        // The old lines are deleted first, so they count neither in the year's maximum number nor
        // in the check of a hand-typed number.
        if (original) {
            SqlStatement del(QStringLiteral("DELETE FROM REGISTRAZIONI "));
            del.line(QStringLiteral("WHERE NREG = ")).value(original->nReg).add(QStringLiteral(" AND DATA = ")).value(original->data);
            m_books.exec(del);
        }

        step(QStringLiteral("number"));
        const int year = work.data.year();
        const bool yearChanged = original && original->data.year() != year;
        bool renumbered = false;
        // A new number is taken for a new registration, a missing number, or a move to another
        // year. Number 15 of 2023 redated into 2024 becomes the 2024 maximum plus one.
        if (!original || work.nReg <= 0 || yearChanged) {
            work.nReg = lastRegistrationNumber(year) + 1;
            renumbered = true;
        } else if (work.nReg != original->nReg) {
            // A number typed by hand must be free in its year.
            SqlStatement used = yearRange(SqlStatement(QStringLiteral("SELECT COUNT(*) FROM REGISTRAZIONI WHERE ")), year);
            used.add(QStringLiteral(" AND NREG = ")).value(work.nReg);
            if (m_books.scalar(used).toInt() > 0)
                throw BooksError(QStringLiteral("Il numero di registrazione %1 è già usato nell'anno %2.").arg(work.nReg).arg(year));
        }

        step(QStringLiteral("protocol"));
        int libroIva = 0;
        QString nProt;
        // The VAT book comes from the last invoice line with a positive book, the protocol from
        // the last line with a non-blank NPROT.
        for (const Row &line : work.lines) {
            if (rowFlag(line, QStringLiteral("FATTURA")) && rowWhole(line, QStringLiteral("LIBROIVA")) > 0)
                libroIva = int(rowWhole(line, QStringLiteral("LIBROIVA")));
            if (hasValue(rowValue(line, QStringLiteral("NPROT"))))
                nProt = rowText(line, QStringLiteral("NPROT")).trimmed();
        }
        // A protocol proposed before the save may have been taken meanwhile by
        // another workstation: the document then gets the next free one.
        if (libroIva > 0 && m_autoProtocol
            && (nProt.isEmpty() || yearChanged || protocolTaken(year, libroIva, nProt)))
            nProt = core::PadZeroLeft(QString::number(lastProtocol(year, libroIva) + 1), 5);

        // Book numbers are spread over the lines before storeLines writes them, so added lines
        // carry them too.
        shareBookNumbers(work.lines);
        storeLines(work, original, renumbered);

        step(QStringLiteral("vat"));
        const QString newYear = yearText(work.data);
        const QString oldYear = original ? yearText(original->data) : QString();
        auto deleteVat = [this](int nReg, const QString &annoReg) {
            SqlStatement d(QStringLiteral("DELETE FROM FATT "));
            d.line(QStringLiteral("WHERE NREG = ")).value(nReg).add(QStringLiteral(" AND ANNOREG = ")).value(annoReg);
            m_books.exec(d);
        };
        auto insertVat = [this, &work, &newYear](const Row &row) {
            SqlStatement ins(QStringLiteral("INSERT INTO FATT "));
            ins.line(QStringLiteral("(NREG, ANNOREG, CODIVA, VALUTA, IVA_PERC, IMPONIBILE, IVA, NONDED_PERC) "));
            ins.line(QStringLiteral("VALUES (")).value(work.nReg).add(QStringLiteral(", ")).value(newYear);
            for (const QString &f : VatFields())
                ins.add(QStringLiteral(", ")).value(rowValue(row, f));
            ins.add(QStringLiteral(")"));
            m_books.exec(ins);
        };
        // The registration has moved when its number or its year text changed.
        const bool moved = original && (original->nReg != work.nReg || oldYear != newYear);
        // With replaceVat, the original's rows go, and any rows already under a new or moved
        // target key are cleared too. Then the edited rows are inserted. Without replaceVat and
        // without a move, FATT is left as it is.
        if (work.replaceVat) {
            if (original)
                deleteVat(original->nReg, oldYear);
            if (!original || moved)
                deleteVat(work.nReg, newYear); // rows left behind by an older registration
            for (const Row &row : work.vat)
                insertVat(row);
        } else if (moved) {
            // The target key is cleared first so the moved rows do not mix with rows found there.
            deleteVat(work.nReg, newYear);
            SqlStatement mv(QStringLiteral("UPDATE FATT SET NREG = "));
            mv.value(work.nReg).add(QStringLiteral(", ANNOREG = ")).value(newYear);
            mv.line(QStringLiteral("WHERE NREG = ")).value(original->nReg).add(QStringLiteral(" AND ANNOREG = ")).value(oldYear);
            m_books.exec(mv);
        }
        // A simplified-accounting document carries one VAT row for its total.
        for (const Row &line : work.lines) {
            const int causale = int(rowWhole(line, QStringLiteral("CAUSALE")));
            if (rowFlag(line, QStringLiteral("FATTURA")) && (causale == 8 || causale == 9)) {
                deleteVat(work.nReg, newYear);
                Row fci;
                fci.insert(QStringLiteral("CODIVA"), QStringLiteral("FCI"));
                fci.insert(QStringLiteral("VALUTA"), QStringLiteral("EUR"));
                fci.insert(QStringLiteral("IVA_PERC"), 0.0);
                fci.insert(QStringLiteral("IMPONIBILE"), rowNumber(line, QStringLiteral("TFATT")));
                fci.insert(QStringLiteral("IVA"), 0.0);
                fci.insert(QStringLiteral("NONDED_PERC"), 0.0);
                insertVat(fci);
                break;
            }
        }

        // What the registration booked follows it to its new number or year.
        if (original)
            rebook(*original, RegistrationKey{work.nReg, work.data});

        // Every line carries the registration's protocol.
        if (!nProt.isEmpty()) {
            // The protocol is written to every stored line and mirrored into work.lines, so the
            // caller sees what was stored.
            SqlStatement p(QStringLiteral("UPDATE REGISTRAZIONI SET NPROT = "));
            p.value(nProt).line(QStringLiteral("WHERE NREG = ")).value(work.nReg).add(QStringLiteral(" AND DATA = ")).value(work.data);
            m_books.exec(p);
            for (Row &line : work.lines)
                line.insert(QStringLiteral("NPROT"), nProt);
        }

        // A caller tracking what it read gets the freshly stored lines, so its next save compares
        // against this save's result.
        if (work.read)
            work.read = storedLines({work.nReg, work.data});
        step(QStringLiteral("commit"));
        m_books.commit();
    } catch (const BooksError &) {
        m_books.rollback();
        throw;
    } catch (const std::exception &e) {
        m_books.rollback();
        throw BooksError(QString::fromUtf8(e.what()));
    } catch (...) {
        m_books.rollback();
        throw BooksError(QStringLiteral("La registrazione non è stata memorizzata correttamente."));
    }
    // The caller's registration changes only after the commit succeeded.
    reg = work;
}

void RegistrationService::storeLines(Registration &reg, const std::optional<RegistrationKey> &original,
                                     bool renumbered)
{
    Q_UNUSED(original)
    Q_UNUSED(renumbered)
    qint64 codice = nextKeyValue(QStringLiteral("REGISTRAZIONI"), QStringLiteral("CODICE"));
    const QStringList fields = storedFields();
    for (Row &line : reg.lines) {
        step(QStringLiteral("line"));
        line.insert(QStringLiteral("NREG"), reg.nReg);
        line.insert(QStringLiteral("DATA"), reg.data);
        if (rowText(line, QStringLiteral("VALUTA")).trimmed().isEmpty())
            line.insert(QStringLiteral("VALUTA"), reg.data >= QDate(2002, 1, 1) ? QStringLiteral("EUR") : QStringLiteral("LIT"));
        // Normalizes the caller's line in place. The stored copy only adds CODICE.
        normalizeLine(line);
        Row stored = line;
        stored.insert(QStringLiteral("CODICE"), codice);
        insertLine(stored, fields);
        ++codice;
    }
}

void RegistrationService::remove(const RegistrationKey &key, std::optional<qint64> causale)
{
    m_books.begin();
    try {
        // The closing may go, reopening its year, while the next year, which
        // opens with its balances, is open too.
        if (isClosing(key, causale))
            requireOpenYear(QDate(key.data.year() + 1, 1, 1));
        else
            requireOpenYear(key.data);
        // What the official books printed stays printed, whichever line was chosen.
        if (printed(key).any())
            throw BooksError(QStringLiteral("Impossibile cancellare la registrazione in quanto stampata sul bollato."));
        SqlStatement v(QStringLiteral("DELETE FROM FATT "));
        v.line(QStringLiteral("WHERE NREG = ")).value(key.nReg).add(QStringLiteral(" AND ANNOREG = ")).value(yearText(key.data));
        m_books.exec(v);
        SqlStatement del(QStringLiteral("DELETE FROM REGISTRAZIONI "));
        del.line(QStringLiteral("WHERE NREG = ")).value(key.nReg).add(QStringLiteral(" AND DATA = ")).value(key.data);
        // A named causal limits the deletion to that causal's lines.
        if (causale)
            del.line(QStringLiteral("AND CAUSALE=")).value(*causale);
        m_books.exec(del);
        // Lines of another causal keep the registration, and its bookings, standing.
        if (!numberStored(key))
            rebook(key, std::nullopt);
        m_books.commit();
    } catch (...) {
        m_books.rollback();
        throw;
    }
}

void RegistrationService::rebook(const RegistrationKey &from, const std::optional<RegistrationKey> &to)
{
    // Without a valid number and date there is nothing to move.
    if (from.nReg <= 0 || !from.data.isValid())
        return;
    // RIBAT and PAGRISC are matched on number and year only, so a new date inside the same year
    // moves nothing.
    if (to && to->nReg == from.nReg && to->data.year() == from.data.year())
        return;
    // Freed, a booking holds what an unbooked one holds: no number, no year.
    for (const QString &table : {QStringLiteral("RIBAT.DB"), QStringLiteral("PAGRISC.DB")}) {
        SqlStatement up(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET NREG = "));
        // Moving number 12 of 2023 to number 3 of 2024 sets NREG 3 and ANNOREG 2024 on the rows
        // that held 12 and 2023. Without a target both are set to NULL.
        if (to)
            up.value(to->nReg).add(QStringLiteral(", ANNOREG = ")).value(to->data.year());
        else
            up.add(QStringLiteral("NULL, ANNOREG = NULL"));
        up.line(QStringLiteral("WHERE NREG = ")).value(from.nReg).add(QStringLiteral(" AND ANNOREG = ")).value(from.data.year());
        m_books.exec(up);
    }
}

bool RegistrationService::numberStored(const RegistrationKey &key)
{
    // Matches the number anywhere in the year, not only on the exact date, so lines of that number
    // on another day also count.
    SqlStatement st = yearRange(SqlStatement(QStringLiteral("SELECT COUNT(*) FROM REGISTRAZIONI WHERE ")), key.data.year());
    st.add(QStringLiteral(" AND NREG = ")).value(key.nReg);
    return m_books.scalar(st).toInt() > 0;
}

RegistrationService::Stored RegistrationService::stored(const std::optional<RegistrationKey> &key)
{
    Stored out;
    out.key = key;
    // Without a key the snapshot is empty, and restoring it only deletes what the current key
    // holds.
    if (!key)
        return out;
    SqlStatement st(QStringLiteral("SELECT * FROM REGISTRAZIONI "));
    st.line(QStringLiteral("WHERE NREG = ")).value(key->nReg).add(QStringLiteral(" AND DATA = ")).value(key->data);
    // Unlike load, CODICE is kept, so restore inserts the lines under their former keys. The order
    // matches storedLines.
    st.line(QStringLiteral("ORDER BY NRIGA, CODICE"));
    out.lines = m_books.select(st);
    SqlStatement v(QStringLiteral("SELECT * FROM FATT "));
    v.line(QStringLiteral("WHERE NREG = ")).value(key->nReg).add(QStringLiteral(" AND ANNOREG = ")).value(yearText(key->data));
    out.vat = m_books.select(v);
    return out;
}

void RegistrationService::restore(const Stored &before, const std::optional<RegistrationKey> &current,
                                  const std::optional<QList<Row>> &read)
{
    m_books.begin();
    try {
        // The registration comes back only when the snapshot holds lines. Otherwise restore just
        // clears the current key.
        const bool back = before.key && !before.lines.isEmpty();
        for (const std::optional<RegistrationKey> &key : {current, before.key})
            if (key)
                requireOpenYear(key->data);
        if (current && read)
            requireUnchanged(*current, *read);
        // Both the current key and the snapshot's key are cleared of lines and VAT rows before the
        // snapshot is inserted.
        for (const std::optional<RegistrationKey> &key : {current, before.key}) {
            if (!key)
                continue;
            SqlStatement del(QStringLiteral("DELETE FROM REGISTRAZIONI "));
            del.line(QStringLiteral("WHERE NREG = ")).value(key->nReg).add(QStringLiteral(" AND DATA = ")).value(key->data);
            m_books.exec(del);
            SqlStatement v(QStringLiteral("DELETE FROM FATT "));
            v.line(QStringLiteral("WHERE NREG = ")).value(key->nReg).add(QStringLiteral(" AND ANNOREG = ")).value(yearText(key->data));
            m_books.exec(v);
        }
        const QStringList fields = storedFields();
        // Lines go back exactly as captured, with their own NREG, DATA and CODICE.
        for (const Row &line : before.lines)
            insertLine(line, fields);
        for (const Row &row : before.vat) {
            SqlStatement ins(QStringLiteral("INSERT INTO FATT "));
            ins.line(QStringLiteral("(NREG, ANNOREG, CODIVA, VALUTA, IVA_PERC, IMPONIBILE, IVA, NONDED_PERC) "));
            // VAT rows keep the NREG and ANNOREG they were captured with.
            ins.line(QStringLiteral("VALUES (")).value(rowValue(row, QStringLiteral("NREG")));
            ins.add(QStringLiteral(", ")).value(rowValue(row, QStringLiteral("ANNOREG")));
            for (const QString &f : VatFields())
                ins.add(QStringLiteral(", ")).value(rowValue(row, f));
            ins.add(QStringLiteral(")"));
            m_books.exec(ins);
        }
        // What the registration booked under its current number goes back
        // with it, or is freed when nothing comes back.
        if (current)
            rebook(*current, back ? before.key : std::nullopt);
        m_books.commit();
    } catch (...) {
        m_books.rollback();
        throw;
    }
}

RegistrationService::Printed RegistrationService::printed(const RegistrationKey &key)
{
    const auto any = [&](const QString &field) {
        SqlStatement st(QStringLiteral("SELECT COUNT(*) FROM REGISTRAZIONI "));
        st.line(QStringLiteral("WHERE NREG = ")).value(key.nReg).add(QStringLiteral(" AND DATA = ")).value(key.data);
        // A field counts as printed only when it is neither NULL nor 0.
        st.line(QStringLiteral("AND ") + field + QStringLiteral(" IS NOT NULL AND ") + field + QStringLiteral(" <> 0"));
        return m_books.scalar(st).toInt() > 0;
    };
    Printed p;
    p.journal = any(QStringLiteral("NREGBOL"));
    p.vatRegister = any(QStringLiteral("IVAREG"));
    return p;
}

QList<Row> RegistrationService::storedLines(const RegistrationKey &key)
{
    SqlStatement st(QStringLiteral("SELECT * FROM REGISTRAZIONI "));
    st.line(QStringLiteral("WHERE NREG = ")).value(key.nReg).add(QStringLiteral(" AND DATA = ")).value(key.data);
    // Same order as stored(). requireUnchanged compares whole row lists, so order and every
    // column, CODICE included, must match.
    st.line(QStringLiteral("ORDER BY NRIGA, CODICE"));
    return m_books.select(st);
}

void RegistrationService::requireUnchanged(const RegistrationKey &key, const QList<Row> &read)
{
    const QList<Row> now = storedLines(key);
    if (now == read)
        return;
    // Sorted "NREGBOL/IVAREG" pairs, so the book marks are compared as a set regardless of line
    // order.
    const auto marks = [](const QList<Row> &lines) {
        QStringList out;
        for (const Row &l : lines)
            out << QStringLiteral("%1/%2").arg(rowWhole(l, QStringLiteral("NREGBOL"))).arg(rowWhole(l, QStringLiteral("IVAREG")));
        out.sort();
        return out;
    };
    const QString which = QStringLiteral("La registrazione n° %1 del %2").arg(key.nReg).arg(key.data.toString(QStringLiteral("dd/MM/yyyy")));
    const QString lost = QStringLiteral(": le modifiche non sono state salvate.");
    // The checks run in this order: the registration is gone, then its book marks differ, then any
    // other difference. Only the printed case passes true.
    if (now.isEmpty())
        throw ChangedMeanwhileError(which + QStringLiteral(" è stata cancellata da un'altra postazione dopo l'apertura") + lost, false);
    // A read with "0/0" that now shows "17/0" means the registration was printed on the journal
    // meanwhile.
    if (marks(now) != marks(read))
        throw ChangedMeanwhileError(which + QStringLiteral(" è stata stampata sul bollato da un'altra postazione dopo l'apertura")
                                        + lost,
                                    true);
    throw ChangedMeanwhileError(which + QStringLiteral(" è stata modificata da un'altra postazione dopo l'apertura") + lost, false);
}

void RegistrationService::shareBookNumbers(QList<Row> &lines)
{
    // The journal number starts from the highest NREGBOL in the lines. The VAT register is the
    // first nonzero IVAREG in line order.
    qint64 journal = 0, vatRegister = 0;
    for (const Row &l : lines) {
        journal = std::max(journal, rowWhole(l, QStringLiteral("NREGBOL")));
        if (vatRegister == 0)
            vatRegister = rowWhole(l, QStringLiteral("IVAREG"));
    }
    for (Row &l : lines) {
        // Unprinted lines get the numbers after the highest one. With NREGBOL 40, 0 and 41, the
        // middle line gets 42. Nothing changes when no line was printed.
        if (journal > 0 && rowWhole(l, QStringLiteral("NREGBOL")) <= 0)
            l.insert(QStringLiteral("NREGBOL"), ++journal);
        if (vatRegister > 0 && rowWhole(l, QStringLiteral("IVAREG")) <= 0)
            l.insert(QStringLiteral("IVAREG"), vatRegister);
    }
}

} // namespace accounting
