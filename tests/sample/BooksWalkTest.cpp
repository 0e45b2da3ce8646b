// A firm's December and January through the windows of both programs, in a
// seeded random order, with a model of the books beside it: every document
// and receipt booked exactly once or named by the command that left it out,
// and, after the year's end, the old year's accounts at zero and the new one
// opened with the model's balances, the profit included. The seed is
// printed; TARVELLO_BOOKS_SEED runs another one or replays a failing one.

#include "BooksWalkFixture.h"

#include "tests/support/DataRules.h"

#include <iostream>

namespace bookswalk {

// Fixture for the walk: it prepares the sample data and opens both programs on one database, so
// that `Walk` finds the document window, the due-date register (`reg`) and the accounting window
// (`semprulo`) already in place.
class BooksWalkTest : public DocumentsFixture {
protected:
    // The order matters: the base setup comes first, the posting accounts are written and the
    // dialog handler is queued before `start()`, and the register and accounting window are opened
    // only after the extra payment terms and customers are in the tables.
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        // An `ASSERT_TRUE` inside `SetUp` returns from `SetUp` when it fails, so nothing below it,
        // `start()` included, runs on a database without posting accounts.
        ASSERT_TRUE(documents::WriteSamplePostingAccounts(prg));
        // `ask` answers the programs' questions and input prompts; `Walk` later hooks its own
        // `decide` into it.
        interaction = &ask;
        // Queued before `start()`: a handler that clicks "BitBtn2" on the dialog it is given.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        // Customers paying by every kind of term the sample knows, and by a
        // term of no kind.
        documents::InsertSampleRows(db(), QStringLiteral("PAG00.DBF"),
                                    {"CODICE", "DESCRIZION", "TIPO", "INIZIO", "PERIODO", "TIPOSCAD", "NRATE", "SCONTO",
                                     "SPESEINC", "CODIVA", "TEST1RATA"},
                                    {{"RDV", "Rimessa diretta a vista", "", 0, 0, "NORMALE", 1, 0, 0, "E15", "NORMALE"}});
        // Three more customers, on the terms RD, B30 and RDV. `newInvoice` picks among C0001 to
        // C0006, so these take part in the walk with the others.
        documents::InsertSampleRows(db(), QStringLiteral("CLI00.DBF"),
                                    {"CODICE", "TIPO", "RAGIONE", "INDIRIZZO", "CAP", "CITTA", "PROVINCIA", "PIVA", "COD_PAG"},
                                    {{"C0004", "C", "NERI ALLARMI SNC", "VIA PO 2", "20100", "MILANO", "MI", "04561230157", "RD"},
                                     {"C0005", "C", "GIALLI SICUREZZA SRL", "VIA ADDA 9", "24100", "BERGAMO", "BG", "05671230166", "B30"},
                                     {"C0006", "C", "BLU CONDOMINI", "VIA ROMA 8", "23900", "LECCO", "LC", "06781230134", "RDV"}});
        // Modal runs of the due-date dialogs go through the fixture's `runDialog`, the same path
        // the other dialogs of the walk take.
        duedates::InstallDueDateCommand(*window, [this](duedates::DueDateServices &s) {
            s.runModal = [this](QDialog &d) { return runDialog(d); };
        });
        // The register is opened through its menu command and then looked up. The `ASSERT_TRUE`
        // below stops the test if it is not found, because every register step of the walk goes
        // through `reg`.
        trigger("GestioneSCADENZE1");
        reg = duedates::DueDateRegister(*window);
        ASSERT_TRUE(reg);
        // The accounting window is built on the same `db()` as the document program. That lets the
        // walk check, in one database, what both programs wrote: doct00, SCADENZE, PAGRISC and
        // Registrazioni.
        semprulo = std::make_unique<accounting::TWPrincipale>(
            db(), accounting::StartFolders{ws, prg, QStringLiteral("/opt/suite/Semprulo")}, &ask, &reportDialogs);
        semprulo->show();
        QApplication::processEvents();
    }
    // The accounting window is destroyed first, before the base fixture's own teardown.
    void TearDown() override
    {
        semprulo.reset();
        DocumentsFixture::TearDown();
    }

    // Scripted answers shared by both programs; `Walk` fills its input answers and installs its
    // `decide`.
    Answers ask;
    // Passed to the accounting window in place of its report dialogs.
    accounting::ScriptedReportDialogs reportDialogs;
    std::unique_ptr<accounting::TWPrincipale> semprulo;
    // Filled in `SetUp` from the register command; stays null only if that lookup failed, in which
    // case `ASSERT_TRUE` has already ended `SetUp`.
    duedates::TWScadenze *reg = nullptr;
};

// One seed's run.
class Walk {
public:
    // Holds references to the fixture's objects, which must outlive the walk. Every random choice
    // comes from `rng`, seeded here, so the same seed drives the same sequence of choices.
    Walk(shell::TFTarvello &window, documents::DocumentCommands &commands, engine::Database &db,
         Answers &ask, platform::FixedClock &clock, std::deque<std::function<void(QDialog &)>> &drivers,
         duedates::TWScadenze &reg, accounting::TWPrincipale &semprulo, quint32 seed)
        : window(window), commands(commands), db(db), ask(ask), clock(clock), drivers(drivers), reg(reg),
          semprulo(semprulo), rng(seed)
    {
        // From here on, each question the programs ask is answered first by `decide`.
        ask.decide = [this](const QString &text) { return decide(text); };
    }
    // The hook is removed so that `ask` never calls into a destroyed `Walk`.
    ~Walk() { ask.decide = nullptr; }

    // One line per action. Later results of the same action are appended to `log.last()`, and
    // faults go in on their own indented lines.
    QStringList log;
    QStringList faults; // what the programs did otherwise than the model

    void run();

private:
    shell::TFTarvello &window;
    documents::DocumentCommands &commands;
    engine::Database &db;
    Answers &ask;
    platform::FixedClock &clock;
    std::deque<std::function<void(QDialog &)>> &drivers;
    duedates::TWScadenze &reg;
    accounting::TWPrincipale &semprulo;
    // Single generator for the whole run: invoice contents, answers, which due date, which step,
    // which registration to delete.
    QRandomGenerator rng;
    // General data rules, run against the data folder at each `check`.
    testsupport::DataRules rules;
    // Expected state of documents, due dates, batches and year-end registrations. It is updated
    // only from what the walk did and from keys read back from the tables.
    Model model;
    QDate today;
    // Answer given when saving asks whether to calculate first; drawn again for each invoice.
    bool calculateWhenAsked = true;
    // Calculation questions asked, emptied just before each save so only that save's question
    // counts.
    QStringList calculateAsked;

    // Texts of the "Ri.Ba. in attesa di distinta" question; `pay` compares its size before and
    // after a payment.
    QStringList paidOutAsked;
    // Answer to "Vuoi eseguire anche la riapertura?"; `closeYear` sets it for one run and puts it
    // back to `true`.
    bool reopenWhenAsked = true;

    // The checks run in order and the first match answers. The RiBa paid-out question is recorded
    // and answered Yes. Any text containing "alcol" in any case, which covers "Calcola" and
    // "calcolo", is recorded and answered with `calculateWhenAsked`. The reopening question gets
    // `reopenWhenAsked`. Four known confirmations get Yes. Any other text gets `std::nullopt`, no
    // answer from here.
    std::optional<bool> decide(const QString &text)
    {
        if (text.contains(QStringLiteral("è una Ri.Ba. in attesa di distinta: con un pagamento registrato"))) {
            paidOutAsked << text;
            return true;
        }
        if (text.contains(QStringLiteral("alcol"), Qt::CaseInsensitive)) {
            calculateAsked << text;
            return calculateWhenAsked;
        }
        if (text.startsWith(QStringLiteral("Vuoi eseguire anche la riapertura?")))
            return reopenWhenAsked;
        for (const char *yes : {"Vuoi veramente eseguire", "Cancellare tutte le scritture",
                                "Vuoi processare le prossime fatture?", "Confermi inserimento automatico"})
            if (text.startsWith(QString::fromUtf8(yes)))
                return true;
        return std::nullopt;
    }
    // The clock is set to 09:00 of the day. For example, 01/12/2024 becomes 01/12/2024 09:00:00,
    // so both programs see the walk's date as today.
    void setToday(const QDate &d)
    {
        today = d;
        clock.set(d.startOfDay().addSecs(9 * 3600));
    }
    // A difference, said once, in the log where it showed.
    void fault(const QString &text)
    {
        if (faults.contains(text))
            return;
        faults << text;
        log << QStringLiteral("    !! ") + text;
    }

