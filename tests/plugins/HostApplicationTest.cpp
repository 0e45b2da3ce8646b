/*
 * Checks the host side of the plug-in interface. Each test calls a host command by name through
 * ExecuteHostCommand and passes a QVariant of parameters that the command may rewrite in place.
 * The test then checks the returned value, the rewritten parameters and what the main window
 * shows. Dialogs that a command opens are handled by the drivers queued before the call, and
 * warnings() gives the messages shown to the user. The shown cases match names in any letter case,
 * report and skip an unknown name, and reject unreadable parameters with HostCommandError before
 * anything changes.
 */
#include "PluginsFixture.h"

#include "core/Recalc.h"
#include "engine/Table.h"
#include "plugins/HostApplication.h"
#include "shell/TFStatus.h"
#include "catalog/MasterCards.h"
#include "catalog/PriceCards.h"
#include "catalog/TFDClienti.h"
#include "shell/ServiceCommands.h"
#include "shell/TFConfigTarvello.h"

#include <QLineEdit>
#include <QRadioButton>

#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using plugins::HostCommandError;

class HostApplicationTest : public PluginsFixture {
protected:
    // Starts the main window with its plug-ins and checks that start-up finished. The answers
    // recorded during start-up are then cleared, so warnings() in a test holds only what that test
    // caused.
    void SetUp() override
    {
        PluginsFixture::SetUp();
        startWithPlugins();
        ASSERT_TRUE(window->StartupDone());
        answers.clear();
    }
    plugins::IHostApplication &host() { return plugins->Host(); }
    // The parameters go by reference, so the caller sees every position a command writes back.
    // This overload gives the command's result as the return value.
    QVariant run(const QString &name, QVariant &params) { return host().ExecuteHostCommand(name, params); }
    static QVariantList list(const QVariant &v) { return v.toList(); }
    // The look-up's positions 0 to 10, returning code and description.
    static QVariantList lookupParams(const QString &filter, const QString &keyValue, int kind)
    {
        // Position 9 starts as the text "prima" so a test can tell whether the look-up wrote to
        // it. It stays as it is when the list is left, and becomes the list of the fields named at
        // position 8 when a record is chosen. Position 5 is the key the list is placed on, and
        // position 10 is the kind, which must be a number.
        return {filter,
                QVariantList{QStringLiteral("CODICE"), QStringLiteral("DESCRIZION")},
                QVariantList{QStringLiteral("Codice"), QStringLiteral("Descrizione")},
                QStringLiteral("CODICE"),
                QStringLiteral("CODICE"),
                keyValue,
                QString(),
                QString(),
                QVariantList{QStringLiteral("CODICE"), QStringLiteral("DESCRIZION")},
                QStringLiteral("prima"),
                kind};
    }
};

// The title and caption given to mostrastatus show the progress window with a maximum of 3. Two
// increments, sent with different letter cases, bring the bar to 2.
TEST_F(HostApplicationTest, NamesInAnyCaseRunTheProgressWindowAndTheYear)
{
    QVariant params = QVariantList{QStringLiteral("Esportazione"), QStringLiteral("Righe"), 3};
    run(QStringLiteral("mostrastatus"), params);
    shell::TFStatus &status = *window->Status();
    EXPECT_TRUE(status.isVisible());
    EXPECT_EQ(status.ProgressBar1->maximum(), 3);
    EXPECT_EQ(status.windowTitle(), QStringLiteral("Esportazione"));
    QVariant none;
    run(QStringLiteral("IncrementaStatus"), none);
    run(QStringLiteral("INCREMENTASTATUS"), none);
    EXPECT_EQ(status.ProgressBar1->value(), 2);
    run(QStringLiteral("NascondiStatus"), none);
    EXPECT_FALSE(status.isVisible());

    // ExtractAnno takes no parameters and returns the year as text, not as a number.
    EXPECT_EQ(run(QStringLiteral("ExtractAnno"), none), QVariant(QStringLiteral("2024")));
}

