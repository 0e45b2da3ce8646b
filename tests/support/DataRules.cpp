#include "tests/support/DataRules.h"

#include "core/CompanyData.h"
#include "core/DocumentTypeRules.h"
#include "core/Currency.h"
#include "core/Recalc.h"
#include "core/Util.h"
#include "core/VatInclusion.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/Statement.h"
#include "schema/Schema.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>

#include <cmath>
#include <functional>
#include <map>

namespace testsupport {

namespace {

using Row = QVariantMap;

QList<Row> rows(engine::Database &db, const QString &sql, const QVariantList &params = {})
{
    QList<Row> out;
    engine::Statement st = db.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    while (st.next()) {
        Row r;
        for (int c = 0; c < st.columnCount(); ++c)
            r.insert(st.columnName(c).toUpper(), st.value(c));
        out << r;
    }
    return out;
}

QString text(const Row &r, const char *field)
{
    return r.value(QString::fromLatin1(field)).toString();
}
QString trimmed(const Row &r, const char *field)
{
    return text(r, field).trimmed();
}
double number(const Row &r, const char *field)
{
    return r.value(QString::fromLatin1(field)).toDouble();
}
bool flag(const Row &r, const char *field)
{
    return r.value(QString::fromLatin1(field)).toInt() != 0;
}
QDate date(const Row &r, const char *field)
{
    return QDate::fromString(text(r, field).left(10), Qt::ISODate);
}
qint64 cents(double v)
{
    return qint64(std::llround(v * 100));
}
bool differ(double a, double b)
{
    return cents(a) != cents(b);
}
QString money(double v)
{
    return QString::number(v, 'f', 2);
}

// "FA 4/2026 (NUMERO 12)": a document as the messages name it.
QString named(const Row &doc)
{
    return QStringLiteral("%1 %2/%3 (NUMERO %4)")
        .arg(trimmed(doc, "TIPODOC"), trimmed(doc, "NUMDOC"), trimmed(doc, "ANNO"))
        .arg(qint64(number(doc, "NUMERO")));
}

Row document(engine::Database &db, qint64 numero)
{
    const QList<Row> r = rows(db, QStringLiteral("SELECT * FROM doct00 WHERE NUMERO = ?1"), {double(numero)});
    return r.isEmpty() ? Row{} : r.first();
}

// The calculation of a stored document from its stored lines and header,
// nothing repriced.
core::RecalcInput calculationInput(engine::Database &db, const Row &doc, const DataRules::Settings &settings)
{
    // Header and lines read as the calculation of the open document reads them.
    core::RecalcInput in;
    engine::Query header(db);
    header.setSqliteSql(QStringLiteral("SELECT * FROM doct00 WHERE NUMERO = :numero"));
    header.setParam(QStringLiteral("numero"), number(doc, "NUMERO"));
    header.open();
    in.header = core::DocumentHeader::read(header);
    engine::Query lines(db);
    lines.setSqliteSql(QStringLiteral("SELECT * FROM docd00 WHERE NUMERO = :numero ORDER BY RIGA, AUTOINC"));
    lines.setParam(QStringLiteral("numero"), number(doc, "NUMERO"));
    lines.open();
    for (lines.first(); !lines.eof(); lines.next()) {
        const core::DocumentLine l = core::DocumentLine::read(lines);
        if (!in.vatRates.contains(l.iva))
            in.vatRates.insert(l.iva, core::GetVatRate(db, l.iva));
        in.lines.push_back(l);
    }
    in.articles.resize(in.lines.size());
    const core::DocumentHeader &h = in.header;
    if (!in.vatRates.contains(h.ivaSpBanca))
        in.vatRates.insert(h.ivaSpBanca, core::GetVatRate(db, h.ivaSpBanca));
    in.options.fromRiga = 1; // an empty range: no line is repriced
    in.options.toRiga = 0;
    in.scorporoIVA = settings.scorporoIVA;
    in.dueDecimali = settings.dueDecimali;
    if (!h.fixPag)
        in.terms = core::ReadPaymentTerms(db, h.codPag);
    in.payableDueDates = core::DocumentTypeRules::read(db, trimmed(doc, "TIPODOC")).payableDueDates();
    return in;
}

// What a document is, for telling that it changed: its header's identity,
// customer, figures and instalments, and its lines.
QString fingerprint(engine::Database &db, const Row &doc)
{
    QStringList header{QStringLiteral("header")};
    for (const char *f : {"ANNO", "TIPODOC", "NUMDOC", "DATA", "CODCLI", "CODPAG", "VALUTA", "IMPONIBILE", "IVA", "TOTALE",
                          "IMP_RIT", "SCAD1", "IMP1", "SCAD2", "IMP2", "SCAD3", "IMP3", "SCAD4", "IMP4", "SCAD5",
                          "IMP5", "SCAD6", "IMP6"})
        header << QString::fromLatin1(f) + QLatin1Char('=') + text(doc, f);
    QStringList out{header.join(QLatin1Char('|'))};
    for (const Row &r : rows(db,
                             QStringLiteral("SELECT RIGA, CODART, QTA, PREZZO2, IVA FROM docd00 WHERE NUMERO = ?1 "
                                            "ORDER BY RIGA, AUTOINC"),
                             {number(doc, "NUMERO")}))
        out << QStringLiteral("line %1|CODART=%2|QTA=%3|PREZZO2=%4|IVA=%5")
                   .arg(text(r, "RIGA"), trimmed(r, "CODART"), text(r, "QTA"), text(r, "PREZZO2"), trimmed(r, "IVA"));
    return out.join(QLatin1Char('\n'));
}

// What changed between two prints of rows ("FIELD=value|..." a line, the
// first field the row's key): the rows gone, the rows new, and for a row kept
// the fields that changed.
QString difference(const QString &was, const QString &is,
                   const std::function<bool(const QString &from, const QString &to)> &allowed = {})
{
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
        const QStringList &now = b[it.key()];
        QStringList changed;
        for (int i = 0; i < std::max(it.value().size(), now.size()); ++i)
            if (it.value().value(i) != now.value(i) && !(allowed && allowed(it.value().value(i), now.value(i))))
                changed << QStringLiteral("%1 -> %2").arg(it.value().value(i), now.value(i).section(QLatin1Char('='), 1));
        if (!changed.isEmpty())
            out << it.key() + QStringLiteral(": ") + changed.join(QStringLiteral(", "));
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key()))
            out << QStringLiteral("new: ") + it.value().join(QLatin1Char(' '));
    return out.join(QStringLiteral("; "));
}

