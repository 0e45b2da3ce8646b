/*
 * Builds the named commands a walk can pick on Semprulo's books, each driving a live TWPrincipale
 * window. Every command queues handlers for the windows it expects on the Context's plan and sets
 * an answer rule through decide, then clears both when it is done. m_printedTo keeps, for the
 * current year, the furthest month the journal was printed final to. The journal command moves it
 * forward, and the late registration dates into that month. The two-Semprulo step opens a second
 * database and window on the same data folder, which prints while the first window's editor stays
 * open, and tears both down before returning.
 */
#pragma once

// The walk's steps on the official books, taken on purpose in the middle of
// its work: the journal and the VAT registers printed final, an editor opened
// on Semprulo before a final print that a second Semprulo (on a connection of
// its own to the same data folder) makes and saved or closed after it, a line
// added to a printed registration and another deleted, a printed registration
// deleted through any of its lines, and a registration dated inside a range
// the journal printed.

#include "accounting/ReportOutput.h"
#include "accounting/TFIntIVA.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "schema/Schema.h"
#include "ui/DatasetGrid.h"
#include "ui/DateEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <deque>
#include <map>
#include <functional>
#include <memory>

namespace walk {

class PrintedBooksSteps {
public:
    // Everything a step uses comes from the walk through this struct. rng, log and plan are
    // dereferenced without checks.
    struct Context {
        std::function<accounting::TWPrincipale *()> semprulo;
        std::function<QString()> dataFolder;
        QString workstationFolder, programFolder;
        platform::IUserInteraction *person = nullptr;
        // Answers the questions asked while a step works (nothing: at random).
        std::function<void(std::function<std::optional<bool>(const QString &)>)> decide;
        // Windows the step works itself, in their order.
        std::deque<std::function<void(QDialog &)>> *plan = nullptr;
        // Notes a registration the editor worked on by hand.
        std::function<void(int, const QDate &)> handWorked;
        QRandomGenerator *rng = nullptr;
        QStringList *log = nullptr;
    };
    // The commands capture this object, so it must outlive the list that commands() returns.
    explicit PrintedBooksSteps(Context c) : m(std::move(c)) {}

    QList<std::pair<QString, std::function<void()>>> commands()
    {
        QList<std::pair<QString, std::function<void()>>> out;
        accounting::TWPrincipale *s = m.semprulo();
        // A missing or hidden Semprulo gives no commands at all.
        if (!s || !s->isVisible())
            return out;
        // As a person prints: the journal month after month, a register for a month.
        out.push_back({QStringLiteral("Semprulo: the journal printed final up to a month"), [this] {
                           // The journal moves 1 or 2 months past the last final print, up to
                           // December. For example, with 3 printed it goes to 4 or 5; with 0 (no
                           // print yet) it goes to January or February.
                           printFinal(*m.semprulo(), 0, std::min(12, m_printedTo[year()] + 1 + int(m.rng->bounded(2))));
                       }});
        out.push_back({QStringLiteral("Semprulo: a VAT register printed final for a month"),
                       [this] { printFinal(*m.semprulo(), 1 + int(m.rng->bounded(3)), 1 + int(m.rng->bounded(12))); }});
        out.push_back({QStringLiteral("two Semprulo: an editor open while the other prints final, then saved or closed"),
                       [this] { editorAcrossAFinalPrint(); }});
        out.push_back({QStringLiteral("Semprulo: a line added to a printed registration and another deleted"),
                       [this] { addAndDeleteLines(); }});
        out.push_back({QStringLiteral("Semprulo: a registration deleted through one of its lines"), [this] { deleteThroughALine(); }});
        out.push_back({QStringLiteral("Semprulo: a registration dated inside a printed range"), [this] { lateRegistration(); }});
        return out;
    }

private:
    // These are column indexes in the registration editor's grid model.
    enum EditorColumn { ColConto = 2, ColDescr = 3, ColDare = 9, ColAvere = 10 };

    Context m;
    // A year with no print reads as 0 through operator[].
    std::map<int, int> m_printedTo; // year -> the last month the journal was printed final to

