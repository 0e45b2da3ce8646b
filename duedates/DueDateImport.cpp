/*
 * Brings the instalments of the working year's documents into the due-date table, inside one
 * transaction that is committed only after every document is done. Only documents whose type makes
 * due dates are read; each of their six instalment slots with a valid date and a non-zero amount
 * is matched against the table, first by document id and RATA, else by type, number and date on
 * rows without an id. A missing instalment is inserted with its share of the withholding; a
 * present one takes the document's fields only while untouched, otherwise the difference is
 * reported. Instalments the document no longer has are removed when untouched, and skipped or kept
 * ones are listed to the user at the end.
 */
#include "duedates/DueDateImport.h"

#include "core/Currency.h"
#include "core/DocumentFigures.h"
#include "duedates/TDMTabelleScad.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/UserInteraction.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace duedates {

namespace {

// What an instalment not yet paid, merged or in a batch takes again from its document.
const QStringList FollowedFields = {QStringLiteral("DATA"),     QStringLiteral("IMPORTO"), QStringLiteral("RIFSOGG"),
                                    QStringLiteral("CLIENTE"),  QStringLiteral("BANCACLI"), QStringLiteral("DESC1"),
                                    QStringLiteral("DESC2"),    QStringLiteral("MODOPAG"),  QStringLiteral("PAGCONRIBA"),
                                    QStringLiteral("TIPOSCAD")};

// Shown both when the documents cannot be read and when writing the table fails.
const QString ImportFailed = QStringLiteral("Importazione fallita. Lo scadenzario non è correttamente aggiornato.");

QString currencyCode(const QString &valuta)
{
    const QString v = valuta.trimmed().toUpper();
    // Empty means euro; any other value is passed on trimmed and upper-cased, so " lit " becomes
    // "LIT".
    return v.isEmpty() ? QStringLiteral("EUR") : v;
}

} // namespace

DueDateImport::DueDateImport(TDMTabelleScad &store, platform::IUserInteraction *ui, platform::IProgress *progress)
    : m_store(store), m_ui(ui), m_progress(progress)
{
}

bool DueDateImport::MakesDueDates(const QString &flag)
{
    // A blank flag is a type that was never set up for due dates: none.
    const QString f = flag.trimmed();
    // A blank or "0" flag gives no due dates; any other value, "+1" or "-1" alike, does.
    return !f.isEmpty() && f != QLatin1String("0");
}

bool DueDateImport::IsActiveFlag(const QString &flag)
{
    const QString f = flag.trimmed();
    // Only "+1" or "1" count as active; the insert marks them TIPOSCAD "A" and every other flag
    // "P".
    return f == QLatin1String("+1") || f == QLatin1String("1");
}

QString DueDateImport::Reference(const QString &typeName, const QString &number, const QDate &date)
{
    // The bank file's reference holds 40 characters (record 50).
    constexpr int Width = 40;
    // The number without the blanks that align it in the header.
    const QString tail = QStringLiteral(" n. ") + number.trimmed() + QStringLiteral(" del ")
                         + date.toString(QStringLiteral("dd/MM/yyyy"));
    QString name = typeName.simplified();
    // Example: number "12" makes the tail " n. 12 del " plus a ten-character date, 21 characters,
    // leaving room for 19 of the name.
    const qsizetype room = Width - tail.size();
    if (name.size() > room) {
        // Continuing the example, "Nota di credito da fornitore" (28) is cut to its first 20
        // characters, "Nota di credito da f"; the half word "f" and then the linking "da" are
        // dropped, giving "Nota di credito".
        QStringList words = name.left(qMax<qsizetype>(room, 0) + 1).split(QLatin1Char(' '));
        // The word cut in the middle goes, then the linking words ("da", "di",
        // "del"...) that would be left hanging before the number.
        words.removeLast();
        const auto linking = [](const QString &w) {
            return w.size() <= 3 && std::all_of(w.begin(), w.end(), [](QChar c) { return c.isLower(); });
        };
        while (!words.isEmpty() && linking(words.last()))
            words.removeLast();
        // When no whole word survives, such as one long word, the name is simply cut to the room.
        name = words.isEmpty() ? name.left(qMax<qsizetype>(room, 0)).trimmed() : words.join(QLatin1Char(' '));
    }
    return name + tail;
}

