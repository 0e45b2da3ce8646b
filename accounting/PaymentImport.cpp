/*
 * Reads the main program's unregistered payments of due dates and its RiBa batches, turns a
 * selection of payments or one batch into the lines of a double-entry registration, saves it
 * through RegistrationService and writes the registration's number and year back into the
 * PAGRISC.DB or RIBAT.DB rows. LoadPayments and LoadBatches build the Payment and Batch lists the
 * user picks from. PaymentLines and BatchLines only build lines. RegisterPayments and
 * RegisterBatch check the rows' state, create the parties' sub-accounts through accountLines, then
 * save and mark the rows inside one transaction that any exception rolls back. FirstRowByCode
 * caches master-row lookups by code for the loaders and line builders.
 */
#include "accounting/PaymentImport.h"

#include "accounting/ChartOfAccounts.h"
#include "accounting/DocumentImport.h"
#include "accounting/YearEnd.h"
#include "core/Rounding.h"
#include "engine/SqlStatement.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <cmath>

namespace accounting::PaymentImport {

using engine::SqlStatement;

// Used for each payment's importoReg and for the bank sums in paymentLines, so the bank sums are
// compared with zero at cent precision.
double RoundCents(double amount)
{
    return core::RoundTo(amount, 2, core::RoundRule::HalfAway);
}

// A withholding payment (ifRit) shows a fixed text instead of its document type's description,
// which matches the Ritenuta_Da_Versare line that paymentLines books it on.
QString Payment::shownDescription() const
{
    return ifRit ? QStringLiteral("Ritenuta d'acconto da versare") : descrizion;
}

namespace {

// The causals whose payments are registered here.
const QString kPaymentCausals = QStringLiteral("('01', '03', '04', '05', '06')");

// The first row of a master table under a code, read once per code. Customer,
// bank and document-type codes are not unique in their tables (older or
// imported data may hold one twice): looked up apart from the receipts'
// query, each receipt stays one row, and so one line, whatever they hold.
class FirstRowByCode {
public:
    // `select` ends where the code's value goes ("... where CODICE = ").
    FirstRowByCode(Books &books, QString select, QString after = {})
        : m_books(books), m_select(std::move(select)), m_after(std::move(after))
    {
    }
    // Returns the cached row when the code was asked before, including an empty Row cached when
    // nothing was found, so each distinct code costs at most one query per instance. Otherwise it
    // binds the code after m_select, appends m_after and keeps only the first row; value(0) gives
    // an empty Row when the query returns none.
    Row of(const QString &code)
    {
        const auto it = m_rows.constFind(code);
        if (it != m_rows.constEnd())
            return *it;
        SqlStatement st(m_select);
        // The code is bound as a value, not pasted into the text. The fixed tail then follows,
        // such as the causal filter for document types, so a code the tail filters out reads as
        // not found.
        st.value(code).add(m_after);
        const Row row = m_books.select(st).value(0);
        m_rows.insert(code, row);
        return row;
    }

private:
    // Referenced, not owned: the Books must outlive the lookup. Here every instance lives inside
    // one function call.
    Books &m_books;
    QString m_select, m_after;
    // Keyed by the code exactly as passed, untrimmed, so codes that differ only by padding are
    // queried and cached separately.
    QHash<QString, Row> m_rows;
};

} // namespace

QList<Payment> LoadPayments(Books &books, int year)
{
    // Only the payment and its due date are read together; customers, banks
    // and document types are looked up by code, so that a payment without its
    // row is still listed (on the posting and cash accounts) and one held
    // twice in them is listed once.
    SqlStatement st(QStringLiteral("select P.CHIAVE, P.RIFSCADENZ, P.NRIGA, P.DATAPAGRIS, P.IMPORTO, P.PRP, P.CCINTERESS, "
                                   "P.NREG, P.IMP_RIT, S.DATA, S.NUMERO, S.RIFSOGG, S.CLIENTE, S.TIPODOC, S.CODDOC, S.STATOPAG, "
                                   "S.IFRIT, S.PAGCONRIBA, S.TIPOSCAD "));
    // An inner join: a payment whose RIFSCADENZ matches no due date is not listed.
    st.line(QStringLiteral("from PAGRISC.DB P join SCADENZE.DB S on P.RIFSCADENZ = S.CHIAVE "));
    // A due date that others were merged into has no document type when
    // theirs differ: it is booked on its customer or supplier all the same.
    st.line(QStringLiteral("where (S.TIPODOC in (select DOC from DOC00 where CAUS_CONT in ") + kPaymentCausals
            + QStringLiteral(") or ((S.TIPODOC is null or S.TIPODOC = '') and S.CHIAVE in "
                             "(select CHIAVEACC from SCADENZE.DB where CHIAVEACC is not null))) "));
    // Both bounds are inclusive, so `year` covers 1 January through 31 December of that year.
    st.line(QStringLiteral("and P.DATAPAGRIS >= ")).value(QDate(year, 1, 1)).add(QStringLiteral(" and P.DATAPAGRIS <= ")).value(QDate(year, 12, 31));
    // Keeps only payments still to register. The never-register mark (-1) and any registration
    // number are left out.
    st.line(QStringLiteral("and (P.NREG is null or P.NREG = 0) "));
    // CHIAVE breaks ties between payments with the same date and line, so the list order is the
    // same on every load.
    st.line(QStringLiteral("order by P.DATAPAGRIS, P.NRIGA, P.CHIAVE"));
    FirstRowByCode types(books, QStringLiteral("select DESCRIZION, CAUS_CONT from DOC00 where DOC = "),
                         QStringLiteral(" and CAUS_CONT in ") + kPaymentCausals);
    // The same per-code lookups serve every row of the loop, so a customer or bank shared by many
    // payments is queried once.
    FirstRowByCode customers(books, QStringLiteral("select CONTO from CLI00 where CODICE = "));
    FirstRowByCode banks(books, QStringLiteral("select CSP from BANCA where CODBANCA = "));
    // The date of a due date's document, by the document's number (NUMERO).
    QHash<qint64, QDate> documentDates;
    // NUMERO is read as a double and rounded to the nearest integer, so 1234.0 becomes 1234. Null
    // or 0 means no document and gives an invalid QDate. When several DOCT00 rows share the
    // number, ordering by DATA makes the earliest date win. Every result, including an invalid
    // date, is cached by number.
    const auto documentDate = [&](const QVariant &numero) {
        const qint64 n = numero.isNull() ? 0 : qint64(std::llround(numero.toDouble()));
        if (n == 0)
            return QDate();
        const auto it = documentDates.constFind(n);
        if (it != documentDates.constEnd())
            return *it;
        SqlStatement doc(QStringLiteral("select DATA from DOCT00 where NUMERO = "));
        doc.value(n).add(QStringLiteral(" order by DATA"));
        const QDate d = rowDate(books.select(doc).value(0), QStringLiteral("DATA"));
        documentDates.insert(n, d);
        return d;
    };
    // Receipts waiting for a RiBa batch or in one are booked with their batch;
    // every other is booked here, whatever its kind text says, and so is one
    // paid before any batch took it (it can no longer join one).
    QSet<QString> batchCodes;
    // Batch codes are read once per load and trimmed, and isBatchCode trims its argument too, so
    // padding on either side does not prevent a match.
    for (const Row &b : books.select(SqlStatement(QStringLiteral("select CODICEUNIC from RIBAT.DB"))))
        batchCodes.insert(rowText(b, QStringLiteral("CODICEUNIC")).trimmed());
    const auto isBatchCode = [&batchCodes](const QString &code) { return batchCodes.contains(code.trimmed()); };
    QList<Payment> out;
    for (const Row &r : books.select(st)) {
        // The row is a payment of its due date: with an amount, or by its
        // state, a receipt still marked as waiting is paid before any batch.
        const bool paid = core::IsPaidAtAll(rowText(r, QStringLiteral("STATOPAG")), rowNumber(r, QStringLiteral("IMPORTO")));
        // A row that RibaStandingOf classes as RiBa is skipped, because LoadBatches and
        // RegisterBatch book it with its batch. The choice rests on the row's batch code, its kind
        // and whether it counts as paid.
        if (core::IsRiba(core::RibaStandingOf(rowText(r, QStringLiteral("PAGCONRIBA")),
                                              rowText(r, QStringLiteral("TIPOSCAD")), paid, isBatchCode)))
            continue;
        Payment p;
        p.chiave = rowText(r, QStringLiteral("CHIAVE"));
        p.rifScadenz = rowText(r, QStringLiteral("RIFSCADENZ"));
        p.nRiga = rowNumber(r, QStringLiteral("NRIGA"));
        p.dataPagRis = rowDate(r, QStringLiteral("DATAPAGRIS"));
        p.prp = rowText(r, QStringLiteral("PRP"));
        p.importo = rowNumber(r, QStringLiteral("IMPORTO"));
        p.ccInteress = rowText(r, QStringLiteral("CCINTERESS")).trimmed();
        // The query keeps only null or zero NREG, so this is the to-register state.
        // RegisterPayments or NeverRegisterPayments later set it.
        p.nReg = int(rowWhole(r, QStringLiteral("NREG")));
        p.impRit = rowNumber(r, QStringLiteral("IMP_RIT"));
        p.data = rowDate(r, QStringLiteral("DATA"));
        // The registration names the document by its own date, not the due date's.
        p.docDate = documentDate(rowValue(r, QStringLiteral("NUMERO")));
        // Falls back to the due date's own date when the document number is missing or has no
        // DOCT00 row.
        if (!p.docDate.isValid())
            p.docDate = p.data;
        p.rifSogg = rowText(r, QStringLiteral("RIFSOGG")).trimmed();
        p.cliente = rowText(r, QStringLiteral("CLIENTE")).trimmed();
        p.tipoDoc = rowText(r, QStringLiteral("TIPODOC"));
        p.codDoc = rowText(r, QStringLiteral("CODDOC"));
        p.statoPag = rowText(r, QStringLiteral("STATOPAG"));
        p.ifRit = rowFlag(r, QStringLiteral("IFRIT"));
        // Because the lookup repeats the causal filter, the row chosen for a type held twice in
        // DOC00 with different causals is one whose causal registers payments.
        const Row type = types.of(p.tipoDoc);
        p.descrizion = rowText(type, QStringLiteral("DESCRIZION")).trimmed();
        p.causCont = rowText(type, QStringLiteral("CAUS_CONT")).trimmed();
        // A merged due date without a document: collected from a customer
        // as an invoice's, or paid to a supplier as a purchase invoice's.
        if (p.tipoDoc.trimmed().isEmpty()) {
            // Any TIPOSCAD other than "P" after trimming, empty included, counts as a collection
            // and takes causal 01, which paymentLines books on Crediti_Clienti. "P" takes 03:
            // Debiti_Fornitori with the withholding added.
            const bool collected = rowText(r, QStringLiteral("TIPOSCAD")).trimmed() != QLatin1String("P");
            p.causCont = collected ? QStringLiteral("01") : QStringLiteral("03");
            p.descrizion = QStringLiteral("Scadenze accorpate");
        }
        // The customer is looked up by the untrimmed RIFSOGG, while p.rifSogg is stored trimmed.
        // With no CLI00 row, cliConto stays empty and paymentLines passes it empty to partyAccount
        // together with rifSogg.
        p.cliConto = rowText(customers.of(rowText(r, QStringLiteral("RIFSOGG"))), QStringLiteral("CONTO")).trimmed();
        // The bank is looked up only when CCINTERESS is not null. Otherwise bancaCsp stays empty,
        // and paymentLines falls back to Banca_Default or Cassa.
        if (!rowValue(r, QStringLiteral("CCINTERESS")).isNull())
            p.bancaCsp = rowText(banks.of(rowText(r, QStringLiteral("CCINTERESS"))), QStringLiteral("CSP")).trimmed();
        // A loaded row takes its date and amount from the payment.
        p.dataReg = p.dataPagRis;
        // The amount is stored without its sign, so importo -12.5 gives importoReg 12.5.
        // paymentLines reads the sign of importo again to choose the sides.
        p.importoReg = RoundCents(std::fabs(p.importo));
        out << p;
    }
    return out;
}

// The checks run in a fixed order: a selection with both never-register and registered payments
// reports the never-register one. An empty selection passes, because the third loop never runs and
// first() is never reached.
QString CheckPayments(const QList<Payment> &selected)
{
    for (const Payment &p : selected)
        if (p.nReg < 0)
            return QStringLiteral("Esistono dei pagamenti da non registrare mai nella selezione.");
    for (const Payment &p : selected)
        if (p.nReg > 0)
            return QStringLiteral("Esistono dei pagamenti già registrati nella selezione.");
    // Every date is compared with the first payment's, because the whole selection becomes one
    // registration with one date.
    for (const Payment &p : selected)
        if (p.dataReg != selected.first().dataReg)
            return QStringLiteral("Esistono dei pagamenti con data registrazione diversa nella selezione.");
    return {};
}

namespace {

// Builds one line as a Row keyed by column name. The amount goes into DARE or AVERE, never both.
// CAUSALE, LIBROIVA, FATTURA and VALUTA get fixed defaults that callers may overwrite, as
// batchLines does for VALUTA and DFATT.
Row line(const QString &csp, const QString &descr, bool dare, double amount, const QDate &dFatt, const QString &nFatt)
{
    Row l;
    l.insert(QStringLiteral("CONTOSOTTOCONTO"), csp);
    l.insert(QStringLiteral("DESCRIZIONE"), descr);
    l.insert(dare ? QStringLiteral("DARE") : QStringLiteral("AVERE"), amount);
    l.insert(QStringLiteral("DFATT"), dFatt);
    l.insert(QStringLiteral("NFATT"), nFatt);
    l.insert(QStringLiteral("CAUSALE"), 0);
    l.insert(QStringLiteral("LIBROIVA"), 0);
    l.insert(QStringLiteral("FATTURA"), false);
    l.insert(QStringLiteral("VALUTA"), QStringLiteral("EUR"));
    return l;
}

// Writes NRIGA from 1 in list order, overwriting any earlier value. The callers run it only after
// the last line has been appended.
void number(QList<Row> &lines)
{
    int n = 0;
    for (Row &l : lines)
        l.insert(QStringLiteral("NRIGA"), ++n);
}

// Whom a line is booked on: a customer or a supplier by its code and name;
// none for the bank, cash, bills and withholding lines.
struct Party {
    // An empty code marks a line with no party. accountLines then creates no sub-account for it
    // and words its errors about the account configuration.
    QString code, name;
    // Chooses between CreateSubAccounts for customers and for suppliers, and between "il cliente"
    // and "il fornitore" in the message.
    bool customer = true;
};

// Every line on an account of the chart. The customers and suppliers the
// lines are booked on get their sub-account first, as the document import
// gives it; a line whose account is still not in the chart refuses the
// whole registration, naming whom or what it is booked on. `what` says what
// was not registered.
void accountLines(Books &books, const PostingAccounts &conti, const QList<Row> &lines, const QList<Party> &owners,
                  const QString &what)
{
    // Collects the distinct non-empty codes on each side, so each sub-account is asked for once,
    // before any line is checked.
    QStringList customers, suppliers;
    for (const Party &o : owners)
        if (!o.code.isEmpty())
            (o.customer ? customers : suppliers) << o.code;
    customers.removeDuplicates();
    suppliers.removeDuplicates();
    // Runs before any line is checked, so a sub-account created here can be found by the checks
    // below.
    DocumentImport::CreateSubAccounts(books, conti, true, customers);
    DocumentImport::CreateSubAccounts(books, conti, false, suppliers);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString key = rowText(lines[i], QStringLiteral("CONTOSOTTOCONTO")).trimmed();
        ChartOfAccounts chart(books);
        const std::optional<Row> account = chart.accountRow(key);
        // owners.value(i) pairs line i with its party by position. Lines past the end of owners,
        // such as the bank, cash, withholding and bills lines, get a default Party with an empty
        // code.
        const Party owner = owners.value(i);
        if (account && chart.takesPostings(*account))
            continue;
        // The first failing line throws, so the registration is refused as a whole and later lines
        // are not checked. An account that exists but takes no postings is reported with the
        // advice to pick one of its sub-ledgers.
        if (account)
            throw BooksError(QStringLiteral("%1: il conto \"%2\" della riga \"%3\" non accetta registrazioni (un conto, o un "
                                            "sottoconto con partitari).\nIndicare %4 un suo partitario e registrare di nuovo.")
                                 .arg(what, rowText(*account, QStringLiteral("CSP")).trimmed(),
                                      rowText(lines[i], QStringLiteral("DESCRIZIONE")).trimmed(),
                                      owner.code.isEmpty() ? QStringLiteral("nella configurazione dei conti")
                                                           : QStringLiteral("nell'anagrafica di %1").arg(owner.code)));
        // A party whose key is still not in the chart after CreateSubAccounts is reported by code
        // and name, with the advice to add the sub-account or give a VAT number or tax code.
        if (!owner.code.isEmpty())
            throw BooksError(QStringLiteral("%1: %2 %3 (%4) non ha un sottoconto nel piano dei conti (%5).\n"
                                            "Inserire il sottoconto, oppure indicare nell'anagrafica la partita IVA "
                                            "o il codice fiscale, e registrare di nuovo.")
                                 .arg(what, owner.customer ? QStringLiteral("il cliente") : QStringLiteral("il fornitore"),
                                      owner.code, owner.name.trimmed(), key));
        // A line with no party and no chart account points the user to the account configuration.
        throw BooksError(QStringLiteral("%1: il conto \"%2\" della riga \"%3\" non è nel piano dei conti.\n"
                                        "Indicare il conto nella configurazione dei conti e registrare di nuovo.")
                             .arg(what, key, rowText(lines[i], QStringLiteral("DESCRIZIONE")).trimmed()));
    }
}

// Emits one line per payment in selection order, then one bank or cash line per distinct
// ccInteress in QMap key order, then at most one withholding line. owners gets entries only for
// payment lines, matching accountLines's pairing by index. Example: a 100 collection (causal 01)
// and a 40 supplier payment (causal 03) on the same bank give AVERE 100 on the customer, DARE 40
// on the supplier and one Versamento DARE 60.
QList<Row> paymentLines(const QList<Payment> &selected, const PostingAccounts &conti, QList<Party> *owners)
{
    QList<Row> lines;
    if (selected.isEmpty())
        return lines;
    // The bank and withholding lines use the first payment's date. RegisterPayments checks
    // beforehand that every payment shares it.
    const QDate dataReg = selected.first().dataReg;
    QMap<QString, double> banks; // code -> signed sum
    double withholding = 0;
    for (const Payment &p : selected) {
        // A causal that toInt cannot read gives 0, which falls into the default branch and throws.
        const int c = p.causCont.toInt();
        int s = 1;
        QString posting, prefix;
        bool dare = false;
        double amount = p.importoReg;
        switch (c) {
        case 1: case 6:
            posting = QStringLiteral("Crediti_Clienti");
            prefix = QStringLiteral("Risc. fatt. ");
            break;
        case 3:
            s = -1;
            posting = QStringLiteral("Debiti_Fornitori");
            prefix = QStringLiteral("Pag. fatt. ");
            dare = true;
            // The supplier's debt is closed for the gross amount. Example: importoReg 800 with
            // impRit 200 books DARE 1000; the bank line is AVERE 800 and the withholding line
            // AVERE 200, so the registration balances.
            amount = p.importoReg + p.impRit;
            withholding += p.impRit;
            break;
        case 4:
            posting = QStringLiteral("Debiti_Fornitori");
            prefix = QStringLiteral("Risc. NC. ");
            break;
        case 5:
            s = -1;
            posting = QStringLiteral("Crediti_Clienti");
            prefix = QStringLiteral("Pag. NA. ");
            dare = true;
            break;
        default:
            throw BooksError(QStringLiteral("Causale %1 non registrabile.").arg(p.causCont));
        }
        // A collection below zero (an overpayment given back to the
        // customer) moves the money the other way: its lines change sides.
        // Payments out keep the sign-free reading, which older data relies on.
        if (p.importo < 0 && (c == 1 || c == 6 || c == 4)) {
            // Example: a causal 01 collection with importo -50 sets s to -1 and DARE on the
            // customer. The bank sum then drops by 50, and the bank line moves to AVERE.
            s = -s;
            dare = !dare;
        }
        // Keyed by ccInteress as trimmed in LoadPayments. An empty code gathers the payments
        // without a bank, which end up on Cassa.
        banks[p.ccInteress] += p.importoReg * s;
        // The side, customer or supplier, follows the posting account, not the causal alone, so
        // causal 05 uses the customer side and causal 04 the supplier side.
        QString key = conti.partyAccount(posting == QLatin1String("Crediti_Clienti"), p.cliConto, p.rifSogg);
        const QString nFatt = p.codDoc.trimmed();
        QString descr = prefix + p.rifSogg + QStringLiteral(" n. ") + nFatt + QStringLiteral(" del ")
                        + p.docDate.toString(QStringLiteral("dd/MM/yyyy"));
        // A withholding payment replaces the party account and description, and its owner is a
        // default Party, so no sub-account is created for it.
        if (p.ifRit) {
            key = conti.account(QStringLiteral("Ritenuta_Da_Versare"));
            descr = QStringLiteral("Pag. ritenuta d'acconto ");
        }
        lines << line(key, descr, dare, amount, p.docDate, nFatt);
        if (owners)
            *owners << (p.ifRit ? Party{} : Party{p.rifSogg, p.cliente, posting == QLatin1String("Crediti_Clienti")});
    }
    for (auto it = banks.constBegin(); it != banks.constEnd(); ++it) {
        QString csp;
        // When several payments of the same bank code carry an account, the last one in the
        // selection wins.
        for (const Payment &p : selected)
            if (p.ccInteress == it.key() && !p.bancaCsp.trimmed().isEmpty())
                csp = p.bancaCsp;
        if (csp.trimmed().isEmpty()) {
            const QString bank = conti.account(QStringLiteral("Banca_Default"));
            // Both an empty bank code and an empty Banca_Default fall back to Cassa.
            csp = it.key().isEmpty() || bank.trimmed().isEmpty() ? conti.account(QStringLiteral("Cassa")) : bank;
        }
        // Rounded before the zero test, so amounts that cancel out to the cent produce no bank
        // line.
        const double sum = RoundCents(it.value());
        if (sum == 0)
            continue;
        // Without an account for the money the registration would not
        // balance: nothing is registered.
        if (csp.trimmed().isEmpty())
            throw BooksError(
                it.key().trimmed().isEmpty()
                    ? QStringLiteral("I pagamenti non sono stati registrati: quelli senza banca vanno sul conto «Cassa», "
                                     "che nella configurazione dei CONTI è vuoto.\n"
                                     "Indicare il conto nella configurazione dei conti e registrare di nuovo.")
                    : QStringLiteral("I pagamenti non sono stati registrati: la banca «%1» non ha un conto, e nella "
                                     "configurazione dei CONTI sono vuoti «Banca_Default» e «Cassa».\n"
                                     "Indicare il conto della banca o quello della configurazione e registrare di nuovo.")
                          .arg(it.key().trimmed()));
        // A positive sum is a deposit in DARE, a negative one a withdrawal in AVERE, each for the
        // absolute amount. The line is dated with the registration date.
        lines << line(csp.trimmed(), sum < 0 ? QStringLiteral("Prelievo") : QStringLiteral("Versamento"), sum > 0,
                      std::fabs(sum), dataReg, QStringLiteral("sn"));
    }
    // Only causal 3 adds to the withholding total, booked in AVERE on Ritenuta_Da_Versare for its
    // absolute value.
    if (withholding != 0)
        lines << line(conti.account(QStringLiteral("Ritenuta_Da_Versare")).trimmed(), QStringLiteral("Ritenuta da versare"),
                      false, std::fabs(withholding), dataReg, QStringLiteral("sn"));
    number(lines);
    return lines;
}

} // namespace

