// The bank file's creditor comes from the company's stored data: the SIA
// code, name and VAT number, and the company's own account when the batch
// names none, so nothing is typed again at each file.

#include "RegisterFixture.h"

#include "duedates/TFDatiRiba.h"
#include "engine/MemTable.h"

#include <QLineEdit>
#include <QPushButton>

using namespace duedates;
using regtest::click;

namespace {

class CompanyDataCbiTest : public RegisterFixture {};

TEST_F(CompanyDataCbiTest, TheCreditorIsPrefilledFromTheCompanyAndItsOwnAccount)
{
    db.exec("INSERT INTO Parametri (CODSIA, RAGSOC, PIVA, INDIRIZZO, CAP, CITTA, PROVINCIA, CF, CODBANCA) "
            "VALUES ('T4C2L', 'IMPIANTI ELETTRICI LARIO SRL', '03123450136', 'VIA MANZONI 18', '22100', 'COMO', "
            "'CO', '03123450136', 'B1')");
    struct Case {
        const char *account; // the batch's CCINTERESS
        const char *abi, *cab, *cc; // what the form shows
    };
    // No account on the batch, an unknown one: the company's; a known one: its own.
    for (const Case c : {Case{"", "03069", "09400", "000012345678"}, Case{"ZZ9", "03069", "09400", "000012345678"},
                         Case{"B2", "05034", "11701", "99"}}) {
        Row b;
        if (*c.account)
            b.insert("CCINTERESS", QString::fromLatin1(c.account));
        const QString code = store->InsertBatch(b);
        // A receipt to ask the bank for: a batch without any writes no file.
        store->IncludeInBatch(store->InsertDueDate(due("A", 100, QDate(2004, 4, 30))), code, QString::fromLatin1(c.account));
        TWScadenze &w = open();
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        ASSERT_TRUE(w.QRiba->locate("CODICEUNIC", {code}));
        QStringList shown;
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<TFDatiRiba &>(d);
            shown << f.EditSIA->text() << f.EditRagSoc->text() << f.EditPartitaIVA->text() << f.EditABI->text()
                  << f.EditCAB->text() << f.EditCC->text();
            click(f.BAnnulla);
        });
        click(w.ToolbarButton972);
        EXPECT_EQ(shown, (QStringList{"T4C2L", "IMPIANTI ELETTRICI LARIO SRL", "03123450136", c.abi, c.cab, c.cc}))
            << c.account;
        reg.reset();
    }
}

} // namespace

// The company's window ("Dati azienda") and the bank file's window show and
// keep one record: what one keeps the other shows, fields the other does not
// show stay as they were, and the sample's company never mixes with the
// person's. Company data come from a seeded random run (TARVELLO_COMPANY_SEED repeats one).

#include "core/CompanyData.h"
#include "shell/TFDatiAzienda.h"

#include <QComboBox>
#include <QRandomGenerator>