// Active due dates keep the channel of the payment terms; passive ones whose terms read as a
// waiting bank-receipt mark are given "N" instead.
QString DueDateImport::Channel(const QString &flag, const QString &termChannel)
{
    if (IsActiveFlag(flag))
        return termChannel;
    const bool receiptMark = core::HasWaitingMark(
        core::RibaStandingOf(termChannel, QStringLiteral("A"), false, [](const QString &) { return false; }));
    return receiptMark ? QStringLiteral("N") : termChannel;
}

std::optional<Row> DueDateImport::existing(const QVariant &numero, const QString &tipoDoc, const QString &codDoc,
                                           int rata, const QVariant &date) const
{
    TableRows &s = m_store.scadenze();
    // Values go through stored() so they compare in the column's stored form; RATA is kept as
    // text.
    if (std::optional<Row> own = s.first(QStringLiteral("NUMERO = ? AND RATA = ?"),
                                         {s.stored(QStringLiteral("NUMERO"), numero),
                                          s.stored(QStringLiteral("RATA"), QString::number(rata))}))
        return own;
    // Rows without a document id (NUMERO) can only be matched by type, number and date, and never
    // when IFRIT is set.
    return s.first(QStringLiteral("NUMERO IS NULL AND TIPODOC = ? AND CODDOC = ? AND DATA = ? AND (IFRIT IS NULL OR "
                                  "IFRIT = 0)"),
                   {s.stored(QStringLiteral("TIPODOC"), tipoDoc), s.stored(QStringLiteral("CODDOC"), codDoc),
                    s.stored(QStringLiteral("DATA"), date)});
}