// The same lines without owners, for a preview. Nothing is checked against the chart and nothing
// is saved.
QList<Row> PaymentLines(const QList<Payment> &selected, const PostingAccounts &conti)
{
    return paymentLines(selected, conti, nullptr);
}

// CheckPayments runs first, so an empty selection returns 0 without opening a transaction. The
// lines are built before begin(), so an unknown causal throws with nothing to roll back. Inside
// the transaction, the steps run in order: sub-accounts, save, then marking each payment row.
int RegisterPayments(Books &books, RegistrationService &service, QList<Payment> &selected, const PostingAccounts &conti)
{
    const QString refused = CheckPayments(selected);
    if (!refused.isEmpty())
        throw BooksError(refused);
    if (selected.isEmpty())
        return 0;
    Registration reg;
    reg.data = selected.first().dataReg;
    QList<Party> owners;
    reg.lines = paymentLines(selected, conti, &owners);
    books.begin();
    try {
        accountLines(books, conti, reg.lines, owners, QStringLiteral("I pagamenti non sono stati registrati"));
        try {
            // reg.nReg, read after the save, is the number written into each payment row below.
            service.save(reg, std::nullopt);
        } catch (const ClosedYearError &e) {
            // A closed year is rethrown with the payments involved, each by customer, document
            // type and number and payment date, followed by the original text.
            QStringList which;
            for (const Payment &p : selected)
                which << QStringLiteral("%1: %2 %3, pagato il %4")
                             .arg(p.cliente.trimmed(), p.tipoDoc.trimmed(), p.codDoc.trimmed(),
                                  p.dataPagRis.toString(QStringLiteral("dd/MM/yyyy")));
            throw ClosedYearError(QStringLiteral("I pagamenti non sono stati registrati (%1). %2")
                                      .arg(which.join(QStringLiteral("; ")), e.text()));
        }
        // The UPDATE touches only rows still at null or 0. Each row is then read back, and if
        // another workstation registered or refused it meanwhile, its NREG and ANNOREG differ from
        // this registration's and the whole change rolls back.
        for (const Payment &p : selected) {
            SqlStatement up(QStringLiteral("UPDATE PAGRISC.DB SET NREG = "));
            up.value(reg.nReg).add(QStringLiteral(", ANNOREG = ")).value(reg.data.year());
            up.line(QStringLiteral("WHERE CHIAVE = ")).value(p.chiave);
            up.add(QStringLiteral(" AND (NREG IS NULL OR NREG = 0)"));
            books.exec(up);
            // Registered or refused by another workstation since the list was read.
            SqlStatement mine(QStringLiteral("SELECT NREG, ANNOREG FROM PAGRISC.DB WHERE CHIAVE = "));
            mine.value(p.chiave);
            const Row now = books.select(mine).value(0);
            if (rowWhole(now, QStringLiteral("NREG")) != reg.nReg || rowWhole(now, QStringLiteral("ANNOREG")) != reg.data.year())
                throw BooksError(QStringLiteral("Il pagamento ") + p.chiave.trimmed()
                                 + QStringLiteral(" è già stato registrato: ricaricare la lista."));
        }
        books.commit();
    } catch (...) {
        books.rollback();
        throw;
    }
    // The caller's payments are updated only after commit, so a failure leaves them as loaded.
    for (Payment &p : selected) {
        p.nReg = reg.nReg;
        p.annoReg = reg.data.year();
    }
    return reg.nReg;
}