TEST_F(HostApplicationTest, AnUnknownNameIsReportedAsPassedAndChangesNothing)
{
    QVariant params = QVariantList{1, 2};
    QVariant result = 42;
    // This overload writes into an existing result. An unknown name leaves both the result and the
    // parameters as they were, and shows a "non implementata" warning instead.
    host().ExecuteHostCommand(QStringLiteral("Foo"), params, result);
    EXPECT_EQ(result, QVariant(42));
    EXPECT_EQ(params, QVariant(QVariantList{1, 2}));
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Procedura/Funzione Foo non implementata.")});

    QVariant message = QStringLiteral("Attenzione dal plug-in");
    // MyShowMessage takes a single text, not a list, and shows it as a warning.
    host().ExecuteHostCommand(QStringLiteral("MyShowMessage"), message, result);
    EXPECT_EQ(warnings().last(), QStringLiteral("Attenzione dal plug-in"));
    EXPECT_EQ(result, QVariant(42)); // a command without a result leaves it
}

TEST_F(HostApplicationTest, ParametersThatCannotBeReadRaiseAnErrorToThePlugin)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    struct Case {
        const char *command;
        QVariant params;
    };
    // Each case breaks the expected shape of its command. A list is passed where a text is wanted,
    // a text where a list is wanted, or a list is too short. A number can be given as words
    // ("cento"), or the two VAT lists can have uneven lengths (2 and 3).
    const Case cases[] = {
        {"MYSHOWMESSAGE", QVariantList{QStringLiteral("un"), QStringLiteral("elenco")}},
        {"INSERISCIRIGACOMMENTO", QStringLiteral("non un elenco")},
        {"INSERISCIRIGAMAGAZZINO", QVariantList{QStringLiteral("PRESA16")}},
        {"INSERISCIRIGAMAGAZZINO", QVariantList{QStringLiteral("PRESA16"), QStringLiteral("cento")}},
        {"MOSTRASTATUS", QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
        {"AZZERATABELLAIVA", QVariantList{QVariantList{0, 0}, QVariantList{0, 0, 0}}},
        {"PAGAMENTI", QVariantList{QString(), QStringLiteral("CODICE")}},
    };
    for (const Case &c : cases) {
        QVariant params = c.params;
        EXPECT_THROW(run(QString::fromLatin1(c.command), params), HostCommandError) << c.command;
        // The parameters must come back unchanged after the error. Together with the checks below
        // (no lines added, no progress window), this shows each command rejects its input before
        // it acts.
        EXPECT_EQ(params, c.params) << c.command;
    }
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_FALSE(window->Status()->isVisible());
}

// Each new line takes the next hundred, and that number is written back into position 1. A line is
// numbered 100 after -1, 200 after the given 100, and 300 after -1 again. An article that is not
// found returns false and adds no line.
TEST_F(HostApplicationTest, LinesGoIntoTheOpenDocumentWithTheirNumbersGivenBack)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    QVariant comment = QVariantList{QStringLiteral("Nota del plug-in"), -1};
    EXPECT_EQ(run(QStringLiteral("InserisciRigaCommento"), comment), QVariant(true));
    EXPECT_EQ(list(comment).at(1), QVariant(100));
    QVariant two = QVariantList{QStringLiteral("PRESA16"), 100};
    EXPECT_EQ(run(QStringLiteral("INSERISCIRIGAMAGAZZINO"), two), QVariant(true));
    EXPECT_EQ(list(two).at(1), QVariant(200));
    QVariant three = QVariantList{QStringLiteral("PRESA16"), -1, 3.5};
    EXPECT_EQ(run(QStringLiteral("INSERISCIRIGAMAGAZZINO"), three), QVariant(true));
    EXPECT_EQ(list(three).at(1), QVariant(300));
    QVariant missing = QVariantList{QStringLiteral("NONCE"), -1};
    EXPECT_EQ(run(QStringLiteral("INSERISCIRIGAMAGAZZINO"), missing), QVariant(false));

    const QStringList shown = lines();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown.at(0).startsWith(QStringLiteral("100 Commento Nota del plug-in")));
    // The comment line has quantity 0. A stock line without a quantity gets 1, and the third
    // position sets 3.5.
    QList<double> quantities;
    engine::Table &d = *tmp().Documento;
    for (d.first(); !d.eof(); d.next())
        quantities << d.fieldByName(QStringLiteral("QTA")).asFloat();
    EXPECT_EQ(quantities, (QList<double>{0, 1, 3.5}));
}