// A registration as its number and date name it: "8 del 31/12/2026".
QString registration(const Row &r)
{
    return QStringLiteral("%1 del %2").arg(text(r, "NREG"), date(r, "DATA").toString(QStringLiteral("dd/MM/yyyy")));
}

QString unbalancedSql()
{
    return QStringLiteral("SELECT NReg, Data, SUM(COALESCE(Dare, 0)) AS D, SUM(COALESCE(Avere, 0)) AS A FROM Registrazioni "
                          "GROUP BY NReg, Data HAVING ROUND(SUM(COALESCE(Dare, 0)) - SUM(COALESCE(Avere, 0)), 2) <> 0 "
                          "ORDER BY Data, NReg");
}

} // namespace

QStringList DataRules::check(const QString &dataFolder, bool keptUnbalanced)
{
    QTemporaryDir dir;
    engine::Database::copyConsistent(QDir(dataFolder).filePath(QString::fromLatin1(engine::Database::DataFileName)),
                                     dir.filePath(QString::fromLatin1(engine::Database::DataFileName)));
    engine::Database db(schema::catalogue());
    db.openDataFolder(dir.path(), QString());
    if (keptUnbalanced)
        for (const Row &r : rows(db, unbalancedSql()))
            m_keptUnbalanced.insert(registration(r));
    QStringList out;
    out << calculatedDocuments(db) << dueDates(db) << bookedDocuments(db) << registrations(db) << closedYears(db)
        << documentYears(db) << company(db) << stock(db);
    db.close();
    return out;
}