// Only payments already registered are refused. Ones already at -1 pass and are written again. An
// empty selection opens and commits an empty transaction.
void NeverRegisterPayments(Books &books, QList<Payment> &selected)
{
    for (const Payment &p : selected)
        if (p.nReg > 0)
            throw BooksError(QStringLiteral("Esistono dei pagamenti già registrati nella selezione."));
    books.begin();
    try {
        for (const Payment &p : selected) {
            SqlStatement up(QStringLiteral("UPDATE PAGRISC.DB SET NREG = -1, ANNOREG = NULL WHERE CHIAVE = "));
            // NREG <= 0 leaves rows that hold a registration number untouched.
            up.value(p.chiave).add(QStringLiteral(" AND (NREG IS NULL OR NREG <= 0)"));
            books.exec(up);
        }
        books.commit();
    } catch (...) {
        books.rollback();
        throw;
    }
    for (Payment &p : selected)
        p.nReg = -1;
}

// Batches still at null or 0 NREG whose presentation date falls within the year, inclusive.
// dataReg starts as the presentation date.
QList<Batch> LoadBatches(Books &books, int year)
{
    SqlStatement st(QStringLiteral("select * from RIBAT.DB "));
    st.line(QStringLiteral("where (NREG IS NULL OR NREG = 0) "));
    st.line(QStringLiteral("AND DATAPRES >= ")).value(QDate(year, 1, 1)).add(QStringLiteral(" AND DATAPRES <= ")).value(QDate(year, 12, 31));
    st.line(QStringLiteral("ORDER BY CODICEUNIC"));
    QList<Batch> out;
    for (const Row &r : books.select(st)) {
        Batch b;
        b.codiceUnic = rowText(r, QStringLiteral("CODICEUNIC"));
        b.dataCreaz = rowDate(r, QStringLiteral("DATACREAZ"));
        b.dataPres = rowDate(r, QStringLiteral("DATAPRES"));
        b.ccInteress = rowText(r, QStringLiteral("CCINTERESS"));
        b.valutaEI = rowText(r, QStringLiteral("VALUTAEI"));
        b.nReg = int(rowWhole(r, QStringLiteral("NREG")));
        b.dataReg = b.dataPres;
        out << b;
    }
    return out;
}

