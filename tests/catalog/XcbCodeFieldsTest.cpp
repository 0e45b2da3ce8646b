// The cards' code fields worked by hand through the window system, the
// program's own message boxes answered by keys, what was stored read back:
// - a customer card's "Contropartita", beside a plain text box as its model
//   (see CodeFieldRuns.h): a seeded run of edits, the field left each way a
//   person leaves it. It takes an account of the chart that takes postings,
//   refuses a conto and a sottoconto that has ledger accounts naming the
//   field, and stores nothing when refused or left by Escape or "Annulla";
// - an article card's VAT code, a list chosen from by keys.
// Runs on an X server with a window manager (tests/xcb/run-with-wm.sh).

#include "WindowFixture.h"

#include "tests/documents/XcbCodeFieldsFixture.h"

#include <QComboBox>

#include <iostream>

namespace {

using namespace codefields;

class XcbCatalogCodeFields : public ByHand<WindowFixture> {
protected:
    // The sample chart with ledger accounts under the customers' and the
    // suppliers' sottoconti.
    QList<ChartRow> chartWithLedgers()
    {
        db().exec(QStringLiteral("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, Descr) VALUES "
                                 "('1200', '0001', 'C0001', '1200-0001-C0001', 'ROSSI'), "
                                 "('1200', '0001', 'C0002', '1200-0001-C0002', 'VERDI'), "
                                 "('2100', '0001', 'F0001', '2100-0001-F0001', 'FORNITORE')"));
        return chartRows();
    }

    QString storedAccount()
    {
        return scalar(QStringLiteral("SELECT COALESCE(CONTO, '') FROM CLI00 WHERE CODICE = 'C0002'")).toString().trimmed();
    }

