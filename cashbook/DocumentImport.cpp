/*
 * Copies the main program's document headers of one type into the cash book. Each header not yet
 * imported becomes up to three movements (taxable amount, VAT, charges) and up to four instalment
 * rows, written in one transaction per document. A query over the headers drives the loop:
 * alreadyImported and FiguresRefusal filter each header, then addMovement and writeRow do the
 * writes, using the description helpers for the movement texts. ParseSign and OffersDueDates read
 * a document type's SCADENZE text.
 */
#include "cashbook/DocumentImport.h"

#include "cashbook/CashUtil.h"
#include "cashbook/Dati.h"
#include "core/DocumentFigures.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "platform/Progress.h"

namespace cashbook {

// Trims first, so " -1 " gives -1. Any text that toInt rejects, the empty text included, gives no
// value.
std::optional<int> ParseSign(const QString &text)
{
    bool ok = false;
    const int sign = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return sign;
}

bool OffersDueDates(const QString &scadenze)
{
    const QString t = scadenze.trimmed();
    if (t.isEmpty())
        return false;
    // Only a text that reads as 0 hides the type. "0" and "" give false, while "-1" and "abc" (no
    // whole number) give true.
    const std::optional<int> sign = ParseSign(t);
    return !sign || *sign != 0;
}

namespace {

// Letters A to Z in lower case, everything else as it is.
QString lowerAscii(QString text)
{
    // Only ASCII capitals change, so accented letters keep their case and "Fattura" becomes
    // "fattura".
    for (QChar &c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return text;
}

// A text as the tables keep it: cut to its size, without trailing blanks,
// blank as null.
QVariant stored(const QString &text, int size)
{
    // The text is cut before the trailing blanks are dropped. "AB  " with size 10 becomes "AB",
    // and an all-blank text becomes a null value, which the search in alreadyImported must be able
    // to match.
    QString t = text.left(size);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

struct Document {
    QString tipoDoc; // right-aligned in 2
    QString anno;
    QString nmro;    // right-aligned in 10
    QString numDoc;
    QDate data;
    double imponibile = 0;
    double iva = 0;
    double spese = 0; // charges outside the taxable amount (TOTSPDOC)
    double imp[4] = {0, 0, 0, 0};
    QDate scad[4];
    QString valuta;
};

// A null NUMERO gives an empty text instead of going through asFloat.
QString numberText(const engine::Field &f)
{
    if (f.isNull())
        return QString();
    return core::FloatToTrimmedStr(f.asFloat());
}

bool alreadyImported(engine::Database &db, const Document &doc)
{
    // A document counts as imported when any movement carries its type, year and number, converted
    // with stored() to the form the table keeps. IS, unlike =, lets a null column match a null key
    // part.
    const QString table = db.qualifiedName(db.table(QStringLiteral("MOVIMENT.DBF")));
    return db.scalar(QStringLiteral("SELECT 1 FROM ") + table
                         + QStringLiteral(" WHERE \"TIPODOC\" IS ? AND \"ANNO\" IS ? AND \"NMRO\" IS ? LIMIT 1"),
                     {stored(doc.tipoDoc, 2), stored(doc.anno, 4), stored(doc.nmro, 10)})
        .isValid();
}

// Runs a write on a table, dropping a half-made record when it fails.
template <typename F>
void writeRow(engine::Table &t, F &&fill)
{
    // The record is cancelled only while it is still being inserted or edited, so the table keeps
    // no half-filled row. The exception still goes on, so the document's transaction fails.
    try {
        fill();
        t.post();
    } catch (...) {
        if (t.isEditing())
            t.cancel();
        throw;
    }
}

} // namespace

QString MovementDescription(const QString &typeDescription, const QString &numDoc, const QDate &date)
{
    return typeDescription + QStringLiteral(" n. ") + TrimLeadingBlanks(numDoc) + QStringLiteral(" del ")
           + ShortDate(date);
}

QString VatDescription(const QString &typeDescription, const QString &numDoc, const QDate &date)
{
    return QStringLiteral("IVA della ") + MovementDescription(lowerAscii(typeDescription), numDoc, date);
}

QString ChargesDescription(const QString &typeDescription, const QString &numDoc, const QDate &date)
{
    return QStringLiteral("Spese della ") + MovementDescription(lowerAscii(typeDescription), numDoc, date);
}

ImportCounts ImportDocumentsToCashBook(engine::Database &db, const QString &typeCode, int sign,
                                       const QString &typeDescription, const QDate &euroDate,
                                       platform::IProgress *progress)
{
    ImportCounts counts;
    engine::Query headers(db);
    headers.setSql(QStringLiteral("select * from doct00\nwhere tipodoc=:tipo"));
    headers.setParam(QStringLiteral("tipo"), typeCode);
    headers.open();
    platform::NullProgress none;
    // Without a progress window a NullProgress takes the steps, so the loop needs no null checks.
    platform::IProgress &bar = progress ? *progress : none;
    platform::ProgressScope shown(bar, QStringLiteral("Status : IMPORTAZIONE"),
                                  QStringLiteral("Importazione documenti"), headers.recordCount());

    engine::Table moviment(db);
    moviment.setTableName(QStringLiteral("MOVIMENT.DBF"));
    moviment.setIndexName(QStringLiteral("IMPORT"));
    engine::Table scadenze(db);
    scadenze.setTableName(QStringLiteral("scadenze.DBF"));
    scadenze.setIndexName(QStringLiteral("IMPORT"));
    moviment.open();
    scadenze.open();

    // Only a sign of exactly 1 files the taxable and charges movements under EMESSE; any other
    // value files them under RICEVUTE. The sign also multiplies every amount, so with -1 an amount
    // of 100 is stored as -100.
    const bool issued = sign == 1;
    for (headers.first(); !headers.eof(); headers.next()) {
        bar.stepProgress();
        auto f = [&headers](const char *name) -> engine::Field & {
            return headers.fieldByName(QLatin1String(name));
        };
        Document doc;
        // Type and number are padded to 2 and 10 characters. This is the form the duplicate search
        // and the instalment key lookup compare against.
        doc.tipoDoc = core::PadLeft(f("TIPODOC").asString(), 2);
        doc.anno = f("ANNO").asString();
        doc.nmro = core::PadLeft(numberText(f("NUMERO")), 10);
        doc.numDoc = f("NUMDOC").asString();
        doc.data = f("DATA").asDate();
        doc.imponibile = f("IMPONIBILE").asFloat();
        doc.iva = f("IVA").asFloat();
        doc.spese = f("TOTSPDOC").asFloat();
        for (int k = 0; k < 4; ++k) {
            doc.imp[k] = headers.fieldByName(QStringLiteral("IMP%1").arg(k + 1)).asFloat();
            doc.scad[k] = headers.fieldByName(QStringLiteral("SCAD%1").arg(k + 1)).asDate();
        }
        doc.valuta = f("VALUTA").asString();

        // The due date: that of the last of the first four instalments with
        // an amount, or the document's date.
        QDate due = doc.data;
        // A later instalment with an amount replaces the due date of an earlier one. With amounts
        // 100, 0, 50, 0 the due date is the third instalment's. With all four zero it stays the
        // document date.
        for (int k = 0; k < 4; ++k) {
            if (doc.imp[k] != 0)
                due = doc.scad[k];
        }
        // Documents already in the cash book are counted as skipped before their figures are
        // checked, so a rerun does not report them as not calculated.
        if (alreadyImported(db, doc)) {
            ++counts.skipped;
            continue;
        }
        // A non-empty text from FiguresRefusal refuses the header's figures: the document is
        // listed in notCalculated with that text, and nothing of it is written.
        const QString unreadable = core::FiguresRefusal(
            f("CALCOLATO").value(), MovementDescription(typeDescription, doc.numDoc, doc.data));
        if (!unreadable.isEmpty()) {
            counts.notCalculated << unreadable;
            continue;
        }
        // A document with no taxable amount, VAT, charges or first instalment is passed over and
        // counted nowhere.
        const bool writesMovements = doc.imponibile != 0 || doc.iva != 0 || doc.spese != 0;
        // Instalments are written only when the first one has an amount. The second to fourth then
        // join only when they have an amount of their own.
        const bool writesInstalments = doc.imp[0] != 0;
        if (!writesMovements && !writesInstalments)
            continue;

        try {
            engine::Transaction tx(db);
            // A blank header currency is decided from the document date against the euro date. The
            // instalment rows store the header's own currency as it is.
            const QString valuta =
                doc.valuta.trimmed().isEmpty() ? CurrencyFor(doc.data, euroDate) : doc.valuta;
            auto addMovement = [&](const QString &rata, const QString &area, const QString &ogge,
                                   const QString &spec, double cifr) {
                writeRow(moviment, [&] {
                    moviment.append();
                    auto m = [&moviment](const char *name) -> engine::Field & {
                        return moviment.fieldByName(QLatin1String(name));
                    };
                    m("DTEM").setValue(doc.data);
                    m("DTRS").setValue(due);
                    // SOSPESO marks a movement whose due date differs from its document date.
                    m("SOSPESO").setValue(due != doc.data);
                    m("MEZZ").clear();
                    m("ANNO").setValue(doc.anno);
                    m("NMRO").setValue(doc.nmro);
                    m("TIPODOC").setValue(doc.tipoDoc);
                    m("RATA").setValue(rata);
                    m("AREA").setValue(area);
                    m("OGGE").setValue(ogge);
                    m("RIFE").setValue(f("RAGSOC").asString());
                    m("SPEC").setValue(spec);
                    m("CIFR").setValue(cifr * sign);
                    m("VALUTA").setValue(valuta);
                });
            };
            if (doc.imponibile != 0) {
                addMovement(QStringLiteral(" 0"), QStringLiteral("FATTURE"),
                            issued ? QStringLiteral("EMESSE") : QStringLiteral("RICEVUTE"),
                            MovementDescription(typeDescription, doc.numDoc, doc.data), doc.imponibile);
            }
            if (doc.iva != 0) {
                addMovement(QStringLiteral("IV"), QStringLiteral("TASSE"), QStringLiteral("IVA"),
                            VatDescription(typeDescription, doc.numDoc, doc.data), doc.iva);
            }
            // The exempt collection charges, stamps and document expenses are
            // in the total and in the instalments: a movement of their own.
            if (doc.spese != 0) {
                addMovement(QStringLiteral("SP"), QStringLiteral("FATTURE"),
                            issued ? QStringLiteral("EMESSE") : QStringLiteral("RICEVUTE"),
                            ChargesDescription(typeDescription, doc.numDoc, doc.data), doc.spese);
            }
            if (writesInstalments) {
                for (int k = 0; k < 4; ++k) {
                    if (k > 0 && doc.imp[k] == 0)
                        continue;
                    // Instalment numbers are right-aligned in two characters, so the second one
                    // becomes " 2".
                    const QString rata = core::PadLeft(QString::number(k + 1), 2);
                    writeRow(scadenze, [&] {
                        // An instalment row with the same type, year, number and instalment is
                        // rewritten in place rather than added again.
                        if (scadenze.findKey({doc.tipoDoc, doc.anno, doc.nmro, rata}))
                            scadenze.edit();
                        else
                            scadenze.append();
                        auto s = [&scadenze](const char *name) -> engine::Field & {
                            return scadenze.fieldByName(QLatin1String(name));
                        };
                        s("TIPODOC").setValue(doc.tipoDoc);
                        s("ANNO").setValue(doc.anno);
                        s("NMRO").setValue(doc.nmro);
                        s("RATA").setValue(rata);
                        s("NUMERO").setValue(doc.numDoc);
                        for (const char *name : {"ABI", "CAB", "BANCA", "AGENZIA", "CODCLI", "RAGSOC",
                                                 "INDIRIZZO", "CAP", "PROVINCIA", "PIVA", "CF"})
                            s(name).setValue(f(name).asString());
                        s("LOCALITA").setValue(f("CITTA").asString());
                        s("SCADENZA").setValue(doc.scad[k]);
                        s("IMPORTO").setValue(doc.imp[k] * sign);
                        s("VALUTA").setValue(doc.valuta);
                    });
                }
            }
            // The document is counted only after the commit. An exception from any write skips
            // both the commit and the count.
            tx.commit();
        } catch (const std::exception &e) {
            // The tables read again what the rolled-back transaction left.
            moviment.refresh();
            scadenze.refresh();
            // Only std::exception is turned into an ImportError naming the document. Throwing it
            // ends the loop, and the documents committed before this one stay imported.
            throw ImportError(QStringLiteral("Importazione interrotta al documento %1 n. %2 del %3: "
                                             "il documento non è stato importato.\n%4")
                                  .arg(typeDescription, TrimLeadingBlanks(doc.numDoc), ShortDate(doc.data),
                                       QString::fromUtf8(e.what())));
        }
        ++counts.imported;
    }
    return counts;
}

} // namespace cashbook
