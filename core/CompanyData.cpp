/*
 * Reads, checks, merges and writes the company's record in Parametri.db, along with the bank row
 * it names in Banca.DBF. The Fields table ties each CompanyData member to its column, width,
 * caption and flag bit. The checking, change-detection, merging and saving loops all walk that one
 * list. SaveCompanyData, SaveCompanyFields and SaveCreditorData all end in SaveCompanyChanges.
 * Inside one transaction it reads the stored record, merges with CompanyDataAsChanged, checks with
 * CompanyDataRefusal and writes only the columns whose value differs. CompanyFieldsRefusal and
 * CompanyFieldsDroppedNote run the same merge beforehand, so a window can warn before saving.
 */
#include "core/CompanyData.h"

#include "engine/Database.h"
#include "engine/Statement.h"

#include "engine/EngineError.h"

#include <QHash>
#include <QRegularExpression>

namespace core {

namespace companydata {

// The first row of a table as field name (upper case) -> text; empty when none.
QHash<QString, QString> FirstRowOf(engine::Database &db, const QString &table, const QString &where = QString(),
                                   const QVariantList &params = {})
{
    QHash<QString, QString> row;
    // `where` is appended straight after the table name, so it must begin with a space. Parameters
    // bind in order from 1. Column names are upper-cased and values trimmed, so callers look
    // fields up by upper-case name.
    engine::Statement st = db.prepare(QStringLiteral("SELECT * FROM %1%2 LIMIT 1")
                                          .arg(db.qualifiedName(db.table(table)), where));
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    if (st.next())
        for (int c = 0; c < st.columnCount(); ++c)
            row.insert(st.columnName(c).toUpper(), st.value(c).toString().trimmed());
    return row;
}

} // namespace companydata

// Example: "22100", "COMO", "CO" gives "22100 COMO (CO)"; only a town gives "COMO"; only a
// province gives "(CO)".
QString CompanyData::townLine() const
{
    QString line = postCode.trimmed();
    if (!town.trimmed().isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + town.trimmed();
    if (!province.trimmed().isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + province.trimmed() + u')';
    return line;
}

CompanyData ReadCompanyData(engine::Database &db)
{
    CompanyData d;
    // ORDER BY rowid makes the lowest rowid the record when several rows exist. A column the row
    // lacks reads as an empty text through QHash::value.
    const QHash<QString, QString> p =
        companydata::FirstRowOf(db, QStringLiteral("Parametri.db"), QStringLiteral(" ORDER BY rowid"));
    d.name = p.value(QStringLiteral("RAGSOC"));
    d.address = p.value(QStringLiteral("INDIRIZZO"));
    d.postCode = p.value(QStringLiteral("CAP"));
    d.town = p.value(QStringLiteral("CITTA"));
    d.province = p.value(QStringLiteral("PROVINCIA"));
    d.vatNumber = p.value(QStringLiteral("PIVA"));
    d.fiscalCode = p.value(QStringLiteral("CF"));
    d.siaCode = p.value(QStringLiteral("CODSIA"));
    d.bankCode = p.value(QStringLiteral("CODBANCA"));
    // Bank details are looked up only for a stored code; with no code or no matching Banca.DBF row
    // they stay empty.
    if (!d.bankCode.isEmpty()) {
        const QHash<QString, QString> b = companydata::FirstRowOf(
            db, QStringLiteral("Banca.DBF"), QStringLiteral(" WHERE CODBANCA = ?"), {d.bankCode});
        d.bankName = b.value(QStringLiteral("DESCRIZION"));
        d.abi = b.value(QStringLiteral("ABI"));
        d.cab = b.value(QStringLiteral("CAB"));
        d.account = b.value(QStringLiteral("CC"));
        d.iban = b.value(QStringLiteral("IBAN"));
    }
    return d;
}

CompanyData SampleCompanyData()
{
    CompanyData d;
    d.name = QStringLiteral("IMPIANTI ELETTRICI LARIO SRL");
    d.address = QStringLiteral("VIA MANZONI 18");
    d.postCode = QStringLiteral("22100");
    d.town = QStringLiteral("COMO");
    d.province = QStringLiteral("CO");
    d.vatNumber = QStringLiteral("03123450136");
    d.fiscalCode = QStringLiteral("03123450136");
    d.siaCode = QStringLiteral("T4C2L");
    d.bankCode = QStringLiteral("B00");
    return d;
}

namespace companydata {

// member points at the CompanyData text the column maps to; flag is its CompanyField bit.
struct Field {
    const char *column;
    QString CompanyData::*member;
    int width;
    const char *caption;
    CompanyField flag;
};

// The stored fields, their widths in Parametri.db and their names for the person.
const Field Fields[] = {
    {"RAGSOC", &CompanyData::name, 60, "La ragione sociale", CompanyName},
    {"INDIRIZZO", &CompanyData::address, 60, "L'indirizzo", CompanyAddress},
    {"CAP", &CompanyData::postCode, 5, "Il CAP", CompanyPostCode},
    {"CITTA", &CompanyData::town, 40, "La località", CompanyTown},
    {"PROVINCIA", &CompanyData::province, 2, "La provincia", CompanyProvince},
    {"PIVA", &CompanyData::vatNumber, 16, "La partita IVA", CompanyVatNumber},
    {"CF", &CompanyData::fiscalCode, 16, "Il codice fiscale", CompanyFiscalCode},
    {"CODSIA", &CompanyData::siaCode, 5, "Il codice SIA", CompanySiaCode},
    {"CODBANCA", &CompanyData::bankCode, 5, "Il codice del conto", CompanyBankCode},
};

// The pattern is anchored, so the whole text must match: ten digits fail "[0-9]{11}".
bool matches(const QString &text, const char *pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))).match(text).hasMatch();
}

} // namespace companydata

