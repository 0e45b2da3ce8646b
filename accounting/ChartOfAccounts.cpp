#include "accounting/ChartOfAccounts.h"

#include "accounting/AccountKey.h"
#include "accounting/TextReport.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"

namespace accounting {

using engine::SqlStatement;

int Account::level() const
{
    if (!partitario.trimmed().isEmpty())
        return 3;
    if (!sottoconto.trimmed().isEmpty())
        return 2;
    return 1;
}

QString Account::csp() const
{
    return AccountKey::Make(conto, sottoconto, partitario);
}

Account Account::fromRow(const Row &row)
{
    Account a;
    a.conto = rowText(row, QStringLiteral("CONTO"));
    a.sottoconto = rowText(row, QStringLiteral("SOTTOCONTO"));
    a.partitario = rowText(row, QStringLiteral("PARTITARIO"));
    a.descr = rowText(row, QStringLiteral("DESCR"));
    a.cepp = rowText(row, QStringLiteral("CEPP"));
    a.eccedenza = rowText(row, QStringLiteral("ECCEDENZA"));
    a.partitaIva = rowText(row, QStringLiteral("PARTITAIVA"));
    a.codiceFiscale = rowText(row, QStringLiteral("CODICEFISCALE"));
    return a;
}

const QString &ChartOfAccounts::UsedMessage()
{
    static const QString text = QStringLiteral("Impossibile: il conto è usato nelle registrazioni.");
    return text;
}

QList<Account> ChartOfAccounts::select(const SqlStatement &st)
{
    QList<Account> out;
    for (const Row &r : m_books.select(st))
        out << Account::fromRow(r);
    return out;
}

QList<Account> ChartOfAccounts::conti(const QString &cepp)
{
    SqlStatement st(QStringLiteral("SELECT * FROM PDC "));
    st.line(QStringLiteral("WHERE CEPP = ")).value(cepp);
    st.add(QStringLiteral(" AND CONTO IS NOT NULL AND SOTTOCONTO IS NULL AND PARTITARIO IS NULL"));
    st.line(QStringLiteral("ORDER BY CONTO"));
    return select(st);
}

QList<Account> ChartOfAccounts::sottoconti(const QString &conto)
{
    SqlStatement st(QStringLiteral("SELECT * FROM PDC "));
    st.line(QStringLiteral("WHERE CONTO = ")).value(conto);
    st.add(QStringLiteral(" AND SOTTOCONTO IS NOT NULL AND PARTITARIO IS NULL"));
    st.line(QStringLiteral("ORDER BY SOTTOCONTO"));
    return select(st);
}

QList<Account> ChartOfAccounts::partitari(const QString &conto, const QString &sottoconto)
{
    SqlStatement st(QStringLiteral("SELECT * FROM PDC "));
    st.line(QStringLiteral("WHERE CONTO = ")).value(conto).add(QStringLiteral(" AND SOTTOCONTO = ")).value(sottoconto);
    st.add(QStringLiteral(" AND PARTITARIO IS NOT NULL"));
    st.line(QStringLiteral("ORDER BY PARTITARIO"));
    return select(st);
}

QList<Account> ChartOfAccounts::search(const QString &text)
{
    // Upper-cased on both sides: the search box upper-cases what is typed,
    // while titles of sottoconti and partitari keep their case.
    const QString pattern = QLatin1Char('%') + text.trimmed().toUpper() + QLatin1Char('%');
    SqlStatement st(QStringLiteral("SELECT * FROM PDC "));
    st.line(QStringLiteral("WHERE UPPER(CSP) LIKE ")).value(pattern).add(QStringLiteral(" OR UPPER(DESCR) LIKE ")).value(pattern);
    st.line(QStringLiteral("ORDER BY CSP"));
    return select(st);
}

std::optional<Account> ChartOfAccounts::find(const QString &csp)
{
    const std::optional<Row> row = accountRow(csp);
    if (!row)
        return std::nullopt;
    return Account::fromRow(*row);
}

std::optional<Row> ChartOfAccounts::accountRow(const QString &csp)
{
    const QString key = csp.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    SqlStatement exact(QStringLiteral("SELECT * FROM PDC WHERE CSP = "));
    exact.value(key);
    QList<Row> found = m_books.select(exact);
    if (found.isEmpty()) {
        SqlStatement anyCase(QStringLiteral("SELECT * FROM PDC WHERE UPPER(CSP) = "));
        anyCase.value(key.toUpper()).line(QStringLiteral("ORDER BY CSP"));
        found = m_books.select(anyCase);
    }
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<Account> ChartOfAccounts::all()
{
    QList<Account> out;
    for (const QString &kind : {QStringLiteral("P"), QStringLiteral("E")}) {
        for (const Account &c : conti(kind)) {
            out << c;
            for (const Account &s : sottoconti(c.conto)) {
                out << s;
                out << partitari(s.conto, s.sottoconto);
            }
        }
    }
    return out;
}

bool ChartOfAccounts::isUsed(const Account &account)
{
    SqlStatement st(QStringLiteral("SELECT COUNT(*) FROM REGISTRAZIONI WHERE "));
    AccountKey::AddUnderCondition(st, QStringLiteral("CONTOSOTTOCONTO"), account.csp());
    return m_books.scalar(st).toInt() > 0;
}

namespace {

// The rows of an account and everything below it.
void addPathCondition(SqlStatement &st, const Account &a)
{
    st.add(QStringLiteral("CONTO = ")).value(a.conto);
    if (a.level() >= 2)
        st.add(QStringLiteral(" AND SOTTOCONTO = ")).value(a.sottoconto);
    if (a.level() >= 3)
        st.add(QStringLiteral(" AND PARTITARIO = ")).value(a.partitario);
}

} // namespace

bool ChartOfAccounts::remove(const Account &account, QString *error)
{
    m_books.begin();
    try {
        if (isUsed(account)) {
            m_books.rollback();
            if (error)
                *error = UsedMessage();
            return false;
        }
        SqlStatement del(QStringLiteral("DELETE FROM PDC "));
        del.line(QStringLiteral("WHERE "));
        addPathCondition(del, account);
        m_books.exec(del);
        m_books.commit();
    } catch (...) {
        m_books.rollback();
        throw;
    }
    return true;
}

bool ChartOfAccounts::rename(const Account &account, const QString &newCode, QString *error)
{
    const QString code = newCode.trimmed();
    if (account.level() == 3 || code.isEmpty())
        return false;
    Account renamed = account;
    (account.level() == 1 ? renamed.conto : renamed.sottoconto) = code;
    m_books.begin();
    try {
        auto refuse = [&](const QString &text) {
            m_books.rollback();
            if (error)
                *error = text;
            return false;
        };
        if (find(renamed.csp()))
            return refuse(account.level() == 1 ? QStringLiteral("Codice conto già esistente.")
                                                : QStringLiteral("Codice sottoconto già esistente."));
        if (isUsed(account))
            return refuse(UsedMessage());
        // The rows below follow their conto or sottoconto.
        SqlStatement sel(QStringLiteral("SELECT * FROM PDC WHERE "));
        addPathCondition(sel, account);
        const QList<Account> rows = select(sel);
        for (const Account &r : rows) {
            Account moved = r;
            (account.level() == 1 ? moved.conto : moved.sottoconto) = code;
            SqlStatement up(QStringLiteral("UPDATE PDC SET "));
            up.add(account.level() == 1 ? QStringLiteral("CONTO = ") : QStringLiteral("SOTTOCONTO = ")).value(code);
            up.add(QStringLiteral(", CSP = ")).value(moved.csp());
            up.line(QStringLiteral("WHERE CSP = ")).value(r.csp());
            m_books.exec(up);
        }
        m_books.commit();
    } catch (...) {
        m_books.rollback();
        throw;
    }
    return true;
}

QString ChartOfAccounts::nodeText(const Account &a)
{
    QString codes = core::PadLeft(a.conto, 4);
    if (a.level() >= 2)
        codes += QLatin1Char('-') + core::PadLeft(a.sottoconto, 4);
    if (a.level() >= 3)
        codes += QLatin1Char('-') + a.partitario;
    return QLatin1Char('[') + codes + QStringLiteral("] ") + a.descr;
}

void ChartOfAccounts::print(TextReport &report, const QString &title)
{
    const QList<Account> rows = all();
    auto heading = [&]() {
        report.PrintHeading();
        report.AddLine(OverlayRight(CenterText(title, TextReport::Width), QStringLiteral("Pag. ") + QString::number(report.PageNumber)));
        report.AddLine(QString());
        report.AddLine(core::PadRight(QStringLiteral("Codice"), 30) + core::PadRight(QStringLiteral("Descrizione"), 80)
                       + QStringLiteral("Tipo"));
        report.AddLine(RepeatString(QStringLiteral("-"), TextReport::Width));
    };
    report.BeginReport();
    heading();
    for (const Account &a : rows) {
        const int indent = (a.level() - 1) * 2;
        QString kind;
        if (a.level() == 1)
            kind = a.cepp == QLatin1String("E") ? QStringLiteral("Economico") : QStringLiteral("Patrimoniale");
        report.AddLine(core::PadRight(Spaces(indent) + a.csp(), 30) + core::PadRight(Spaces(indent) + a.descr, 80)
                       + kind);
        if (report.PageFull()) {
            report.NewPage();
            heading();
        }
    }
    report.EndReport();
}

} // namespace accounting