void DueDateImport::dropInstalmentsGone(const QVariant &numero, const QStringList &instalments, Result &result)
{
    // With no document id there is no way to tell which rows belong to the document, so nothing is
    // removed.
    if (numero.isNull())
        return;
    TableRows &s = m_store.scadenze();
    for (const Row &due : s.select(QStringLiteral("NUMERO = ? AND (IFRIT IS NULL OR IFRIT = 0)"),
                                   {s.stored(QStringLiteral("NUMERO"), numero)})) {
        if (instalments.contains(due.value(QStringLiteral("RATA")).toString().trimmed()))
            continue;
        const QString key = due.value(QStringLiteral("CHIAVE")).toString();
        // Removed only while nothing has happened to it; otherwise it stays and is listed, with
        // whole-lire amounts shown without decimals.
        if (untouched(due)) {
            s.remove(QStringLiteral("CHIAVE = ?"), s.keyParams(QStringLiteral("CHIAVE"), key));
            ++result.removed;
            continue;
        }
        const int decimals = IsLireLetter(due.value(QStringLiteral("VALUTA")).toString()) ? 0 : 2;
        result.kept << QStringLiteral("%1 (%2): il documento non ha più questa rata; resta al %3 per %4.")
                           .arg(key, due.value(QStringLiteral("DESC1")).toString().trimmed(),
                                due.value(QStringLiteral("DATA")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                FormatAmount(due.value(QStringLiteral("IMPORTO")).toDouble(), decimals));
    }
}

bool DueDateImport::untouched(const Row &dueDate) const
{
    const QString key = dueDate.value(QStringLiteral("CHIAVE")).toString();
    const QString state = dueDate.value(QStringLiteral("STATOPAG")).toString().trimmed();
    // Untouched means: state blank or "N", no payments recorded, not merged into another due date
    // (CHIAVEACC blank) and not in a batch.
    return (state.isEmpty() || state == QLatin1String("N")) && m_store.Payments(key).isEmpty()
           && dueDate.value(QStringLiteral("CHIAVEACC")).toString().trimmed().isEmpty() && !m_store.IsInBatch(dueDate);
}

DueDateImport::Result DueDateImport::ImportDueDates()
{
    Result result;
    const QString year = m_store.workingYear();
    bool numeric = false;
    const int y = year.toInt(&numeric);
    // The year must be four digits and at least 1980: "79" fails on its length, "20x4" on being
    // numeric. The result returns with ok still false.
    if (year.size() != 4 || !numeric || y == 0 || y < 1980) {
        QApplication::beep();
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Verificare anno contabile."));
        return result;
    }

    engine::Database &db = m_store.database();
    struct Doc {
        QVariant numero;
        QString tipoDoc, numDoc, codCli, ragSoc, ragSoc2, codPag, desPag, codBanca, valuta, typeName, flag, channel;
        QVariant data;
        QVariant scad[6];
        double imp[6] = {0, 0, 0, 0, 0, 0};
        double totale = 0, impRit = 0;
        QVariant calcolato;
    };
    QList<Doc> docs;
    try {
        // Columns are read by position below: 12 the type's due-date flag, 15 to 26 the six date
        // and amount pairs, 27 the payment terms' channel, 28 CALCOLATO.
        engine::Statement st = db.prepare(QStringLiteral(
            "SELECT DISTINCT D.NUMERO, D.TIPODOC, D.NUMDOC, D.DATA, D.CODCLI, D.RAGSOC, D.RAGSOC2, D.CODPAG, "
            "D.DESPAG, D.CODBANCA, D.VALUTA, D1.DESCRIZION, D1.SCADENZE, D.TOTALE, D.IMP_RIT, "
            "D.SCAD1, D.IMP1, D.SCAD2, D.IMP2, D.SCAD3, D.IMP3, D.SCAD4, D.IMP4, D.SCAD5, D.IMP5, D.SCAD6, D.IMP6, "
            "(SELECT P.TIPO FROM PAG00 P WHERE P.CODICE = D.CODPAG), D.CALCOLATO "
            "FROM doct00 D JOIN DOC00 D1 ON D1.DOC = D.TIPODOC WHERE D.ANNO = ?1 "
            "ORDER BY D.TIPODOC, D.NUMDOC, D.NUMERO"));
        st.bind(1, year);
        while (st.next()) {
            Doc d;
            d.flag = st.textValue(12);
            // Documents skipped here are not counted in result.documents nor in the progress
            // total.
            if (!MakesDueDates(d.flag))
                continue;
            d.numero = st.value(0);
            d.tipoDoc = st.textValue(1);
            d.numDoc = st.textValue(2);
            d.data = st.isNull(3) ? QVariant() : QVariant(QDate::fromString(st.textValue(3), Qt::ISODate));
            d.codCli = st.textValue(4);
            d.ragSoc = st.textValue(5);
            d.ragSoc2 = st.textValue(6);
            d.codPag = st.textValue(7);
            d.desPag = st.textValue(8);
            d.codBanca = st.textValue(9);
            d.valuta = st.textValue(10);
            d.typeName = st.textValue(11);
            d.totale = st.doubleValue(13);
            d.impRit = st.doubleValue(14);
            for (int i = 0; i < 6; ++i) {
                // Only the first ten characters are parsed, dropping any time part; an unreadable
                // date leaves the slot null and the instalment is ignored.
                const QDate date = QDate::fromString(st.textValue(15 + 2 * i).left(10), Qt::ISODate);
                d.scad[i] = date.isValid() ? QVariant(date) : QVariant();
                d.imp[i] = st.doubleValue(16 + 2 * i);
            }
            d.channel = st.textValue(27);
            d.calcolato = st.value(28);
            docs << d;
        }
    } catch (const engine::EngineError &) {
        if (m_ui)
            m_ui->showWarning(ImportFailed);
        return result;
    }

    result.documents = int(docs.size());
    if (m_progress)
        m_progress->showProgress(QStringLiteral("Calcoli in corso"), QStringLiteral("Attendere prego ..."),
                                 int(docs.size()));
    core::Currency currency;
    QString failedDoc;
    try {
        engine::Transaction tx(db);
        for (const Doc &d : docs) {
            // Figures of an old calculation never reach the register, not
            // even to move the due dates already in it.
            const QString unreadable =
                core::FiguresRefusal(d.calcolato, Reference(d.typeName, d.numDoc, d.data.toDate()));
            // Refused documents still step the progress; failedDoc is not yet set for them.
            if (!unreadable.isEmpty()) {
                result.skipped << unreadable;
                if (m_progress)
                    m_progress->stepProgress();
                continue;
            }
            // Names the document being worked on, so a failure in the catch says which one: first
            // instalment date, type and number.
            failedDoc = (d.scad[0].isValid() ? d.scad[0].toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString())
                        + QLatin1Char(' ') + d.tipoDoc.trimmed() + QLatin1Char(' ') + d.numDoc.trimmed();
            int qualifying = 0;
            for (int i = 0; i < 6; ++i)
                if (d.scad[i].isValid() && d.imp[i] != 0)
                    ++qualifying;
            // The withholding is split over the qualifying instalments, or over one when the
            // document's total becomes the single instalment.
            const int z = qualifying == 0 ? 1 : qualifying;
            // The withholding share in the document's currency (cents, or whole lire).
            const std::optional<double> share = core::Currency::convert(
                currencyCode(d.valuta), currencyCode(d.valuta), d.impRit / z, core::RoundMode::Nearest, 1);
            if (!share && m_ui)
                m_ui->showWarning(QStringLiteral("Tasso di conversione non trovato."));
            // With no rate found the share is zero, so every instalment of the document is written
            // with no withholding.
            const double part = share.value_or(0);
            int k = 0;
            // What the document says of an instalment.
            const auto said = [&](int rata, const QVariant &date, double amount) {
                Row row;
                row.insert(QStringLiteral("RATA"), QString::number(rata));
                row.insert(QStringLiteral("TIPOSCAD"), IsActiveFlag(d.flag) ? QStringLiteral("A") : QStringLiteral("P"));
                row.insert(QStringLiteral("DATA"), date);
                row.insert(QStringLiteral("RIFSOGG"), d.codCli);
                // Both name fields joined by a space, even when the second is empty.
                row.insert(QStringLiteral("CLIENTE"), QString(d.ragSoc + QLatin1Char(' ') + d.ragSoc2));
                row.insert(QStringLiteral("BANCACLI"), d.codBanca);
                row.insert(QStringLiteral("TIPODOC"), d.tipoDoc);
                row.insert(QStringLiteral("CODDOC"), d.numDoc);
                row.insert(QStringLiteral("DESC1"), Reference(d.typeName, d.numDoc, d.data.toDate()));
                row.insert(QStringLiteral("DESC2"), QString(QStringLiteral("Cliente/Fornitore: ") + d.ragSoc));
                const QString letter = d.valuta.trimmed().left(1).toUpper();
                // Only the first letter of the document's currency is stored, "E" when it has
                // none.
                row.insert(QStringLiteral("VALUTA"), letter.isEmpty() ? QStringLiteral("E") : letter);
                row.insert(QStringLiteral("IMPORTO"), amount);
                row.insert(QStringLiteral("STATOPAG"), QStringLiteral("N"));
                row.insert(QStringLiteral("MODOPAG"), d.desPag);
                row.insert(QStringLiteral("PAGCONRIBA"), Channel(d.flag, d.channel));
                row.insert(QStringLiteral("NUMERO"), d.numero);
                return row;
            };
            const auto write = [&](int rata, const QVariant &date, double amount) {
                Row row = said(rata, date, amount);
                double rit = 0;
                if (part != 0) {
                    ++k;
                    // The last instalment takes what is left, so the shares add up to the whole:
                    // 100.00 over three gives 33.33, 33.33 and 100.00 - 66.66 = 33.34. k advances
                    // only on inserts.
                    rit = k < z ? part : d.impRit - (k - 1) * part;
                }
                row.insert(QStringLiteral("IMP_RIT"), rit);
                m_store.InsertDueDate(row);
                ++result.written;
            };
            // An instalment already in the register: it says what the document
            // says (customer, bank, terms, date and amount) while nothing has
            // happened to it yet.
            const auto follow = [&](const Row &due, int rata, const QVariant &date, double amount) {
                if (due.value(QStringLiteral("NUMERO")).isNull())
                    return;
                const Row wanted = said(rata, date, amount);
                Row change;
                for (const QString &field : FollowedFields) {
                    const QVariant now = due.value(field);
                    const QVariant want = wanted.value(field);
                    // Amounts count as equal within half a cent, dates by day, other fields by
                    // trimmed text; IMP_RIT is not among the fields, so the withholding of a
                    // present instalment never changes.
                    const bool same = field == QLatin1String("IMPORTO") ? std::abs(now.toDouble() - want.toDouble()) < 0.005
                                      : field == QLatin1String("DATA")  ? now.toDate() == want.toDate()
                                                                        : now.toString().trimmed() == want.toString().trimmed();
                    if (!same)
                        change.insert(field, want);
                }
                if (change.isEmpty())
                    return;
                const QString key = due.value(QStringLiteral("CHIAVE")).toString();
                // An untouched row takes every differing field at once.
                if (untouched(due)) {
                    m_store.scadenze().update(change, QStringLiteral("CHIAVE = ?"),
                                              m_store.scadenze().keyParams(QStringLiteral("CHIAVE"), key));
                    ++result.updated;
                    return;
                }
                // Named when what the bank or the customer is asked differs.
                if (!change.contains(QStringLiteral("DATA")) && !change.contains(QStringLiteral("IMPORTO"))
                    && !change.contains(QStringLiteral("RIFSOGG")) && !change.contains(QStringLiteral("BANCACLI")))
                    return;
                const QDate was = due.value(QStringLiteral("DATA")).toDate();
                const double wasAmount = due.value(QStringLiteral("IMPORTO")).toDouble();
                const int decimals = IsLireLetter(due.value(QStringLiteral("VALUTA")).toString()) ? 0 : 2;
                QString text = QStringLiteral("%1 (%2): resta al %3 per %4, il documento indica il %5 per %6")
                                   .arg(key, due.value(QStringLiteral("DESC1")).toString().trimmed(),
                                        was.toString(QStringLiteral("dd/MM/yyyy")), FormatAmount(wasAmount, decimals),
                                        date.toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                        FormatAmount(amount, decimals));
                const QString wasWho = due.value(QStringLiteral("RIFSOGG")).toString().trimmed();
                if (wasWho != d.codCli.trimmed())
                    text += QStringLiteral("; cliente/fornitore %1, il documento indica %2").arg(wasWho, d.codCli.trimmed());
                const QString wasBank = due.value(QStringLiteral("BANCACLI")).toString().trimmed();
                if (wasBank != d.codBanca.trimmed())
                    text += QStringLiteral("; banca %1, il documento indica %2").arg(wasBank, d.codBanca.trimmed());
                result.kept << text + QLatin1Char('.');
            };
            // These decide whether the document's total must stand in as one instalment: only when
            // no slot qualified at all.
            bool written = false;
            bool present = false;
            QStringList instalments; // the RATA of each instalment the document has
            for (int i = 0; i < 6; ++i) {
                if (!d.scad[i].isValid() || d.imp[i] == 0)
                    continue;
                instalments << QString::number(i + 1);
                if (const std::optional<Row> due = existing(d.numero, d.tipoDoc, d.numDoc, i + 1, d.scad[i])) {
                    present = true;
                    follow(*due, i + 1, d.scad[i], d.imp[i]);
                    continue;
                }
                write(i + 1, d.scad[i], d.imp[i]);
                written = true;
            }
            // No usable slot but a non-zero total: one instalment, RATA 1, due on the document's
            // date for the whole total, with the whole withholding since z is 1.
            if (!written && !present && qualifying == 0 && d.totale != 0) {
                instalments << QStringLiteral("1");
                if (const std::optional<Row> due = existing(d.numero, d.tipoDoc, d.numDoc, 1, d.data))
                    follow(*due, 1, d.data, d.totale);
                else
                    write(1, d.data, d.totale);
            } else if (!written && !present && qualifying == 0) {
                // Nothing to import: the person is told which document and why.
                const QString name = Reference(d.typeName, d.numDoc, d.data.toDate());
                // Listed to the user in the closing warning together with the refused documents.
                result.skipped << name + QStringLiteral(": il totale del documento è zero.");
            }
            // Instalments the document no longer has go while nothing happened to them.
            dropInstalmentsGone(d.numero, instalments, result);
            if (m_progress)
                m_progress->stepProgress();
        }
        tx.commit();
    } catch (const engine::EngineError &e) {
        if (m_progress)
            m_progress->hideProgress();
        if (m_ui) {
            m_ui->showWarning(failedDoc + QLatin1Char('\n') + e.message());
            m_ui->showWarning(ImportFailed);
        }
        // The counts are cleared because the transaction was not committed; skipped notes remain
        // and ok stays false.
        result.written = 0;
        result.updated = 0;
        result.removed = 0;
        result.kept.clear();
        return result;
    }
    if (m_progress)
        m_progress->hideProgress();
    if (!result.skipped.isEmpty() && m_ui)
        m_ui->showWarning(QStringLiteral("Questi documenti non hanno dato scadenze e non sono stati importati:\n")
                          + result.skipped.join(QLatin1Char('\n')));
    if (!result.kept.isEmpty() && m_ui)
        m_ui->showWarning(QStringLiteral("Le rate di alcuni documenti sono cambiate, ma queste scadenze sono già pagate, "
                                         "accorpate o incluse in una distinta Ri.Ba. e restano come sono:\n")
                          + result.kept.join(QLatin1Char('\n')));
    // ok is set only when every document went through and the transaction was committed.
    result.ok = true;
    return result;
}

} // namespace duedates
