// "Imposta come scadenza con pagamento diverso da Ri.Ba." takes the due date
// out of bank receipts unless it already waits for a batch: a receipt marked
// "RI. BA." (or "S" on money to collect) stays as it is, and the person is
// told why; any other kind text becomes empty, the kind the accounts' payment
// import offers with every other one that is not RiBa.

#include "RegisterFixture.h"

#include <QAction>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace duedates;
using platform::ScriptedUserInteraction;

namespace {

class NotRibaCommandTest : public RegisterFixture {};

TEST_F(NotRibaCommandTest, ReceiptsWaitingForABatchStayAndTheOthersLoseTheirKind)
{
    struct Case {
        const char *type;
        const char *channel;
        bool staysRiba;
    };
    const Case cases[] = {{"A", "RI. BA.", true},         {"A", "S", true},        {"A", "N", false},
                          {"A", "RIMESSA DIRETTA", false}, {"A", "BONIFICO", false}, {"P", "S", false},
                          {"A", "CONTANTI", false}};
    QStringList keys;
    for (const Case &c : cases)
        keys << store->InsertDueDate(due(c.type, 100, QDate(2004, 4, 30), "C0001", c.channel));
    TWScadenze &w = open();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(std::string(c.type) + " " + c.channel);
        clickRow(keys[i]);
        ui.clear();
        w.ImpostacomescadenzaconpagamentodiversodaRiBa1->trigger();
        const QVariant now = field("SCADENZE", keys[i], "PAGCONRIBA");
        if (c.staysRiba) {
            EXPECT_EQ(now.toString(), QString::fromLatin1(c.channel));
            EXPECT_EQ(ui.texts(ScriptedUserInteraction::Shown::Message),
                      QStringList{QStringLiteral("La scadenza %1 è una Ri.Ba. in attesa di distinta e resta tale. Per "
                                                 "incassarla in altro modo, cambiarne la modalità di pagamento con "
                                                 "\"Varia\".")
                                      .arg(keys[i])});
        } else {
            EXPECT_TRUE(now.isNull()) << now.toString().toStdString();
            EXPECT_TRUE(ui.texts().isEmpty());
        }
    }
}

} // namespace
