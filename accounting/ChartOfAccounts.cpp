/*
 * Reads and changes the chart of accounts in PDC through Books, using the three levels conto,
 * sottoconto and partitario keyed by CSP. The queries list one level at a time, search codes and
 * descriptions, and find a key exactly or else ignoring case. takesPostings and postingAccount
 * decide whether an account may be posted to. useOf looks through registrations, the configured
 * accounts, the customer, article, bank, document-type and causal tables, and unregistered
 * document lines, and returns the first refusal text it meets. remove and rename call it inside
 * their own change and roll back when refused. print lays out all() in tree order.
 */
#include "accounting/ChartOfAccounts.h"

#include "accounting/AccountKey.h"
#include "accounting/PostingAccounts.h"
#include "accounting/RegistrationService.h"
#include "accounting/TextReport.h"
#include "core/ChartAccount.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/SqlStatement.h"
#include "engine/TableStore.h"

namespace accounting {

using engine::SqlStatement;

int Account::level() const
{
    // The level is the deepest part that is not blank; a part holding only spaces counts as
    // absent.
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

// Missing fields give null strings.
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
    // Only top-level rows are listed: CONTO set, SOTTOCONTO and PARTITARIO null. A blank but
    // non-null sottoconto is not matched here.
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
    // A blank key returns with no query.
    if (key.isEmpty())
        return std::nullopt;
    SqlStatement exact(QStringLiteral("SELECT * FROM PDC WHERE CSP = "));
    exact.value(key);
    QList<Row> found = m_books.select(exact);
    // The case-insensitive lookup runs only when the exact one finds nothing. Ordering by CSP
    // means that, when several keys differ only in case, the lowest is always the one returned.
    if (found.isEmpty()) {
        SqlStatement anyCase(QStringLiteral("SELECT * FROM PDC WHERE UPPER(CSP) = "));
        anyCase.value(key.toUpper()).line(QStringLiteral("ORDER BY CSP"));
        found = m_books.select(anyCase);
    }
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

bool ChartOfAccounts::takesPostings(const Row &account)
{
    const QString conto = rowText(account, QStringLiteral("CONTO")), sottoconto = rowText(account, QStringLiteral("SOTTOCONTO"));
    const QString partitario = rowText(account, QStringLiteral("PARTITARIO"));
    bool ledgers = false;
    // Only a sottoconto without a partitario needs to know whether non-blank partitari exist below
    // it; every other level passes false.
    if (partitario.trimmed().isEmpty() && !sottoconto.trimmed().isEmpty()) {
        SqlStatement st(QStringLiteral("SELECT COUNT(*) FROM PDC WHERE CONTO = "));
        // The raw values are used so the comparison sees the stored types.
        st.value(rowValue(account, QStringLiteral("CONTO"))).add(QStringLiteral(" AND SOTTOCONTO = "));
        st.value(rowValue(account, QStringLiteral("SOTTOCONTO")));
        st.add(QStringLiteral(" AND PARTITARIO IS NOT NULL AND TRIM(PARTITARIO) <> ''"));
        ledgers = m_books.scalar(st).toInt() > 0;
    }
    return core::ChartAccount::TakesPostings(conto, sottoconto, partitario, ledgers);
}

std::optional<Row> ChartOfAccounts::postingAccount(const QString &csp, const QString &field, QString *refusal)
{
    const std::optional<Row> row = accountRow(csp);
    // An account is returned only when it exists and takes postings.
    if (row && takesPostings(*row))
        return row;
    // An existing account that may not be posted to gets NotPostingRefusal, told whether its
    // sottoconto is blank. A missing one gets Refusal with the key as typed.
    if (refusal)
        *refusal = row ? core::ChartAccount::NotPostingRefusal(field, rowText(*row, QStringLiteral("CSP")),
                                                               rowText(*row, QStringLiteral("SOTTOCONTO")).trimmed().isEmpty())
                       : core::ChartAccount::Refusal(field, csp);
    return std::nullopt;
}

QList<Account> ChartOfAccounts::all()
{
    QList<Account> out;
    // Patrimoniale conti come first, then economico; each conto is followed by its sottoconti,
    // each with its partitari. Conti with any other CEPP are not listed.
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
    // Registrations posted to the account or to any account below it count.
    AccountKey::AddUnderCondition(st, QStringLiteral("CONTOSOTTOCONTO"), account.csp());
    return m_books.scalar(st).toInt() > 0;
}

QString ChartOfAccounts::useOf(const Account &account, const PostingAccounts *conti)
{
    // Use in registrations is checked first and gives the fixed message.
    if (isUsed(account))
        return UsedMessage();
    const QString key = account.csp().trimmed();
    const QString upper = key.toUpper();
    const auto refused = [](const QString &used, const QString &where) {
        return QStringLiteral("Impossibile: il conto %1 è indicato %2.").arg(used, where);
    };
    if (conti) {
        // A configured account equal to this one, or lying below it, blocks it; the refusal names
        // the configuration caption.
        for (const PostingAccounts::KeyInfo &info : PostingAccounts::Layout()) {
            const QString configured = conti->account(QString::fromLatin1(info.key)).trimmed();
            if (AccountKey::IsUnder(configured.toUpper(), upper))
                return refused(configured, QStringLiteral("nella configurazione dei CONTI come «%1»")
                                               .arg(QString::fromLatin1(info.caption)));
        }
    }
    // The first row of a table whose column holds the account or one below it.
    const auto first = [&](const QString &select, const QString &column, const QString &tail = {}) {
        SqlStatement st(select);
        AccountKey::AddUnderCondition(st, QStringLiteral("UPPER(TRIM(") + column + QStringLiteral("))"), upper);
        st.add(tail);
        return m_books.select(st).value(0);
    };
    const auto text = [](const Row &r, const char *field) { return rowText(r, QString::fromLatin1(field)).trimmed(); };
    // Customer cards are checked twice, first on CONTO (counterpart), then on CSP; the matching
    // value is read back as USED.
    for (const auto &[column, caption] : {std::pair{"CONTO", "Contropartita"}, std::pair{"CSP", "Sottoconto contabile"}}) {
        const Row card = first(QStringLiteral("SELECT CODICE, RAGIONE, TIPO, ") + QString::fromLatin1(column)
                                   + QStringLiteral(" AS USED FROM CLI00 WHERE "),
                               QString::fromLatin1(column), QStringLiteral(" ORDER BY CODICE"));
        if (!card.isEmpty())
            return refused(text(card, "USED"),
                           QStringLiteral("nell'anagrafica del %1 %2 (%3), campo «%4»")
                               .arg(text(card, "TIPO") == QLatin1String("F") ? QStringLiteral("fornitore")
                                                                             : QStringLiteral("cliente"),
                                    text(card, "CODICE"), text(card, "RAGIONE"), QString::fromLatin1(caption)));
    }
    if (const Row article = first(QStringLiteral("SELECT CODICE, DESCRIZION, CSP FROM LISTINO WHERE "), QStringLiteral("CSP"),
                                  QStringLiteral(" ORDER BY CODICE"));
        !article.isEmpty())
        return refused(text(article, "CSP"), QStringLiteral("nella scheda dell'articolo %1 (%2)")
                                                 .arg(text(article, "CODICE"), text(article, "DESCRIZION")));
    if (const Row bank = first(QStringLiteral("SELECT CODBANCA, DESCRIZION, CSP FROM BANCA WHERE "), QStringLiteral("CSP"),
                               QStringLiteral(" ORDER BY CODBANCA"));
        !bank.isEmpty())
        return refused(text(bank, "CSP"), QStringLiteral("nella scheda della banca %1 (%2)")
                                              .arg(text(bank, "CODBANCA"), text(bank, "DESCRIZION")));
    if (const Row type = first(QStringLiteral("SELECT DOC, DESCRIZION, CSP FROM DOC00 WHERE "), QStringLiteral("CSP"),
                               QStringLiteral(" ORDER BY DOC"));
        !type.isEmpty())
        return refused(text(type, "CSP"), QStringLiteral("nel tipo documento %1 (%2)")
                                              .arg(text(type, "DOC"), text(type, "DESCRIZION")));
    // Causal schemes are checked on the debit side, then on the credit side.
    for (const char *side : {"DARE", "AVERE"}) {
        const Row causal = first(QStringLiteral("SELECT CAUSALE, ") + QString::fromLatin1(side)
                                     + QStringLiteral(" AS USED FROM CAUSALE WHERE "),
                                 QString::fromLatin1(side), QStringLiteral(" ORDER BY CAUSALE"));
        if (!causal.isEmpty())
            return refused(text(causal, "USED"), QStringLiteral("nello schema della causale %1").arg(text(causal, "CAUSALE")));
    }
    // A line of a document the import will register: its type has an
    // accounting causal and no registration holds the document yet (one
    // naming another document of the same identity holds that one alone).
    const bool referenced = m_books.isRemote()
                            || m_books.database().tables().hasField(QStringLiteral("Registrazioni.DB"),
                                                                    RegistrationService::DocumentField());
    // A line blocks the account when its document type has a non-blank accounting causal and no
    // registration's CODICEINT equals year, type and number joined. The ordering makes the refusal
    // name the earliest such document.
    const Row line = first(QStringLiteral("SELECT T.TIPODOC, T.NUMDOC, T.DATA, D.CSP FROM DOCD00 D "
                                          "JOIN DOCT00 T ON T.NUMERO = D.NUMERO "
                                          "JOIN DOC00 B ON B.DOC = T.TIPODOC "
                                          "WHERE B.CAUS_CONT IS NOT NULL AND TRIM(B.CAUS_CONT) <> '' "
                                          "AND NOT EXISTS (SELECT 1 FROM REGISTRAZIONI R WHERE R.CODICEINT = "
                                          "T.ANNO || T.TIPODOC || T.NUMDOC")
                               + (referenced ? QStringLiteral(" AND (R.NUMERODOC IS NULL OR R.NUMERODOC = T.NUMERO)") : QString())
                               + QStringLiteral(") AND "),
                           QStringLiteral("D.CSP"), QStringLiteral(" ORDER BY T.DATA, T.TIPODOC, T.NUMDOC"));
    if (!line.isEmpty())
        return refused(text(line, "CSP"), QStringLiteral("su una riga del documento %1 %2 del %3, non ancora registrato")
                                              .arg(text(line, "TIPODOC"), text(line, "NUMDOC"),
                                                   rowDate(line, QStringLiteral("DATA")).toString(QStringLiteral("dd/MM/yyyy"))));
    // An empty text means the account may be changed.
    return {};
}

namespace {

// The rows of an account and everything below it.
void addPathCondition(SqlStatement &st, const Account &a)
{
    // Equality on the account's own parts, so a conto covers all its sottoconti and partitari, and
    // a sottoconto covers its partitari.
    st.add(QStringLiteral("CONTO = ")).value(a.conto);
    if (a.level() >= 2)
        st.add(QStringLiteral(" AND SOTTOCONTO = ")).value(a.sottoconto);
    if (a.level() >= 3)
        st.add(QStringLiteral(" AND PARTITARIO = ")).value(a.partitario);
}

} // namespace

bool ChartOfAccounts::remove(const Account &account, QString *error, const PostingAccounts *conti)
{
    // The check and the delete share one change; a refusal rolls back before returning.
    m_books.begin();
    try {
        // useOf looks at the account and everything below it, the same rows the delete removes.
        if (const QString used = useOf(account, conti); !used.isEmpty()) {
            m_books.rollback();
            if (error)
                *error = used;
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

bool ChartOfAccounts::rename(const Account &account, const QString &newCode, QString *error, const PostingAccounts *conti)
{
    const QString code = newCode.trimmed();
    // Partitari cannot be renamed, and a blank code is refused without setting an error text.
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
        // find also falls back to ignoring case, so a code that differs only in case is refused as
        // well.
        if (find(renamed.csp()))
            return refuse(account.level() == 1 ? QStringLiteral("Codice conto già esistente.")
                                                : QStringLiteral("Codice sottoconto già esistente."));
        if (const QString used = useOf(account, conti); !used.isEmpty())
            return refuse(used);
        // The rows below follow their conto or sottoconto.
        SqlStatement sel(QStringLiteral("SELECT * FROM PDC WHERE "));
        addPathCondition(sel, account);
        // All the affected rows are read before any update. Each row keeps its other parts and
        // gets the new code in both its column and its CSP.
        const QList<Account> rows = select(sel);
        for (const Account &r : rows) {
            Account moved = r;
            (account.level() == 1 ? moved.conto : moved.sottoconto) = code;
            SqlStatement up(QStringLiteral("UPDATE PDC SET "));
            up.add(account.level() == 1 ? QStringLiteral("CONTO = ") : QStringLiteral("SOTTOCONTO = ")).value(code);
            up.add(QStringLiteral(", CSP = ")).value(moved.csp());
            // Each row is matched by the CSP built from its old parts.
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
    // Conto and sottoconto are padded to four characters; the partitario is shown as it is.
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
        // The title is centred across the full width, and the page number overlays its right end.
        report.AddLine(OverlayRight(CenterText(title, TextReport::Width), QStringLiteral("Pag. ") + QString::number(report.PageNumber)));
        report.AddLine(QString());
        report.AddLine(core::PadRight(QStringLiteral("Codice"), 30) + core::PadRight(QStringLiteral("Descrizione"), 80)
                       + QStringLiteral("Tipo"));
        report.AddLine(RepeatString(QStringLiteral("-"), TextReport::Width));
    };
    report.BeginReport();
    heading();
    for (const Account &a : rows) {
        // Two spaces per level below the first, so a partitario is indented four.
        const int indent = (a.level() - 1) * 2;
        QString kind;
        // Only conti show a type: "E" reads Economico, anything else Patrimoniale.
        if (a.level() == 1)
            kind = a.cepp == QLatin1String("E") ? QStringLiteral("Economico") : QStringLiteral("Patrimoniale");
        report.AddLine(core::PadRight(Spaces(indent) + a.csp(), 30) + core::PadRight(Spaces(indent) + a.descr, 80)
                       + kind);
        // The page break comes after the line, and the heading is repeated on the new page.
        if (report.PageFull()) {
            report.NewPage();
            heading();
        }
    }
    report.EndReport();
}

} // namespace accounting