    // --- Tarvello -------------------------------------------------------------------

    void trigger(const char *name)
    {
        QAction *a = window.Action(QString::fromLatin1(name));
        if (!a || !a->isEnabled()) {
            fault(QStringLiteral("command %1 not available").arg(QLatin1String(name)));
            return;
        }
        a->trigger();
        QApplication::processEvents();
    }

    // A new "Fattura" of two or three lines, saved with Ctrl+S: calculated
    // first with "Calcola documento", or not.
    void newInvoice()
    {
        // `rng.bounded(6)` gives 0 to 5, so any of the six entries in each of these arrays can be
        // chosen.
        static const char *customers[] = {"C0001", "C0002", "C0003", "C0004", "C0005", "C0006"};
        static const char *articles[] = {"PRESA16", "MAGN16", "DIFF25", "LED18", "MANOD", "CAVO3G15"};
        Model::Doc d;
        d.number = QString::number(model.docs.size() + 1);
        d.customer = QString::fromLatin1(customers[rng.bounded(6)]);
        d.date = today;
        // `bounded(3)` gives 0, 1 or 2, so the invoice is calculated before saving two times in
        // three.
        const bool calculate = rng.bounded(3) != 0;
        calculateWhenAsked = rng.bounded(2) == 0;
        log << QStringLiteral("Tarvello: Fattura %1 to %2 on %3, %4").arg(d.number, d.customer, today.toString(QStringLiteral("dd/MM")),
                                                                          calculate ? QStringLiteral("calculated and saved")
                                                                                    : QStringLiteral("saved (asked to calculate: %1)")
                                                                                          .arg(calculateWhenAsked ? QStringLiteral("yes") : QStringLiteral("no")));
        ask.inputAnswers.push_back(d.number);
        // Handler for the document-type chooser. It clicks each row whose second column is "FA",
        // then "BitBtn1". With no FA row it clicks only "BitBtn1".
        drivers.push_back([](QDialog &d) {
            auto *list = d.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
            for (int i = 0; list && i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(1) == QLatin1String("FA")) {
                    list->setCurrentItem(list->topLevelItem(i));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(i)).center());
                }
            if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        // Handler for the next dialog: it clicks "Fine" if that button exists.
        drivers.push_back([](QDialog &form) {
            if (auto *b = form.findChild<QAbstractButton *>(QStringLiteral("Fine")))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        // Opens a new document for the chosen customer. On failure the invoice is left out of the
        // model and only named with `fault()`.
        if (!commands.NewDocumentDialog({}, d.customer)) {
            fault(QStringLiteral("Fattura %1 not made").arg(d.number));
            return;
        }
        // Internal number of the open document, used for every doct00 query below.
        const qint64 numero = window.DocumentSession()->NrInt();
        // Starts at -1 and is passed to each line insert. The invoice gets 2 or 3 lines of 1 to 4
        // pieces each.
        double riga = -1;
        for (int i = 0, n = 2 + int(rng.bounded(2)); i < n; ++i)
            commands.InsertWarehouseLine(QString::fromLatin1(articles[rng.bounded(6)]), riga, 1 + rng.bounded(4));
        // The windows a person confirms on the way: the calculation's, and
        // "Fissa scadenza" for an instalment on a closing day, kept as it is.
        const size_t before = drivers.size();
        QStringList confirmed;
        for (int i = 0; i < 4; ++i)
            drivers.push_back([&confirmed](QDialog &dialog) {
                confirmed << dialog.windowTitle();
                if (auto *b = dialog.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                    QTest::mouseClick(b, Qt::LeftButton);
            });
        if (calculate)
            trigger("CalcoliDocumento");
        // Emptied here so that only a question raised by the save below is seen in
        // `calculateAsked`.
        calculateAsked.clear();
        // Half the time the invoice is saved with the keyboard shortcut, which needs the grid
        // focused; otherwise with the FileSalva command.
        if (rng.bounded(2) == 0) {
            log.last() += QStringLiteral(" by Ctrl+S");
            window.DBGrid1->setFocus();
            QTest::keyClick(window.DBGrid1, Qt::Key_S, Qt::ControlModifier);
            QApplication::processEvents();
        } else {
            trigger("FileSalva");
        }
        drivers.resize(before);
        if (!confirmed.isEmpty())
            log.last() += QStringLiteral(" [%1 confirmed]").arg(confirmed.join(QStringLiteral(", ")));
        // An invoice saved uncalculated must have been offered the calculation, whatever the
        // answer was.
        if (!calculate) {
            if (calculateAsked.isEmpty())
                fault(QStringLiteral("Fattura %1 saved without calculating: nothing asked to calculate it").arg(d.number));
        }
        // The session still marked as modified after the save means the save did not happen.
        if (window.DocumentSession()->Modificato())
            fault(QStringLiteral("Fattura %1 left unsaved").arg(d.number));
        // Totals are read back from the stored document and turned into whole cents with
        // `cents()`. A total of 0 marks the invoice as "stored uncalculated" in the model,
        // whichever way it was saved.
        const QVariant total = db.scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero});
        d.total = cents(total.toDouble());
        d.vat = cents(db.scalar(QStringLiteral("SELECT IVA FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble());
        d.calculated = d.total != 0;
        if (calculate && !d.calculated)
            fault(QStringLiteral("Fattura %1 calculated without a total").arg(d.number));
        // Kind of the document's payment term: "RI. BA." or another TIPO. The RDV term added in
        // `SetUp` has an empty TIPO, so its invoices carry an empty channel.
        d.channel = db.scalar(QStringLiteral("SELECT TIPO FROM PAG00 WHERE CODICE = (SELECT CODPAG FROM doct00 WHERE NUMERO = ?1)"),
                              {numero})
                        .toString()
                        .trimmed();
        log.last() += d.calculated ? QStringLiteral(": %1, VAT %2, %3").arg(money(d.total), money(d.vat), d.channel)
                                   : QStringLiteral(": stored uncalculated");
        // Uncalculated invoices go into the model too. They have no due dates, but
        // `importDueDates` and `importDocuments` must name them.
        model.docs << d;
        const int index = int(model.docs.size()) - 1;
        if (!d.calculated)
            return;
        // Its instalments, as the document holds them.
        engine::Statement st = db.prepare(QStringLiteral("SELECT SCAD1, IMP1, SCAD2, IMP2, SCAD3, IMP3, SCAD4, IMP4, SCAD5, IMP5, "
                                                         "SCAD6, IMP6 FROM doct00 WHERE NUMERO = ?1"));
        // Six date/amount pairs are read: slot `i` uses columns `2*i` and `2*i+1`. For example, `i
        // = 2` reads SCAD3 and IMP3. A slot becomes a due date only with a valid date and a
        // non-zero amount.
        st.bind(1, numero);
        if (st.next())
            for (int i = 0; i < 6; ++i) {
                const QDate date = st.value(2 * i).toDate();
                const qint64 c = cents(st.value(2 * i + 1).toDouble());
                if (date.isValid() && c != 0)
                    model.dues << Model::Due{index, {}, date, c, channelOf(d.channel)};
            }
        // A calculated invoice whose slots hold no usable instalment is modelled as one due date
        // on the invoice date for the whole total.
        bool any = false;
        for (const Model::Due &due : model.dues)
            any = any || due.doc == index;
        if (!any)
            model.dues << Model::Due{index, {}, d.date, d.total, channelOf(d.channel)};
    }
    // Only the exact text "RI. BA." is the RiBa channel; an empty or any other kind counts as
    // `Other`.
    static Model::Channel channelOf(const QString &kind)
    {
        return kind == QLatin1String("RI. BA.") ? Model::Channel::Riba : Model::Channel::Other;
    }

    // --- The due-date register ------------------------------------------------------

    QStringList listed()
    {
        // The register query's CHIAVE values, trimmed, in record order (records are numbered from
        // 1). An inactive query gives an empty list.
        QStringList keys;
        engine::Query &q = *reg.QScad;
        if (!q.isActive())
            return keys;
        for (int r = 1; r <= q.recordCount(); ++r)
            keys << q.displayText(*q.recordAt(r), q.fieldByName(QStringLiteral("CHIAVE")).index()).trimmed();
        return keys;
    }
    // The register is refreshed on its first page, and the key's position in `listed()` is used as
    // the grid row to click in column 2. The click only counts if the register's `CurrentKey()`
    // then equals the key; a key not listed or not made current is reported and gives `false`.
    bool clickRow(const QString &key)
    {
        reg.PageControl1->setCurrentIndex(0);
        QApplication::processEvents();
        QTest::mouseClick(reg.BitBtn1, Qt::LeftButton); // "Attiva/Aggiorna interrogazione"
        QApplication::processEvents();
        const int row = int(listed().indexOf(key));
        if (row < 0) {
            fault(QStringLiteral("due date %1 not listed in the register").arg(key));
            return false;
        }
        ui::DBGrid *grid = reg.RxDBGrid1;
        const QModelIndex index = grid->model()->index(row, 2);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QApplication::processEvents();
        if (reg.CurrentKey().trimmed() != key) {
            fault(QStringLiteral("due date %1 not made current").arg(key));
            return false;
        }
        return true;
    }

    // "Importa scadenze da Tarvello": every calculated invoice's instalments
    // once; every invoice left out named.
    void importDueDates()
    {
        // Every calculated invoice is marked as having its due dates taken. Each uncalculated one
        // must appear in some message by its number as a whole word together with "attura" in any
        // case; with `\b`, invoice 4 is not matched by "14". Due dates in the model that have no
        // key yet then get the first SCADENZE key for their invoice number and date.
        log << QStringLiteral("register: Importa scadenze da Tarvello");
        // Cleared so that `ask.texts()` holds only what this import said.
        ask.clear();
        QTest::mouseClick(reg.BImporta, Qt::LeftButton);
        QApplication::processEvents();
        const QString said = ask.texts().join(QStringLiteral(" | "));
        for (int i = 0; i < model.docs.size(); ++i) {
            Model::Doc &d = model.docs[i];
            if (d.calculated) {
                d.dueDatesTaken = true;
                continue;
            }
            const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(d.number));
            bool found = false;
            for (const QString &text : ask.texts())
                found = found || (named.match(text).hasMatch() && text.contains(QStringLiteral("attura"), Qt::CaseInsensitive));
            if (!found)
                fault(QStringLiteral("Fattura %1, stored uncalculated, left out of the register without a word (said: %2)")
                          .arg(d.number, said.isEmpty() ? QStringLiteral("nothing") : said));
        }
        // The keys the register gave the instalments.
        for (Model::Due &due : model.dues) {
            if (!due.key.isEmpty())
                continue;
            // `ORDER BY CHIAVE LIMIT 1` takes the lowest key when rows match. A due date with no
            // matching row gets an empty key and stays out of every register step, since `anyDue`
            // skips empty keys.
            due.key = db.scalar(QStringLiteral("SELECT CHIAVE FROM SCADENZE WHERE TIPODOC = 'FA' AND TRIM(CODDOC) = ?1 AND DATA = ?2 "
                                               "ORDER BY CHIAVE LIMIT 1"),
                                {model.docs[due.doc].number, due.date})
                          .toString()
                          .trimmed();
        }
        if (!said.isEmpty())
            log.last() += QStringLiteral(" (said: %1)").arg(said);
    }

    // A due date waiting for payment made current: optionally of a kind.
    int anyDue(const std::function<bool(const Model::Due &)> &which)
    {
        QList<int> out;
        for (int i = 0; i < model.dues.size(); ++i)
            if (!model.dues[i].key.isEmpty() && which(model.dues[i]))
                out << i;
        return out.isEmpty() ? -1 : out[rng.bounded(int(out.size()))];
    }

    // "Imposta come scadenza con pagamento diverso da Ri.Ba." on a due date
    // not yet paid nor in a batch: a RiBa one stays waiting for its batch.
    void markNotRiba()
    {
        // Any unpaid due date outside a batch qualifies, RiBa or not. The model is left unchanged:
        // `check` still expects a RiBa one to read "RI. BA." and any other not to.
        const int i = anyDue([](const Model::Due &d) { return !d.paid && d.channel != Model::Channel::Batch; });
        if (i < 0)
            return;
        Model::Due &d = model.dues[i];
        log << QStringLiteral("register: %1 (%2) set as paid otherwise than by RiBa").arg(d.key, model.docs[d.doc].channel);
        if (clickRow(d.key))
            reg.ImpostacomescadenzaconpagamentodiversodaRiBa1->trigger();
        QApplication::processEvents();
    }

    // "Imposta come pagata" on a due date outside the RiBa channel, or on a
    // RiBa receipt waiting for a batch: that one asks first (answered Yes),
    // and leaves the receipts for the accounts' payment import.
    void pay(const std::function<bool(const Model::Due &)> &when)
    {
        // `when` narrows the choice further; paid due dates and those already in a batch are never
        // picked.
        const int i = anyDue([&](const Model::Due &d) {
            return !d.paid && d.channel != Model::Channel::Batch && when(d);
        });
        if (i < 0)
            return;
        Model::Due &d = model.dues[i];
        log << QStringLiteral("register: %1 (%2, %3, %4) set as paid")
                   .arg(d.key, model.docs[d.doc].channel.isEmpty() ? QStringLiteral("no kind") : model.docs[d.doc].channel,
                        money(d.cents), d.date.toString(QStringLiteral("dd/MM/yyyy")));
        if (!clickRow(d.key))
            return;
        // RiBa receipts must raise the paid-out question exactly once; any other channel must not
        // raise it. The count before the command makes that measurable.
        const qsizetype asked = paidOutAsked.size();
        reg.Impostacomepagata1->trigger();
        QApplication::processEvents();
        if (d.channel == Model::Channel::Riba && paidOutAsked.size() != asked + 1)
            fault(QStringLiteral("paying RiBa receipt %1 did not say that it leaves the receipts").arg(d.key));
        if (d.channel == Model::Channel::Other && paidOutAsked.size() != asked)
            fault(QStringLiteral("paying %1, not RiBa, spoke of the RiBa receipts").arg(d.key));
        // Set after the command whatever the checks above found, so the model follows the action
        // taken.
        d.paid = true;
    }

    // A collection recorded by hand on the payments' page ("Inserisci"), more
    // or less than the due date asks, then "Imposta come pagata" for the
    // rest: money given back when the customer paid too much.
    void payInTwo(int year)
    {
        // Needs more than 1 cent so the random offset below has a range. Non-RiBa due dates
        // qualify only if due this year and not after today; RiBa ones qualify on any date.
        const int i = anyDue([&](const Model::Due &d) {
            return !d.paid && d.channel != Model::Channel::Batch && d.cents > 1
                   && ((d.date.year() == year && d.date <= today) || d.channel == Model::Channel::Riba);
        });
        if (i < 0)
            return;
        Model::Due &d = model.dues[i];
        // `off` is 1 to `cents - 1`. With 100.00 due and `off` = 25.00, `first` is 125.00 with a
        // rest of -25.00 given back, or 75.00 with a rest of 25.00.
        const qint64 off = 1 + qint64(rng.bounded(quint32(d.cents - 1)));
        const qint64 first = rng.bounded(2) == 0 ? d.cents + off : d.cents - off;
        log << QStringLiteral("register: %1 (%2) collected %3, then set as paid for the rest (%4)")
                   .arg(d.key, money(d.cents), money(first), money(d.cents - first));
        if (!clickRow(d.key))
            return;
        // The second tab is the payments page whose "Inserisci" opens the payment window.
        reg.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        bool typed = false;
        // The handler captures `first` and `typed` by reference, so it must be used or removed
        // before this method returns. The amount is typed with a comma for the decimal point, so
        // "125.00" goes in as "125,00".
        drivers.push_back([&](QDialog &dialog) {
            auto *f = qobject_cast<duedates::TWInsePagRisc *>(&dialog);
            if (!f) {
                dialog.reject();
                return;
            }
            f->EditIMPORTO->setFocus();
            f->EditIMPORTO->selectAll();
            QTest::keyClicks(f->EditIMPORTO, money(first).replace(QLatin1Char('.'), QLatin1Char(',')));
            QTest::mouseClick(f->BRegistra, Qt::LeftButton);
            typed = true;
        });
        QTest::mouseClick(reg.BInserisci, Qt::LeftButton);
        QApplication::processEvents();
        // No payment window came up, so the queued handler is still waiting. Clearing the queue
        // keeps it from running later with references to this call's locals.
        if (!typed) {
            drivers.clear();
            fault(QStringLiteral("\"Inserisci\" on the payments of %1 opened no payment window").arg(d.key));
            return;
        }
        // A non-zero `firstPaid` tells `check` to expect two PAGRISC rows for this due date, "/1"
        // and "/2".
        d.paid = true;
        d.firstPaid = first;
        if (clickRow(d.key))
            reg.Impostacomepagata1->trigger();
        QApplication::processEvents();
        // Reads the payment stored under "<key>/<n>", converted with `cents()`.
        const auto stored = [&](int n) {
            return cents(db.scalar(QStringLiteral("SELECT IMPORTO FROM PAGRISC WHERE CHIAVE = ?1"),
                                   {QStringLiteral("%1/%2").arg(d.key).arg(n)})
                             .toDouble());
        };
        if (stored(1) != first || stored(2) != d.cents - first)
            fault(QStringLiteral("%1 holds the payments %2 and %3 where the model has %4 and %5")
                      .arg(d.key, money(stored(1)), money(stored(2)), money(first), money(d.cents - first)));
    }

    // A batch made on the second page (today's code, the firm's bank picked
    // from the list), then "Includi tutte le scadenze filtrate".
    void makeBatch()
    {
        // The due date picked here is only a row to click so that "Includi tutte" has a current
        // row. The method does nothing while no due date has a key.
        const int any = anyDue([](const Model::Due &) { return true; });
        if (any < 0)
            return;
        log << QStringLiteral("register: a batch made on %1 and filled").arg(today.toString(QStringLiteral("dd/MM/yyyy")));
        reg.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        // Insert, bank lookup and post. The queued handler locates CODBANCA "B01" in the list
        // dialog that "BContoRiba" opens and confirms it.
        reg.DBNavigator2->clickButton(ui::DBNavigator::Insert);
        drivers.push_back([](QDialog &d) {
            auto &list = static_cast<shell::TFListaTab &>(d);
            list.Table->locate(QStringLiteral("CODBANCA"), {QStringLiteral("B01")});
            if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        QTest::mouseClick(reg.BContoRiba, Qt::LeftButton);
        reg.DBNavigator2->clickButton(ui::DBNavigator::Post);
        QApplication::processEvents();
        // An empty code after posting means no batch was made; the model gets no batch.
        const QString code = reg.CurrentBatchCode().trimmed();
        if (code.isEmpty()) {
            fault(QStringLiteral("the batch was not made"));
            return;
        }
        // Added before the inclusion so that `model.batches.size() - 1` below is this batch's
        // index.
        model.batches << Model::Batch{code, today, {}};
        if (!clickRow(model.dues[any].key))
            return;
        reg.Includitutte1->trigger();
        QApplication::processEvents();
        // The model puts every keyed, unpaid RiBa due date into this batch; paid or already
        // batched ones keep their channel.
        for (Model::Due &d : model.dues)
            if (!d.key.isEmpty() && d.channel == Model::Channel::Riba && !d.paid) {
                d.channel = Model::Channel::Batch;
                d.batch = int(model.batches.size()) - 1;
            }
        log.last() += QStringLiteral(": %1").arg(code);
    }

    // --- Semprulo -------------------------------------------------------------------

    void workIn(int year)
    {
        semprulo.EAnno->setText(QString::number(year));
        QTest::mouseClick(semprulo.BAggiorna, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Reads the first distinct NReg and Data of Registrazioni rows matching `where`, with `params`
    // bound as ?1, ?2… in order. Gives `std::nullopt` when no row matches.
    std::optional<RegKey> registrationNaming(const QString &where, const QVariantList &params)
    {
        engine::Statement st = db.prepare(QStringLiteral("SELECT DISTINCT NReg, Data FROM Registrazioni WHERE ") + where);
        for (int i = 0; i < params.size(); ++i)
            st.bind(i + 1, params[i]);
        if (!st.next())
            return std::nullopt;
        return RegKey{st.value(0).toInt(), st.value(1).toDate()};
    }
    // Key stored in CODICEINT for an invoice: "2024FA" followed by the number right-aligned in 15
    // characters. "7" becomes "2024FA", 14 spaces and "7". Invoices are only made in December 2024
    // steps.
    static QString identity(const Model::Doc &d)
    {
        return QStringLiteral("2024FA") + d.number.rightJustified(15);
    }

    // "Importazione documenti": each document confirmed in the causal dialog;
    // a registration the import leaves to the editor is left with "Esci".
    void importDocuments(int year)
    {
        // Every dialog opened by the import goes through `execDialog`. The registration-type
        // dialog gets the document's date and is confirmed; any other dialog is recorded by object
        // name and rejected. After the import, calculated documents of the year are looked up as
        // booked, and the uncalculated ones must each be accounted for.
        log << QStringLiteral("Semprulo %1: Importazione documenti").arg(year);
        workIn(year);
        QStringList handWork;
        semprulo.execDialog = [&](QDialog &d) -> int {
            d.show();
            if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
                // Registered on the document's date.
                c->DateEdit1->setDate(c->DateEdit2->date());
                QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
                return d.result();
            }
            handWork << d.objectName();
            d.reject();
            return QDialog::Rejected;
        };
        ask.clear();
        semprulo.Importazionedocumenti1->trigger();
        QApplication::processEvents();
        // Removed so that no later command runs this lambda, which refers to this call's
        // `handWork`.
        semprulo.execDialog = nullptr;
        const QString said = ask.texts().join(QStringLiteral(" | "));
        int leftOut = 0;
        for (Model::Doc &d : model.docs) {
            if (d.booked || d.date.year() != year)
                continue;
            // A calculated document with no registration stays unbooked in the model, and `check`
            // then expects none for it.
            if (d.calculated)
                d.booked = registrationNaming(QStringLiteral("CODICEINT = ?1"), {identity(d)});
            else
                ++leftOut;
        }
        {
            // Each uncalculated document is shown in the editor, asked about
            // as a registration that does not balance, or named.
            int named = int(ask.texts(platform::ScriptedUserInteraction::Shown::Question)
                                .filter(QStringLiteral("non a pareggio"))
                                .size());
            for (const Model::Doc &d : model.docs)
                if (!d.calculated && !d.booked
                    && said.contains(QRegularExpression(QStringLiteral("(Fattura|FA)[^|]*\\b%1\\b").arg(d.number))))
                    ++named;
            // Covered means named, or shown in the editor; together these must reach the number of
            // uncalculated documents of the year.
            if (named + handWork.size() < leftOut)
                fault(QStringLiteral("Importazione documenti: %1 uncalculated documents, %2 shown in the editor, said: %3")
                          .arg(leftOut)
                          .arg(handWork.size())
                          .arg(said));
        }
        log.last() += QStringLiteral(" (%1 shown in the editor; said: %2)").arg(handWork.size()).arg(said);
    }

    // "Importazione pagamenti": some of the offered rows, all given the
    // registration date of the first one chosen, registered with "Registra".
    void registerPayments(int year)
    {
        // Each offered row is skipped one time in three. All chosen rows get the registration date
        // of the first chosen row and are registered together with "BitBtn1"; then the window is
        // closed.
        workIn(year);
        QStringList offered, chosen;
        QDate regDate;
        semprulo.execDialog = [&](QDialog &d) -> int {
            auto *w = qobject_cast<accounting::TFPagReg *>(&d);
            if (!w) {
                d.reject();
                return QDialog::Rejected;
            }
            d.show();
            QList<int> rows;
            for (int i = 0; i < w->payments().size(); ++i) {
                offered << w->payments()[i].chiave.trimmed();
                if (rng.bounded(3) == 0)
                    continue;
                if (!regDate.isValid())
                    regDate = w->payments()[i].dataPagRis;
                rows << i;
                chosen << offered.last();
                w->Grid->item(i, accounting::TFPagReg::ColDataReg)->setText(regDate.toString(QStringLiteral("dd/MM/yyyy")));
            }
            if (!rows.isEmpty()) {
                w->selectRows(rows);
                QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
            }
            QTest::mouseClick(w->BChiudi, Qt::LeftButton);
            return d.result();
        };
        semprulo.Importazionepagamenti1->trigger();
        QApplication::processEvents();
        semprulo.execDialog = nullptr;
        // Sorted so the comparison below does not depend on the window's row order.
        offered.sort();
        log << QStringLiteral("Semprulo %1: Importazione pagamenti offered [%2], registered [%3] on %4")
                   .arg(year)
                   .arg(offered.join(QLatin1Char(' ')), chosen.join(QLatin1Char(' ')), regDate.toString(QStringLiteral("dd/MM/yyyy")));
        if (offered != model.waitingPayments(year))
            fault(QStringLiteral("Importazione pagamenti %1 offered [%2] where the model waits for [%3]")
                      .arg(year)
                      .arg(offered.join(QLatin1Char(' ')), model.waitingPayments(year).join(QLatin1Char(' '))));
        if (chosen.isEmpty())
            return;
        // The registration number stored on the first chosen receipt is taken for all chosen
        // receipts. A null or non-positive number means nothing was registered, and the model is
        // left as it was.
        const QVariant n = db.scalar(QStringLiteral("SELECT NREG FROM PAGRISC WHERE CHIAVE = ?1"), {chosen.first()});
        if (n.isNull() || n.toInt() <= 0)
            return;
        // Keys end in "/1" for a due date's first payment and "/2" for the rest recorded by
        // `payInTwo`; they go to `booked` and `restBooked` respectively.
        for (Model::Due &d : model.dues) {
            if (chosen.contains(d.key + QStringLiteral("/1")))
                d.booked = RegKey{n.toInt(), regDate};
            if (chosen.contains(d.key + QStringLiteral("/2")))
                d.restBooked = RegKey{n.toInt(), regDate};
        }
    }

    // "Importazione distinte RIBA": each offered batch registered on its
    // presentation date.
    void registerBatches(int year)
    {
        // Row 0 is registered again and again until the grid is empty. The loop stops as soon as a
        // click leaves the row count unchanged, so a row that will not go cannot loop forever.
        workIn(year);
        QStringList offered;
        semprulo.execDialog = [&](QDialog &d) -> int {
            auto *w = qobject_cast<accounting::TFRibaTReg *>(&d);
            if (!w) {
                d.reject();
                return QDialog::Rejected;
            }
            d.show();
            for (int i = 0; i < w->Grid->rowCount(); ++i)
                offered << w->Grid->item(i, accounting::TFRibaTReg::ColCodice)->text().trimmed();
            while (w->Grid->rowCount() > 0) {
                const int before = w->Grid->rowCount();
                w->Grid->selectRow(0);
                QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
                if (w->Grid->rowCount() == before)
                    break;
            }
            QTest::mouseClick(w->BChiudi, Qt::LeftButton);
            return d.result();
        };
        semprulo.ImportazioneRIBA1->trigger();
        QApplication::processEvents();
        semprulo.execDialog = nullptr;
        offered.sort();
        log << QStringLiteral("Semprulo %1: Importazione distinte RIBA [%2]").arg(year).arg(offered.join(QLatin1Char(' ')));
        if (offered != model.waitingBatches(year))
            fault(QStringLiteral("Importazione distinte RIBA %1 offered [%2] where the model waits for [%3]")
                      .arg(year)
                      .arg(offered.join(QLatin1Char(' ')), model.waitingBatches(year).join(QLatin1Char(' '))));
        // A batch's registration is found by its description "Pres. RIBA " followed by the code.
        for (Model::Batch &b : model.batches)
            if (offered.contains(b.code) && !b.booked)
                b.booked = registrationNaming(QStringLiteral("DESCRIZIONE = ?1"), {QString(QStringLiteral("Pres. RIBA ") + b.code)});
    }

    // Clicks the registration in the main window's list and "Cancella", its
    // question answered Yes.
    bool remove(const RegKey &k)
    {
        // Gone already (with the registration it belonged to): nothing to click.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Registrazioni WHERE NReg = ?1 AND Data = ?2"), {k.nReg, k.data}).toInt() == 0)
            return false;
        workIn(k.data.year());
        ui::DBGrid *grid = semprulo.DBGrid1;
        QAbstractItemModel *m = grid->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            const QModelIndex number = m->index(row, 1), date = m->index(row, 2);
            if (number.data().toString().trimmed() != QString::number(k.nReg)
                || date.data().toString().trimmed() != k.data.toString(QStringLiteral("dd/MM/yyyy")))
                continue;
            grid->scrollTo(number);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(number).center());
            QTest::mouseClick(semprulo.BCancella, Qt::LeftButton);
            QApplication::processEvents();
            return true;
        }
        fault(QStringLiteral("registration %1 not listed").arg(k.text()));
        return false;
    }

    // A registration of documents (unless left out), receipts or batches of
    // the year deleted.
    void deleteOne(int year, bool documents = true)
    {
        QList<RegKey> keys;
        for (const Model::Doc &d : model.docs)
            if (documents && d.booked && d.booked->data.year() == year)
                keys << *d.booked;
        for (const Model::Due &d : model.dues)
            for (const std::optional<RegKey> &k : {d.booked, d.restBooked})
                if (d.byPayment() && k && k->data.year() == year && !keys.contains(*k))
                    keys << *k;
        for (const Model::Batch &b : model.batches)
            if (b.booked && b.booked->data.year() == year)
                keys << *b.booked;
        if (keys.isEmpty())
            return;
        // The model is changed only when `remove` actually clicked the row.
        const RegKey k = keys[rng.bounded(int(keys.size()))];
        log << QStringLiteral("Semprulo: registration %1 deleted").arg(k.text());
        if (!remove(k))
            return;
        for (Model::Doc &d : model.docs)
            if (d.booked == k)
                d.booked.reset();
        for (Model::Due &d : model.dues) {
            if (d.byPayment() && d.booked == k)
                d.booked.reset();
            if (d.byPayment() && d.restBooked == k)
                d.restBooked.reset();
        }
        for (Model::Batch &b : model.batches)
            if (b.booked == k)
                b.booked.reset();
    }

    // --- The year's end -------------------------------------------------------------

    QAction *advanced(const char *name) { return semprulo.findChild<QAction *>(QString::fromLatin1(name)); }
    // Registration numbers of a causale on one date, in ascending order, so that two lists read at
    // different times compare equal when the same registrations stand.
    QList<RegKey> registrationsOf(int causale, const QDate &data)
    {
        QList<RegKey> out;
        engine::Statement st =
            db.prepare(QStringLiteral("SELECT DISTINCT NReg FROM Registrazioni WHERE Causale = ?1 AND Data = ?2 ORDER BY NReg"));
        st.bind(1, causale);
        st.bind(2, data);
        while (st.next())
            out << RegKey{st.value(0).toInt(), data};
        return out;
    }
    // A command run again is refused naming the registrations that stand in
    // its way.
    void refusalNames(const QList<RegKey> &standing, const QString &command)
    {
        // Each standing registration's number must appear as a whole word among the warnings, so
        // 12 is not matched by "112".
        const QString said = ask.texts(platform::ScriptedUserInteraction::Shown::Warning).join(QStringLiteral(" | "));
        for (const RegKey &k : standing)
            if (!said.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(k.nReg))))
                fault(QStringLiteral("%1 run again: the refusal does not name registration %2 (said: %3)")
                          .arg(command, k.text(), said.isEmpty() ? QStringLiteral("nothing") : said));
    }
    // Whether the model's books of 2024 still hold income-statement balances.
    qint64 revenue() const
    {
        // The model's "4000" balance at 31/12/2024, or 0 when the account has none.
        const std::map<QString, qint64> b = model.balances(QDate(2024, 12, 31));
        const auto r = b.find(QStringLiteral("4000"));
        return r == b.end() ? 0 : r->second;
    }
    // Before any closing entries, any non-zero revenue is open. After them, revenue must equal
    // what it was when they were written. For example, -500.00 of revenue and no closing entries
    // makes the closing refuse.
    bool incomeOpen() const { return revenue() != (model.epilogue.isEmpty() ? 0 : model.epilogueRevenue); }

    void epilogue()
    {
        log << QStringLiteral("Semprulo 2024: Scritture di epilogo");
        workIn(2024);
        ask.clear();
        // The causale 98 and 95 registrations on 31/12/2024 are what this code counts as the
        // closing entries.
        const QList<RegKey> before = registrationsOf(98, QDate(2024, 12, 31)) + registrationsOf(95, QDate(2024, 12, 31));
        advanced("Scritturediepilogo1")->trigger();
        QApplication::processEvents();
        const QList<RegKey> after = registrationsOf(98, QDate(2024, 12, 31)) + registrationsOf(95, QDate(2024, 12, 31));
        if (!ask.texts(platform::ScriptedUserInteraction::Shown::Warning).isEmpty())
            log.last() += QStringLiteral(" (said: %1)").arg(ask.texts(platform::ScriptedUserInteraction::Shown::Warning).join(QStringLiteral(" | ")));
        // When closing entries or a closing already stand, the command must write nothing new and
        // must name what blocks it: the closing if there is one, else the earlier closing entries.
        if (!model.epilogue.isEmpty() || !model.closing.isEmpty()) {
            if (after != before)
                fault(QStringLiteral("the closing entries written after the closing or twice"));
            // The closing stands in its way first, else its own entries.
            refusalNames(model.closing.isEmpty() ? model.epilogue : model.closing, QStringLiteral("Scritture di epilogo"));
            return;
        }
        model.epilogue = after;
        // The revenue is recorded at the moment of the entries, so `incomeOpen` can tell later
        // bookings apart.
        model.epilogueRevenue = revenue();
        if (after.isEmpty())
            fault(QStringLiteral("Scritture di epilogo wrote nothing"));
    }

    void closeYear(bool reopen = true)
    {
        log << QStringLiteral("Semprulo 2024: Chiusura / Riapertura Conti, %1 the reopening").arg(reopen ? "with" : "without");
        workIn(2024);
        ask.clear();
        reopenWhenAsked = reopen;
        // Worked out before the command runs, because the command changes the books that
        // `incomeOpen` reads.
        const bool refuse = incomeOpen();
        const std::map<QString, qint64> expected = [&] {
            std::map<QString, qint64> b = model.balances(QDate(2024, 12, 31));
            const auto r = b.find(QStringLiteral("4000"));
            if (r != b.end()) {
                // For example, "4000" at -1200.00 with "2000-0002" at 0 gives an expected opening
                // with "2000-0002" at -1200.00 and no "4000".
                b[QStringLiteral("2000-0002")] += r->second; // the profit, in the closing entries' account
                b.erase(r);
            }
            return b;
        }();
        advanced("ChiusuraRiapertura1")->trigger();
        QApplication::processEvents();
        // Put back so that a later reopening question is answered Yes.
        reopenWhenAsked = true;
        const QStringList warnings = ask.texts(platform::ScriptedUserInteraction::Shown::Warning);
        if (!warnings.isEmpty())
            log.last() += QStringLiteral(" (said: %1)").arg(warnings.join(QStringLiteral(" | ")));
        // Causale 99 on 31/12/2024 is what this code counts as the closing, and causale 96 on
        // 01/01/2025 as the opening.
        const QList<RegKey> closing = registrationsOf(99, QDate(2024, 12, 31));
        const QList<RegKey> opening = registrationsOf(96, QDate(2025, 1, 1));
        // With revenue open, nothing may be written, and the warning must name "Scritture di
        // epilogo". The model still takes whatever stands, so the next `check` compares against
        // the real books.
        if (refuse) {
            if (!closing.isEmpty() || !opening.isEmpty())
                fault(QStringLiteral("the year closed while its revenues were still open"));
            if (warnings.filter(QStringLiteral("Scritture di epilogo")).isEmpty())
                fault(QStringLiteral("the closing before the closing entries was not refused naming \"Scritture di epilogo\""));
            model.closing = closing;
            model.opening = opening.isEmpty() ? std::nullopt : std::optional<RegKey>(opening.first());
            return;
        }
        // A closing that already stands must be neither rewritten nor passed over in silence.
        if (!model.closing.isEmpty()) {
            if (closing != model.closing)
                fault(QStringLiteral("the closing written twice"));
            refusalNames(model.closing, QStringLiteral("Chiusura / Riapertura Conti"));
            return;
        }
        // An opening left standing by a closing deleted alone: the reopening
        // is refused naming it, and so is a closing alone that would leave it
        // opening other balances than the closing closes.
        if (model.opening && (reopen || expected != model.openingBalances)) {
            // A refusal means no new closing and the opening unchanged, with the old opening named
            // in the warning.
            if (!closing.isEmpty() || opening != QList<RegKey>{*model.opening})
                fault(QStringLiteral("the year closed %1 while the opening %2 stood for other balances")
                          .arg(reopen ? QStringLiteral("and reopened") : QStringLiteral("alone"), model.opening->text()));
            refusalNames({*model.opening}, QStringLiteral("Chiusura / Riapertura Conti"));
            model.closing = closing;
            return;
        }
        model.closing = closing;
        if (!reopen) {
            // The opening that stands opens what this closing closes.
            if (closing.size() != 1 || opening != (model.opening ? QList<RegKey>{*model.opening} : QList<RegKey>{}))
                fault(QStringLiteral("Chiusura / Riapertura Conti without the reopening wrote %1 closing and %2 opening "
                                     "registrations")
                          .arg(closing.size())
                          .arg(opening.size()));
            return;
        }
        // Only a run with reopening records the new opening and the balances it should hold;
        // `check` compares them with causale 96 rows.
        model.opening = opening.isEmpty() ? std::nullopt : std::optional<RegKey>(opening.first());
        model.openingBalances = expected;
        if (closing.isEmpty() || opening.size() != 1)
            fault(QStringLiteral("Chiusura / Riapertura Conti wrote %1 closing and %2 opening registrations")
                      .arg(closing.size())
                      .arg(opening.size()));
    }

    // The closing (and its opening) deleted; sometimes the closing entries too.
    void undoYearEnd(bool entries)
    {
        // Built in deletion order: closing registrations, then the opening, then (when `entries`)
        // the closing entries. The model's year-end state is cleared whatever `remove` returned.
        QList<RegKey> gone = model.closing;
        if (model.opening)
            gone << *model.opening;
        if (entries)
            gone += model.epilogue;
        if (gone.isEmpty())
            return;
        QStringList names;
        for (const RegKey &k : gone)
            names << k.text();
        log << QStringLiteral("Semprulo: year's end undone, registrations %1 deleted").arg(names.join(QStringLiteral(", ")));
        // The closing's lines first, then the opening, then the entries.
        for (const RegKey &k : gone)
            remove(k);
        model.closing.clear();
        model.opening.reset();
        model.openingBalances.clear();
        if (entries)
            model.epilogue.clear();
    }

    // The closing deleted alone, its opening left, and the year booked on:
    // closed again without the reopening, the closing stands only where the
    // opening opens what it closes; refused, the opening goes and the year is
    // closed with its reopening.
    void closeAgainWithoutReopening()
    {
        // Only applies while both a closing and its opening are recorded in the model.
        if (model.closing.isEmpty() || !model.opening)
            return;
        QStringList names;
        for (const RegKey &k : model.closing)
            names << k.text();
        log << QStringLiteral("Semprulo: the closing %1 deleted, the opening %2 left")
                   .arg(names.join(QStringLiteral(", ")), model.opening->text());
        for (const RegKey &k : model.closing)
            remove(k);
        model.closing.clear();
        // The checks between steps show whether the books followed each deletion and booking on
        // its own.
        check();
        // A receipt's or a batch's booking of 2024 deleted, or what waits booked.
        if (rng.bounded(3) != 0)
            deleteOne(2024, false);
        else
            registerPayments(2024);
        check();
        closeYear(false);
        check();
        // Closing without reopening was refused. The opening is deleted, and the year is closed
        // again with its reopening.
        if (model.closing.isEmpty() && model.opening) {
            log << QStringLiteral("Semprulo: the opening %1 deleted").arg(model.opening->text());
            remove(*model.opening);
            model.opening.reset();
            model.openingBalances.clear();
            check();
            closeYear(true);
            check();
        }
    }

    // The year's end in a random order, undone and run again.
    void yearEnd()
    {
        // Both orders: the second round undoes the closing entries too.
        bool closingFirst = rng.bounded(2) == 0;
        for (int round = 0; round < 3; ++round) {
            if (round > 0)
                undoYearEnd(round == 1 || rng.bounded(2) == 0);
            if (round == 1)
                closingFirst = !closingFirst;
            else if (round == 2)
                closingFirst = rng.bounded(2) == 0;
            if (closingFirst) {
                closeYear();
                check();
            }
            epilogue();
            check();
            closeYear();
            check();
            // Run again while they stand.
            if (rng.bounded(2) == 0) {
                closeYear();
                check();
            }
            if (rng.bounded(2) == 0) {
                epilogue();
                check();
            }
        }
        closeAgainWithoutReopening();
    }

    // --- The books against the model ------------------------------------------------

    std::map<QString, qint64> booked(const QString &where, const QVariantList &params)
    {
        std::map<QString, qint64> b;
        engine::Statement st = db.prepare(
            QStringLiteral("SELECT CASE WHEN ContoSottoconto LIKE '4000-%' THEN '4000' ELSE TRIM(ContoSottoconto) END, "
                           "SUM(COALESCE(Dare, 0)) - SUM(COALESCE(Avere, 0)) FROM Registrazioni WHERE ")
            + where + QStringLiteral(" GROUP BY 1"));
        for (int i = 0; i < params.size(); ++i)
            st.bind(i + 1, params[i]);
        while (st.next())
            if (const qint64 c = cents(st.value(1).toDouble()); c != 0)
                b[st.value(0).toString()] += c;
        return b;
    }

    // Compares the database with the model after each step. It covers the data rules, each
    // document's registrations and register due dates, each receipt's channel, payments and
    // registration, each batch's booking, the payments offered in both years, the balances outside
    // the year's end, and the year-end state.
    void check()
    {
        // The data's rules, as every walk holds them.
        for (const QString &r : rules.check(db.dataFolder()))
            fault(r);
        // Each document once, or not yet; never uncalculated.
        for (int di = 0; di < model.docs.size(); ++di) {
            const Model::Doc &d = model.docs[di];
            // Counts distinct registrations, not rows, so a document booked once in many lines
            // counts 1.
            const int regs = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT NReg, Data FROM Registrazioni WHERE "
                                                      "CODICEINT = ?1)"),
                                       {identity(d)})
                                 .toInt();
            if (regs != (d.booked ? 1 : 0))
                fault(QStringLiteral("Fattura %1 is in %2 registrations where the model has %3")
                          .arg(d.number)
                          .arg(regs)
                          .arg(d.booked ? d.booked->text() : QStringLiteral("none")));
            // Count and sum come back as one string split at the space: "2 1220.50" reads as 2 due
            // dates totalling 1220.50. No rows gives "0 0".
            const QVariant dues = db.scalar(
                QStringLiteral("SELECT COUNT(*) || ' ' || COALESCE(SUM(IMPORTO), 0) FROM SCADENZE WHERE TIPODOC = 'FA' AND "
                               "TRIM(CODDOC) = ?1"),
                {d.number});
            qint64 want = 0;
            int count = 0;
            // Due dates count only once their invoice's were imported; before that the register
            // must hold none.
            for (const Model::Due &due : model.dues)
                if (due.doc == di && d.dueDatesTaken) {
                    want += due.cents;
                    ++count;
                }
            const QStringList got = dues.toString().split(QLatin1Char(' '));
            if (got.value(0).toInt() != count || cents(got.value(1).toDouble()) != want)
                fault(QStringLiteral("Fattura %1 has %2 due dates of %3 in the register where the model has %4 of %5")
                          .arg(d.number, got.value(0), money(cents(got.value(1).toDouble())))
                          .arg(count)
                          .arg(money(want)));
        }
        // Each receipt: its channel, and booked once by its registration.
        for (const Model::Due &d : model.dues) {
            if (d.key.isEmpty())
                continue;
            const QString channel =
                db.scalar(QStringLiteral("SELECT PAGCONRIBA FROM SCADENZE WHERE CHIAVE = ?1"), {d.key}).toString().trimmed();
            // While waiting for a batch a RiBa receipt reads "RI. BA."; once in a batch it reads
            // the batch code; any other channel must not read "RI. BA.".
            const bool right = d.channel == Model::Channel::Riba    ? channel == QLatin1String("RI. BA.")
                               : d.channel == Model::Channel::Batch ? channel == model.batches[d.batch].code
                                                                    : channel != QLatin1String("RI. BA.");
            if (!right)
                fault(QStringLiteral("due date %1 of Fattura %2 has channel \"%3\" where the model has %4")
                          .arg(d.key, model.docs[d.doc].number, channel,
                               d.channel == Model::Channel::Riba    ? QStringLiteral("\"RI. BA.\"")
                               : d.channel == Model::Channel::Batch ? model.batches[d.batch].code
                                                                    : QStringLiteral("not RiBa")));
            // Only receipts settled by payment have PAGRISC rows to compare.
            if (!d.byPayment())
                continue;
            const int parts = db.scalar(QStringLiteral("SELECT COUNT(*) FROM PAGRISC WHERE RIFSCADENZ = ?1"), {d.key}).toInt();
            // Expected rows: 0 when unpaid, 2 when paid in two parts (`firstPaid` set), 1
            // otherwise.
            if (parts != (!d.paid ? 0 : d.firstPaid != 0 ? 2 : 1))
                fault(QStringLiteral("%1 has %2 payments where the model has %3")
                          .arg(d.key)
                          .arg(parts)
                          .arg(!d.paid ? 0 : d.firstPaid != 0 ? 2 : 1));
            for (int part : {1, 2}) {
                if (part == 2 && d.firstPaid == 0)
                    continue;
                const std::optional<RegKey> &booked = part == 1 ? d.booked : d.restBooked;
                const QString key = QStringLiteral("%1/%2").arg(d.key).arg(part);
                const QVariant n = db.scalar(QStringLiteral("SELECT COALESCE(NREG, 0) || '/' || COALESCE(ANNOREG, 0) FROM PAGRISC "
                                                            "WHERE CHIAVE = ?1"),
                                             {key});
                // A booked part must carry "<NReg>/<year>", and a paid but unbooked one "0/0",
                // with any "0/" accepted. An unpaid part expects an empty text, which is what a
                // missing row gives.
                const QString want = booked   ? QStringLiteral("%1/%2").arg(booked->nReg).arg(booked->data.year())
                                     : d.paid ? QStringLiteral("0/0")
                                              : QString();
                if (n.toString() != want && !(want == QLatin1String("0/0") && n.toString().startsWith(QLatin1String("0/"))))
                    fault(QStringLiteral("the receipt %1 carries registration %2 where the model has %3").arg(key, n.toString(), want));
            }
        }
        for (const Model::Batch &b : model.batches) {
            // A booked batch must have exactly one line with its description; an unbooked one
            // none.
            const int lines = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Registrazioni WHERE DESCRIZIONE = ?1"),
                                        {QString(QStringLiteral("Pres. RIBA ") + b.code)})
                                  .toInt();
            if (lines != (b.booked ? 1 : 0))
                fault(QStringLiteral("batch %1 booked by %2 lines where the model has %3")
                          .arg(b.code)
                          .arg(lines)
                          .arg(b.booked ? b.booked->text() : QStringLiteral("none")));
        }
        // What waits is offered.
        accounting::Books &books = semprulo.dm().books();
        // Both years' offers are read straight from the accounting data, not through the window,
        // and must match what the model holds as waiting.
        for (int year : {2024, 2025}) {
            QStringList offered;
            for (const accounting::PaymentImport::Payment &p : accounting::PaymentImport::LoadPayments(books, year))
                offered << p.chiave.trimmed();
            offered.sort();
            if (offered != model.waitingPayments(year))
                fault(QStringLiteral("payments offered in %1: [%2] where the model waits for [%3]")
                          .arg(year)
                          .arg(offered.join(QLatin1Char(' ')), model.waitingPayments(year).join(QLatin1Char(' '))));
        }
        // The bookings' balances, the year's end apart.
        const std::map<QString, qint64> want = model.balances(QDate(2025, 12, 31));
        // Causali 95, 96, 98 and 99 are left out, so these balances are unaffected by any year-end
        // state and must always match the model up to 31/12/2025.
        const std::map<QString, qint64> got = booked(QStringLiteral("COALESCE(Causale, 0) NOT IN (95, 96, 98, 99)"), {});
        if (got != want)
            fault(QStringLiteral("the books hold %1 where the model has %2").arg(balancesText(got), balancesText(want)));
        // The year's end.
        const std::map<QString, qint64> year2024 = booked(QStringLiteral("Data <= ?1"), {QDate(2024, 12, 31)});
        // Every row up to 31/12/2024, year-end registrations included, is summed here. After the
        // closing every such account must net to zero and so be absent from the map.
        if (!model.closing.isEmpty() && !year2024.empty())
            fault(QStringLiteral("after the closing 2024 holds %1 where every account is at zero").arg(balancesText(year2024)));
        if (!model.epilogue.isEmpty()) {
            for (const auto &[account, balance] : year2024)
                if (account == QLatin1String("4000") || account.startsWith(QLatin1String("4900")))
                    fault(QStringLiteral("after the closing entries %1 holds %2").arg(account, money(balance)));
        }
        if (model.opening) {
            std::map<QString, qint64> opened = booked(QStringLiteral("Causale = 96 AND Data = ?1"), {QDate(2025, 1, 1)});
            // This account is left out of the comparison with the model's opening balances.
            opened.erase(QStringLiteral("2900-0001"));
            if (opened != model.openingBalances)
                fault(QStringLiteral("2025 opens with %1 where the model has %2")
                          .arg(balancesText(opened), balancesText(model.openingBalances)));
        }
    }

    // --- The run --------------------------------------------------------------------

    void step(bool december)
    {
        // `kind` is 0 to 99. In December: 0–19 new invoice, 20–27 import due dates, 28–37 mark not
        // RiBa, 38–49 pay a due date, 50–54 pay a RiBa receipt, 55–60 pay in two, 61–64 batch,
        // 65–71 import documents, 72–81 register payments, 82–87 register batches, 88–99 delete.
        // In January, 0–19 fall to importing due dates and 65–71 to registering payments.
        const int year = december ? 2024 : 2025;
        const int kind = int(rng.bounded(100));
        if (december && kind < 20)
            newInvoice();
        else if (kind < 28)
            importDueDates();
        else if (kind < 38)
            markNotRiba();
        else if (kind < 50)
            pay([this, year](const Model::Due &d) { return d.date.year() == year && d.date <= today; });
        else if (kind < 55) // a customer paying a RiBa receipt directly, before any batch
            pay([](const Model::Due &d) { return d.channel == Model::Channel::Riba; });
        else if (kind < 61)
            payInTwo(year);
        else if (kind < 65)
            makeBatch();
        else if (december && kind < 72)
            importDocuments(2024);
        else if (kind < 82)
            registerPayments(year);
        else if (kind < 88)
            registerBatches(year);
        else
            deleteOne(year);
    }
};

