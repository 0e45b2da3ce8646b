#pragma once

// The sample company's December and January worked through the windows of
// the two programs: invoices made and saved in Tarvello (calculated or not),
// their due dates taken into the register with "Importa scadenze da
// Tarvello", set as paid (in one, or collected by hand for more or less
// and the rest set as paid) or as not collected by receipt, a RiBa batch made
// and filled; in Semprulo the documents, payments and batches imported from
// their lists, registrations deleted with "Cancella", the closing entries and
// the year's closing. A model of the books goes beside it.

#include "tests/documents/DocumentsFixture.h"

#include "accounting/PaymentImport.h"
#include "accounting/ReportOutput.h"
#include "accounting/TFPagReg.h"
#include "accounting/TFRibaTReg.h"
#include "accounting/TDM.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "documents/SampleAccounts.h"
#include "duedates/DueDateCommand.h"
#include "duedates/TWInsePagRisc.h"
#include "engine/Query.h"
#include "shell/TFListaTab.h"
#include "ui/DBNavigator.h"

#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

#include <map>
#include <optional>

namespace bookswalk {

// The scripted answers, with a say of their own: a question is answered by
// `decide` when it has an answer for it, else from the queues.
class Answers : public platform::ScriptedUserInteraction {
public:
    std::function<std::optional<bool>(const QString &)> decide;
    QStringList asked; // every question, in order

    bool askYesNo(const QString &text) override
    {
        prime(text);
        return ScriptedUserInteraction::askYesNo(text);
    }
    bool askOkCancel(const QString &text) override
    {
        prime(text);
        return ScriptedUserInteraction::askOkCancel(text);
    }
    bool askWarningYesNo(const QString &text) override
    {
        prime(text);
        return ScriptedUserInteraction::askWarningYesNo(text);
    }
    std::optional<bool> askYesNoCancel(const QString &text) override
    {
        asked << text;
        if (decide)
            if (const std::optional<bool> a = decide(text))
                yesNoCancelAnswers.push_front(*a);
        return ScriptedUserInteraction::askYesNoCancel(text);
    }
    std::optional<bool> askYesNoOrLeave(const QString &text) override
    {
        prime(text);
        return ScriptedUserInteraction::askYesNoOrLeave(text);
    }

private:
    void prime(const QString &text)
    {
        asked << text;
        if (decide)
            if (const std::optional<bool> a = decide(text))
                yesNoAnswers.push_front(*a);
    }
};

// A registration as the main window lists it: its number and its date.
struct RegKey {
    int nReg = 0;
    QDate data;
    bool operator==(const RegKey &o) const { return nReg == o.nReg && data == o.data; }
    QString text() const { return QStringLiteral("%1 del %2").arg(nReg).arg(data.toString(QStringLiteral("dd/MM/yyyy"))); }
};

// What the books must hold.
struct Model {
    struct Doc {
        QString number, customer, channel; // channel: TIPO of the payment code
        QDate date;
        bool calculated = false;
        qint64 total = 0, vat = 0; // cents
        std::optional<RegKey> booked;
        bool dueDatesTaken = false;
    };
    enum class Channel { Riba, Batch, Other };
    struct Due {
        int doc = -1;
        QString key; // the register's key
        QDate date;
        qint64 cents = 0;
        Channel channel = Channel::Other;
        int batch = -1;
        bool paid = false;
        std::optional<RegKey> booked; // of its payment (Other) or of its batch (Batch)
        // Paid in two: a first payment recorded by hand (more or less than the
        // due date asks), then "Imposta come pagata" recording the rest, money
        // given back when below zero. Zero: paid in one.
        qint64 firstPaid = 0;
        std::optional<RegKey> restBooked; // of the rest's payment
        qint64 firstCents() const { return firstPaid != 0 ? firstPaid : cents; }
        qint64 restCents() const { return firstPaid != 0 ? cents - firstPaid : 0; }
        // Booked by its own payment: outside the RiBa channel, or a RiBa
        // receipt paid before any batch took it.
        bool byPayment() const { return channel == Channel::Other || (channel == Channel::Riba && paid); }
    };
    struct Batch {
        QString code;
        QDate presented;
        std::optional<RegKey> booked;
    };
    QList<Doc> docs;
    QList<Due> dues;
    QList<Batch> batches;
    // The year's end: the registrations of the closing entries and of the
    // closing, and what the new year must open with.
    QList<RegKey> epilogue, closing;
    qint64 epilogueRevenue = 0; // the revenue the closing entries closed
    std::optional<RegKey> opening;
    std::map<QString, qint64> openingBalances;

    // The receipts of a year waiting in "Importazione pagamenti", sorted.
    QStringList waitingPayments(int year) const
    {
        QStringList out;
        for (const Due &d : dues)
            if (d.paid && d.byPayment() && d.date.year() == year) {
                if (!d.booked)
                    out << d.key + QStringLiteral("/1");
                if (d.firstPaid != 0 && !d.restBooked)
                    out << d.key + QStringLiteral("/2");
            }
        out.sort();
        return out;
    }
    QStringList waitingBatches(int year) const
    {
        QStringList out;
        for (const Batch &b : batches)
            if (!b.booked && b.presented.year() == year)
                out << b.code;
        out.sort();
        return out;
    }
    // The balances (Dare - Avere, cents) the bookings of the documents,
    // receipts and batches leave on each account, registered up to `until`.
    std::map<QString, qint64> balances(const QDate &until) const
    {
        std::map<QString, qint64> b;
        const auto in = [&](const std::optional<RegKey> &k) { return k && k->data <= until; };
        for (const Doc &d : docs)
            if (in(d.booked)) {
                b[QStringLiteral("1200-0001-") + d.customer] += d.total;
                b[QStringLiteral("2100-0002")] -= d.vat;
                b[QStringLiteral("4000")] -= d.total - d.vat;
            }
        for (const Due &d : dues) {
            // A collection takes from the customer what reaches the bank;
            // money given back (below zero) goes the other way.
            if (d.byPayment() && in(d.booked)) {
                b[QStringLiteral("1200-0001-") + docs[d.doc].customer] -= d.firstCents();
                b[QStringLiteral("1300-0001")] += d.firstCents();
            }
            if (d.byPayment() && in(d.restBooked)) {
                b[QStringLiteral("1200-0001-") + docs[d.doc].customer] -= d.restCents();
                b[QStringLiteral("1300-0001")] += d.restCents();
            }
            if (d.channel == Channel::Batch && in(batches[d.batch].booked)) {
                b[QStringLiteral("1200-0001-") + docs[d.doc].customer] -= d.cents;
                b[QStringLiteral("1200-0002")] += d.cents;
            }
        }
        for (auto it = b.begin(); it != b.end();)
            it = it->second == 0 ? b.erase(it) : std::next(it);
        return b;
    }
};

inline qint64 cents(double v)
{
    return qint64(std::llround(v * 100));
}

inline QString money(qint64 c)
{
    return QString::number(double(c) / 100, 'f', 2);
}

inline QString balancesText(const std::map<QString, qint64> &b)
{
    QStringList out;
    for (const auto &[k, v] : b)
        out << k + QLatin1Char(' ') + money(v);
    return out.join(QStringLiteral(", "));
}

} // namespace bookswalk