QString CompanyDataRefusal(const CompanyData &data)
{
    using namespace companydata;
    // Width faults are reported first, in Fields order, before any format check.
    for (const Field &f : Fields) {
        const QString value = (data.*f.member).trimmed();
        if (value.size() > f.width)
            return QStringLiteral("%1 può avere al massimo %2 caratteri.").arg(QString::fromUtf8(f.caption)).arg(f.width);
    }
    if (data.name.trimmed().isEmpty())
        return QStringLiteral("Manca la ragione sociale: l'azienda deve avere un nome.");
    const QString vat = data.vatNumber.trimmed();
    if (!vat.isEmpty() && !matches(vat, "[0-9]{11}"))
        return QStringLiteral("La partita IVA deve essere di 11 cifre.");
    const QString fiscal = data.fiscalCode.trimmed();
    // Eleven digits or sixteen letters and digits in either case pass. Example: fifteen characters
    // fail both patterns.
    if (!fiscal.isEmpty() && !matches(fiscal, "[0-9]{11}") && !matches(fiscal, "[A-Za-z0-9]{16}"))
        return QStringLiteral("Il codice fiscale deve essere di 16 lettere e cifre, o di 11 cifre per una società.");
    // A company's fiscal code of 11 digits is its VAT number.
    if (!vat.isEmpty() && matches(fiscal, "[0-9]{11}") && fiscal != vat)
        return QStringLiteral("Il codice fiscale di 11 cifre di una società è la sua partita IVA: "
                              "va scritto uguale alla partita IVA, o lasciato vuoto.");
    // The documents and the bank file name the seller by one or the other.
    if (vat.isEmpty() && fiscal.isEmpty())
        return QStringLiteral("Manca la partita IVA o il codice fiscale: l'azienda deve averne almeno uno.");
    const QString cap = data.postCode.trimmed();
    if (!cap.isEmpty() && !matches(cap, "[0-9]{5}"))
        return QStringLiteral("Il CAP deve essere di 5 cifre.");
    const QString province = data.province.trimmed();
    if (!province.isEmpty() && !matches(province, "[A-Za-z]{2}"))
        return QStringLiteral("La provincia si indica con la sua sigla di 2 lettere.");
    return {};
}

unsigned ChangedCompanyFields(const CompanyData &shown, const CompanyData &typed, unsigned held)
{
    using namespace companydata;
    unsigned changed = 0;
    // Only fields in `held` are compared, after trimming, so a trailing space added or removed is
    // no change.
    for (const Field &f : Fields)
        if ((held & f.flag) && (shown.*f.member).trimmed() != (typed.*f.member).trimmed())
            changed |= f.flag;
    return changed;
}

bool NewCompanyHolder(const CompanyData &stored, const CompanyData &typed, unsigned changed)
{
    // The comparison is against the stored VAT number, not the shown one. Typing back the number
    // another window stored meanwhile is therefore not a new holder.
    return (changed & CompanyVatNumber) && stored.vatNumber.trimmed() != typed.vatNumber.trimmed();
}

CompanyData CompanyDataAsChanged(const CompanyData &stored, const CompanyData &typed, unsigned changed,
                                 unsigned held)
{
    using namespace companydata;
    CompanyData d = stored;
    const bool another = NewCompanyHolder(stored, typed, changed);
    // Example: only the VAT number changed to a new value, with held = name, VAT and SIA. The VAT
    // number is taken as typed, name and SIA code stay as stored (trimmed), and address, postcode,
    // town, province, fiscal code and bank code are cleared.
    for (const Field &f : Fields) {
        if (changed & f.flag)
            d.*f.member = (typed.*f.member).trimmed();
        else if (another && !(held & f.flag))
            (d.*f.member).clear(); // the old holder's, not shown by the window
        else
            d.*f.member = (d.*f.member).trimmed();
    }
    // Bank details are not in Fields, so they are cleared here. Keeping the bank code keeps them.
    if (another && !(held & CompanyBankCode))
        d.bankName = d.abi = d.cab = d.account = d.iban = QString();
    return d;
}