// December runs first, then everything it left waiting is imported and booked. The year's end
// comes either before January's receipts or after them, chosen by the seed. Each action is
// followed by `check`, so a fault is logged under the step that caused it.
void Walk::run()
{
    // December: invoices, due dates, receipts, a batch and their bookings.
    setToday(QDate(2024, 12, 1));
    for (int i = 0; i < 3; ++i) {
        newInvoice();
        check();
    }
    for (int i = 0; i < 40; ++i) {
        // Each step moves 0 or 1 day on, capped at 31 December, so 40 steps may not reach the end
        // of the month.
        setToday(std::min(today.addDays(rng.bounded(2)), QDate(2024, 12, 31)));
        step(true);
        check();
    }
    // What December leaves waiting is booked before the year's end, or not.
    {
        importDueDates();
        check();
        importDocuments(2024);
        check();
        registerPayments(2024);
        check();
        registerBatches(2024);
        check();
    }
    // January: its receipts and a batch; the year's end before or after them.
    const bool yearEndFirst = rng.bounded(2) == 0;
    if (yearEndFirst)
        yearEnd();
    setToday(QDate(2025, 1, 2));
    for (int i = 0; i < 20; ++i) {
        // January steps move 0 to 2 days on, from 02/01/2025, capped at 31 January.
        setToday(std::min(today.addDays(rng.bounded(3)), QDate(2025, 1, 31)));
        step(false);
        check();
    }
    if (!yearEndFirst)
        yearEnd();
}

