/*
 * Checks a copy of a data folder against bookkeeping rules and returns one message for each breach
 * found. check copies the data file into a temporary folder, opens that copy, runs the rule
 * methods in a fixed order and concatenates their messages; unbalancedRegistrations reads a copy
 * in the same way. Some rules keep state in members between calls: the prints of booked documents
 * and closed years, due-date amounts held since they were touched, registrations kept unbalanced,
 * and registrations changed by hand. A later check can therefore report what moved since an
 * earlier one. The helpers in the anonymous namespace fetch rows, compare amounts in cents, print
 * documents, diff prints and test check digits.
 */
#include "tests/support/DataRules.h"

#include "core/CompanyData.h"
#include "core/DocumentTypeRules.h"
#include "engine/Database.h"
#include "engine/Statement.h"
#include "schema/Schema.h"
#include "tests/support/DataRulesRows.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace testsupport {

namespace {

using namespace datarows;

// Shorthand for datarows::select, so each rule can take its defaults; the parameters bind to ?1,
// ?2 and so on in order.
QList<Row> rows(engine::Database &db, const QString &sql, const QVariantList &params = {})
{
    return select(db, sql, params);
}

// Two amounts differ only when their cents values differ, so a gap too small to change cents(a)
// against cents(b) is not reported.
bool differ(double a, double b)
{
    return cents(a) != cents(b);
}

// Returns an empty Row when no doct00 row has this NUMERO, and callers test isEmpty to report a
// missing document. The key is bound as a double, the way number() reads it back.
Row document(engine::Database &db, qint64 numero)
{
    const QList<Row> r = rows(db, QStringLiteral("SELECT * FROM doct00 WHERE NUMERO = ?1"), {double(numero)});
    return r.isEmpty() ? Row{} : r.first();
}

// What a document is, for telling that it changed: its header's identity,
// customer, figures and instalments, and its lines as they print.
QString fingerprint(engine::Database &db, const Row &doc)
{
    // The header's first field is the literal "header", which becomes its key in difference; each
    // line's key is "line " plus its RIGA.
    QStringList header{QStringLiteral("header")};
    for (const char *f : {"ANNO", "TIPODOC", "NUMDOC", "DATA", "CODCLI", "RAGSOC", "PIVA", "CF", "CODPAG", "VALUTA",
                          "IMPONIBILE", "IVA", "TOTALE", "IMP_RIT", "SCAD1", "IMP1", "SCAD2", "IMP2", "SCAD3", "IMP3",
                          "SCAD4", "IMP4", "SCAD5", "IMP5", "SCAD6", "IMP6"})
        header << QString::fromLatin1(f) + QLatin1Char('=') + text(doc, f);
    // The lines follow in RIGA then AUTOINC order, one per print line, so two prints of an
    // unchanged document are equal strings.
    QStringList out{header.join(QLatin1Char('|'))};
    for (const Row &r : rows(db,
                             QStringLiteral("SELECT RIGA, CODART, DESCRIZION, QTA, PREZZO1, SCONTO1, PREZZO2, IVA, CSP "
                                            "FROM docd00 WHERE NUMERO = ?1 ORDER BY RIGA, AUTOINC"),
                             {number(doc, "NUMERO")}))
        out << QStringLiteral("line %1|CODART=%2|DESCRIZION=%3|QTA=%4|PREZZO1=%5|SCONTO1=%6|PREZZO2=%7|IVA=%8|CSP=%9")
                   .arg(text(r, "RIGA"), trimmed(r, "CODART"), trimmed(r, "DESCRIZION"), text(r, "QTA"),
                        text(r, "PREZZO1"), text(r, "SCONTO1"), text(r, "PREZZO2"), trimmed(r, "IVA"),
                        trimmed(r, "CSP"));
    // Prints joined by newlines and fields by '|' are the form difference splits apart again.
    return out.join(QLatin1Char('\n'));
}

// What changed between two prints of rows ("FIELD=value|..." a line, the
// first field the row's key): the rows gone, the rows new, and for a row kept
// the fields that changed.
QString difference(const QString &was, const QString &is,
                   const std::function<bool(const QString &from, const QString &to)> &allowed = {})
{
    // Splits a print into rows keyed by their first field. QMap::insert replaces, so for a
    // repeated key only the last row is kept.
    const auto byKey = [](const QString &text) {
        QMap<QString, QStringList> m;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(QLatin1Char('|'));
            m.insert(fields.value(0), fields);
        }
        return m;
    };
    const QMap<QString, QStringList> a = byKey(was), b = byKey(is);
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!b.contains(it.key())) {
            out << QStringLiteral("gone: ") + it.value().join(QLatin1Char(' '));
            continue;
        }
        // Fields are compared by position. A row that gained or lost fields shows the missing side
        // as an empty string.
        const QStringList &now = b[it.key()];
        QStringList changed;
        for (int i = 0; i < std::max(it.value().size(), now.size()); ++i)
            if (it.value().value(i) != now.value(i) && !(allowed && allowed(it.value().value(i), now.value(i))))
                changed << QStringLiteral("%1 -> %2").arg(it.value().value(i), now.value(i).section(QLatin1Char('='), 1));
        if (!changed.isEmpty())
            out << it.key() + QStringLiteral(": ") + changed.join(QStringLiteral(", "));
    }
    // A second pass over the new print finds keys that were not in the old one; rows gone were
    // found in the first pass.
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key()))
            out << QStringLiteral("new: ") + it.value().join(QLatin1Char(' '));
    // An empty result means the prints agree, or every difference was allowed. Callers rely on
    // that.
    return out.join(QStringLiteral("; "));
}