namespace {

// The due dates a batch collects, in its order. A due date merged into
// another is collected inside that one: older registers left the batch's
// code on it, so it is left out by its link. The customer and the bank of a
// due date are looked up apart (FirstRowByCode): each due date is one row.
SqlStatement batchDueDates(const Batch &batch, const QString &columns)
{
    // The callers choose the columns; the filter and the order are shared, so batchLines and
    // BatchRefusal walk the same due dates in the same order.
    SqlStatement st(QStringLiteral("select ") + columns + QLatin1Char(' '));
    st.line(QStringLiteral("from SCADENZE.DB S "));
    st.line(QStringLiteral("where S.PAGCONRIBA = ")).value(batch.codiceUnic);
    // The TRIM also treats a blank CHIAVEACC as not merged.
    st.line(QStringLiteral("and (S.CHIAVEACC is null or TRIM(S.CHIAVEACC) = '') "));
    st.line(QStringLiteral("ORDER BY S.DATA, S.RIFSOGG, S.CHIAVE"));
    return st;
}

QList<Row> batchLines(Books &books, const Batch &batch, const PostingAccounts &conti, QList<Party> *owners)
{
    // Every due date the batch collects, with or without its customer's row.
    const QList<Row> dues = books.select(
        batchDueDates(batch, QStringLiteral("S.RIFSOGG, S.CLIENTE, S.CODDOC, S.IMPORTO, S.VALUTA, S.DATA")));
    QList<Row> lines;
    // A batch with no due dates gives no lines, not even the bills line, and RegisterBatch then
    // returns 0.
    if (dues.isEmpty())
        return lines;
    FirstRowByCode customers(books, QStringLiteral("select CONTO from CLI00 where CODICE = "));
    // Each receipt is booked as the batch asks it of the bank: in the batch's
    // currency, rounded as its bank file writes it.
    const int decimals = core::LetterDecimals(batch.valutaEI);
    const QString currency = core::CurrencyOfLetter(batch.valutaEI);
    core::AmountSum sum(decimals);
    for (const Row &d : dues) {
        const QString own = rowText(customers.of(rowText(d, QStringLiteral("RIFSOGG"))), QStringLiteral("CONTO")).trimmed();
        const QString rifSogg = rowText(d, QStringLiteral("RIFSOGG")).trimmed();
        const QString key = conti.partyAccount(true, own, rifSogg);
        const QString nFatt = rowText(d, QStringLiteral("CODDOC")).trimmed();
        // Converts each amount from the due date's own currency into whole units of the batch's
        // currency. Summing units instead of doubles keeps the bills line equal to the sum of the
        // customer lines.
        const qint64 units = core::ReceiptUnits(rowText(d, QStringLiteral("VALUTA")), batch.valutaEI,
                                                rowNumber(d, QStringLiteral("IMPORTO")));
        sum.addUnits(units);
        // Customer lines go in AVERE. DFATT is removed rather than left empty, and VALUTA is
        // replaced by the batch's currency.
        Row l = line(key, QStringLiteral("Pres. RIBA ") + rifSogg + QStringLiteral(" fatt. n. ") + nFatt, false,
                     core::FromUnits(units, decimals), QDate(), nFatt);
        l.remove(QStringLiteral("DFATT"));
        l.insert(QStringLiteral("VALUTA"), currency);
        lines << l;
        if (owners)
            *owners << Party{rifSogg, rowText(d, QStringLiteral("CLIENTE")), true};
    }
    // The counter line takes the units sum in DARE on Effetti_Attivi and balances the customer
    // lines. It carries neither DFATT nor NFATT.
    Row counter = line(conti.account(QStringLiteral("Effetti_Attivi")).trimmed(),
                       QStringLiteral("Pres. RIBA ") + batch.codiceUnic.trimmed(), true, sum.value(), QDate(), QString());
    counter.remove(QStringLiteral("DFATT"));
    counter.remove(QStringLiteral("NFATT"));
    counter.insert(QStringLiteral("VALUTA"), currency);
    lines << counter;
    number(lines);
    return lines;
}

} // namespace