// One test instance runs per seed in this list.
constexpr quint32 kSeeds[] = {20241231u, 31012025u};

// Joins the fixture with a seed parameter, so each seed runs on freshly set up programs.
class BooksWalk : public BooksWalkTest, public ::testing::WithParamInterface<quint32> {};

} // namespace bookswalk

using namespace bookswalk;

TEST_P(BooksWalk, DecemberAndJanuaryReachTheBooksWholeAndTheYearClosesWithItsProfit)
{
    // TARVELLO_BOOKS_SEED replays one seed in place of the usual ones.
    const QByteArray fixed = qgetenv("TARVELLO_BOOKS_SEED");
    // With the variable set, only the instance of the first listed seed runs, with the given seed,
    // and the others skip. A value that is not a number gives seed 0 through `toUInt()`.
    if (!fixed.isEmpty() && GetParam() != kSeeds[0])
        GTEST_SKIP() << "TARVELLO_BOOKS_SEED runs one seed";
    const quint32 seed = fixed.isEmpty() ? GetParam() : fixed.toUInt();
    std::cout << "[ BooksWalk ] seed " << seed << " (replay with TARVELLO_BOOKS_SEED=" << seed << ")" << std::endl;
    // The walk uses the fixture's objects and installs its `decide` for its own lifetime.
    Walk walk(*window, *commands, db(), ask, clock, drivers, *reg, *semprulo, seed);
    walk.run();
    // TARVELLO_BOOKS_LOG shows the steps of a run that passes too.
    if (qEnvironmentVariableIsSet("TARVELLO_BOOKS_LOG"))
        std::cout << walk.log.join(QStringLiteral("\n")).toStdString() << std::endl;
    // On failure the whole step log is printed, with its fault lines, after the seed that replays
    // it.
    EXPECT_TRUE(walk.faults.isEmpty()) << "seed " << seed << " (replay with TARVELLO_BOOKS_SEED=" << seed << "):\n  "
                                       << walk.log.join(QStringLiteral("\n  ")).toStdString();
}

// Creates one `BooksWalk` instance for each entry of `kSeeds`.
INSTANTIATE_TEST_SUITE_P(Seeds, BooksWalk, ::testing::ValuesIn(kSeeds));
