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