QList<Row> BatchLines(Books &books, const Batch &batch, const PostingAccounts &conti)
{
    return batchLines(books, batch, conti, nullptr);
}

// Sums the payments already recorded for each due date of the batch, then asks ReceiptRefusal
// about each due date in batch order. It returns the first refusal with a message asking whether
// to register anyway. A default BankRefusal means none was refused.
core::BankRefusal BatchRefusal(Books &books, const Batch &batch)
{
    SqlStatement paidSt(QStringLiteral("select P.RIFSCADENZ, SUM(P.IMPORTO) AS PAGATO "));
    paidSt.line(QStringLiteral("from PAGRISC.DB P join SCADENZE.DB S on P.RIFSCADENZ = S.CHIAVE "));
    paidSt.line(QStringLiteral("where S.PAGCONRIBA = ")).value(batch.codiceUnic);
    paidSt.line(QStringLiteral("group by P.RIFSCADENZ"));
    QHash<QString, double> paid;
    // The keys are trimmed here and facts.key is trimmed too, so they match. A due date with no
    // payments reads 0 through paid.value.
    for (const Row &p : books.select(paidSt))
        paid.insert(rowText(p, QStringLiteral("RIFSCADENZ")).trimmed(), rowNumber(p, QStringLiteral("PAGATO")));
    const QList<Row> dues = books.select(
        batchDueDates(batch, QStringLiteral("S.CHIAVE, S.TIPOSCAD, S.CHIAVEACC, S.STATOPAG, S.VALUTA, S.IMPORTO, "
                                            "S.CLIENTE, S.RIFSOGG, S.CODDOC, S.BANCACLI")));
    FirstRowByCode banks(books, QStringLiteral("select ABI, CAB from BANCA where CODBANCA = "));
    for (const Row &d : dues) {
        // A null BANCACLI leaves ABI and CAB empty and skips the lookup.
        const Row bank = rowValue(d, QStringLiteral("BANCACLI")).isNull() ? Row() : banks.of(rowText(d, QStringLiteral("BANCACLI")));
        core::ReceiptFacts facts;
        facts.key = rowText(d, QStringLiteral("CHIAVE")).trimmed();
        facts.type = rowText(d, QStringLiteral("TIPOSCAD"));
        facts.mergedInto = rowText(d, QStringLiteral("CHIAVEACC"));
        facts.state = rowText(d, QStringLiteral("STATOPAG"));
        facts.currency = rowText(d, QStringLiteral("VALUTA"));
        facts.amount = rowNumber(d, QStringLiteral("IMPORTO"));
        facts.paid = paid.value(facts.key);
        facts.debtorName = rowText(d, QStringLiteral("CLIENTE"));
        facts.debtorAbi = rowText(bank, QStringLiteral("ABI"));
        facts.debtorCab = rowText(bank, QStringLiteral("CAB"));
        core::BankRefusal refused = core::ReceiptRefusal(facts, batch.valutaEI);
        if (!refused.refused())
            continue;
        refused.message = QStringLiteral("La distinta %1 non può essere presentata in banca: la scadenza %2 (%3, fatt. "
                                         "n. %4) non può esserle chiesta.\n%5\nRegistrare comunque la distinta in "
                                         "contabilità?")
                              .arg(batch.codiceUnic.trimmed(), facts.key, facts.debtorName.trimmed(),
                                   rowText(d, QStringLiteral("CODDOC")).trimmed(), refused.reason);
        return refused;
    }
    return {};
}

