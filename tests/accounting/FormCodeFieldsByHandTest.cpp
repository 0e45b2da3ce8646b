// Semprulo's code fields typed into by hand through the window system, each
// beside a plain text box as its model (see CodeFieldRuns.h): a seeded run of
// edits, the window left each way a person leaves it, the program's own
// message boxes answered by keys, what was stored read back:
// - "Intestazione ditta"'s "Partita IVA": the VAT number is the holder: the
//   same one keeps the company's fiscal code (its 11 digits) and SIA code;
//   another of 11 digits is said before OK and takes them away; anything else
//   is refused naming the VAT number, nothing stored; Escape and "Annulla"
//   store nothing;
// - the registration editor's account cell (see its test).
// Runs on an X server with a window manager (tests/xcb/run-with-wm.sh).

#include "AccountingFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "core/CompanyData.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "tests/support/CodeFieldRuns.h"
#include "tests/support/ModalScripts.h"
#include "ui/DatasetGrid.h"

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

// The registration editor's account cell ("Conto"), typed into by hand on a
// registration of a plain causal opened by "Modifica" and "Modifica riga": the
// line is kept with "Salva" (also pressed with the cell open, or by Alt+S),
// which stores the balanced registration; an account of the chart that takes
// postings is stored as the chart writes it; one the chart lacks, a conto, a
// sottoconto with ledger accounts and a blank one are refused naming the
// account, the stored registration as it was. Escape and "Annulla" (Alt+A)
// drop what was typed; a click on the other line leaves the cell too. The
// window is left by Escape once saved (the close stores what is pending), by "Esci
// senza salvare" (its question answered Sì) when the save was refused.
TEST_F(XcbFormCodeFields, TheRegistrationEditorsAccountTypedByHandTakesOnlyAnAccountThatTakesPostings)
{
    QList<ChartRow> chart;
    engine::Statement st = ws->db.prepare(QStringLiteral("SELECT CSP, Conto, Sottoconto, Partitario FROM PDC"));
    while (st.next())
        chart << ChartRow{st.textValue(0), st.textValue(1), st.textValue(2), st.textValue(3)};
    accounting::Registration reg;
    reg.data = QDate(2024, 5, 10);
    for (accounting::Row l : {line(1, "50-1", 80, 0, "Acquisto"), line(2, "10-10", 0, 80, "Debito")}) {
        l.insert("CAUSALE", 10);
        reg.lines << l;
    }
    ws->dm->registrations().save(reg, std::nullopt);
    const auto stored = [&] {
        return ws->db.scalar(QStringLiteral("SELECT COALESCE(ContoSottoconto, '') FROM Registrazioni WHERE NRiga = 1")).toString().trimmed();
    };
    window->EAnno->setText(QStringLiteral("2024"));
    QTest::mouseClick(window->BAggiorna, Qt::LeftButton);
    Alphabet a;
    a.initials = {QStringLiteral("50-1"), QStringLiteral("10-1-C2"), QStringLiteral("40-1")};
    a.typed = {QStringLiteral("10"), QStringLiteral("-1"), QStringLiteral("-c1"), QStringLiteral("-C2"), QStringLiteral("0"),
               QStringLiteral("-"), QStringLiteral("4"), QStringLiteral(" "), QStringLiteral("50-1")};
    a.pasted = {QStringLiteral("10-1"), QStringLiteral("40"), QStringLiteral("10-1-c2"), QStringLiteral(" 20-1 ")};
    a.wholes = a.pasted + QStringList{QStringLiteral("10-10"), QStringLiteral("40-1"), QStringLiteral("10-1-C1"), QString(),
                                      QStringLiteral("99-9")};
    a.leaves = {Leave::Tab, Leave::BackTab, Leave::Return, Leave::Ok, Leave::Mnemonic, Leave::Escape, Leave::Cancel, Leave::Click};
    const quint32 seed = seedFor(QStringLiteral("Conto"));
    QRandomGenerator random(seed);
    int failures = 0;
    for (int i = 0; i < runsOr(10) && failures < 3; ++i) {
        const EditRun r = randomRun(random, a);
        const QStringList parts = r.initial.split(u'-');
        ws->db.exec(QStringLiteral("UPDATE Registrazioni SET ContoSottoconto = ?1, Conto = ?2, Sottoconto = ?3, Partitario = ?4 "
                                   "WHERE NRiga = 1"),
                    {r.initial, parts.value(0), parts.size() > 1 ? QVariant(parts[1]) : QVariant(),
                     parts.size() > 2 ? QVariant(parts[2]) : QVariant()});
        window->dm().TRegistrazioni->refresh();
        window->dm().TRegistrazioni->first();
        const QString before = stored();
        hands.takeMessages();
        QString fault, shown;
        BoxState from;
        int maxLength = 32767;
        QStringList heard;
        // Alt+S is "Salva"'s mnemonic, Alt+A "Annulla"'s: half of the runs each.
        const bool altSaves = random.bounded(2) == 0;
        testsupport::ModalScripts modal(120000);
        modal.messageBoxesAnswered = true;
        modal.scripts.push_back([&](QDialog &d) {
            auto &editor = static_cast<accounting::TWSingolaReg &>(d);
            const auto press = [&](QWidget *b) { return hands.click(b, QPoint(b->width() / 2, b->height() / 2)); };
            const auto settled = [&] {
                heard += hands.takeMessages();
                QWidget *m = QApplication::activeModalWidget();
                return !hands.answering() && (!m || m == &d) && (!d.isVisible() || hands.holdsKeyboard(&d));
            };
            if (!hands.waitActive(&d) || !press(editor.BM)) {
                fault = QStringLiteral("\"Modifica riga\" could not be pressed");
                return;
            }
            ui::DBGrid *grid = editor.Grid;
            const QModelIndex cell = grid->model()->index(0, 2);
            QLineEdit *box = nullptr;
            if (!hands.click(grid->viewport(), grid->visualRect(cell).center()) || !hands.key(Qt::Key_F2)
                || !QTest::qWaitFor([&] {
                       for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
                           if (e->isVisible())
                               box = e;
                       return box != nullptr;
                   }, 5000)) {
                fault = QStringLiteral("the account's cell did not open");
                return;
            }
            from = BoxState::of(*box);
            maxLength = box->maxLength();
            for (const Edit &e : r.edits)
                if (!play(hands, e))
                    fault = QStringLiteral("\"%1\" did not reach the cell").arg(describe(e));
            shown = box->text();
            switch (r.leave) {
            case Leave::Tab: hands.key(Qt::Key_Tab); break;
            case Leave::BackTab: hands.key(Qt::Key_Tab, Qt::ShiftModifier); break;
            case Leave::Return: hands.key(Qt::Key_Return); break;
            case Leave::Ok: press(editor.BS); break;
            case Leave::Mnemonic: hands.key(altSaves ? Qt::Key_S : Qt::Key_A, Qt::AltModifier); break;
            case Leave::Escape: hands.key(Qt::Key_Escape); break;
            case Leave::Cancel: press(editor.BA); break;
            case Leave::Click: {
                // On the other line's account.
                const QModelIndex below = grid->model()->index(1, 2);
                hands.click(grid->viewport(), grid->visualRect(below).center());
                break;
            }
            }
            static_cast<void>(QTest::qWaitFor(settled, 15000));
            // The line kept with "Salva" where it was left otherwise; a cell
            // still open after a refusal is dropped with Escape first.
            if (d.isVisible() && grid->isCellOpen()) {
                hands.key(Qt::Key_Escape);
                static_cast<void>(QTest::qWaitFor(settled, 15000));
            }
            if (d.isVisible() && window->dm().TUnaReg->isEditing() && r.leave != Leave::Escape && r.leave != Leave::Cancel
                && !(r.leave == Leave::Mnemonic && !altSaves)) {
                press(editor.BS);
                static_cast<void>(QTest::qWaitFor(settled, 15000));
            }
            if (d.isVisible() && window->dm().TUnaReg->isEditing()) {
                press(editor.BA);
                static_cast<void>(QTest::qWaitFor(settled, 15000));
            }
            // Saved, the window closes by Escape (which stores a line left by a
            // click, or says why not); refused, by "Esci senza salvare", whose
            // own question is no refusal.
            if (d.isVisible()) {
                hands.key(Qt::Key_Escape);
                static_cast<void>(QTest::qWaitFor([&] { return settled() && !d.isVisible(); }, 3000));
            }
            if (d.isVisible()) {
                press(editor.BEsci);
                static_cast<void>(QTest::qWaitFor([&] { return settled() && !d.isVisible(); }, 5000));
            }
            if (d.isVisible())
                fault = QStringLiteral("the editor stays open after \"Esci senza salvare\"");
            heard.removeAll(QStringLiteral("Uscire senza salvare la registrazione?"));
        });
        window->BModifica->click();
        fault += modal.unexpected.join(u'|');
        std::optional<QString> typed;
        if (fault.isEmpty())
            typed = plain.play(hands, from, maxLength, r.edits, fault);
        if (typed) {
            EditRun asLeft = r;
            if (r.leave == Leave::Mnemonic)
                asLeft.leave = altSaves ? Leave::Ok : Leave::Cancel;
            // A blank account is refused too: a line needs one.
            std::optional<QString> model = accountModel(chart, *typed);
            if (model && model->isEmpty())
                model.reset();
            const QString shownMeant = shownByModel(*typed, false);
            if (shown != shownMeant)
                fault = QStringLiteral("the cell shows \"%1\", the plain box \"%2\"").arg(shown, shownMeant);
            else
                fault = judge(asLeft, QStringLiteral("conto"), model, stored(), before, heard);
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