// A registration as its number and date name it: "8 del 31/12/2026".
QString registration(const Row &r)
{
    // The date goes through dayText, so its format is whatever that helper gives.
    return QStringLiteral("%1 del %2").arg(text(r, "NREG"), dayText(date(r, "DATA")));
}

// Groups registration lines by NReg and Data and keeps groups whose Dare and Avere sums, rounded
// to two decimals, differ. NULL amounts count as zero. Shared by registrations and
// unbalancedRegistrations, so both see the same set.
QString unbalancedSql()
{
    return QStringLiteral("SELECT NReg, Data, SUM(COALESCE(Dare, 0)) AS D, SUM(COALESCE(Avere, 0)) AS A FROM Registrazioni "
                          "GROUP BY NReg, Data HAVING ROUND(SUM(COALESCE(Dare, 0)) - SUM(COALESCE(Avere, 0)), 2) <> 0 "
                          "ORDER BY Data, NReg");
}

// Registration number and year joined by '/', for example 8 and 2026 give "8/2026". The same
// number in two different years gives two distinct keys.
QString keptKey(qint64 number, int year)
{
    return QStringLiteral("%1/%2").arg(number).arg(year);
}

// The check digit of an Italian VAT number (eleven digits): the digits in
// odd places summed, those in even places doubled (less 9 above 9) and
// summed, and the last digit brings the whole to a multiple of ten.
bool vatNumberValid(const QString &n)
{
    // Any length other than 11, or any non-digit, fails before the sum. An empty string therefore
    // fails.
    if (n.size() != 11)
        return false;
    int sum = 0;
    for (int i = 0; i < 11; ++i) {
        if (!n[i].isDigit())
            return false;
        int d = n[i].digitValue();
        // i counts from zero, so i % 2 == 1 picks the second, fourth and later digits, the ones
        // the rule doubles. A digit 7 gives 14, and 14 less 9 gives 5.
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    return sum % 10 == 0;
}

// The control letter of a person's fiscal code (sixteen characters): the
// characters in odd places by their table, those in even places by their
// value, the sum modulo 26 as a letter.
bool fiscalCodeValid(const QString &code)
{
    // A code of eleven characters is treated as a VAT number and checked by its rule.
    if (code.size() == 11)
        return vatNumberValid(code);
    if (code.size() != 16)
        return false;
    static const int odd[] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    // Only the first fifteen characters enter the sum; the sixteenth is the control letter
    // compared at the end. Lower-case letters count as upper-case.
    for (int i = 0; i < 15; ++i) {
        const QChar c = code[i].toUpper();
        int v = 0;
        if (c.isDigit())
            v = c.digitValue();
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            v = c.unicode() - 'A';
        else
            return false;
        // Letters and digits both index the table by v, a digit by its value and a letter by its
        // place from 'A'. Any other character fails the code.
        sum += i % 2 == 0 ? odd[v] : v;
    }
    // For example, a sum of 27 gives 27 % 26 = 1, which must match the letter 'B'.
    return code[15].toUpper() == QChar('A' + sum % 26);
}

} // namespace


