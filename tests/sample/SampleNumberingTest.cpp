// The sample company's document types numbered as a clerk numbers them: new
// documents made with the window's "Nuovo" command, the proposed number
// accepted. The types booked in one VAT register never give two documents
// of a year the same number.

#include "tests/documents/DocumentsFixture.h"

#include "accounting/Causals.h"

#include <QMap>
#include <QSpinBox>

namespace {

// Answers every prompt for a number with the number proposed, as a clerk who
// presses Enter, or with the number the clerk types over it.
class ProposalTaker : public platform::ScriptedUserInteraction {
public:
    std::optional<QString> askInput(const QString &caption, const QString &prompt,
                                    const QString &proposal) override
    {
        ScriptedUserInteraction::askInput(caption, prompt, proposal);
        return typed.isEmpty() ? proposal : typed;
    }
    QString typed;
};

class SampleNumberingTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        interaction = &clerk;
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        clerk.clear();
    }
    // A new document of the type, its header confirmed; the number it got.
    QString newDocumentNumber(const QString &type)
    {
        drivers.push_back(chooseType(type));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        trigger("FileNuovo");
        return scalar(QStringLiteral("SELECT NUMDOC FROM doct00 WHERE NUMERO = ?1"), {session().NrInt()})
            .toString()
            .trimmed();
    }
    ProposalTaker clerk;
};

TEST_F(SampleNumberingTest, TheTypesOfOneVatRegisterNeverShareANumber)
{
    // The sample's types by the VAT register their accounting causal books them in.
    QMap<int, QStringList> registers;
    engine::Statement st = db().prepare(QStringLiteral("SELECT DOC, CAUS_CONT FROM DOC00 ORDER BY DOC"));
    while (st.next())
        if (const int r = accounting::Causals::LibroIVAForCausale(st.textValue(1).left(2).toInt()))
            registers[r] << st.textValue(0).trimmed();
    ASSERT_TRUE(registers.value(accounting::Causals::SalesRegister).contains(QStringLiteral("FD")));

    // The invoice first, then the deferred invoice: 1 and 2.
    QMap<QString, QString> numbers;
    for (const QString &code : {QStringLiteral("FA"), QStringLiteral("FD")})
        numbers[code] = newDocumentNumber(code);
    EXPECT_EQ(numbers.value(QStringLiteral("FA")), QStringLiteral("1"));
    EXPECT_EQ(numbers.value(QStringLiteral("FD")), QStringLiteral("2"));

    // Every type of a register, one document each: every pair differs.
    for (auto r = registers.cbegin(); r != registers.cend(); ++r) {
        for (const QString &code : r.value())
            if (!numbers.contains(code))
                numbers[code] = newDocumentNumber(code);
        for (int i = 0; i < r.value().size(); ++i)
            for (int j = i + 1; j < r.value().size(); ++j)
                EXPECT_NE(numbers.value(r.value()[i]), numbers.value(r.value()[j]))
                    << "register " << r.key() << ": " << r.value()[i].toStdString() << " and "
                    << r.value()[j].toStdString();
    }
    EXPECT_TRUE(clerk.texts(platform::ScriptedUserInteraction::Shown::Warning).isEmpty())
        << clerk.texts(platform::ScriptedUserInteraction::Shown::Warning).join(QLatin1Char('\n')).toStdString();
}

TEST_F(SampleNumberingTest, ANumberTypedThatAnotherTypeOfTheSeriesHoldsIsRefused)
{
    ASSERT_EQ(newDocumentNumber(QStringLiteral("FA")), QStringLiteral("1"));
    const QVariant invoices = scalar(QStringLiteral("SELECT COUNT(*) FROM doct00"));

    // The deferred invoice numbers in the invoices' series: "1" is taken.
    clerk.typed = QStringLiteral("1");
    drivers.push_back(chooseType(QStringLiteral("FD")));
    trigger("FileNuovo");
    // The warning names the type that holds the number.
    EXPECT_EQ(clerk.texts(platform::ScriptedUserInteraction::Shown::Warning),
              QStringList{QStringLiteral("Documento Fattura già inserito.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")), invoices);

    // "2" is free.
    clerk.clear();
    clerk.typed = QStringLiteral("2");
    EXPECT_EQ(newDocumentNumber(QStringLiteral("FD")), QStringLiteral("2"));
    EXPECT_TRUE(clerk.texts(platform::ScriptedUserInteraction::Shown::Warning).isEmpty());
}

TEST_F(SampleNumberingTest, TheYearCommandKeepsTheSharedSeriesAboveEveryTypeInIt)
{
    ASSERT_EQ(newDocumentNumber(QStringLiteral("FA")), QStringLiteral("1"));
    ASSERT_EQ(newDocumentNumber(QStringLiteral("FD")), QStringLiteral("2"));

    // The same year confirmed in "Gestione anno contabile"; the stock
    // recomputation that follows is declined.
    drivers.push_back([](QDialog &d) {
        auto *year = child<QSpinBox>(d, "EAnno");
        ASSERT_NE(year, nullptr);
        year->selectAll();
        QTest::keyClicks(year, QStringLiteral("2024"));
        click(d, "BitBtn1");
    });
    clerk.defaultYesNo = false;
    trigger("ServiziGestioneAnnoContabile");
    EXPECT_TRUE(drivers.empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUM FROM Num00 WHERE CODNUM = '2024FA'")).toInt(), 2);

    // The next invoice is offered 3, and takes it without a word.
    clerk.clear();
    EXPECT_EQ(newDocumentNumber(QStringLiteral("FA")), QStringLiteral("3"));
    EXPECT_TRUE(clerk.texts(platform::ScriptedUserInteraction::Shown::Warning).isEmpty())
        << clerk.texts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