    int year() const { return platform::clock().today().year(); }
    QString month(int n) const { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
    void note(const QString &text) { *m.log << QStringLiteral("      ") + text; }

    // The typed period only takes effect once Aggiorna is clicked.
    static void setPeriod(accounting::TWPrincipale &w, int year, int m1, int m2)
    {
        w.EAnno->setText(QString::number(year));
        w.EM1->setText(QStringLiteral("%1").arg(m1, 2, 10, QLatin1Char('0')));
        w.EM2->setText(QStringLiteral("%1").arg(m2, 2, 10, QLatin1Char('0')));
        QTest::mouseClick(w.BAggiorna, Qt::LeftButton);
        QApplication::processEvents();
    }

    // A final print on a Semprulo window: 0 the journal from January to a
    // month, 1-3 the sales, purchases or receipts register of one month.
    // The print options are confirmed and the preview read, not shown.
    void printFinal(accounting::TWPrincipale &w, int book, int last)
    {
        // The furthest month is recorded before printing, and max keeps it from moving back.
        if (book == 0)
            m_printedTo[year()] = std::max(m_printedTo[year()], last);
        // This print-options hook confirms the print with the last page number set to 0.
        w.askPrintOptions = [&w]() {
            w.ante().report().LastPageNumber = 0;
            return true;
        };
        w.showPreview = [](accounting::TWAnte &) {};
        auto *menu = w.findChild<QMenu *>(book == 0 ? QStringLiteral("Stampagiornale1") : QStringLiteral("Stampabollato1"));
        static const char *registers[] = {"", "IVAVendite1", "IVAAcquisti1", "Corrispettivi1"};
        // When the menu or action is missing, a is null and no print happens. The period is still
        // reset.
        QAction *a = menu ? menu->findChild<QAction *>(QString::fromLatin1(book == 0 ? "Effettiva1" : registers[book])) : nullptr;
        if (book == 0) {
            setPeriod(w, year(), 1, last);
            note(QStringLiteral("journal of %1 printed final, 01 to %2").arg(year()).arg(month(last)));
        } else {
            // The previous dialog hook is kept and put back, so the VAT dialog script does not
            // outlive this print.
            const auto oldHook = w.execDialog;
            // The VAT print window is set to a monthly print of month last; the combo counts from
            // 0, so 3 is index 2. Any other window is rejected.
            w.execDialog = [last](QDialog &d) {
                auto *p = qobject_cast<accounting::TFIntIVA *>(&d);
                if (!p)
                    return int(QDialog::Rejected);
                p->show();
                p->RBMensile->setChecked(true);
                QApplication::processEvents();
                p->ComboBox1->setCurrentIndex(last - 1);
                QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
                return p->result();
            };
            note(QStringLiteral("VAT register %1 printed final for %2/%3").arg(QString::fromLatin1(registers[book])).arg(month(last)).arg(year()));
            if (a && a->isEnabled())
                a->trigger();
            w.execDialog = oldHook;
            // a is cleared so the shared trigger below does not print the register a second time.
            a = nullptr;
        }
        if (a && a->isEnabled())
            a->trigger();
        QApplication::processEvents();
        w.askPrintOptions = nullptr;
        w.showPreview = nullptr;
        // The list goes back to the whole year, so later steps see every registration.
        setPeriod(w, year(), 1, 12);
    }

    // Puts Semprulo's list on a random line of the working year; false when it has none.
    bool pickLine(accounting::TWPrincipale &w)
    {
        engine::Table &regs = *w.dm().TRegistrazioni;
        regs.refresh();
        if (!regs.isActive() || regs.isEmpty())
            return false;
        regs.first();
        const int n = regs.recordCount();
        // n is floored to 1 so bounded never gets 0. The move is 0 to n-1 rows from the first.
        regs.moveBy(int(m.rng->bounded(std::max(1, n))));
        return true;
    }

    // Puts the list on a line for which `wanted` holds (the list's current
    // record), else on a random one; false when the list is empty.
    bool pickLine(accounting::TWPrincipale &w, const std::function<bool(engine::Table &)> &wanted)
    {
        // The call refreshes the list and rules out an empty one.
        if (!pickLine(w))
            return false;
        engine::Table &regs = *w.dm().TRegistrazioni;
        QList<QVariantList> found;
        // This scan collects the key of every matching line, which leaves the list at its end.
        for (regs.first(); !regs.eof(); regs.next())
            if (wanted(regs))
                found << QVariantList{regs.fieldByName(QStringLiteral("NReg")).value(), regs.fieldByName(QStringLiteral("Data")).value(),
                                      regs.fieldByName(QStringLiteral("NRiga")).value()};
        // When nothing matches, a random line is used instead, and the step goes on.
        if (found.isEmpty())
            return pickLine(w);
        // NReg, Data and NRiga are taken together to find one line, and the locate's own result is
        // returned.
        return regs.locate(QStringLiteral("NReg;Data;NRiga"), found[int(m.rng->bounded(int(found.size())))]);
    }
    static qint64 whole(engine::Table &t, const char *field) { return t.fieldByName(QString::fromLatin1(field)).asInteger(); }
    static QString registrationOf(engine::Table &t)
    {
        // All lines of one registration give the same text, so it can serve as a registration's
        // key in sets.
        return QStringLiteral("%1 %2").arg(whole(t, "NReg")).arg(t.fieldByName(QStringLiteral("Data")).asDate().toString(Qt::ISODate));
    }
    // The list's registrations with a line on a VAT register.
    QSet<QString> onVatRegister(accounting::TWPrincipale &w)
    {
        QSet<QString> out;
        engine::Table &regs = *w.dm().TRegistrazioni;
        if (!regs.isActive())
            return out;
        for (regs.first(); !regs.eof(); regs.next())
            if (whole(regs, "IVAReg") != 0)
                out.insert(registrationOf(regs));
        return out;
    }

    void typeCell(accounting::TWSingolaReg &e, int column, const QVariant &value)
    {
        QAbstractItemModel *model = e.Grid->model();
        // The value is written straight into the model at the current row, with no cell editor
        // involved.
        model->setData(model->index(e.Grid->currentIndex().row(), column), value, Qt::EditRole);
    }

    // "Modifica" on the list's line, the editor worked by `script`.
    void editChosen(accounting::TWPrincipale &w, std::function<void(accounting::TWSingolaReg &)> script)
    {
        m.plan->push_back([this, script](QDialog &d) {
            auto *e = qobject_cast<accounting::TWSingolaReg *>(&d);
            if (!e) {
                d.reject();
                return;
            }
            // The registration is reported before the script runs, even if the script changes
            // nothing.
            m.handWorked(e->NReg, e->DataReg);
            script(*e);
            if (e->isVisible())
                e->close();
            // An editor that stays open after close() gets every question answered yes and is then
            // left through its exit button.
            if (e->isVisible()) {
                m.decide([](const QString &) { return std::optional<bool>(true); });
                QTest::mouseClick(e->BEsci, Qt::LeftButton);
            }
        });
        QTest::mouseClick(w.BModifica, Qt::LeftButton);
        QApplication::processEvents();
        // Entries the editor did not use are dropped.
        m.plan->clear();
    }

    void editorAcrossAFinalPrint()
    {
        accounting::TWPrincipale &a = *m.semprulo();
        // Only a line without NRegBol is picked, so its registration can still fall inside B's
        // print.
        if (!pickLine(a, [](engine::Table &t) { return whole(t, "NRegBol") == 0; }))
            return;
        engine::Table &regs = *a.dm().TRegistrazioni;
        const int itsMonth = regs.fieldByName(QStringLiteral("Data")).asDate().month();
        const qint64 libro = whole(regs, "LibroIVA");
        // The second workstation: Semprulo on a connection of its own.
        engine::Database db(schema::catalogue());
        const QString temp = m.workstationFolder + QStringLiteral("/Tmp/SEMPRULO2");
        QDir().mkpath(temp);
        // If the second connection cannot open, the step ends with nothing done.
        try {
            db.openDataFolder(m.dataFolder(), temp);
        } catch (const engine::EngineError &) {
            return;
        }
        accounting::ScriptedReportDialogs dialogs;
        auto b = std::make_unique<accounting::TWPrincipale>(
            db, accounting::StartFolders{m.workstationFolder, m.programFolder, QStringLiteral("/opt/suite/Semprulo")}, m.person,
            &dialogs);
        b->show();
        // B prints the book the registration is on: the journal, or its VAT register.
        const int book = m.rng->bounded(2) == 0 || libro == 0 ? 0 : libro == 10 ? 1 : libro == 30 ? 2 : 3;
        const int change = int(m.rng->bounded(3)); // 0 nothing, 1 an amount, 2 a description
        const bool closeBox = m.rng->bounded(2) == 0;
        note(QStringLiteral("editor open on A; B prints %1; A %2, then %3")
                 .arg(book == 0 ? QStringLiteral("the journal") : QStringLiteral("a VAT register"),
                      change == 0 ? QStringLiteral("changes nothing") : change == 1 ? QStringLiteral("changes an amount")
                                                                                    : QStringLiteral("changes a description"),
                      closeBox ? QStringLiteral("the close box") : QStringLiteral("Salva")));
        // The script runs while A's editor is open, so B prints final between the opening and the
        // save. It captures b and its other locals by reference, and all of them outlive the
        // click.
        editChosen(a, [&](accounting::TWSingolaReg &e) {
            printFinal(*b, book, itsMonth);
            // An editor with fewer than two rows is left as opened.
            if (change == 0 || e.Grid->model()->rowCount() < 2)
                return;
            // Questions containing "Vuoi inserire" get no; all others get yes.
            m.decide([](const QString &text) -> std::optional<bool> {
                if (text.contains(QStringLiteral("Vuoi inserire")))
                    return false;
                return true;
            });
            const int row = int(m.rng->bounded(e.Grid->model()->rowCount()));
            e.Grid->setCurrentIndex(e.Grid->model()->index(row, ColConto));
            QTest::mouseClick(e.BM, Qt::LeftButton);
            if (change == 1) {
                const bool dare = e.Grid->model()->index(row, ColDare).data(Qt::EditRole).toDouble() != 0;
                // The new amount goes on whichever side the row already has. A row with Dare 0
                // gets Avere 80.
                typeCell(e, dare ? ColDare : ColAvere, 80);
            } else {
                typeCell(e, ColDescr, QStringLiteral("Cambiata dopo la stampa"));
            }
            if (e.isVisible())
                QTest::mouseClick(e.BS, Qt::LeftButton);
            // When the close box was drawn, an editor still open after Salva is closed.
            if (e.isVisible() && closeBox)
                e.close();
            m.decide(nullptr);
        });
        m.decide(nullptr);
        // B's window is destroyed before its database is closed.
        b.reset();
        db.close();
    }

    void addAndDeleteLines()
    {
        accounting::TWPrincipale &w = *m.semprulo();
        // Only a VAT line still without NRegBol qualifies.
        if (!pickLine(w, [](engine::Table &t) { return whole(t, "IVAReg") != 0 && whole(t, "NRegBol") == 0; }))
            return;
        const QString account = w.dm().TRegistrazioni->fieldByName(QStringLiteral("ContoSottoconto")).asString().trimmed();
        if (account.isEmpty())
            return;
        note(QStringLiteral("two balancing lines on %1 added, a line deleted").arg(account));
        editChosen(w, [&](accounting::TWSingolaReg &e) {
            // The first save answers yes to "Vuoi inserire", so the new line with Dare 10 is
            // inserted.
            m.decide([](const QString &text) -> std::optional<bool> {
                if (text.contains(QStringLiteral("Vuoi inserire")))
                    return true;
                return true;
            });
            QTest::mouseClick(e.BN, Qt::LeftButton);
            typeCell(e, ColConto, account);
            typeCell(e, ColDare, 10);
            QTest::mouseClick(e.BS, Qt::LeftButton);
            // The second line repeats the account with no amount, and "Vuoi inserire" is answered
            // no. An editor closed by either save ends the script.
            m.decide([](const QString &text) -> std::optional<bool> {
                if (text.contains(QStringLiteral("Vuoi inserire")))
                    return false;
                return true;
            });
            if (!e.isVisible())
                return;
            typeCell(e, ColConto, account);
            QTest::mouseClick(e.BS, Qt::LeftButton);
            if (!e.isVisible())
                return;
            const int rows = e.Grid->model()->rowCount();
            if (rows > 0) {
                // A random row, which may be a new line, is made current and deleted with BC.
                e.Grid->setCurrentIndex(e.Grid->model()->index(int(m.rng->bounded(rows)), ColConto));
                QTest::mouseClick(e.BC, Qt::LeftButton);
            }
            m.decide(nullptr);
        });
        m.decide(nullptr);
    }

    void deleteThroughALine()
    {
        accounting::TWPrincipale &w = *m.semprulo();
        // Mostly a line without a number of a registration that has one.
        const bool unnumbered = m.rng->bounded(3) != 0;
        w.dm().TRegistrazioni->refresh();
        // The set is built from the refreshed list before pickLine moves through it.
        const QSet<QString> printed = onVatRegister(w);
        if (!pickLine(w, [&printed, unnumbered](engine::Table &t) {
                // In that case the line must have no VAT register and no NRegBol, while another
                // line of its registration is on a VAT register.
                return !unnumbered || (whole(t, "IVAReg") == 0 && whole(t, "NRegBol") == 0 && printed.contains(registrationOf(t)));
            }))
            return;
        note(QStringLiteral("\"Cancella\" on line %1 of registration %2")
                 .arg(w.dm().TRegistrazioni->fieldByName(QStringLiteral("NRiga")).asInteger())
                 .arg(w.dm().TRegistrazioni->fieldByName(QStringLiteral("NReg")).asInteger()));
        m.decide([](const QString &) { return std::optional<bool>(true); });
        QTest::mouseClick(w.BCancella, Qt::LeftButton);
        QApplication::processEvents();
        m.decide(nullptr);
    }

    void lateRegistration()
    {
        accounting::TWPrincipale &w = *m.semprulo();
        // Mostly late: at the end of the last month the journal was printed to.
        const int printed = m_printedTo[year()];
        // Two times in three after a journal print, the day is the 28th of the furthest printed
        // month. Otherwise it is a random day from 1 to 28, which exists in every month.
        const QDate day = printed > 0 && m.rng->bounded(3) != 0
                              ? QDate(year(), printed, 28)
                              : QDate(year(), 1 + int(m.rng->bounded(12)), 1 + int(m.rng->bounded(28)));
        QString account;
        {
            engine::Table &regs = *w.dm().TRegistrazioni;
            // The account is borrowed from a random line. If there is none, the step ends.
            if (pickLine(w))
                account = regs.fieldByName(QStringLiteral("ContoSottoconto")).asString().trimmed();
        }
        if (account.isEmpty())
            return;
        note(QStringLiteral("a registration dated %1 on %2").arg(day.toString(QStringLiteral("dd/MM/yyyy")), account));
        m.plan->push_back([day](QDialog &d) {
            auto *choice = qobject_cast<accounting::TFTipoRegistro *>(&d);
            if (!choice) {
                d.reject();
                return;
            }
            choice->DateEdit1->setDate(day);
            // The type-choice window gets the date and the "00) Nessuna" entry. It is rejected if
            // OK leaves it open.
            choice->ComboBox1->setCurrentIndex(choice->ComboBox1->findText(QStringLiteral("00) Nessuna")));
            QTest::mouseClick(choice->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
            if (choice->isVisible())
                choice->reject();
        });
        m.plan->push_back([this, account](QDialog &d) {
            auto *e = qobject_cast<accounting::TWSingolaReg *>(&d);
            if (!e) {
                d.reject();
                return;
            }
            // Only "Vuoi inserire" gets yes; every other question gets no.
            m.decide([](const QString &text) -> std::optional<bool> { return text.contains(QStringLiteral("Vuoi inserire")); });
            e->Grid->setCurrentIndex(e->Grid->model()->index(0, ColConto));
            typeCell(*e, ColConto, account);
            typeCell(*e, ColDare, 25);
            QTest::mouseClick(e->BS, Qt::LeftButton);
            if (e->isVisible()) {
                // If the first save leaves the editor open, a second line on the same account is
                // saved with every question answered no.
                typeCell(*e, ColConto, account);
                m.decide([](const QString &) { return std::optional<bool>(false); });
                QTest::mouseClick(e->BS, Qt::LeftButton);
            }
            if (e->isVisible())
                e->close();
            m.decide(nullptr);
        });
        // The two plan entries are used in order: first the type-choice window, then the editor.
        QTest::mouseClick(w.BNuova, Qt::LeftButton);
        QApplication::processEvents();
        m.plan->clear();
        m.decide(nullptr);
    }
};

} // namespace walk