QStringList DataRules::check(const QString &dataFolder)
{
    // Every rule reads a copy made with copyConsistent in a temporary directory, not the live
    // file. The copy is removed when dir goes out of scope, after db.close.
    QTemporaryDir dir;
    engine::Database::copyConsistent(QDir(dataFolder).filePath(QString::fromLatin1(engine::Database::DataFileName)),
                                     dir.filePath(QString::fromLatin1(engine::Database::DataFileName)));
    engine::Database db(schema::catalogue());
    db.openDataFolder(dir.path(), QString());
    // What the person changed by hand in the step just run.
    const QHash<QString, QString> prints = registrationPrints(db);
    // m_handWorked is emptied here, so each hand change reported by registrationChangedByHand is
    // looked at in one check only. A key counts as taken by hand only when its print moved since
    // the last check and differs from the print already recorded for it. Recording the same change
    // twice is thereby avoided.
    for (const QString &key : std::exchange(m_handWorked, {}))
        if (const auto it = prints.constFind(key);
            it != prints.cend() && m_lastPrints.value(key) != it.value() && m_changedByHand.value(key) != it.value()) {
            m_changedByHand.insert(key, it.value());
            m_takenByHand << key;
        }
    // The prints are saved only after the comparison above, so the next check compares against
    // this one.
    m_lastPrints = prints;
    QStringList out;
    // Each rule returns its own messages, which are appended in this order. Several rules update
    // members as they run, so calling them in a different order or leaving one out changes what
    // later checks report.
    out << calculatedDocuments(db) << documentNumbers(db) << dueDates(db) << bookedDocuments(db)
        << documentRegistrations(db) << paymentRegistrations(db) << vatRegisters(db) << registrationNumbers(db)
        << registrations(db) << closedYears(db) << customerLedgers(db)
        << articleReferences(db) << documentYears(db) << company(db) << stock(db);
    out << postingAccounts(db);
    out << writtenBatchFiles(db);
    out << offeredPayments(db);
    out << reportMaterialOnce(db);
    out << printedBooks(db);
    out << namedCodes(db);
    out << yearOpenings(db) << purchaseCosts(db);
    out << bookedPayments(db);
    out << dueDateDays(db);
    out << documentReferences(db);
    db.close();
    return out;
}

void DataRules::keepUnbalanced(const Registration &r)
{
    // Keeps the registration together with its Dare and Avere, so registrations can exempt it only
    // while both totals stay the same. A second call for the same number and year replaces the
    // first.
    m_keptUnbalanced.insert(keptKey(r.number, r.year), r);
}

void DataRules::registrationChangedByHand(qint64 number, const QDate &date)
{
    // Only records the key; check decides whether the registration's print really changed.
    m_handWorked.insert(registrationKey(number, date));
}

QStringList DataRules::registrationsTakenByHand()
{
    // Returns the keys gathered by earlier checks and clears them, so each key is handed out once.
    return std::exchange(m_takenByHand, {});
}

QList<DataRules::Registration> DataRules::unbalancedRegistrations(const QString &dataFolder)
{
    QTemporaryDir dir;
    engine::Database::copyConsistent(QDir(dataFolder).filePath(QString::fromLatin1(engine::Database::DataFileName)),
                                     dir.filePath(QString::fromLatin1(engine::Database::DataFileName)));
    engine::Database db(schema::catalogue());
    db.openDataFolder(dir.path(), QString());
    QList<Registration> out;
    // Each unbalanced group becomes a Registration made of its number, the year of its date, and
    // its Dare and Avere sums. keepUnbalanced can store one of these as it is.
    for (const Row &r : rows(db, unbalancedSql()))
        out << Registration{qint64(number(r, "NREG")), date(r, "DATA").year(), number(r, "D"), number(r, "A")};
    db.close();
    return out;
}