    // One run on the card of C0002, then on the plain box; empty when the
    // card did as the model says.
    QString run(const EditRun &r, const QList<ChartRow> &chart);
};

QString XcbCatalogCodeFields::run(const EditRun &r, const QList<ChartRow> &chart)
{
    db().exec(QStringLiteral("UPDATE CLI00 SET CONTO = ?1 WHERE CODICE = 'C0002'"),
              {r.initial.isEmpty() ? QVariant() : QVariant(r.initial)});
    const QString before = storedAccount();
    hands.takeMessages();
    WindowRun done;
    QString fault;
    drivers.push_back([&](QDialog &list) {
        if (!clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                      QStringLiteral("C0002")))
            fault = QStringLiteral("C0002 is not in the list");
        drivers.push_back([&](QDialog &card) {
            done = runInDialog(hands, card, child<QLineEdit>(card, "Edit_CONTO"), r, child<QWidget>(card, "BitBtn1"),
                               child<QWidget>(card, "BitBtn2"), Qt::Key_A, true); // "&Annulla"
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaClienti");
    if (!fault.isEmpty() || !done.fault.isEmpty())
        return fault + done.fault;
    done.heard += hands.takeMessages();

    QString why;
    const std::optional<QString> typed = plain.play(hands, done.start, done.maxLength, r.edits, why);
    if (!typed)
        return why;
    const QString meant = shownByModel(*typed, true);
    if (done.shown != meant)
        return QStringLiteral("the field shows \"%1\", the plain box \"%2\"").arg(done.shown, meant);
    // The mnemonic of the card is its "Annulla".
    EditRun asLeft = r;
    if (r.leave == Leave::Mnemonic)
        asLeft.leave = Leave::Cancel;
    return judge(asLeft, QStringLiteral("Contropartita"), accountModel(chart, *typed), storedAccount(), before, done.heard);
}

TEST_F(XcbCatalogCodeFields, ACustomersContropartitaTypedByHandTakesOnlyAnAccountThatTakesPostings)
{
    startCatalog();
    const QList<ChartRow> chart = chartWithLedgers();
    runAll(QStringLiteral("Contropartita"), contropartitaAlphabet(), 12,
           [&](const EditRun &r) { return run(r, chart); });
}

// An article card's VAT code ("% Iva"), chosen by keys (a list of the VAT
// table's codes: no text box, so no plain box beside it), the keyboard
// brought to it by Tab from "% Sc.": OK and Return store the code shown;
// Escape, "Annulla" and its Alt+A store nothing. A code the table lacks (as
// older imports left) stays until another is chosen.
TEST_F(XcbCatalogCodeFields, AnArticlesVatCodeChosenByKeysIsStoredAsShown)
{
    startCatalog();
    const auto stored = [&] {
        return scalar(QStringLiteral("SELECT COALESCE(IVA, '') FROM Listino WHERE CODICE = 'PRESA16'")).toString().trimmed();
    };
    const quint32 seed = seedFor(QStringLiteral("% Iva"));
    QRandomGenerator random(seed);
    const QList<Leave> leaves = {Leave::Tab, Leave::BackTab, Leave::Return, Leave::Ok, Leave::Mnemonic, Leave::Escape, Leave::Cancel};
    int failures = 0;
    for (int run = 0; run < runsOr(10) && failures < 3; ++run) {
        static const char *const initials[] = {"22", "10", "20", "N8"};
        const QString initial = QLatin1String(initials[random.bounded(4)]);
        QStringList keys; // texts typed; "Home" and "End" the keys
        const int count = int(random.bounded(4));
        for (int k = 0; k < count; ++k) {
            static const char *const typed[] = {"2", "1", "5", "4", "e", "n", "f", "22", "10", "Home", "End"};
            keys << QLatin1String(typed[random.bounded(int(std::size(typed)))]);
        }
        const Leave leave = leaves.at(int(random.bounded(quint32(leaves.size()))));
        const QString described = QStringLiteral("from \"%1\": %2, left by %3")
                                      .arg(initial, keys.join(QStringLiteral(", ")), QLatin1String(nameOf(leave)));
        db().exec(QStringLiteral("UPDATE Listino SET IVA = ?1 WHERE CODICE = 'PRESA16'"), {initial});
        const QString before = stored();
        hands.takeMessages();
        QString fault, chosen;
        QStringList heard;
        drivers.push_back([&](QDialog &list) {
            if (!clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                          QStringLiteral("PRESA16")))
                fault = QStringLiteral("PRESA16 is not in the list");
            drivers.push_back([&](QDialog &card) {
                auto *combo = child<QComboBox>(card, "Edit_IVA");
                auto *discount = child<QLineEdit>(card, "Edit_SCONTO");
                if (!combo || !hands.waitActive(&card) || !clickInto(hands, discount) || !hands.key(Qt::Key_Tab)
                    || !QTest::qWaitFor([&] { return combo->hasFocus(); }, 5000)) {
                    fault = QStringLiteral("Tab from «% Sc.» did not bring the keyboard to «% Iva»");
                    card.reject();
                    return;
                }
                for (const QString &k : std::as_const(keys)) {
                    const bool reached = k == QLatin1String("Home") ? hands.key(Qt::Key_Home)
                                         : k == QLatin1String("End") ? hands.key(Qt::Key_End)
                                                                     : hands.type(k);
                    if (!reached)
                        fault = QStringLiteral("%1 did not reach «% Iva»").arg(k);
                }
                chosen = combo->currentIndex() < 0 ? QString() : combo->currentData().toString().trimmed();
                heard = leaveDialog(hands, card, leave, child<QWidget>(card, "BitBtn1"), child<QWidget>(card, "BitBtn2"),
                                    Qt::Key_A, true, fault);
            });
            click(list, "BitBtn4");
            click(list, "BitBtn2");
        });
        trigger("TabellaMagazzino");
        heard += hands.takeMessages();
        if (fault.isEmpty()) {
            const bool drops = dropsAll(leave) || leave == Leave::Mnemonic;
            // Nothing chosen (the list shows no entry for a code it lacks): the code stays.
            const QString meant = drops || chosen.isEmpty() ? before : chosen;
            if (stored() != meant || !heard.isEmpty())
                fault = QStringLiteral("showed \"%1\": stored \"%2\", meant \"%3\", said \"%4\"")
                            .arg(chosen, stored(), meant, heard.join(u'|'));
            if (qEnvironmentVariableIsSet("TARVELLO_CODE_FIELDS_TRACE"))
                std::cout << described.toStdString() << "\n  showed \"" << chosen.toStdString() << "\", stored \""
                          << stored().toStdString() << "\", said: " << heard.join(u'|').toStdString() << std::endl;
        }
        if (!fault.isEmpty()) {
            ++failures;
            ADD_FAILURE() << "TARVELLO_CODE_FIELDS_SEED=" << seed << ", run " << run << ": " << described.toStdString()
                          << "\n  " << fault.toStdString();
        }
    }
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
}

} // namespace