QString CompanyFieldsDroppedNote(const CompanyData &stored, const CompanyData &typed, unsigned changed,
                                 unsigned held)
{
    using namespace companydata;
    if (!NewCompanyHolder(stored, typed, changed))
        return {};
    // The words for each field that goes, as the person knows it.
    static const char *const what[] = {"ragione sociale", "indirizzo",     "CAP",
                                       "località",        "provincia",     "partita IVA",
                                       "codice fiscale",  "codice SIA",    "conto dell'azienda"};
    QStringList gone;
    // i indexes what[], which must list its words in the same order as Fields.
    int i = 0;
    for (const Field &f : Fields) {
        const QString value = (stored.*f.member).trimmed();
        // Only non-empty stored values are named, the same fields CompanyDataAsChanged clears.
        if (!(held & f.flag) && !value.isEmpty())
            gone << QStringLiteral("%1 %2").arg(QString::fromUtf8(what[i]), value);
        ++i;
    }
    if (gone.isEmpty())
        return {};
    const QString vat = typed.vatNumber.trimmed();
    const QString whose = stored.name.trimmed().isEmpty() ? QStringLiteral("della ditta precedente")
                                                          : QStringLiteral("di ") + stored.name.trimmed();
    return QStringLiteral("%1: OK toglie i dati %2 che questa finestra non mostra (%3). "
                          "Si scrivono in \"Dati azienda\" del programma principale.")
        .arg(vat.isEmpty() ? QStringLiteral("Senza partita IVA è un'altra ditta")
                           : QStringLiteral("La partita IVA %1 è di un'altra ditta").arg(vat),
             whose, gone.join(QStringLiteral(", ")));
}

QString CompanyFieldsRefusal(engine::Database &db, const CompanyData &typed, unsigned changed, unsigned held)
{
    CompanyData stored;
    try {
        // When reading fails with an EngineError, the stored record counts as blank, so only the
        // typed fields are checked.
        stored = ReadCompanyData(db);
    } catch (const engine::EngineError &) {
        // No record yet: every field starts blank.
    }
    return CompanyDataRefusal(CompanyDataAsChanged(stored, typed, changed, held));
}

bool SaveCompanyData(engine::Database &db, const CompanyData &data, QString *error)
{
    return SaveCompanyFields(db, data, AllCompanyFields, error);
}

bool SaveCompanyFields(engine::Database &db, const CompanyData &typed, unsigned held, QString *error)
{
    // changed = held: every held field is taken as typed, even one equal to what was shown.
    return SaveCompanyChanges(db, typed, held, held, error);
}

bool SaveCompanyChanges(engine::Database &db, const CompanyData &typed, unsigned changed, unsigned held,
                        QString *error)
{
    using namespace companydata;
    try {
        const QString table = db.qualifiedName(db.table(QStringLiteral("Parametri.db")));
        // Read, compare and write under one write lock: another program's
        // change made meanwhile is the record this one starts from.
        engine::Transaction tx(db);
        const CompanyData stored = ReadCompanyData(db);
        const CompanyData data = CompanyDataAsChanged(stored, typed, changed, held);
        // A refusal returns before commit, so nothing of this call is written.
        if (const QString refusal = CompanyDataRefusal(data); !refusal.isEmpty()) {
            if (error)
                *error = refusal;
            return false;
        }
        // A null value means the table has no row yet. Then the skip test below never fires and
        // every column is inserted.
        const QVariant first = db.scalar(QStringLiteral("SELECT MIN(rowid) FROM ") + table);
        // Only the fields whose value changes are written: a field left as
        // it was keeps its stored form (an empty text, spaces after it).
        QStringList columns;
        QVariantList values;
        for (const Field &f : Fields) {
            const QString value = (data.*f.member).trimmed();
            if (!first.isNull() && value == (stored.*f.member).trimmed())
                continue;
            columns << QString::fromLatin1(f.column);
            // Blank values are stored as NULL.
            values << (value.isEmpty() ? QVariant() : QVariant(value));
        }
        if (first.isNull()) {
            db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.join(QStringLiteral(", ")),
                             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                    values);
        } else if (!columns.isEmpty()) {
            // The columns are joined with " = ?, " and the template adds the last " = ?". For CAP
            // and CITTA this gives "SET CAP = ?, CITTA = ? WHERE rowid = ?", and the rowid,
            // appended last, binds the last placeholder. With no column changed nothing is
            // written, but the transaction still commits.
            values << first;
            db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                        .arg(table, columns.join(QStringLiteral(" = ?, "))),
                    values);
        }
        // commit is reached only when every statement succeeded; an EngineError jumps past it to
        // the catch.
        tx.commit();
    } catch (const engine::EngineError &e) {
        if (error)
            *error = QStringLiteral("I dati dell'azienda non sono stati salvati: ") + QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool SaveCreditorData(engine::Database &db, const QString &sia, const QString &name, const QString &vat,
                      QString *error)
{
    CompanyData typed;
    typed.siaCode = sia;
    typed.name = name;
    typed.vatNumber = vat;
    // Fields outside these three are not held. A changed VAT number therefore also clears the
    // address, fiscal code and bank through CompanyDataAsChanged.
    return SaveCompanyFields(db, typed, CompanySiaCode | CompanyName | CompanyVatNumber, error);
}

} // namespace core