QStringList DataRules::dueDates(engine::Database &db) const
{
    QStringList out;
    // The due dates made from documents, by document.
    std::map<qint64, QList<Row>> byDocument;
    // Only due dates tied to a document (NUMERO not zero or NULL) are grouped here. The std::map
    // visits documents in ascending NUMERO order.
    for (const Row &d : rows(db, QStringLiteral("SELECT * FROM SCADENZE WHERE COALESCE(NUMERO, 0) <> 0 ORDER BY CHIAVE")))
        byDocument[qint64(number(d, "NUMERO"))] << d;
    for (const auto &[numero, dues] : byDocument) {
        QStringList keys;
        double sum = 0;
        for (const Row &d : dues) {
            keys << trimmed(d, "CHIAVE");
            sum += number(d, "IMPORTO");
        }
        const Row doc = document(db, numero);
        if (doc.isEmpty()) {
            out << QStringLiteral("due dates %1 belong to document NUMERO %2, which does not exist")
                       .arg(keys.join(QStringLiteral(", ")))
                       .arg(numero);
            continue;
        }
        // A document that is not calculated should have no due dates, so any it has are reported
        // whatever their amounts.
        if (!flag(doc, "CALCOLATO")) {
            out << QStringLiteral("due dates %1 (%2) come from %3, which is not calculated")
                       .arg(keys.join(QStringLiteral(", ")), money(sum), named(doc));
            continue;
        }
        double instalments = 0;
        for (int n = 1; n <= 6; ++n)
            instalments += number(doc, QStringLiteral("IMP%1").arg(n).toLatin1().constData());
        // The IMP1..IMP6 instalments add up to what the due dates must total. When all of them are
        // zero the document's TOTALE stands in, so a document without instalments needs due dates
        // summing to TOTALE.
        const double want = instalments != 0 ? instalments : number(doc, "TOTALE");
        // A due date paid, merged or in a batch stays as it was when its
        // document changes (the import names it): then each of the others
        // says what its instalment says.
        const auto touchedNow = [&db](const Row &d) {
            // A due date counts as touched when its STATOPAG is other than empty or "N", when it
            // has a CHIAVEACC, when a PAGRISC payment refers to it, or when its PAGCONRIBA names a
            // RIBAT batch.
            return !QStringList{QString(), QStringLiteral("N")}.contains(trimmed(d, "STATOPAG"))
                   || !trimmed(d, "CHIAVEACC").isEmpty()
                   || rows(db, QStringLiteral("SELECT 1 FROM PAGRISC WHERE RIFSCADENZ = ?1"), {text(d, "CHIAVE")}).size() > 0
                   || rows(db, QStringLiteral("SELECT 1 FROM RIBAT WHERE TRIM(CODICEUNIC) = ?1"), {trimmed(d, "PAGCONRIBA")}).size() > 0;
        };
        // Touched now, or freed since and still holding the amount it was kept with.
        for (const Row &d : dues) {
            const QString key = trimmed(d, "CHIAVE");
            // A touched due date's amount is remembered in cents. Once it is no longer touched it
            // stays exempt until its amount moves away from that remembered value, and then it is
            // checked again.
            if (touchedNow(d))
                m_keptDueDates.insert(key, cents(number(d, "IMPORTO")));
            else if (m_keptDueDates.contains(key) && m_keptDueDates.value(key) != cents(number(d, "IMPORTO")))
                m_keptDueDates.remove(key);
        }
        const auto touched = [this, &touchedNow](const Row &d) {
            return touchedNow(d) || m_keptDueDates.contains(trimmed(d, "CHIAVE"));
        };
        // When any due date of the document is touched, the total can no longer be matched. Each
        // untouched due date is then checked against its own instalment.
        if (std::any_of(dues.cbegin(), dues.cend(), touched)) {
            for (const Row &d : dues) {
                if (touched(d))
                    continue;
                const int rata = trimmed(d, "RATA").toInt();
                // With instalments present, RATA 1..6 picks IMP1..IMP6. Without instalments, rata
                // 1 stands for TOTALE. Any other case expects 0, so a rata of 7 on a document with
                // instalments must hold nothing.
                const double own = instalments != 0 && rata >= 1 && rata <= 6
                                       ? number(doc, QStringLiteral("IMP%1").arg(rata).toLatin1().constData())
                                       : (rata == 1 ? number(doc, "TOTALE") : 0.0);
                if (differ(number(d, "IMPORTO"), own))
                    out << QStringLiteral("due date %1 of %2 holds %3 where its instalment %4 is %5")
                               .arg(trimmed(d, "CHIAVE"), named(doc), money(number(d, "IMPORTO")), trimmed(d, "RATA"), money(own));
            }
            continue;
        }
        // Reached only when no due date of the document is touched, so the whole set is compared
        // with want at once.
        if (differ(sum, want))
            out << QStringLiteral("due dates %1 of %2 add up to %3 where its instalments are %4")
                       .arg(keys.join(QStringLiteral(", ")), named(doc), money(sum), money(want));
    }
    // Each due date's paid state and its payments.
    for (const Row &d : rows(db, QStringLiteral("SELECT S.CHIAVE, S.IMPORTO, S.STATOPAG, "
                                                "(SELECT COALESCE(SUM(P.IMPORTO), 0) FROM PAGRISC P WHERE P.RIFSCADENZ = S.CHIAVE) "
                                                "AS PAID FROM SCADENZE S ORDER BY S.CHIAVE"))) {
        const QString state = trimmed(d, "STATOPAG");
        const qint64 amount = cents(number(d, "IMPORTO")), paid = cents(number(d, "PAID"));
        // "T" needs payments covering the amount, "P" needs payments below it, and any other state
        // needs none. For example, an amount of 100.00 with 60.00 paid is right only as "P". Both
        // "T" and "P" require some payment.
        const bool right = state == QLatin1String("T")   ? paid != 0 && paid >= amount
                           : state == QLatin1String("P") ? paid != 0 && paid < amount
                                                         : paid == 0;
        if (!right)
            out << QStringLiteral("due date %1 of %2 is %3 with payments of %4")
                       .arg(trimmed(d, "CHIAVE"), money(number(d, "IMPORTO")),
                            state.isEmpty() ? QStringLiteral("without a state") : QStringLiteral("\"%1\"").arg(state),
                            money(number(d, "PAID")));
    }
    return out;
}