// The batch's state is read inside the transaction, so a batch registered or refused since
// LoadBatches is refused here.
int RegisterBatch(Books &books, RegistrationService &service, Batch &batch, const PostingAccounts &conti)
{
    books.begin();
    try {
        SqlStatement state(QStringLiteral("SELECT NREG, ANNOREG FROM RIBAT.DB WHERE CODICEUNIC = "));
        state.value(batch.codiceUnic);
        const Row now = books.select(state).value(0);
        const qint64 booked = rowWhole(now, QStringLiteral("NREG")), year = rowWhole(now, QStringLiteral("ANNOREG"));
        if (booked < 0)
            throw BooksError(QStringLiteral("La distinta è da non registrare mai."));
        if (booked > 0)
            throw BooksError(year > 0 ? QStringLiteral("La distinta è già registrata (registrazione n. %1 del %2).").arg(booked).arg(year)
                                      : QStringLiteral("La distinta è già registrata (registrazione n. %1).").arg(booked));
        Registration reg;
        reg.data = batch.dataReg;
        QList<Party> owners;
        reg.lines = batchLines(books, batch, conti, &owners);
        // An empty batch rolls back the transaction just opened and returns 0 without touching its
        // row.
        if (reg.lines.isEmpty()) {
            books.rollback();
            return 0;
        }
        accountLines(books, conti, reg.lines, owners,
                     QStringLiteral("La distinta %1 non è stata registrata").arg(batch.codiceUnic.trimmed()));
        try {
            service.save(reg, std::nullopt);
        } catch (const ClosedYearError &e) {
            throw ClosedYearError(QStringLiteral("La distinta %1 non è stata registrata. %2").arg(batch.codiceUnic.trimmed(), e.text()));
        }
        // This UPDATE has no NREG condition; the state check at the start of the same transaction
        // is what guards it.
        SqlStatement up(QStringLiteral("UPDATE RIBAT.DB SET NREG = "));
        up.value(reg.nReg).add(QStringLiteral(", ANNOREG = ")).value(reg.data.year());
        up.line(QStringLiteral("WHERE CODICEUNIC = ")).value(batch.codiceUnic);
        books.exec(up);
        books.commit();
        // The batch is updated after commit. If commit throws, the catch rolls back and the batch
        // keeps its old values.
        batch.nReg = reg.nReg;
        batch.annoReg = reg.data.year();
    } catch (...) {
        books.rollback();
        throw;
    }
    return batch.nReg;
}

// The UPDATE silently skips a registered batch, so the row is read back and a positive NREG
// refuses the call and rolls back. A batch already at -1 is written again.
void NeverRegisterBatch(Books &books, Batch &batch)
{
    books.begin();
    try {
        SqlStatement up(QStringLiteral("UPDATE RIBAT.DB SET NREG = -1, ANNOREG = NULL WHERE CODICEUNIC = "));
        up.value(batch.codiceUnic).add(QStringLiteral(" AND (NREG IS NULL OR NREG <= 0)"));
        books.exec(up);
        SqlStatement state(QStringLiteral("SELECT NREG FROM RIBAT.DB WHERE CODICEUNIC = "));
        state.value(batch.codiceUnic);
        if (books.scalar(state).toInt() > 0)
            throw BooksError(QStringLiteral("La distinta è già registrata."));
        books.commit();
    } catch (...) {
        books.rollback();
        throw;
    }
    batch.nReg = -1;
}

} // namespace accounting::PaymentImport
