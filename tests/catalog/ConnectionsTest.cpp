// The look-up of the warehouse article connected to a supplier article, the
// prefix file, and the rows it makes, all or none.

#include "CatalogFixture.h"

#include "catalog/Connections.h"
#include "engine/EngineError.h"
#include "platform/IniFile.h"

namespace {

// Adds two supplier articles of list ACME, one with a barcode and a trailing slash in its code and
// one without a barcode, and gives PRESA16 the counter-account 60-2.
class ConnectionsTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        db.exec(QStringLiteral("INSERT INTO mag00 (LISTINO, CODICE, SIGF, CODF, DESCRIZION, UM, IVA, PREZZOL, PREZZO, "
                               "VALUTA, NPEZZI, BARCODE) VALUES "
                               "('ACME', 'XY-123/', 'XY', '123/', 'RELE TERMICO', 'NR', '22', 40, 30, 'EUR', 1, "
                               "'8001234567895'), "
                               "('ACME', 'QQ-7', 'QQ', '7', 'FUSIBILE', 'NR', '10', 2, 2, 'EUR', 10, NULL)"));
        db.exec(QStringLiteral("UPDATE Listino SET CSP = '60-2' WHERE CODICE = 'PRESA16'"));
        // The prefix file is only named here. One test writes it; the others pass no IniFile.
        assArtPath = dir.file(QStringLiteral("AssArt.ini"));
    }
    // The IniFile is held by pointer, so the caller's object must outlive the Connections
    // returned.
    catalog::Connections connections(const platform::IniFile *ini = nullptr)
    {
        return catalog::Connections(*dati, nullptr, ini);
    }
    // The where clause is pasted into the SQL as text. It defaults to "1", which counts every row.
    int count(const char *table, const QString &where = QStringLiteral("1"))
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), where)).toInt();
    }
    // As the tests show, "70-1" is the account given back for a new or unconnected article, and
    // the second value is createArticle.
    catalog::ConnectionSettings create{QStringLiteral("70-1"), true, QString()};
    QString assArtPath;
};

TEST_F(ConnectionsTest, TrailingSymbolsAreCut)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ZZ-123/", "ZZ-123"}, {"AB12", "AB12"}, {"A-B.-/ ", "A-B"}, {"-/.", ""}, {"", ""}, {"àb", "àb"}, {"bà", "b"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(catalog::TrimTrailingNonAlnum(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(ConnectionsTest, NoSupplierListLeavesTheOutputsAsTheyWere)
{
    auto c = connections();
    for (const char *list : {"Commento", "Magazzino", "FUORI LISTINO"}) {
        QString account = QStringLiteral("a"), vat = QStringLiteral("v"), code = QStringLiteral("c");
        // For these list names the call returns false without writing the outputs, so "a", "v" and
        // "c" survive.
        EXPECT_FALSE(c.FindConnectedArticle(QString::fromLatin1(list), QStringLiteral("XY-123/"), create, account, vat, code));
        EXPECT_EQ(account + vat + code, "avc") << list;
    }
}

TEST_F(ConnectionsTest, WithoutCreationAnUnconnectedArticleGivesTheDocumentsAccount)
{
    auto c = connections();
    QString account, vat = QStringLiteral("v"), code = QStringLiteral("c");
    // When no article may be created, the document's account is returned, the VAT and the code are
    // cleared, and no connection row is written.
    create.createArticle = false;
    EXPECT_FALSE(c.FindConnectedArticle(QStringLiteral("ACME"), QStringLiteral("XY-123/"), create, account, vat, code));
    EXPECT_EQ(account, "70-1");
    EXPECT_TRUE(vat.isEmpty());
    EXPECT_TRUE(code.isEmpty());
    EXPECT_EQ(count("Conness"), 0);
}

