#pragma once

// The rules that the data of a data folder keeps whatever command has run,
// each stated once: every walk through the programs' commands calls check()
// after each step. A rule broken gives one line naming it and the rows it
// concerns. Each rule computes what it expects from the rows with its own
// arithmetic; most need nothing but the folder as found. Beside them the
// checker remembers what was booked and what a year's closing left, so that a
// later change no rule of the rows can see (a booked line's description, a
// registration moved within its closed year) is found too: keep one
// DataRules for one data folder's run.

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace engine {
class Database;
}

namespace testsupport {

class DataRules {
public:
    // What the calculation reads of the session's settings.
    struct Settings {
        bool scorporoIVA = false; // line prices include VAT
        bool dueDecimali = false; // unit prices with two more decimals
    };

    // A registration by its number and year, with its totals.
    struct Registration {
        qint64 number = 0;
        int year = 0;
        double dare = 0, avere = 0;
    };

    explicit DataRules(Settings settings) : m_settings(settings) {}
    DataRules() = default;

    // Every broken rule of the committed data of the folder (read from a
    // consistent copy, so the open programs are left alone).
    QStringList check(const QString &dataFolder);

    // The person was told that this registration does not balance and chose
    // to keep it as it is (the editor allows it, leaving the balancing to
    // them): it is not named for its balance while its totals stay those it
    // was kept with. No other registration is exempt.
    void keepUnbalanced(const Registration &registration);
    // The registrations of a folder that do not balance, by date and number:
    // for a walk to find the one the person kept.
    static QList<Registration> unbalancedRegistrations(const QString &dataFolder);
    // The person worked the registration editor on this registration in the
    // step just run (a registration may be changed by hand unless printed):
    // if the next check finds it changed or new, it is the person's from then
    // on, and is not held against the document, payments or batch it books
    // while it stays as they left it. Those taken are named by
    // registrationsTakenByHand().
    void registrationChangedByHand(qint64 number, const QDate &date);
    QStringList registrationsTakenByHand();

    // The rules one by one, on an open copy of the database.
    QStringList calculatedDocuments(engine::Database &db);
    QStringList documentNumbers(engine::Database &db) const;
    QStringList dueDates(engine::Database &db) const;
    QStringList bookedDocuments(engine::Database &db);
    QStringList documentRegistrations(engine::Database &db) const;
    QStringList paymentRegistrations(engine::Database &db) const;
    QStringList vatRegisters(engine::Database &db) const;
    QStringList registrationNumbers(engine::Database &db) const;
    QStringList registrations(engine::Database &db) const;
    QStringList closedYears(engine::Database &db);
    QStringList customerLedgers(engine::Database &db) const;
    QStringList articleReferences(engine::Database &db) const;
    QStringList documentYears(engine::Database &db) const;
    QStringList company(engine::Database &db) const;
    QStringList stock(engine::Database &db) const;
    // Accounts lines are posted on: no line on a conto or on a sottoconto with ledger accounts.
    QStringList postingAccounts(engine::Database &db) const;
    // What is made from a document follows it once (DataRulesFollowOnce.cpp):
    // a written bank file asks what its batch holds, and no due date is asked
    // by two; a merged due date's payment can be booked; a work report's
    // material moves once.
    QStringList writtenBatchFiles(engine::Database &db);
    QStringList offeredPayments(engine::Database &db) const;
    QStringList reportMaterialOnce(engine::Database &db) const;
    // What the official books printed (DataRulesPrints.cpp): the lines of a
    // registration printed on the journal together and under one VAT-register
    // number, the journal's numbers of a year once each without a gap, and
    // nothing a print numbered gone or changed since the checker saw it.
    QStringList printedBooks(engine::Database &db);
    // Codes rows name: every code a document, line, due date, price list,
    // article or customer names is in its table.
    QStringList namedCodes(engine::Database &db) const;
    // The stock across the year's end: the openings of the years (their
    // year, one a year, the one "Azzeramenti" wrote equal to the closing
    // stock) and the last purchase costs by date.
    QStringList yearOpenings(engine::Database &db) const;
    QStringList purchaseCosts(engine::Database &db) const;
    // A booked payment's or batch's registration: its payments still there, its lines on their accounts.
    QStringList bookedPayments(engine::Database &db);
    // A document's due dates: none before the document, none a year past its terms.
    QStringList dueDateDays(engine::Database &db) const;
    // The document a registration names as the one it books (DataRulesReferences.cpp):
    // there, with the identity its lines carry, one for each registration and each document.
    QStringList documentReferences(engine::Database &db) const;

private:
    Settings m_settings;
    // What the calculation of a document read of the tables, by NUMERO: the
    // payment terms and VAT rates of the moment it was first seen calculated
    // (a later change to those tables does not reach it until it is
    // calculated again), kept while its figures and lines stay.
    struct Terms {
        bool found = false;
        int inizio = 0, periodo = 0, nrate = 0;
        bool fineMese = false, conIva = false;
    };
    struct Rate {
        double rate = 0;
        QString shortName;
    };
    struct Calculation {
        QString document;
        Terms terms;
        QHash<QString, Rate> vatRates;
    };
    QHash<qint64, Calculation> m_calculated;
    // NUMERO -> the document as it was when first seen booked.
    QHash<qint64, QString> m_booked;
    // A booked payment's or batch's line ("NREG/YEAR/NRIGA") -> the account it was seen on where it was right.
    QHash<QString, QString> m_paymentAccounts;
    // Year -> its registrations as the closing left them.
    QHash<int, QString> m_closed;
    // "number/year" -> the registration as the person kept it.
    QHash<QString, Registration> m_keptUnbalanced;
    // "number del date" -> the print of a registration: as the check under
    // way (or the last one) found it, and as the person left it by hand.
    static QHash<QString, QString> registrationPrints(engine::Database &db);
    bool byHand(const QVariant &nreg, const QVariant &data) const;
    // Whether registration number of the year is one the person changed by
    // hand and left so.
    bool byHandInYear(qint64 number, int year) const;
    QHash<QString, QString> m_lastPrints;
    QHash<QString, QString> m_changedByHand;
    QSet<QString> m_handWorked; // in the step just run
    QStringList m_takenByHand;
    // A batch's written file as first seen: its day and amount, and the due
    // dates it asked the bank for.
    struct WrittenFile {
        QString stamp;
        QSet<QString> dueDates;
    };
    QHash<QString, WrittenFile> m_writtenFiles;
    // What the official books printed, as first seen: "journal Y/N" -> its
    // lines, "register L Y/N" -> its document.
    QHash<QString, QString> m_printed;
    // Year -> the highest journal number seen.
    QHash<int, qint64> m_journalTop;
    // Due dates kept as they were: a due date seen paid, merged or in a batch
    // -> its amount in cents then. Freed (a batch's due dates excluded), it
    // keeps that amount until the next import of due dates makes it follow
    // its document again; while it holds it, it is not held to its instalment.
    mutable QHash<QString, qint64> m_keptDueDates;
};

} // namespace testsupport