QStringList DataRules::calculatedDocuments(engine::Database &db)
{
    QStringList out;
    QHash<qint64, Calculation> seen;
    for (const Row &doc : rows(db, QStringLiteral("SELECT * FROM doct00 WHERE CALCOLATO = 1 ORDER BY NUMERO"))) {
        core::RecalcInput in = calculationInput(db, doc, m_settings);
        // The payment terms and VAT rates are the ones the calculation read:
        // a later change to their tables does not reach a document already
        // calculated, until it is changed and calculated again.
        // Known by its figures and lines: calculated again, it reads the tables anew.
        const qint64 numero = qint64(number(doc, "NUMERO"));
        Calculation c{fingerprint(db, doc), in.terms, in.vatRates};
        if (const auto was = m_calculated.constFind(numero); was != m_calculated.cend() && was->document == c.document) {
            in.terms = was->terms;
            in.vatRates = was->vatRates;
            c = *was;
        }
        seen.insert(numero, c);
        const core::RecalcResult r = core::CalculateDocument(in);
        const core::DocumentTotals &t = r.totals;
        QStringList wrong;
        const auto compare = [&](const char *field, double want) {
            if (differ(number(doc, field), want))
                wrong << QStringLiteral("%1 %2 where its lines give %3")
                             .arg(QLatin1String(field), money(number(doc, field)), money(want));
        };
        compare("IMPONIBILE", t.imponibile);
        compare("IVA", t.iva);
        compare("TOTALE", t.totale);
        if (!t.clearWithholdingRate)
            compare("IMP_RIT", t.withholding);
        for (int n = 0; n < 3; ++n) {
            const QByteArray i = QByteArray::number(n + 1);
            compare(QByteArray("IMPONIB" + i).constData(), t.slots[size_t(n)].taxable);
            compare(QByteArray("IVA" + i).constData(), t.slots[size_t(n)].vat);
        }
        if (t.instalments) {
            for (int n = 0; n < 6; ++n) {
                const QByteArray i = QByteArray::number(n + 1);
                compare(QByteArray("IMP" + i).constData(), t.instalments->amounts[size_t(n)]);
                const QDate want = t.instalments->dates[size_t(n)];
                const QDate got = date(doc, QByteArray("SCAD" + i).constData());
                // A due date on 31 August or 31 December is moved as the person says.
                const bool closingDay = want.isValid() && want.day() == 31 && (want.month() == 8 || want.month() == 12);
                if (t.instalments->amounts[size_t(n)] != 0 && got != want && !closingDay)
                    wrong << QStringLiteral("SCAD%1 %2 where its terms give %3")
                                 .arg(n + 1)
                                 .arg(got.toString(QStringLiteral("dd/MM/yyyy")), want.toString(QStringLiteral("dd/MM/yyyy")));
            }
        }
        if (!wrong.isEmpty())
            out << QStringLiteral("calculated document %1 holds old figures: %2").arg(named(doc), wrong.join(QStringLiteral(", ")));
    }
    m_calculated = seen;
    return out;
}