// With the document set read-only, each insert command returns false and shows the read-only
// message. Clearing answers on every loop makes warnings().value(0) belong to the command just
// run.
TEST_F(HostApplicationTest, ADocumentSetReadOnlyTakesNoLineAndThePluginHearsSo)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    trigger("FileSolaLettura");
    answers.clear();
    for (const auto &[command, params] :
         {std::pair{"INSERISCIRIGACOMMENTO", QVariantList{QStringLiteral("Nota del plug-in"), -1}},
          std::pair{"INSERISCIRIGAMAGAZZINO", QVariantList{QStringLiteral("PRESA16"), -1}},
          std::pair{"INSERISCIRIGALISTINO", QVariantList{QStringLiteral("F1"), QStringLiteral("X100"), -1}}}) {
        SCOPED_TRACE(command);
        QVariant p = params;
        EXPECT_EQ(run(QString::fromLatin1(command), p), QVariant(false));
        EXPECT_EQ(warnings().value(0),
                  QStringLiteral("Documento impostato a sola lettura.\rPer continuare togliere tale impostazione."));
        answers.clear();
    }
    EXPECT_TRUE(lines().isEmpty());
    // Refused inserts must also leave the session unmodified, not just add no line.
    EXPECT_FALSE(session().Modificato());
}

// Clearing the VAT table sets three amounts to 0 and three rates to -10000, which marks a free
// slot. Each insert adds a * b to the amount of its rate: 2 * 50 = 100, 1 * 30 = 30, 3 * 10 = 30.
// The rate 22.0 matches 22, so that slot reaches 130. A fourth rate finds no free slot, so the
// table stays as it was and "Troppe aliquote IVA." is shown.
TEST_F(HostApplicationTest, TheVatTableKeepsThreeRatesAndRefusesAFourth)
{
    QVariant params = QVariantList{QVariantList{7, 7, 7}, QVariantList{1, 1, 1}};
    run(QStringLiteral("AzzeraTabellaIva"), params);
    EXPECT_EQ(params, QVariant(QVariantList{QVariantList{0.0, 0.0, 0.0}, QVariantList{-10000.0, -10000.0, -10000.0}}));
    // Only the first two positions (amounts and rates) are kept from the rewritten parameters.
    // This way each call starts from the table that the previous call left.
    const auto add = [&](QVariant rate, double a, double b) {
        QVariantList p = params.toList();
        p << rate << a << b;
        QVariant v = p;
        run(QStringLiteral("InserisciTabellaIva"), v);
        params = QVariantList{v.toList().at(0), v.toList().at(1)};
    };
    add(22, 2, 50);   // 100 at 22
    add(10, 1, 30);   // 30 at 10
    add(22.0, 3, 10); // 30 more at 22, the same rate as a number
    EXPECT_EQ(list(list(params).at(0)), (QVariantList{130.0, 30.0, 0.0}));
    EXPECT_EQ(list(list(params).at(1)), (QVariantList{22, 10, -10000.0}));
    add(4, 1, 5);
    EXPECT_EQ(list(list(params).at(0)), (QVariantList{130.0, 30.0, 5.0}));
    EXPECT_TRUE(warnings().isEmpty());
    const QVariant before = params;
    add(5, 1, 1);
    EXPECT_EQ(params, before);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Troppe aliquote IVA.")});
}