QStringList DataRules::bookedDocuments(engine::Database &db)
{
    QStringList out;
    // Holds one describing text per booked document. A document booked in several ways keeps the
    // last one inserted.
    QHash<qint64, QString> booked; // NUMERO -> what books it
    // By a registration of the document itself.
    for (const Row &r : rows(db, QStringLiteral("SELECT DISTINCT CodiceInt, NReg, Data FROM Registrazioni "
                                                "WHERE TRIM(COALESCE(CodiceInt, '')) <> '' ORDER BY Data, NReg"))) {
        const QString identity = text(r, "CODICEINT");
        // Matches the registration's CodiceInt against ANNO, TIPODOC and NUMDOC run together, with
        // trailing spaces trimmed on both sides.
        QList<Row> docs =
            rows(db, QStringLiteral("SELECT NUMERO FROM doct00 WHERE RTRIM(ANNO || TIPODOC || COALESCE(NUMDOC, '')) = RTRIM(?1)"),
                 {identity});
        // A registration naming the document it books books that one alone.
        const QVariant named = db.scalar(QStringLiteral("SELECT MAX(NumeroDoc) FROM Registrazioni WHERE NReg = ?1 AND Data = ?2"),
                                         {r.value(QStringLiteral("NREG")), r.value(QStringLiteral("DATA"))});
        // When the registration carries a NumeroDoc, only the document with that NUMERO is kept
        // among those matched by identity.
        if (!named.isNull())
            docs.removeIf([&named](const Row &d) { return qint64(number(d, "NUMERO")) != named.toLongLong(); });
        // A document that does not exist is named by the rule of the document registrations.
        for (const Row &d : docs)
            booked.insert(qint64(number(d, "NUMERO")), QStringLiteral("registration ") + registration(r));
    }
    // By a booked payment of one of its due dates, or a registered batch.
    const auto dueDateDocument = [&](const QString &key, const QString &by) {
        const QList<Row> due = rows(db, QStringLiteral("SELECT CHIAVE, NUMERO FROM SCADENZE WHERE CHIAVE = ?1"), {key});
        if (due.isEmpty()) {
            out << QStringLiteral("%1 books due date %2, which does not exist").arg(by, key.trimmed());
            return;
        }
        const qint64 numero = qint64(number(due.first(), "NUMERO"));
        // A due date without a document books nothing, so it is skipped without a message.
        if (numero == 0)
            return;
        if (document(db, numero).isEmpty())
            out << QStringLiteral("%1 books due date %2 of document NUMERO %3, which does not exist")
                       .arg(by, key.trimmed())
                       .arg(numero);
        else
            booked.insert(numero, by);
    };
    for (const Row &p : rows(db, QStringLiteral("SELECT CHIAVE, RIFSCADENZ, NREG, ANNOREG FROM PAGRISC WHERE COALESCE(NREG, 0) > 0")))
        dueDateDocument(text(p, "RIFSCADENZ"), QStringLiteral("payment %1 (registration %2/%3)")
                                                   .arg(trimmed(p, "CHIAVE"), text(p, "NREG"), text(p, "ANNOREG")));
    for (const Row &b : rows(db, QStringLiteral("SELECT CODICEUNIC, NREG, ANNOREG FROM RIBAT WHERE COALESCE(NREG, 0) > 0"))) {
        const QString by = QStringLiteral("batch %1 (registration %2/%3)").arg(trimmed(b, "CODICEUNIC"), text(b, "NREG"), text(b, "ANNOREG"));
        const QList<Row> dues = rows(db, QStringLiteral("SELECT CHIAVE FROM SCADENZE WHERE PAGCONRIBA = ?1"), {text(b, "CODICEUNIC")});
        // A batch booked in the accounts but referred to by no due date is itself a breach.
        if (dues.isEmpty())
            out << by + QStringLiteral(" has no receipts left");
        for (const Row &d : dues)
            dueDateDocument(text(d, "CHIAVE"), by);
    }
    // Unchanged since it was booked.
    QHash<qint64, QString> now;
    // The first print seen for a booked document becomes its reference. A later different print is
    // reported, and the old print is kept so the change is reported again on every check.
    // Documents no longer booked drop out because m_booked is replaced by now.
    for (auto it = booked.cbegin(); it != booked.cend(); ++it) {
        const Row doc = document(db, it.key());
        const QString print = fingerprint(db, doc);
        const QString was = m_booked.value(it.key());
        if (!was.isEmpty() && was != print) {
            out << QStringLiteral("%1, booked by %2, changed: %3").arg(named(doc), it.value(), difference(was, print));
            now.insert(it.key(), was);
        } else {
            now.insert(it.key(), print);
        }
    }
    m_booked = now;
    return out;
}

