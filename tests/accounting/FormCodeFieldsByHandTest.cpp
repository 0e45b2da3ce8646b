// Semprulo's "Intestazione ditta" typed into by hand through the window
// system, its "Partita IVA" beside a plain text box as its model (see
// CodeFieldRuns.h): a seeded run of edits, the window left each way a person
// leaves it, the program's own message boxes answered by keys. The VAT number
// is the holder: the same one keeps the company's fiscal code (its 11 digits)
// and SIA code; another of 11 digits is said before OK and takes them away;
// anything else is refused naming the VAT number, nothing stored; Escape and
// "Annulla" store nothing. Runs on an X server with a window manager
// (tests/xcb/run-with-wm.sh).

#include "AccountingFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TWPrincipale.h"
#include "core/CompanyData.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "tests/support/CodeFieldRuns.h"
#include "tests/support/ModalScripts.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace acctfixture;
using namespace codefields;

namespace {

struct XcbFormCodeFields : ::testing::Test, Fixture {
    platform::FixedClock clock{QDate(2024, 5, 20)};
    accounting::ScriptedReportDialogs dialogs;
    std::unique_ptr<accounting::TWPrincipale> window;
    QString workstation = dir.file("Locale");
    QString program = dir.file("Prg");
    testsupport::RealInput hands;
    PlainBox plain;
    QString clipboard;

    void SetUp() override
    {
        REQUIRE_REAL_INPUT(hands);
        clipboard = QGuiApplication::clipboard()->text();
        platform::setClock(&clock);
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        platform::IniFile prg(QDir(program).filePath("Tarvello.ini"));
        prg.writeString("Conti", "Crediti_Clienti", "10-1");
        prg.save();
        platform::IniFile wsIni(QDir(workstation).filePath("Tarvello.ini"));
        wsIni.writeString("Tarvello", "CurrentDB", "Ditta1");
        wsIni.save();
        accounting::StartFolders folders{workstation, program, "/opt/suite/Semprulo"};
        // Its own message boxes: no scripted interaction.
        window = std::make_unique<accounting::TWPrincipale>(ws->db, folders, nullptr, &dialogs);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        platform::setClock(nullptr);
        if (hands.available())
            QGuiApplication::clipboard()->setText(clipboard);
    }
};

// What the record holds of the holder: VAT number, fiscal code, SIA code.
QString holderOf(engine::Database &db)
{
    const core::CompanyData c = core::ReadCompanyData(db);
    return QStringList{c.vatNumber.trimmed(), c.fiscalCode.trimmed(), c.siaCode.trimmed()}.join(u'|');
}

TEST_F(XcbFormCodeFields, TheHeadersVatNumberTypedByHandKeepsOrTakesAwayTheFiscalCode)
{
    const QString vat = QStringLiteral("01234567890");
    core::CompanyData company;
    company.name = QStringLiteral("ROSSI IMPIANTI SRL");
    company.address = QStringLiteral("VIA ROMA 5");
    company.postCode = QStringLiteral("23100");
    company.town = QStringLiteral("SONDRIO");
    company.province = QStringLiteral("SO");
    company.siaCode = QStringLiteral("T4C2L");
    Alphabet a;
    a.initials = {vat, QStringLiteral("09876543210")};
    a.typed = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("123"), QStringLiteral("45678"),
               QStringLiteral(" "), QStringLiteral("IT"), QStringLiteral("890")};
    a.pasted = {vat, QStringLiteral("09876543210"), QStringLiteral("IT01234567890"), QStringLiteral(" 11122233344 ")};
    a.wholes = a.pasted + QStringList{QString(), QStringLiteral("0123456789"), QStringLiteral("22233344455")};
    const quint32 seed = seedFor(QStringLiteral("Partita IVA"));
    QRandomGenerator random(seed);
    int failures = 0;
    for (int i = 0; i < runsOr(10) && failures < 3; ++i) {
        const EditRun r = randomRun(random, a);
        // The company as stored first: its fiscal code is its VAT number.
        company.vatNumber = company.fiscalCode = r.initial;
        ASSERT_TRUE(core::SaveCompanyData(ws->db, company));
        const QString before = holderOf(ws->db);
        hands.takeMessages();
        WindowRun done;
        bool noteShown = false;
        testsupport::ModalScripts modal(120000);
        modal.messageBoxesAnswered = true;
        modal.scripts.push_back([&](QDialog &d) {
            auto *buttons = d.findChild<QDialogButtonBox *>();
            QLabel *note = d.findChild<QLabel *>(QStringLiteral("LNuovaDitta"));
            // No mnemonic in this window: Alt+P types nothing, then OK.
            done = runInDialog(hands, d, d.findChild<QLineEdit *>(QStringLiteral("EPartitaIVA")), r,
                               buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel), Qt::Key_P, false);
            noteShown = note && !note->text().isEmpty();
        });
        window->findChild<QAction *>(QStringLiteral("Intestazioneditta1"))->trigger();
        QString fault = done.fault + modal.unexpected.join(u'|');
        std::optional<QString> typed;
        if (fault.isEmpty()) {
            done.heard += hands.takeMessages();
            typed = plain.play(hands, done.start, done.maxLength, r.edits, fault);
        }
        if (typed) {
            const QString t = typed->trimmed();
            static const QRegularExpression digits11(QStringLiteral("^[0-9]{11}$"));
            std::optional<QString> model;
            if (t == r.initial)
                model = before;
            else if (digits11.match(t).hasMatch())
                model = t + QStringLiteral("||"); // another holder: fiscal code and SIA code go
            EditRun asLeft = r;
            if (r.leave == Leave::Mnemonic)
                asLeft.leave = Leave::Ok;
            if (done.shown != *typed)
                fault = QStringLiteral("the field shows \"%1\", the plain box \"%2\"").arg(done.shown, *typed);
            else
                fault = judge(asLeft, QStringLiteral("partita IVA"), model, holderOf(ws->db), before, done.heard);
            // The VAT number of another holder is said in the window before OK.
            if (fault.isEmpty() && noteShown != (t != r.initial) && !dropsAll(asLeft.leave))
                fault = QStringLiteral("the note of another holder %1").arg(noteShown ? "shown" : "not shown");
        }
        if (!fault.isEmpty()) {
            ++failures;
            ADD_FAILURE() << "TARVELLO_CODE_FIELDS_SEED=" << seed << ", run " << i << ": " << r.describe().toStdString()
                          << "\n  " << fault.toStdString();
        }
    }
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
}

} // namespace