TEST_F(ConnectionsTest, TheArticleMadeTakesThePrefixOfThePrefixFileAndASecondCallFindsItsConnection)
{
    // Section ACME maps the supplier prefix XY to ZZ-, so "XY-123/" becomes ZZ- plus 123 with the
    // trailing slash cut, giving "ZZ-123".
    platform::IniFile::writeStringTo(assArtPath, QStringLiteral("ACME"), QStringLiteral("XY"), QStringLiteral("ZZ-"));
    platform::IniFile ini(assArtPath);
    auto c = connections(&ini);
    QString account, vat, code;
    ASSERT_TRUE(c.FindConnectedArticle(QStringLiteral("ACME"), QStringLiteral("XY-123/"), create, account, vat, code));
    EXPECT_EQ(code, "ZZ-123");
    EXPECT_EQ(vat, "22");
    EXPECT_EQ(account, "70-1");
    EXPECT_EQ(scalar("SELECT CARSIGLA || '|' || CATEGORIA || '|' || DESCRIZION || '|' || INVENTARIO || '|' || STATO "
                     "|| '|' || PR_LISTINO || '|' || BARCODE FROM Listino WHERE CODICE = 'ZZ-123'")
                  .toString(),
              "3|ZZ-|RELE TERMICO|1|1|40.0|8001234567895");
    // The new category ZZ- is made with no list. The connection keeps the supplier's code both
    // whole and split into SIGF and CODF.
    EXPECT_EQ(count("categ", QStringLiteral("CATEGORIA = 'ZZ-' AND CODICE = 'ZZ-' AND LISTINO IS NULL")), 1);
    const int categories = count("categ");
    EXPECT_EQ(scalar("SELECT CODICE || '|' || LISTINO || '|' || CODICEINT || '|' || SIGF || '|' || CODF FROM Conness")
                  .toString(),
              "ZZ-123|ACME|XY-123/|XY|123/");

    // Again: the connection is found, nothing more is made.
    QString account2, vat2, code2;
    // The second call finds the existing connection and returns the same code and VAT without
    // adding rows.
    ASSERT_TRUE(c.FindConnectedArticle(QStringLiteral("ACME"), QStringLiteral("XY-123/"), create, account2, vat2, code2));
    EXPECT_EQ(code2, "ZZ-123");
    EXPECT_EQ(vat2, "22");
    EXPECT_EQ(count("Conness"), 1);
    EXPECT_EQ(count("categ"), categories);

    // Without the key the supplier prefix itself is used.
    QString a3, v3, c3;
    // QQ has no key in the prefix file, so the supplier prefix is joined directly to "7", giving
    // QQ7. CARSIGLA is 2 here against 3 for ZZ-, and NPEZZI keeps the supplier's 10 pieces.
    ASSERT_TRUE(c.FindConnectedArticle(QStringLiteral("ACME"), QStringLiteral("QQ-7"), create, a3, v3, c3));
    EXPECT_EQ(c3, "QQ7");
    EXPECT_EQ(scalar("SELECT CARSIGLA || '|' || NPEZZI FROM Listino WHERE CODICE = 'QQ7'").toString(), "2|10");
}

TEST_F(ConnectionsTest, AnExistingWarehouseArticleGetsOnlyTheConnection)
{
    db.exec(QStringLiteral("INSERT INTO mag00 (LISTINO, CODICE, SIGF, CODF, IVA) VALUES ('ACME', 'PR-ESA16', 'PR', 'ESA16', '10')"));
    auto c = connections();
    QString account, vat, code;
    const int articles = count("Listino");
    const int categories = count("categ");
    // "PR-ESA16" without its dash matches the existing PRESA16. VAT and account come from that
    // warehouse article (22 and 60-2), not from the supplier row (10) or the default account
    // (70-1).
    ASSERT_TRUE(c.FindConnectedArticle(QStringLiteral("ACME"), QStringLiteral("PR-ESA16"), create, account, vat, code));
    EXPECT_EQ(code, "PRESA16");
    EXPECT_EQ(vat, "22");       // the warehouse article's
    EXPECT_EQ(account, "60-2"); // its counter-account
    EXPECT_EQ(count("Listino"), articles);
    EXPECT_EQ(count("Conness", QStringLiteral("CODICE = 'PRESA16'")), 1);
    EXPECT_EQ(count("categ"), categories);
}

TEST_F(ConnectionsTest, AFailureWhileMakingTheArticleLeavesEveryRowAsItWas)
{
    // The article's row is refused after the connection and the category were written.
    db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.Listino BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    auto c = connections();
    QString account, vat, code;
    const int articles = count("Listino");
    const int categories = count("categ");
    EXPECT_THROW(c.FindConnectedArticle(QStringLiteral("ACME"), QStringLiteral("XY-123/"), create, account, vat, code),
                 engine::EngineError);
    EXPECT_EQ(count("Conness"), 0);
    EXPECT_EQ(count("categ"), categories);
    EXPECT_EQ(count("Listino"), articles);
    // The throw must roll back the connection and category rows already written and leave no
    // transaction open.
    EXPECT_FALSE(db.inTransaction());
}

} // namespace