QStringList DataRules::registrations(engine::Database &db) const
{
    QStringList out;
    for (const Row &r : rows(db, unbalancedSql())) {
        // Exempt only as the person kept it: made worse (or better) later, it is named.
        const auto kept = m_keptUnbalanced.constFind(keptKey(qint64(number(r, "NREG")), date(r, "DATA").year()));
        // The exemption needs both the number-and-year key and the exact Dare and Avere cents as
        // kept. For example, kept with Dare 100.00 and Avere 90.00, the registration is named
        // again once Avere becomes 95.00.
        const bool asKept = kept != m_keptUnbalanced.cend() && cents(kept->dare) == cents(number(r, "D"))
                            && cents(kept->avere) == cents(number(r, "A"));
        if (asKept)
            continue;
        out << QStringLiteral("registration %1 does not balance: Dare %2, Avere %3%4")
                   .arg(registration(r), money(number(r, "D")), money(number(r, "A")),
                        kept == m_keptUnbalanced.cend()
                            ? QString()
                            : QStringLiteral(" (kept unbalanced with Dare %1, Avere %2)").arg(money(kept->dare), money(kept->avere)));
    }
    // Each line on an account of the chart, in the chart's own form.
    for (const Row &l : rows(db, QStringLiteral("SELECT R.NReg, R.Data, R.NRiga, R.ContoSottoconto, R.Conto, R.SottoConto, "
                                                "R.Partitario, P.CSP AS CHART, P.Conto AS PC, P.Sottoconto AS PS, "
                                                "P.Partitario AS PP FROM Registrazioni R LEFT JOIN PDC P ON P.CSP = R.ContoSottoconto "
                                                "ORDER BY R.Data, R.NReg, R.NRiga"))) {
        const QString account = text(l, "CONTOSOTTOCONTO");
        // The LEFT JOIN leaves CHART NULL when no PDC row has this ContoSottoconto. Otherwise the
        // line's Conto, SottoConto and Partitario must match the chart's own parts after trimming.
        if (l.value(QStringLiteral("CHART")).isNull())
            out << QStringLiteral("line %1 of registration %2 is on \"%3\", not an account of the chart")
                       .arg(text(l, "NRIGA"), registration(l), account);
        else if (trimmed(l, "CONTO") != trimmed(l, "PC") || trimmed(l, "SOTTOCONTO") != trimmed(l, "PS")
                 || trimmed(l, "PARTITARIO") != trimmed(l, "PP"))
            out << QStringLiteral("line %1 of registration %2 is on %3 with the parts \"%4\" \"%5\" \"%6\"")
                       .arg(text(l, "NRIGA"), registration(l), account, text(l, "CONTO"), text(l, "SOTTOCONTO"),
                            text(l, "PARTITARIO"));
    }
    // What a payment or a batch says booked it stands.
    const auto stands = [&](const Row &r, const QString &what) {
        // The year is compared as text against strftime('%Y', Data). ANNOREG is turned into a
        // whole number first, so 2026.0 is looked up as "2026".
        if (rows(db, QStringLiteral("SELECT 1 FROM Registrazioni WHERE NReg = ?1 AND strftime('%Y', Data) = ?2 LIMIT 1"),
                 {r.value(QStringLiteral("NREG")), QString::number(int(number(r, "ANNOREG")))})
                .isEmpty())
            out << QStringLiteral("%1 is booked by registration %2/%3, which does not exist")
                       .arg(what, text(r, "NREG"), text(r, "ANNOREG"));
    };
    for (const Row &p : rows(db, QStringLiteral("SELECT CHIAVE, NREG, ANNOREG FROM PAGRISC WHERE COALESCE(NREG, 0) > 0")))
        stands(p, QStringLiteral("payment ") + trimmed(p, "CHIAVE"));
    for (const Row &b : rows(db, QStringLiteral("SELECT CODICEUNIC, NREG, ANNOREG FROM RIBAT WHERE COALESCE(NREG, 0) > 0")))
        stands(b, QStringLiteral("batch ") + trimmed(b, "CODICEUNIC"));
    return out;
}