// The date is passed as a number of days from 30 December 1899. The result is compared slot by
// slot with Recalc's own instalment computation for the same inputs. The six amount and date slots
// are overwritten. Slots past the two real instalments get an empty date text, and the filled
// dates are written as dd/MM/yyyy. The first date falls in April 2024.
TEST_F(HostApplicationTest, InstalmentsComeBackAsAmountsAndDateTexts)
{
    // 15 March 2024 as a day number.
    const double day = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 15));
    QVariant params = QVariantList{day, QStringLiteral("R36"), QStringLiteral("EUR"), 1220.0, 220.0,
                                   QVariantList{9, 9, 9, 9, 9, 9}, QVariantList{1, 2, 3, 4, 5, 6}};
    run(QStringLiteral("CalcolaScadenze"), params);
    const core::Instalments expected = window->Recalc()->ComputeInstalments(
        QStringLiteral("R36"), QStringLiteral("EUR"), QDate(2024, 3, 15), 1220.0, 220.0);
    const QVariantList amounts = list(list(params).at(5)), dates = list(list(params).at(6));
    ASSERT_EQ(amounts.size(), 6);
    ASSERT_EQ(dates.size(), 6);
    ASSERT_EQ(expected.count, 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(amounts.at(i).toDouble(), expected.amounts.at(size_t(i))) << i;
        const QDate d = expected.dates.at(size_t(i));
        EXPECT_EQ(dates.at(i).toString(), d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString()) << i;
    }
    EXPECT_EQ(dates.at(0).toString().right(7), QStringLiteral("04/2024"));
    EXPECT_EQ(dates.at(2), QVariant(QString()));
}

TEST_F(HostApplicationTest, PaymentTermsAreChosenFromTheirListOrLeftAsTheyWere)
{
    drivers.push_back([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Lista pagamenti"));
        click(d, "BitBtn2"); // Esci
    });
    // Leaving the list with Esci returns false, and position 9 keeps "prima".
    QVariant params = lookupParams(QStringLiteral("ignorato"), QString(), 0);
    EXPECT_EQ(run(QStringLiteral("Pagamenti"), params), QVariant(false));
    EXPECT_EQ(list(params).at(9), QVariant(QStringLiteral("prima")));

    drivers.push_back([](QDialog &d) {
        EXPECT_TRUE(clickRow(child<ui::DBGrid>(d, "DBGrid1"), QStringLiteral("CODICE"), QStringLiteral("B30")));
        click(d, "BitBtn1");
    });
    // Choosing B30 and confirming returns true. Position 9 becomes the code and description, the
    // two fields named at position 8.
    EXPECT_EQ(run(QStringLiteral("PAGAMENTI"), params), QVariant(true));
    const QVariantList chosen = list(list(params).at(9));
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(0).toString().trimmed(), QStringLiteral("B30"));
    EXPECT_EQ(chosen.at(1).toString().trimmed(), QStringLiteral("Bonifico 30 gg data fattura"));
}