namespace {

// Replaces a field's text as a person does: select all, delete, type.
void replaceText(QWidget *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QApplication::processEvents();
}

quint32 companySeed()
{
    bool ok = false;
    const quint32 fixed = qEnvironmentVariable("TARVELLO_COMPANY_SEED").toUInt(&ok);
    return ok ? fixed : QRandomGenerator::global()->generate();
}

QString randomText(QRandomGenerator &r, const char *alphabet, int length)
{
    const QString a = QString::fromLatin1(alphabet);
    QString s;
    for (int i = 0; i < length; ++i)
        s += a.at(r.bounded(int(a.size())));
    return s;
}

// A company a person could type; each field but the name is blank now and then.
core::CompanyData randomCompany(QRandomGenerator &r)
{
    const auto maybe = [&](const QString &s) { return r.bounded(4) == 0 ? QString() : s; };
    core::CompanyData d;
    d.name = randomText(r, "ABCDEFGHILMNOPRSTUVZ", 6) + QStringLiteral(" IMPIANTI ") + randomText(r, "ABCDEFGHILMNOPRSTUVZ", 4);
    d.address = maybe(QStringLiteral("VIA ") + randomText(r, "ABCDEFGHILMNOPRSTUVZ", 7) + u' ' + randomText(r, "0123456789", 2));
    d.postCode = maybe(randomText(r, "0123456789", 5));
    d.town = maybe(randomText(r, "ABCDEFGHILMNOPRSTUVZ", 8));
    d.province = maybe(randomText(r, "ABCDEFGHILMNOPRSTUVZ", 2));
    d.vatNumber = maybe(randomText(r, "0123456789", 11));
    d.fiscalCode = maybe(r.bounded(2) ? randomText(r, "0123456789", 11) : randomText(r, "ABCDEFGHILMNOPRSTUVZ0123456789", 16));
    d.siaCode = maybe(randomText(r, "ABCDEFGHILMNOPRSTUVZ0123456789", 5));
    // A company has a VAT number or a fiscal code.
    if (d.vatNumber.isEmpty() && d.fiscalCode.isEmpty())
        d.vatNumber = randomText(r, "0123456789", 11);
    // A company's fiscal code of 11 digits is its VAT number.
    if (d.fiscalCode.size() == 11 && !d.vatNumber.isEmpty())
        d.fiscalCode = d.vatNumber;
    return d;
}

QStringList fieldsOf(const core::CompanyData &d)
{
    return {d.name, d.address, d.postCode, d.town, d.province, d.vatNumber, d.fiscalCode, d.siaCode, d.bankCode};
}

QStringList shownIn(const shell::TFDatiAzienda &f)
{
    return {f.ERagione->text(),    f.EIndirizzo->text(),     f.ECap->text(),
            f.ECitta->text(),      f.EProvincia->text(),     f.EPartitaIVA->text(),
            f.ECodiceFiscale->text(), f.ECodiceSIA->text(), f.CBConto->currentData().toString()};
}

class CompanyWindowCbiTest : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        db.exec("INSERT INTO Banca (CODBANCA, DESCRIZION, ABI, CAB, CC) VALUES ('B7', 'BANCA DI PROVA', '01234', "
                "'56789', '4455')");
    }
    // "Dati azienda" shown, typed as a person types, OK; whether it closed.
    bool typeCompany(const core::CompanyData &d)
    {
        shell::TFDatiAzienda f(db);
        f.reportError = [this](const QString &text) { ui.showWarning(text); };
        f.FormShow();
        regtest::showActive(f);
        replaceText(f.ERagione, d.name);
        replaceText(f.EIndirizzo, d.address);
        replaceText(f.ECap, d.postCode);
        replaceText(f.ECitta, d.town);
        replaceText(f.EProvincia, d.province);
        replaceText(f.EPartitaIVA, d.vatNumber);
        replaceText(f.ECodiceFiscale, d.fiscalCode);
        replaceText(f.ECodiceSIA, d.siaCode);
        f.CBConto->setFocus();
        if (d.bankCode.isEmpty())
            QTest::keyClick(f.CBConto, Qt::Key_Home);
        else
            QTest::keyClicks(f.CBConto, d.bankCode);
        EXPECT_EQ(f.CBConto->currentData().toString(), d.bankCode);
        f.setResult(QDialog::Rejected);
        click(f.BOK);
        return f.result() == QDialog::Accepted;
    }
    QStringList companyWindowShows()
    {
        shell::TFDatiAzienda f(db);
        f.FormShow();
        return shownIn(f);
    }
    // "Flusso CBI" of a batch: what its window shows, then the creditor typed
    // and OK (no file asked for: the save dialog is cancelled).
    QStringList cbiShowsThenType(const QString &sia, const QString &name, const QString &vat,
                                 bool *stayedOpen = nullptr)
    {
        const QString code = store->InsertBatch(Row());
        store->IncludeInBatch(store->InsertDueDate(due("A", 100, QDate(2004, 4, 30))), code, QString());
        TWScadenze &w = open();
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_TRUE(w.QRiba->locate("CODICEUNIC", {code}));
        QStringList shown;
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<TFDatiRiba &>(d);
            shown << f.EditSIA->text() << f.EditRagSoc->text() << f.EditPartitaIVA->text();
            replaceText(f.EditSIA, sia);
            replaceText(f.EditRagSoc, name);
            replaceText(f.EditPartitaIVA, vat);
            click(f.BOK);
            if (stayedOpen)
                *stayedOpen = f.isVisible();
        });
        saveAs.clear();
        click(w.ToolbarButton972);
        reg.reset();
        return shown;
    }
};