QStringList DataRules::closedYears(engine::Database &db)
{
    QStringList out;
    QHash<int, QString> now;
    // A year counts as closed when it has a Causale 99 registration dated 31 December. Each such
    // year is checked separately, in ascending order.
    for (const Row &c : rows(db, QStringLiteral("SELECT DISTINCT strftime('%Y', Data) AS Y FROM Registrazioni "
                                                "WHERE Causale = 99 AND strftime('%m-%d', Data) = '12-31' ORDER BY 1"))) {
        const int year = int(number(c, "Y"));
        const QString from = QStringLiteral("%1-01-01").arg(year), to = QStringLiteral("%1-12-31").arg(year);
        // Every account at zero.
        QStringList open;
        // Every ContoSottoconto with lines in the year must net to zero cents across all the
        // year's registrations, the Causale 99 ones included.
        for (const Row &a : rows(db, QStringLiteral("SELECT ContoSottoconto, SUM(COALESCE(Dare, 0)) - SUM(COALESCE(Avere, 0)) AS S "
                                                    "FROM Registrazioni WHERE Data BETWEEN ?1 AND ?2 GROUP BY ContoSottoconto"),
                                 {from, to}))
            if (cents(number(a, "S")) != 0)
                open << QStringLiteral("%1 %2").arg(trimmed(a, "CONTOSOTTOCONTO"), money(number(a, "S")));
        if (!open.isEmpty())
            out << QStringLiteral("%1 is closed but its accounts are not at zero: %2").arg(year).arg(open.join(QStringLiteral(", ")));
        // The next year opens with what the closing closed.
        const auto balances = [&](int causal, const QString &day) {
            std::map<QString, qint64> b;
            for (const Row &l : rows(db, QStringLiteral("SELECT ContoSottoconto, Descrizione, COALESCE(Dare, 0) AS D, "
                                                        "COALESCE(Avere, 0) AS A FROM Registrazioni WHERE Causale = ?1 AND Data = ?2"),
                                     {causal, day}))
                if (!trimmed(l, "DESCRIZIONE").startsWith(QLatin1String("totale")))
                    b[trimmed(l, "CONTOSOTTOCONTO")] += cents(number(l, "D")) - cents(number(l, "A"));
            return b;
        };
        const std::map<QString, qint64> closing = balances(99, to);
        const std::map<QString, qint64> opening = balances(96, QStringLiteral("%1-01-01").arg(year + 1));
        // When the next year has no Causale 96 lines on 1 January, the comparison is skipped.
        if (!opening.empty()) {
            std::map<QString, qint64> want;
            // The opening must mirror the closing. For example, an account left at +123.45 by the
            // Causale 99 lines must open at -123.45, and accounts at zero are left out of both
            // sides.
            for (const auto &[account, c] : closing)
                if (c != 0)
                    want[account] = -c;
            std::map<QString, qint64> got;
            for (const auto &[account, c] : opening)
                if (c != 0)
                    got[account] = c;
            if (got != want) {
                QStringList g, w;
                for (const auto &[a, c] : got)
                    g << QStringLiteral("%1 %2").arg(a, money(double(c) / 100));
                for (const auto &[a, c] : want)
                    w << QStringLiteral("%1 %2").arg(a, money(double(c) / 100));
                out << QStringLiteral("%1 opens with %2 where the closing of %3 left %4")
                           .arg(year + 1)
                           .arg(g.join(QStringLiteral(", ")))
                           .arg(year)
                           .arg(w.join(QStringLiteral(", ")));
            }
        }
        // Its registrations as the closing left them.
        QStringList lines;
        for (const Row &l : rows(db, QStringLiteral("SELECT * FROM Registrazioni WHERE Data BETWEEN ?1 AND ?2 ORDER BY Codice"),
                                 {from, to})) {
            // CODICE goes first so that it is the key in difference, followed by every other
            // column as name=value.
            QStringList v{QStringLiteral("CODICE=") + text(l, "CODICE")};
            for (auto it = l.cbegin(); it != l.cend(); ++it)
                if (it.key() != QLatin1String("CODICE"))
                    v << it.key() + QLatin1Char('=') + it.value().toString();
            lines << v.join(QLatin1Char('|'));
        }
        const QString print = lines.join(QLatin1Char('\n'));
        const QString was = m_closed.value(year);
        // The final prints of the journal and of the VAT registers, which
        // follow the closing, number the lines that have no number yet
        // (NREGBOL, IVAREG, NPROT) and sort them (NFATTTEMP); a number given
        // is never changed.
        const auto printNumber = [](const QString &from, const QString &to) {
            static const QStringList fields{QStringLiteral("NREGBOL"), QStringLiteral("IVAREG"), QStringLiteral("NPROT"),
                                            QStringLiteral("NFATTTEMP")};
            const QString field = from.section(QLatin1Char('='), 0, 0), before = from.section(QLatin1Char('='), 1);
            // Only NREGBOL, IVAREG, NPROT and NFATTTEMP may change, and only as the same field.
            // NFATTTEMP may change freely, the other three only from empty or "0". For example,
            // "NPROT=0" to "NPROT=5" is allowed, but "NPROT=3" to "NPROT=5" is reported.
            return fields.contains(field) && to.section(QLatin1Char('='), 0, 0) == field
                   && (field == QLatin1String("NFATTTEMP") || before.isEmpty() || before == QLatin1String("0"));
        };
        // The first check that sees a year closed only stores its print; changes are looked for
        // from the following check on.
        const QString changed = was.isEmpty() ? QString() : difference(was, print, printNumber);
        if (!changed.isEmpty()) {
            out << QStringLiteral("%1 is closed but its registrations changed: %2").arg(year).arg(changed);
            // The print from before the change is kept, so the year keeps being reported until its
            // registrations return to it.
            now.insert(year, was);
        } else {
            now.insert(year, print);
        }
    }
    // Replacing the map forgets any year that is no longer closed.
    m_closed = now;
    return out;
}

