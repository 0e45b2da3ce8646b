// The master-record cards worked as a person would: through the list window
// that shows them, typing, choosing and pressing OK or "&Annulla".

#include "CatalogFixture.h"

#include "catalog/Cards.h"
#include "catalog/MasterCards.h"
#include "catalog/PriceCards.h"
#include "catalog/TFNProdotto.h"
#include "engine/TableStore.h"
#include "platform/IniFile.h"
#include "shell/TFListaTab.h"
#include "ui/DBCheckBox.h"
#include "ui/DBLookupCombo.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace cattest;

namespace {

// Works the master-record cards (payment terms, agents, price-list types, VAT codes, promotions,
// banks, products) by opening a shell::TFListaTab over the card's table. A driver works the list,
// and the list's drivers queue a card driver before each "Nuovo" (BitBtn3) or open (BitBtn4)
// click. After each run the stored rows are checked with scalar(). Other tests call checks
// directly, such as MasterCard::taxNumberFault and the associations editor, which saves its
// settings to an IniFile.
class MasterCards : public CatalogFixture {
protected:
    // Shows a list window in edit mode over a table, with a card, as the
    // "Tabelle" commands do; the driver works the list.
    void runList(engine::Table *table, const QString &keyField, QDialog &card, Driver driver, bool askCode = true)
    {
        shell::TFListaTab list(&answers);
        list.Table = table;
        // An empty keyField gives a null index name, as the promotions list does, since it has no
        // key.
        list.KeyIndexName = keyField.isEmpty() ? QString() : keyField;
        list.KeyFieldName = keyField;
        list.DetailForm = &card;
        // With askCode false, "Nuovo" asks for no code and opens the card at once.
        list.AskCodeOnInsert = askCode;
        list.Dati = dati.get();
        // The list uses the host's runModal, so the card it opens runs the same way as the list.
        list.RunModal = host->runModal;
        drivers.push(std::move(driver));
        host->run(list);
        list.hide();
    }
};

TEST_F(MasterCards, APaymentTermIsAddedWithAFreeTypeAndAVatCodeFromTheList)
{
    // T_IVA starts closed; the card opens it for the VAT combo and closes it again (checked at the
    // end).
    ASSERT_FALSE(dati->T_IVA->isActive());
    catalog::TFScPag00 card(*host);
    answers.inputAnswers.push_back(QStringLiteral("r60"));
    runList(dati->Pagamenti, QStringLiteral("CODICE"), card, [&](QDialog &list) {
        drivers.push([&](QDialog &c) {
            EXPECT_EQ(c.windowTitle(), "Scheda pagamenti");
            EXPECT_EQ(child<QLineEdit>(c, "Edit_CODICE")->text(), "R60");
            type(c, "Edit_DESCRIZION", QStringLiteral("ricevuta 60 gg"));
            // Each edit must keep Pagamenti in editing state: typing or choosing from a combo must
            // not post or cancel the record.
            EXPECT_TRUE(dati->Pagamenti->isEditing());
            typeCombo(c, "Edit_TIPO", QStringLiteral("ASSEGNO"));
            EXPECT_TRUE(dati->Pagamenti->isEditing());
            type(c, "Edit_INIZIO", QStringLiteral("60"));
            type(c, "Edit_NRATE", QStringLiteral("1"));
            type(c, "Edit_SPESEINC", QStringLiteral("2.5"));
            auto *vat = child<ui::DBLookupCombo>(c, "Edit_CODIVA");
            EXPECT_TRUE(dati->T_IVA->isActive());
            const int e15 = vat->findText(QStringLiteral("E15 - Es.art.15"));
            ASSERT_GE(e15, 0) << vat->itemText(0).toStdString();
            vat->setCurrentIndex(e15);
            // setCurrentIndex() does not emit activated(), which Qt only sends on user selection,
            // so the signal is emitted by hand to act as the mouse pick.
            Q_EMIT vat->activated(e15); // as the mouse picks it
            QApplication::processEvents();
            EXPECT_TRUE(dati->Pagamenti->isEditing());
            click(c, "BitBtn1");
            EXPECT_FALSE(c.isVisible());
        });
        click(list, "BitBtn3");
        click(list, "BitBtn2");
    });
    // "ricevuta 60 gg" is stored in capitals, "r60" as "R60", and the VAT code as just "E15" taken
    // from "E15 - Es.art.15".
    EXPECT_EQ(scalar("SELECT DESCRIZION || '|' || TIPO || '|' || INIZIO || '|' || NRATE || '|' || SPESEINC || '|' || CODIVA "
                     "FROM PAG00 WHERE CODICE = 'R60'")
                  .toString(),
              "RICEVUTA 60 GG|ASSEGNO|60|1|2.5|E15")
        << answers.texts().join(" | ").toStdString();
    EXPECT_FALSE(dati->T_IVA->isActive()); // closed again, as it was found
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(" | ").toStdString();
}

TEST_F(MasterCards, AnAgentWithAWrongFiscalCodeIsWarnedAboutAndSavedAsTyped)
{
    catalog::TFScAgenti card(*host);
    answers.inputAnswers.push_back(QStringLiteral("A2"));
    runList(dati->Agenti, QStringLiteral("CODAGENTE"), card, [&](QDialog &list) {
        drivers.push([&](QDialog &c) {
            type(c, "Edit_NOME", QStringLiteral("Luca Neri"));
            // Clearing the field gives no warning; only a non-empty value is checked.
            type(c, "Edit_PIVA", QString()); // empty: nothing to check
            EXPECT_TRUE(warnings().isEmpty());
            type(c, "Edit_PIVA", QStringLiteral("01234569992")); // issued by office 999
            EXPECT_TRUE(warnings().isEmpty()) << warnings().join(" | ").toStdString();
            type(c, "Edit_CFISCALE", QStringLiteral("RSSMRA85T10A562T"));
            EXPECT_EQ(warnings(), QStringList{"Codice Fiscale non corretto."});
            // "7,5" with a comma is stored as 7.5.
            type(c, "Edit_PROVV", QStringLiteral("7,5"));
            // Only a warning: OK saves what was typed.
            click(c, "BitBtn1");
            EXPECT_FALSE(c.isVisible());
            EXPECT_EQ(warnings(), QStringList{"Codice Fiscale non corretto."});
        });
        click(list, "BitBtn3");
        click(list, "BitBtn2");
    });
    EXPECT_EQ(scalar("SELECT NOME || '|' || PIVA || '|' || CFISCALE || '|' || PROVV FROM Agenti WHERE CODAGENTE = 'A2'")
                  .toString(),
              "LUCA NERI|01234569992|RSSMRA85T10A562T|7.5");
}

TEST_F(MasterCards, TaxNumberChecks)
{
    using catalog::FieldKind;
    using catalog::MasterCard;
    struct Case {
        FieldKind kind;
        const char *text;
        bool valid;
    };
    const Case cases[] = {
        {FieldKind::VatNumber, "", true},
        {FieldKind::VatNumber, "01234560157", true},
        {FieldKind::VatNumber, "IT01234560157", true},
        {FieldKind::VatNumber, "01234560158", false},
        {FieldKind::VatNumber, "01234567897", false}, // office code 789
        {FieldKind::VatNumber, "01234568887", true},  // office code 888
        {FieldKind::VatNumber, "DE123456789", true}, // another country's number
        {FieldKind::FiscalCode, "01234560157", true}, // a company's: its VAT number
        {FieldKind::FiscalCode, "0123456789", false},
        {FieldKind::FiscalCode, "RSSMRA85T10A562S", true},
        {FieldKind::FiscalCode, "RSSMRA85T10A562T", false},
        {FieldKind::Iban, "IT97X0503422900000000012345", true},
        {FieldKind::FiscalCode, "VRDMRA70A41E507G", true},
        {FieldKind::Iban, "IT60X0503422900000000012346", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // An empty fault text means the number was accepted.
        EXPECT_EQ(MasterCard::taxNumberFault(c.kind, QString::fromLatin1(c.text)).isEmpty(), c.valid);
    }
}

TEST_F(MasterCards, APriceListTypeStoresTheIndexOfItsPriceKind)
{
    catalog::TFScListini card(*host);
    answers.inputAnswers.push_back(QStringLiteral("L1"));
    answers.inputAnswers.push_back(QStringLiteral("L2"));
    answers.inputAnswers.push_back(QStringLiteral("L3"));
    runList(dati->TipoListini, QStringLiteral("LISTINO"), card, [&](QDialog &list) {
        // Saved without touching the price kind: 0.
        drivers.push([&](QDialog &c) {
            EXPECT_EQ(child<QComboBox>(c, "Edit_TIPOPRZ")->currentIndex(), 0);
            type(c, "Edit_DESCRIZION", QStringLiteral("rivenditori"));
            // Clicking the SCBASE check box stores 1, as the L1 row shows.
            click(c, "Edit_SCBASE");
            click(c, "BitBtn1");
        });
        click(list, "BitBtn3");
        drivers.push([&](QDialog &c) {
            child<QComboBox>(c, "Edit_TIPOPRZ")->setCurrentIndex(1);
            click(c, "BitBtn1");
        });
        click(list, "BitBtn3");
        // A text that is no choice: -1.
        drivers.push([&](QDialog &c) {
            typeCombo(c, "Edit_TIPOPRZ", QStringLiteral("2) Altro"));
            click(c, "BitBtn1");
        });
        click(list, "BitBtn3");
        click(list, "BitBtn2");
    });
    // TIPOPRZ stores the combo index: 0 when left untouched, 1 when chosen, -1 for a typed text
    // that matches no entry.
    EXPECT_EQ(scalar("SELECT TIPOPRZ || '|' || SCBASE FROM Listini WHERE LISTINO = 'L1'").toString(), "0|1");
    EXPECT_EQ(scalar("SELECT TIPOPRZ FROM Listini WHERE LISTINO = 'L2'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT TIPOPRZ FROM Listini WHERE LISTINO = 'L3'").toInt(), -1);
}

TEST_F(MasterCards, TheGroupingFlagIsOfferedOnlyForARateOfZero)
{
    catalog::TFScCodIva card(*host);
    answers.inputAnswers.push_back(QStringLiteral("Z0"));
    // T_IVA is opened here before the list runs over it.
    dati->T_IVA->open();
    runList(dati->T_IVA, QStringLiteral("CODICEIVA"), card, [&](QDialog &list) {
        drivers.push([&](QDialog &c) {
            auto *flag = child<ui::DBCheckBox>(c, "Edit_ACCORPA");
            EXPECT_TRUE(flag->isEnabled()); // a new code, rate 0
            click(c, "Edit_ACCORPA");
            EXPECT_TRUE(flag->isChecked());
            type(c, "Edit_IVA", QStringLiteral("10"));
            // Raising the rate above 0 disables the flag. The expected row below shows ACCORPA
            // saved as 0 even though it had been checked.
            EXPECT_FALSE(flag->isEnabled());
            click(c, "BitBtn1");
        });
        click(list, "BitBtn3");
        // An existing code at 22%: disabled when shown.
        ASSERT_TRUE(clickRow(listGrid(list), QStringLiteral("CODICEIVA"), QStringLiteral("22")));
        drivers.push([&](QDialog &c) {
            EXPECT_FALSE(child<ui::DBCheckBox>(c, "Edit_ACCORPA")->isEnabled());
            click(c, "BitBtn2");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    EXPECT_EQ(scalar("SELECT IVA || '|' || ACCORPA FROM IVA WHERE CODICEIVA = 'Z0'").toString(), "10.0|0");
}

TEST_F(MasterCards, APromotionCardListsASupplierListAddedMeanwhile)
{
    // An ACME entry is added to lis00 before the card is built, and it has to appear among the
    // card's supplier choices.
    db.exec(QStringLiteral("INSERT INTO lis00 (CODICE, DESCRIZION) VALUES ('2', 'ACME')"));
    catalog::TFScPromo00 card(*host);
    dati->Promo00->open();
    runList(
        dati->Promo00, QString(), card,
        [&](QDialog &list) {
            drivers.push([&](QDialog &c) {
                auto *supplier = child<QComboBox>(c, "Edit_LISTINO");
                QStringList items;
                for (int i = 0; i < supplier->count(); ++i)
                    items << supplier->itemText(i);
                EXPECT_EQ(items, (QStringList{"MAGAZZINO", "ELN", "ACME"}));
                auto *kind = child<QComboBox>(c, "Edit_TIPOLIST");
                // The price-kind combo starts with an empty entry, so "AC" is found at index 1 or
                // later.
                EXPECT_EQ(kind->itemText(0), "");
                EXPECT_GE(kind->findText(QStringLiteral("AC")), 1);
                typeCombo(c, "Edit_LISTINO", QStringLiteral("ACME"));
                type(c, "Edit_CODF", QStringLiteral("x-100"));
                type(c, "Edit_QTA", QStringLiteral("10"));
                type(c, "Edit_SCONTOQTA", QStringLiteral("12,5"));
                type(c, "Edit_DATAFINE", QStringLiteral("30/06/2024"));
                click(c, "BitBtn1");
            });
            click(list, "BitBtn3");
            click(list, "BitBtn2");
        },
        false);
    // promo00 was empty, so this single concatenated row is the one the card added, with "x-100"
    // in capitals, 12,5 read as 12.5, and VALUTA filled without being typed.
    EXPECT_EQ(scalar("SELECT LISTINO || '|' || CODF || '|' || QTA || '|' || SCONTOQTA || '|' || DATAINI || '|' || DATAFINE "
                     "|| '|' || VALUTA FROM promo00")
                  .toString(),
              "ACME|X-100|10.0|12.5|2024-03-15|2024-06-30|EUR");
}

TEST_F(MasterCards, TheAssociationsEditorReplacesThePrefixFileOnOkOnly)
{
    const QString path = dir.file(QStringLiteral("AssArt.ini"));
    platform::IniFile::writeStringTo(path, QStringLiteral("ELN"), QStringLiteral("BTI"), QStringLiteral("BT-"));
    platform::IniFile assArt(path);
    host->assArt = &assArt;
    {
        catalog::TfrmAssociazioni editor(*host);
        drivers.push([](QDialog &d) {
            auto *text = child<QPlainTextEdit>(d, "MAssociazioni");
            EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("[ELN]")));
            text->setPlainText(QStringLiteral("nothing"));
            // Cancelling discards the replaced text, so ELN/BTI still reads "BT-".
            click(d, "btnCancel");
        });
        host->run(editor);
    }
    EXPECT_EQ(assArt.readString(QStringLiteral("ELN"), QStringLiteral("BTI")), "BT-");
    {
        catalog::TfrmAssociazioni editor(*host);
        drivers.push([](QDialog &d) {
            auto *text = child<QPlainTextEdit>(d, "MAssociazioni");
            // Appends a new section to the existing text, so the old ELN entry must survive
            // alongside it.
            text->setPlainText(text->toPlainText() + QStringLiteral("[ACME]\nXY=ZZ-\n"));
            click(d, "btnOk");
        });
        EXPECT_EQ(host->run(editor), QDialog::Accepted);
    }
    // The lower-case names find the section and key written in capitals, so lookups ignore case.
    EXPECT_EQ(assArt.readString(QStringLiteral("acme"), QStringLiteral("xy")), "ZZ-");
    // A new IniFile reading the same path shows that OK wrote the change to disk, not only to the
    // IniFile object in memory.
    EXPECT_EQ(assArt.readString(QStringLiteral("ELN"), QStringLiteral("BTI")), "BT-");
    // And after a restart.
    EXPECT_EQ(platform::IniFile(path).readString(QStringLiteral("ACME"), QStringLiteral("XY")), "ZZ-");
}

TEST_F(MasterCards, TheBankAccountChooserIsPresentButDisabledWithoutTheChartOfAccounts)
{
    catalog::TFScBanca card(*host);
    bool asked = false;
    host->pickAccount = [&](const QString &, QWidget *) -> std::optional<QString> {
        asked = true;
        return QStringLiteral("10-1");
    };
    runList(dati->Banca, QStringLiteral("CODBANCA"), card, [&](QDialog &list) {
        ASSERT_TRUE(clickRow(listGrid(list), QStringLiteral("CODBANCA"), QStringLiteral("B01")));
        drivers.push([&](QDialog &c) {
            auto *button = child<QAbstractButton>(c, "Chooser_CSP");
            EXPECT_TRUE(button->isVisible());
            EXPECT_FALSE(button->isEnabled());
            // F2 in the account edit does not call pickAccount either while there is no chart.
            QTest::keyClick(child<QLineEdit>(c, "Edit_CSP"), Qt::Key_F2);
            EXPECT_FALSE(asked);
            click(c, "BitBtn2");
        });
        click(list, "BitBtn4");
        // With the chart in the data folder the chooser fills the account.
        host->hasChart = [] { return true; };
        drivers.push([&](QDialog &c) {
            auto *button = child<QAbstractButton>(c, "Chooser_CSP");
            EXPECT_TRUE(button->isEnabled());
            click(c, "Chooser_CSP");
            EXPECT_TRUE(asked);
            // The stub's "10-1" is written into the CSP edit and is stored in Banca after OK.
            EXPECT_EQ(child<QLineEdit>(c, "Edit_CSP")->text(), "10-1");
            click(c, "BitBtn1");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    EXPECT_EQ(scalar("SELECT CSP FROM Banca WHERE CODBANCA = 'B01'").toString(), "10-1");
}

TEST_F(MasterCards, WithoutAnOptionalTableTheThreePagesAndTheProductButtonAreHidden)
{
    {
        catalog::TFNProdotto card(*host);
        EXPECT_TRUE(card.HasOptionalPages());
    }
    // Dropping this one table is enough to make the product card hide its optional pages.
    db.tables().drop(QStringLiteral("Prod_Acc.DBF"));
    catalog::TFNProdotto card(*host);
    EXPECT_FALSE(card.HasOptionalPages());
    // Only three pages remain, and BitBtn5 is hidden inside the card.
    EXPECT_EQ(card.PageControl1->count(), 3);
    EXPECT_FALSE(card.BitBtn5->isVisibleTo(&card));
    // The account chooser is there, and does nothing without the chart.
    EXPECT_NE(card.chooserButton(QStringLiteral("CSP")), nullptr);
}

} // namespace
