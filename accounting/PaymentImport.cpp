#include "accounting/PaymentImport.h"

#include "core/Rounding.h"
#include "engine/SqlStatement.h"

#include <QHash>
#include <QMap>

#include <cmath>

namespace accounting::PaymentImport {

using engine::SqlStatement;

double RoundCents(double amount)
{
    return core::RoundTo(amount, 2, core::RoundRule::HalfAway);
}

QString Payment::shownDescription() const
{
    return ifRit ? QStringLiteral("Ritenuta d'acconto da versare") : descrizion;
}

QList<Payment> LoadPayments(Books &books, int year)
{
    // Customers and banks are joined so that a payment without its row is
    // still listed (on the posting and cash accounts).
    SqlStatement st(QStringLiteral("select P.CHIAVE, P.RIFSCADENZ, P.NRIGA, P.DATAPAGRIS, P.IMPORTO, P.PRP, P.CCINTERESS, "
                                   "P.NREG, P.IMP_RIT, S.DATA, S.RIFSOGG, S.CLIENTE, S.TIPODOC, S.CODDOC, S.STATOPAG, "
                                   "S.IFRIT, D.DESCRIZION, D.CAUS_CONT, C.CONTO AS CLICONTO, B.CSP AS BANCACSP "));
    st.line(QStringLiteral("from PAGRISC.DB P join SCADENZE.DB S on P.RIFSCADENZ = S.CHIAVE "));
    st.line(QStringLiteral("join DOC00 D on S.TIPODOC = D.DOC "));
    st.line(QStringLiteral("left join CLI00 C on C.CODICE = S.RIFSOGG "));
    st.line(QStringLiteral("left join BANCA B on B.CODBANCA = P.CCINTERESS "));
    st.line(QStringLiteral("where D.CAUS_CONT in ('01', '03', '04', '05', '06') "));
    st.line(QStringLiteral("and P.DATAPAGRIS >= ")).value(QDate(year, 1, 1)).add(QStringLiteral(" and P.DATAPAGRIS <= ")).value(QDate(year, 12, 31));
    st.line(QStringLiteral("and (P.NREG is null or P.NREG = 0) "));
    st.line(QStringLiteral("and (S.PAGCONRIBA = 'N' or S.PAGCONRIBA = 'RID' or S.PAGCONRIBA = 'CONTANTI' "
                           "or S.PAGCONRIBA = 'BONIFICO' or (S.PAGCONRIBA = 'S' and S.TIPOSCAD = 'P')) "));
    st.line(QStringLiteral("order by P.DATAPAGRIS, P.NRIGA, P.CHIAVE"));
    QList<Payment> out;
    for (const Row &r : books.select(st)) {
        Payment p;
        p.chiave = rowText(r, QStringLiteral("CHIAVE"));
        p.rifScadenz = rowText(r, QStringLiteral("RIFSCADENZ"));
        p.nRiga = rowNumber(r, QStringLiteral("NRIGA"));
        p.dataPagRis = rowDate(r, QStringLiteral("DATAPAGRIS"));
        p.prp = rowText(r, QStringLiteral("PRP"));
        p.importo = rowNumber(r, QStringLiteral("IMPORTO"));
        p.ccInteress = rowText(r, QStringLiteral("CCINTERESS")).trimmed();
        p.nReg = int(rowWhole(r, QStringLiteral("NREG")));
        p.impRit = rowNumber(r, QStringLiteral("IMP_RIT"));
        p.data = rowDate(r, QStringLiteral("DATA"));
        p.rifSogg = rowText(r, QStringLiteral("RIFSOGG")).trimmed();
        p.cliente = rowText(r, QStringLiteral("CLIENTE")).trimmed();
        p.tipoDoc = rowText(r, QStringLiteral("TIPODOC"));
        p.codDoc = rowText(r, QStringLiteral("CODDOC"));
        p.statoPag = rowText(r, QStringLiteral("STATOPAG"));
        p.ifRit = rowFlag(r, QStringLiteral("IFRIT"));
        p.descrizion = rowText(r, QStringLiteral("DESCRIZION")).trimmed();
        p.causCont = rowText(r, QStringLiteral("CAUS_CONT")).trimmed();
        p.cliConto = rowText(r, QStringLiteral("CLICONTO")).trimmed();
        p.bancaCsp = rowText(r, QStringLiteral("BANCACSP")).trimmed();
        // A loaded row takes its date and amount from the payment.
        p.dataReg = p.dataPagRis;
        p.importoReg = RoundCents(std::fabs(p.importo));
        out << p;
    }
    return out;
}

QString CheckPayments(const QList<Payment> &selected)
{
    for (const Payment &p : selected)
        if (p.nReg < 0)
            return QStringLiteral("Esistono dei pagamenti da non registrare mai nella selezione.");
    for (const Payment &p : selected)
        if (p.nReg > 0)
            return QStringLiteral("Esistono dei pagamenti già registrati nella selezione.");
    for (const Payment &p : selected)
        if (p.dataReg != selected.first().dataReg)
            return QStringLiteral("Esistono dei pagamenti con data registrazione diversa nella selezione.");
    return {};
}

namespace {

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

void number(QList<Row> &lines)
{
    int n = 0;
    for (Row &l : lines)
        l.insert(QStringLiteral("NRIGA"), ++n);
}

} // namespace

QList<Row> PaymentLines(const QList<Payment> &selected, const PostingAccounts &conti)
{
    QList<Row> lines;
    if (selected.isEmpty())
        return lines;
    const QDate dataReg = selected.first().dataReg;
    QMap<QString, double> banks; // code -> signed sum
    double withholding = 0;
    for (const Payment &p : selected) {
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
        banks[p.ccInteress] += p.importoReg * s;
        QString key = p.cliConto.trimmed().isEmpty()
                          ? conti.account(posting).trimmed() + QStringLiteral("-") + p.rifSogg
                          : p.cliConto.trimmed();
        const QString nFatt = p.codDoc.trimmed();
        QString descr = prefix + p.rifSogg + QStringLiteral(" n. ") + nFatt + QStringLiteral(" del ")
                        + p.data.toString(QStringLiteral("dd/MM/yyyy"));
        if (p.ifRit) {
            key = conti.account(QStringLiteral("Ritenuta_Da_Versare"));
            descr = QStringLiteral("Pag. ritenuta d'acconto ");
        }
        lines << line(key, descr, dare, amount, p.data, nFatt);
    }
    for (auto it = banks.constBegin(); it != banks.constEnd(); ++it) {
        QString csp;
        for (const Payment &p : selected)
            if (p.ccInteress == it.key() && !p.bancaCsp.isEmpty())
                csp = p.bancaCsp;
        if (csp.isEmpty()) {
            const QString bank = conti.account(QStringLiteral("Banca_Default"));
            csp = it.key().isEmpty() || bank.trimmed().isEmpty() ? conti.account(QStringLiteral("Cassa")) : bank;
        }
        const double sum = RoundCents(it.value());
        if (csp.trimmed().isEmpty() || sum == 0)
            continue;
        lines << line(csp.trimmed(), sum < 0 ? QStringLiteral("Prelievo") : QStringLiteral("Versamento"), sum > 0,
                      std::fabs(sum), dataReg, QStringLiteral("sn"));
    }
    if (withholding != 0)
        lines << line(conti.account(QStringLiteral("Ritenuta_Da_Versare")).trimmed(), QStringLiteral("Ritenuta da versare"),
                      false, std::fabs(withholding), dataReg, QStringLiteral("sn"));
    number(lines);
    return lines;
}

int RegisterPayments(Books &books, RegistrationService &service, QList<Payment> &selected, const PostingAccounts &conti)
{
    const QString refused = CheckPayments(selected);
    if (!refused.isEmpty())
        throw BooksError(refused);
    if (selected.isEmpty())
        return 0;
    Registration reg;
    reg.data = selected.first().dataReg;
    reg.lines = PaymentLines(selected, conti);
    books.begin();
    try {
        service.save(reg, std::nullopt);
        for (const Payment &p : selected) {
            SqlStatement up(QStringLiteral("UPDATE PAGRISC.DB SET NREG = "));
            up.value(reg.nReg).line(QStringLiteral("WHERE CHIAVE = ")).value(p.chiave);
            up.add(QStringLiteral(" AND (NREG IS NULL OR NREG = 0)"));
            books.exec(up);
            // Registered or refused by another workstation since the list was read.
            SqlStatement mine(QStringLiteral("SELECT NREG FROM PAGRISC.DB WHERE CHIAVE = "));
            mine.value(p.chiave);
            if (books.scalar(mine).toInt() != reg.nReg)
                throw BooksError(QStringLiteral("Il pagamento ") + p.chiave.trimmed()
                                 + QStringLiteral(" è già stato registrato: ricaricare la lista."));
        }
        books.commit();
    } catch (...) {
        books.rollback();
        throw;
    }
    for (Payment &p : selected)
        p.nReg = reg.nReg;
    return reg.nReg;
}

void NeverRegisterPayments(Books &books, QList<Payment> &selected)
{
    for (const Payment &p : selected)
        if (p.nReg > 0)
            throw BooksError(QStringLiteral("Esistono dei pagamenti già registrati nella selezione."));
    books.begin();
    try {
        for (const Payment &p : selected) {
            SqlStatement up(QStringLiteral("UPDATE PAGRISC.DB SET NREG = -1 WHERE CHIAVE = "));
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
// code on it, so it is left out by its link.
SqlStatement batchDueDates(const Batch &batch, const QString &columns)
{
    SqlStatement st(QStringLiteral("select ") + columns + QLatin1Char(' '));
    st.line(QStringLiteral("from SCADENZE.DB S left join CLI00 C on S.RIFSOGG = C.CODICE "));
    st.line(QStringLiteral("left join BANCA B on B.CODBANCA = S.BANCACLI "));
    st.line(QStringLiteral("where S.PAGCONRIBA = ")).value(batch.codiceUnic);
    st.line(QStringLiteral("and (S.CHIAVEACC is null or TRIM(S.CHIAVEACC) = '') "));
    st.line(QStringLiteral("ORDER BY S.DATA, S.RIFSOGG, S.CHIAVE"));
    return st;
}

} // namespace

QList<Row> BatchLines(Books &books, const Batch &batch, const PostingAccounts &conti)
{
    // Every due date the batch collects, with or without its customer's row.
    const QList<Row> dues = books.select(
        batchDueDates(batch, QStringLiteral("S.RIFSOGG, S.CODDOC, S.IMPORTO, S.VALUTA, S.DATA, C.CONTO AS CLICONTO")));
    QList<Row> lines;
    if (dues.isEmpty())
        return lines;
    // Each receipt is booked as the batch asks it of the bank: in the batch's
    // currency, rounded as its bank file writes it.
    const int decimals = core::LetterDecimals(batch.valutaEI);
    const QString currency = core::CurrencyOfLetter(batch.valutaEI);
    core::AmountSum sum(decimals);
    for (const Row &d : dues) {
        const QString own = rowText(d, QStringLiteral("CLICONTO")).trimmed();
        const QString rifSogg = rowText(d, QStringLiteral("RIFSOGG")).trimmed();
        const QString key = own.isEmpty() ? conti.account(QStringLiteral("Crediti_Clienti")).trimmed() + QStringLiteral("-") + rifSogg : own;
        const QString nFatt = rowText(d, QStringLiteral("CODDOC")).trimmed();
        const qint64 units = core::ReceiptUnits(rowText(d, QStringLiteral("VALUTA")), batch.valutaEI,
                                                rowNumber(d, QStringLiteral("IMPORTO")));
        sum.addUnits(units);
        Row l = line(key, QStringLiteral("Pres. RIBA ") + rifSogg + QStringLiteral(" fatt. n. ") + nFatt, false,
                     core::FromUnits(units, decimals), QDate(), nFatt);
        l.remove(QStringLiteral("DFATT"));
        l.insert(QStringLiteral("VALUTA"), currency);
        lines << l;
    }
    Row counter = line(conti.account(QStringLiteral("Effetti_Attivi")).trimmed(),
                       QStringLiteral("Pres. RIBA ") + batch.codiceUnic.trimmed(), true, sum.value(), QDate(), QString());
    counter.remove(QStringLiteral("DFATT"));
    counter.remove(QStringLiteral("NFATT"));
    counter.insert(QStringLiteral("VALUTA"), currency);
    lines << counter;
    number(lines);
    return lines;
}

core::BankRefusal BatchRefusal(Books &books, const Batch &batch)
{
    SqlStatement paidSt(QStringLiteral("select P.RIFSCADENZ, SUM(P.IMPORTO) AS PAGATO "));
    paidSt.line(QStringLiteral("from PAGRISC.DB P join SCADENZE.DB S on P.RIFSCADENZ = S.CHIAVE "));
    paidSt.line(QStringLiteral("where S.PAGCONRIBA = ")).value(batch.codiceUnic);
    paidSt.line(QStringLiteral("group by P.RIFSCADENZ"));
    QHash<QString, double> paid;
    for (const Row &p : books.select(paidSt))
        paid.insert(rowText(p, QStringLiteral("RIFSCADENZ")).trimmed(), rowNumber(p, QStringLiteral("PAGATO")));
    const QList<Row> dues = books.select(
        batchDueDates(batch, QStringLiteral("S.CHIAVE, S.TIPOSCAD, S.CHIAVEACC, S.STATOPAG, S.VALUTA, S.IMPORTO, "
                                            "S.CLIENTE, S.RIFSOGG, S.CODDOC, B.ABI, B.CAB")));
    for (const Row &d : dues) {
        core::ReceiptFacts facts;
        facts.key = rowText(d, QStringLiteral("CHIAVE")).trimmed();
        facts.type = rowText(d, QStringLiteral("TIPOSCAD"));
        facts.mergedInto = rowText(d, QStringLiteral("CHIAVEACC"));
        facts.state = rowText(d, QStringLiteral("STATOPAG"));
        facts.currency = rowText(d, QStringLiteral("VALUTA"));
        facts.amount = rowNumber(d, QStringLiteral("IMPORTO"));
        facts.paid = paid.value(facts.key);
        facts.debtorName = rowText(d, QStringLiteral("CLIENTE"));
        facts.debtorAbi = rowText(d, QStringLiteral("ABI"));
        facts.debtorCab = rowText(d, QStringLiteral("CAB"));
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

int RegisterBatch(Books &books, RegistrationService &service, Batch &batch, const PostingAccounts &conti)
{
    books.begin();
    try {
        SqlStatement state(QStringLiteral("SELECT NREG FROM RIBAT.DB WHERE CODICEUNIC = "));
        state.value(batch.codiceUnic);
        const QVariant now = books.scalar(state);
        if (!now.isNull() && now.toInt() != 0)
            throw BooksError(now.toInt() < 0 ? QStringLiteral("La distinta è da non registrare mai.")
                                             : QStringLiteral("La distinta è già registrata (registrazione n. %1).").arg(now.toInt()));
        Registration reg;
        reg.data = batch.dataReg;
        reg.lines = BatchLines(books, batch, conti);
        if (reg.lines.isEmpty()) {
            books.rollback();
            return 0;
        }
        service.save(reg, std::nullopt);
        SqlStatement up(QStringLiteral("UPDATE RIBAT.DB SET NREG = "));
        up.value(reg.nReg).line(QStringLiteral("WHERE CODICEUNIC = ")).value(batch.codiceUnic);
        books.exec(up);
        books.commit();
        batch.nReg = reg.nReg;
    } catch (...) {
        books.rollback();
        throw;
    }
    return batch.nReg;
}

void NeverRegisterBatch(Books &books, Batch &batch)
{
    books.begin();
    try {
        SqlStatement up(QStringLiteral("UPDATE RIBAT.DB SET NREG = -1 WHERE CODICEUNIC = "));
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