TEST_F(HostApplicationTest, AfterThePaymentLookupTheSettingsTakeAVatCodeFromItsListAndCard)
{
    // The payment look-up of a plug-in, a term chosen.
    drivers.push_back([](QDialog &d) {
        EXPECT_TRUE(clickRow(child<ui::DBGrid>(d, "DBGrid1"), QStringLiteral("CODICE"), QStringLiteral("B30")));
        click(d, "BitBtn1");
    });
    QVariant params = lookupParams(QString(), QString(), 0);
    ASSERT_EQ(run(QStringLiteral("PAGAMENTI"), params), QVariant(true));

    // Then "Configurazione Tarvello", page "Documento", the "..." of the VAT
    // code: the list with the VAT card as the program wires it, the last
    // row clicked, OK in the list and OK in the settings.
    auto *services = window->findChild<shell::ServiceCommands *>();
    ASSERT_NE(services, nullptr);
    // The settings' VAT list gets its card from this factory, which makes the catalogue's VAT code
    // card.
    services->vatCodeCard = [this] { return new catalog::TFScCodIva(catalogue->host()); };
    const QString last =
        scalar(QStringLiteral("SELECT CODICEIVA FROM IVA ORDER BY CODICEIVA DESC LIMIT 1")).toString().trimmed();
    ASSERT_FALSE(last.isEmpty());
    // This driver pushes a second driver for the list that the "..." button opens from inside the
    // settings. It also uses last by reference, which lives until the end of the test.
    drivers.push_back([&](QDialog &d) {
        auto *config = qobject_cast<shell::TfrmConfigTarvello *>(&d);
        ASSERT_NE(config, nullptr);
        config->show();
        config->PageControl1->setCurrentIndex(2); // "Documento"
        drivers.push_back([&](QDialog &list) {
            EXPECT_EQ(list.windowTitle(), QStringLiteral("Lista Codice IVA"));
            EXPECT_TRUE(clickRow(child<ui::DBGrid>(list, "DBGrid1"), QStringLiteral("CODICEIVA"), last));
            click(list, "BitBtn1");
        });
        QTest::mouseClick(config->CEIvaDefaultButton, Qt::LeftButton);
        EXPECT_EQ(config->CEIvaDefault->text(), last);
        QTest::mouseClick(config->btnOk, Qt::LeftButton);
    });
    window->Action(QStringLiteral("ServiziConfigurazioneTarvello"))->trigger();
    // An empty queue shows that both the settings and the nested VAT list were opened and handled.
    // The chosen code must then reach the session, and no warning may be shown.
    EXPECT_TRUE(drivers.empty());
    EXPECT_EQ(window->session().cIvaDefault(), last);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
}

TEST_F(HostApplicationTest, TheCustomerLookupKeepsItsKindOnlyWhileItIsShown)
{
    // The kind is set to -1 first, so the test can tell it was put back after the look-up.
    window->session().SetCFDoc(-1);
    int kindWhileShown = 99;
    QStringList listed;
    drivers.push_back([&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Lista clienti/fornitori"));
        kindWhileShown = window->session().CFDoc();
        auto *grid = child<ui::DBGrid>(d, "DBGrid1");
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            listed << grid->model()->data(grid->model()->index(row, 0)).toString().trimmed();
        click(d, "BitBtn1"); // on the key value it was positioned to
    });
    // The filter TIPO<>'C' lists only F0001 and F0002. The key F0001 places the list on that row,
    // so OK chooses it with no click on a row.
    QVariantList p = lookupParams(QStringLiteral("TIPO<>'C'"), QStringLiteral("F0001"), 1);
    p[1] = QVariantList{QStringLiteral("CODICE"), QStringLiteral("RAGIONE")};
    p[8] = QVariantList{QStringLiteral("CODICE"), QStringLiteral("RAGIONE")};
    QVariant params = p;
    EXPECT_EQ(run(QStringLiteral("ClienteFornitore"), params), QVariant(true));
    EXPECT_EQ(kindWhileShown, 1);
    EXPECT_EQ(window->session().CFDoc(), -1);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("F0001"), QStringLiteral("F0002")}));
    EXPECT_EQ(list(list(params).at(9)).at(0).toString().trimmed(), QStringLiteral("F0001"));

    // An error half-way still puts the kind back.
    QVariant broken = lookupParams(QString(), QString(), 1);
    QVariantList b = broken.toList();
    // A kind given as words raises an error part-way through the look-up, yet the session's kind
    // must still go back to -1.
    b[10] = QStringLiteral("uno");
    broken = b;
    EXPECT_THROW(run(QStringLiteral("CLIENTEFORNITORE"), broken), HostCommandError);
    EXPECT_EQ(window->session().CFDoc(), -1);
}