TEST_F(CompanyWindowCbiTest, TheCbiWindowAndTheCompanyWindowShowAndKeepOneRecord)
{
    const quint32 seed = companySeed();
    SCOPED_TRACE(testing::Message() << "TARVELLO_COMPANY_SEED=" << seed);
    QRandomGenerator r(seed);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        core::CompanyData model = randomCompany(r);
        model.bankCode = r.bounded(2) ? QStringLiteral("B7") : QString();
        ui.clear();
        ASSERT_TRUE(typeCompany(model)) << ui.texts().join(u'|').toStdString();
        // Every field as typed, blank ones blank.
        EXPECT_EQ(companyWindowShows(), fieldsOf(model));
        EXPECT_EQ(fieldsOf(core::ReadCompanyData(db)), fieldsOf(model));

        // The bank file's window shows the same creditor; what it keeps the
        // company's window shows, the rest stays. A new VAT number is another
        // company: what the window does not show of the old one goes (said in
        // the window before OK, not after).
        core::CompanyData other = randomCompany(r);
        if (other.vatNumber.isEmpty() && !model.vatNumber.isEmpty())
            other.vatNumber = randomText(r, "0123456789", 11);
        const bool anotherHolder = other.vatNumber.trimmed() != model.vatNumber.trimmed();
        EXPECT_EQ(cbiShowsThenType(other.siaCode, other.name, other.vatNumber),
                  (QStringList{model.siaCode, model.name, model.vatNumber}));
        if (anotherHolder)
            model = core::CompanyData();
        model.siaCode = other.siaCode;
        model.name = other.name;
        model.vatNumber = other.vatNumber;
        EXPECT_EQ(companyWindowShows(), fieldsOf(model));
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(u'|').toStdString();
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Parametri").toInt(), 1);
}

TEST_F(CompanyWindowCbiTest, ThePersonsNameInTheCbiWindowLeavesNothingOfTheSamplesCompany)
{
    ASSERT_TRUE(core::SaveCompanyData(db, core::SampleCompanyData()));
    cbiShowsThenType(QStringLiteral("Z9Y8X"), QStringLiteral("ELETTRICA ROSSI SRL"), QStringLiteral("01234567890"));
    EXPECT_EQ(companyWindowShows(),
              (QStringList{"ELETTRICA ROSSI SRL", "", "", "", "", "01234567890", "", "Z9Y8X", ""}));
}

TEST_F(CompanyWindowCbiTest, BadDataAreSaidAndKeepNothingInEitherWindow)
{
    core::CompanyData kept;
    kept.name = QStringLiteral("ELETTRICA ROSSI SRL");
    kept.vatNumber = QStringLiteral("01234567890");
    kept.postCode = QStringLiteral("20100");
    ASSERT_TRUE(typeCompany(kept));
    struct Case {
        const char *field, *typed, *said;
    };
    for (const Case c : {Case{"vat", "0123456789", "La partita IVA deve essere di 11 cifre."},
                         Case{"vat", "IT0123456789X", "La partita IVA deve essere di 11 cifre."},
                         Case{"cf", "RSSMRA80A01", "Il codice fiscale deve essere di 16 lettere e cifre, o di 11 cifre per una società."},
                         Case{"cap", "2010", "Il CAP deve essere di 5 cifre."},
                         Case{"prov", "M1", "La provincia si indica con la sua sigla di 2 lettere."},
                         Case{"name", "", "Manca la ragione sociale: l'azienda deve avere un nome."}}) {
        SCOPED_TRACE(c.typed);
        core::CompanyData d = kept;
        const QString typed = QString::fromLatin1(c.typed);
        if (!qstrcmp(c.field, "vat"))
            d.vatNumber = typed;
        else if (!qstrcmp(c.field, "cf"))
            d.fiscalCode = typed;
        else if (!qstrcmp(c.field, "cap"))
            d.postCode = typed;
        else if (!qstrcmp(c.field, "name"))
            d.name = typed;
        else
            d.province = typed;
        ui.clear();
        EXPECT_FALSE(typeCompany(d));
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.said)});
        EXPECT_EQ(companyWindowShows(), fieldsOf(kept));
    }
    // The bank file's window refuses a VAT number the same way and stays open.
    ui.clear();
    bool stayedOpen = false;
    cbiShowsThenType(QStringLiteral("A1B2C"), QStringLiteral("ALTRA SRL"), QStringLiteral("123"), &stayedOpen);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("La partita IVA deve essere di 11 cifre.")});
    EXPECT_EQ(companyWindowShows(), fieldsOf(kept));
    // And a blank name.
    ui.clear();
    stayedOpen = false;
    cbiShowsThenType(QStringLiteral("A1B2C"), QString(), QStringLiteral("01234567890"), &stayedOpen);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Manca la ragione sociale: l'azienda deve avere un nome.")});
    EXPECT_EQ(companyWindowShows(), fieldsOf(kept));
}

} // namespace
