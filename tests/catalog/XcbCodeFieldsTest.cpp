// A customer card's "Contropartita" typed into by hand through the window
// system, beside a plain text box as its model (see CodeFieldRuns.h): a
// seeded run of edits, the field left each way a person leaves it, the
// program's own message boxes answered by keys. The field takes an account
// of the chart that takes postings, refuses a conto and a sottoconto that has
// ledger accounts naming the field, and stores nothing when refused or left
// by Escape or "Annulla". Runs on an X server with a window manager
// (tests/xcb/run-with-wm.sh).

#include "WindowFixture.h"

#include "engine/Statement.h"
#include "tests/documents/XcbWindows.h"
#include "tests/support/CodeFieldRuns.h"

namespace {

using namespace codefields;

class XcbCatalogCodeFields : public WindowFixture {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_INPUT(hands);
        interaction = &boxes;
        WindowFixture::SetUp();
        clipboard = QGuiApplication::clipboard()->text();
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        if (hands.available())
            QGuiApplication::clipboard()->setText(clipboard);
    }

    // The sample chart with ledger accounts under the customers' and the
    // suppliers' sottoconti.
    QList<ChartRow> chartWithLedgers()
    {
        db().exec(QStringLiteral("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, Descr) VALUES "
                                 "('1200', '0001', 'C0001', '1200-0001-C0001', 'ROSSI'), "
                                 "('1200', '0001', 'C0002', '1200-0001-C0002', 'VERDI'), "
                                 "('2100', '0001', 'F0001', '2100-0001-F0001', 'FORNITORE')"));
        QList<ChartRow> rows;
        engine::Statement st = db().prepare(QStringLiteral("SELECT CSP, Conto, Sottoconto, Partitario FROM PDC"));
        while (st.next())
            rows << ChartRow{st.textValue(0), st.textValue(1), st.textValue(2), st.textValue(3)};
        return rows;
    }

    QString storedAccount()
    {
        return scalar(QStringLiteral("SELECT COALESCE(CONTO, '') FROM CLI00 WHERE CODICE = 'C0002'")).toString().trimmed();
    }

    // One run on the card of C0002, then on the plain box; empty when the
    // card did as the model says.
    QString run(const EditRun &r, const QList<ChartRow> &chart);

    ProgramBoxes boxes{answers};
    testsupport::RealInput hands;
    PlainBox plain;
    QString clipboard;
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
    Alphabet a;
    a.initials = {QString(), QStringLiteral("4000-0001"), QStringLiteral("1200-0001-C0002"), QStringLiteral("3000-0002")};
    a.typed = {QStringLiteral("4000"), QStringLiteral("-0001"), QStringLiteral("-"), QStringLiteral("0"), QStringLiteral("1"),
               QStringLiteral("2"), QStringLiteral("1200"), QStringLiteral("-c0001"), QStringLiteral("-C0002"),
               QStringLiteral("0002"), QStringLiteral(" "), QStringLiteral("9"), QStringLiteral("1200-0001")};
    a.pasted = {QStringLiteral("4000-0002"), QStringLiteral("1200-0001"), QStringLiteral("4000"),
                QStringLiteral("1200-0001-c0001"), QStringLiteral(" 3100-0003 ")};
    a.wholes = a.pasted + QStringList{QStringLiteral("1200-0001-C0002"), QStringLiteral("3000-0001"), QStringLiteral("2100-0001"),
                                      QStringLiteral("4000-0003"), QStringLiteral("3000-0001 "), QStringLiteral("1300")};
    const quint32 seed = seedFor(QStringLiteral("Contropartita"));
    QRandomGenerator random(seed);
    int failures = 0;
    const int runs = runsOr(12);
    for (int i = 0; i < runs && failures < 3; ++i) {
        const EditRun r = randomRun(random, a);
        const QString fault = run(r, chart);
        if (!fault.isEmpty()) {
            ++failures;
            ADD_FAILURE() << "TARVELLO_CODE_FIELDS_SEED=" << seed << ", run " << i << ": " << r.describe().toStdString()
                          << "\n  " << fault.toStdString();
        }
    }
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
}

} // namespace