QStringList DataRules::dueDates(engine::Database &db) const
{
    QStringList out;
    // The due dates made from documents, by document.
    std::map<qint64, QList<Row>> byDocument;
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
        if (!flag(doc, "CALCOLATO")) {
            out << QStringLiteral("due dates %1 (%2) come from %3, which is not calculated")
                       .arg(keys.join(QStringLiteral(", ")), money(sum), named(doc));
            continue;
        }
        double instalments = 0;
        for (int n = 1; n <= 6; ++n)
            instalments += number(doc, QStringLiteral("IMP%1").arg(n).toLatin1().constData());
        const double want = instalments != 0 ? instalments : number(doc, "TOTALE");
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
    QHash<qint64, QString> booked; // NUMERO -> what books it
    // By a registration of the document itself.
    for (const Row &r : rows(db, QStringLiteral("SELECT DISTINCT CodiceInt, NReg, Data FROM Registrazioni "
                                                "WHERE TRIM(COALESCE(CodiceInt, '')) <> '' ORDER BY Data, NReg"))) {
        const QString identity = text(r, "CODICEINT");
        const QList<Row> docs =
            rows(db, QStringLiteral("SELECT NUMERO FROM doct00 WHERE RTRIM(ANNO || TIPODOC || COALESCE(NUMDOC, '')) = RTRIM(?1)"),
                 {identity});
        if (docs.isEmpty())
            out << QStringLiteral("registration %1 books document \"%2\", which does not exist").arg(registration(r), identity);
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
        if (dues.isEmpty())
            out << by + QStringLiteral(" has no receipts left");
        for (const Row &d : dues)
            dueDateDocument(text(d, "CHIAVE"), by);
    }
    // Unchanged since it was booked.
    QHash<qint64, QString> now;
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
    for (const Row &r : rows(db, unbalancedSql()))
        if (!m_keptUnbalanced.contains(registration(r)))
            out << QStringLiteral("registration %1 does not balance: Dare %2, Avere %3")
                       .arg(registration(r), money(number(r, "D")), money(number(r, "A")));
    // Each line on an account of the chart, in the chart's own form.
    for (const Row &l : rows(db, QStringLiteral("SELECT R.NReg, R.Data, R.NRiga, R.ContoSottoconto, R.Conto, R.SottoConto, "
                                                "R.Partitario, P.CSP AS CHART, P.Conto AS PC, P.Sottoconto AS PS, "
                                                "P.Partitario AS PP FROM Registrazioni R LEFT JOIN PDC P ON P.CSP = R.ContoSottoconto "
                                                "ORDER BY R.Data, R.NReg, R.NRiga"))) {
        const QString account = text(l, "CONTOSOTTOCONTO");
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
    for (const Row &c : rows(db, QStringLiteral("SELECT DISTINCT strftime('%Y', Data) AS Y FROM Registrazioni "
                                                "WHERE Causale = 99 AND strftime('%m-%d', Data) = '12-31' ORDER BY 1"))) {
        const int year = int(number(c, "Y"));
        const QString from = QStringLiteral("%1-01-01").arg(year), to = QStringLiteral("%1-12-31").arg(year);
        // Every account at zero.
        QStringList open;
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
        if (!opening.empty()) {
            std::map<QString, qint64> want;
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
            return fields.contains(field) && to.section(QLatin1Char('='), 0, 0) == field
                   && (field == QLatin1String("NFATTTEMP") || before.isEmpty() || before == QLatin1String("0"));
        };
        const QString changed = was.isEmpty() ? QString() : difference(was, print, printNumber);
        if (!changed.isEmpty()) {
            out << QStringLiteral("%1 is closed but its registrations changed: %2").arg(year).arg(changed);
            now.insert(year, was);
        } else {
            now.insert(year, print);
        }
    }
    m_closed = now;
    return out;
}

QStringList DataRules::documentYears(engine::Database &db) const
{
    QStringList out;
    QHash<QString, bool> dated; // by type: whether its documents are dated in their series' year
    for (const Row &doc : rows(db, QStringLiteral("SELECT * FROM doct00 WHERE DATA IS NOT NULL ORDER BY NUMERO"))) {
        const QString type = trimmed(doc, "TIPODOC");
        if (!dated.contains(type))
            dated.insert(type, core::DocumentTypeRules::read(db, type).datedInItsYear());
        if (dated.value(type) && date(doc, "DATA").year() != trimmed(doc, "ANNO").toInt())
            out << QStringLiteral("%1 is dated %2, outside its year's series")
                       .arg(named(doc), date(doc, "DATA").toString(QStringLiteral("dd/MM/yyyy")));
    }
    return out;
}

QStringList DataRules::company(engine::Database &db) const
{
    // The company as the windows that edit it would take it.
    const core::CompanyData c = core::ReadCompanyData(db);
    if (const QString refusal = core::CompanyDataRefusal(c); !refusal.isEmpty())
        return {QStringLiteral("the company record (%1, VAT number \"%2\", fiscal code \"%3\") is refused: %4")
                    .arg(c.name, c.vatNumber, c.fiscalCode, refusal)};
    return {};
}

} // namespace testsupport