QStringList DataRules::documentYears(engine::Database &db) const
{
    QStringList out;
    QHash<QString, bool> dated; // by type: whether its documents are dated in their series' year
    for (const Row &doc : rows(db, QStringLiteral("SELECT * FROM doct00 WHERE DATA IS NOT NULL ORDER BY NUMERO"))) {
        const QString type = trimmed(doc, "TIPODOC");
        // The rules are read once per TIPODOC within this call and then taken from dated.
        if (!dated.contains(type))
            dated.insert(type, core::DocumentTypeRules::read(db, type).datedInItsYear());
        // Checked only for types whose rules say their documents are dated within their year. The
        // year of DATA must then equal ANNO read as a whole number.
        if (dated.value(type) && date(doc, "DATA").year() != trimmed(doc, "ANNO").toInt())
            out << QStringLiteral("%1 is dated %2, outside its year's series")
                       .arg(named(doc), date(doc, "DATA").toString(QStringLiteral("dd/MM/yyyy")));
    }
    return out;
}

QStringList DataRules::company(engine::Database &db) const
{
    // The company's VAT number and fiscal code carry their check digits.
    const core::CompanyData c = core::ReadCompanyData(db);
    QStringList out;
    const QString vat = c.vatNumber.trimmed(), fiscal = c.fiscalCode.trimmed();
    // A data folder with a company record names its company.
    if (c.name.trimmed().isEmpty() && !rows(db, QStringLiteral("SELECT rowid FROM Parametri LIMIT 1")).isEmpty())
        out << QStringLiteral("the company record (VAT number \"%1\", fiscal code \"%2\") names no company").arg(vat, fiscal);
    // A company's fiscal code of eleven digits is its VAT number.
    if (fiscal.size() == 11 && !vat.isEmpty() && fiscal != vat)
        out << QStringLiteral("the company record (%1) has fiscal code \"%2\" of 11 digits, not its VAT number \"%3\"")
                   .arg(c.name, fiscal, vat);
    if (!vat.isEmpty() && !vatNumberValid(vat))
        out << QStringLiteral("the company record (%1) has VAT number \"%2\", whose check digit is wrong").arg(c.name, vat);
    // fiscalCodeValid accepts either form, eleven digits by the VAT rule or sixteen characters by
    // the control letter. Any other length is reported.
    if (!fiscal.isEmpty() && !fiscalCodeValid(fiscal))
        out << QStringLiteral("the company record (%1) has fiscal code \"%2\", whose check character is wrong").arg(c.name, fiscal);
    return out;
}

} // namespace testsupport