TEST_F(HostApplicationTest, TheLookupsOpenTheCataloguesCardsForTheRecordShown)
{
    // "Modifica" in the payment list opens the payment card; a change made
    // there is stored and the record is then chosen.
    drivers.push_back([](QDialog &d) {
        EXPECT_TRUE(clickRow(child<ui::DBGrid>(d, "DBGrid1"), QStringLiteral("CODICE"), QStringLiteral("RD")));
        click(d, "BitBtn4");
        click(d, "BitBtn1");
    });
    drivers.push_back([](QDialog &card) {
        EXPECT_NE(qobject_cast<catalog::TFScPag00 *>(&card), nullptr) << card.objectName().toStdString();
        type(child<QLineEdit>(card, "Edit_DESCRIZION"), QStringLiteral("Rimessa diretta a vista"));
        click(card, "BitBtn1");
    });
    QVariant params = lookupParams(QString(), QString(), 0);
    EXPECT_EQ(run(QStringLiteral("PAGAMENTI"), params), QVariant(true));
    // The card keeps descriptions in capitals.
    EXPECT_EQ(list(list(params).at(9)).at(1).toString().trimmed(), QStringLiteral("RIMESSA DIRETTA A VISTA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCRIZION FROM PAG00 WHERE CODICE = 'RD'")).toString().trimmed(),
              QStringLiteral("RIMESSA DIRETTA A VISTA"));

    // "Nuovo" in the customer/supplier list looking up suppliers starts a supplier.
    QString kindOnCard;
    // The input answer is queued for the prompt that "Nuovo" raises. BitBtn3 opens the customer
    // card, whose driver records which kind is checked and closes it. BitBtn2 then leaves the
    // list, so the call returns false.
    answers.inputAnswers.push_back(QStringLiteral("F0009"));
    drivers.push_back([](QDialog &d) {
        click(d, "BitBtn3");
        click(d, "BitBtn2");
    });
    drivers.push_back([&kindOnCard](QDialog &card) {
        auto *customerCard = qobject_cast<catalog::TFDClienti *>(&card);
        ASSERT_NE(customerCard, nullptr) << card.objectName().toStdString();
        kindOnCard = customerCard->RadioFornitore->isChecked() ? QStringLiteral("F") : QStringLiteral("C");
        click(card, "BitBtn2");
    });
    QVariant suppliers = lookupParams(QStringLiteral("TIPO<>'C'"), QString(), 1);
    QVariantList sp = suppliers.toList();
    sp[1] = QVariantList{QStringLiteral("CODICE"), QStringLiteral("RAGIONE")};
    sp[8] = QVariantList{QStringLiteral("CODICE")};
    suppliers = sp;
    EXPECT_EQ(run(QStringLiteral("CLIENTEFORNITORE"), suppliers), QVariant(false));
    EXPECT_EQ(kindOnCard, QStringLiteral("F"));
}

// Leaving the chooser returns an empty string. Choosing a type returns its code, here PR.
TEST_F(HostApplicationTest, TheDocumentTypeChooserGivesTheCodeOrNothing)
{
    QVariant none;
    drivers.push_back([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Scelta documento"));
        click(d, "BitBtn2");
    });
    EXPECT_EQ(run(QStringLiteral("SceltaTipoDocumento"), none), QVariant(QString()));
    drivers.push_back(chooseType(QStringLiteral("PR")));
    EXPECT_EQ(run(QStringLiteral("SCELTATIPODOCUMENTO"), none), QVariant(QStringLiteral("PR")));
}

TEST_F(HostApplicationTest, AnExternalDocumentThatIsNotThereIsNotImported)
{
    const int stored = scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt();
    QVariant prefix = QStringLiteral("nessuno");
    // The command takes either a bare prefix or a list of prefix and type. With nothing to import,
    // both forms return -1 and the number of stored documents stays the same.
    EXPECT_EQ(run(QStringLiteral("ImportaDocumentoEsterno"), prefix), QVariant(-1));
    QVariant withType = QVariantList{QStringLiteral("nessuno"), QStringLiteral("PR")};
    EXPECT_EQ(run(QStringLiteral("IMPORTADOCUMENTOESTERNO"), withType), QVariant(-1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt(), stored);
}

} // namespace
