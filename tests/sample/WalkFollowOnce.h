// Included inside the command walk's class: its steps on what is made from a
// document and must follow it once. A batch's bank file written and then its
// due dates included elsewhere, excluded or the batch deleted; due dates
// merged and paid (Semprulo's own step books what it lists); work reports
// exported into an invoice or a delivery note, twice; an invoice given
// another customer with the lock off and its due dates imported again.
// Questions on the way are answered at random, so that both answers are walked.

// The register, open.
duedates::TWScadenze *followOnceRegister()
{
    // The register is opened through its menu action and events are pumped so the window exists
    // before it is looked up; callers end their step when this returns null.
    f.trigger("GestioneSCADENZE1");
    QApplication::processEvents();
    duedates::TWScadenze *reg = duedates::DueDateRegister(*f.window);
    return reg && reg->isVisible() ? reg : nullptr;
}

// Makes the due date the list's current one; false when it is not listed.
bool followOnceLocate(duedates::TWScadenze &reg, const QString &key)
{
    // Page 0 holds the due-date list that QScad feeds, so a search on another page would not move
    // the list's current row.
    reg.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    // All three checks must pass: the query must be open, the locate must succeed, and CurrentKey
    // must read back the same key. So a locate that lands on another row still gives false, and
    // the caller skips its command.
    return reg.QScad->isActive() && reg.QScad->locate(QStringLiteral("CHIAVE"), {key}) && reg.CurrentKey() == key;
}

// "Flusso CBI" of a batch with receipts, then one of the commands that would
// have the bank asked twice, answered at random.
void writtenBatchThenMoved()
{
    duedates::TWScadenze *reg = followOnceRegister();
    if (!reg)
        return;
    // Page 1 is switched to so that CurrentBatchCode reads the batch the register shows.
    reg->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    const QString code = reg->CurrentBatchCode();
    // The due date is the lowest CHIAVE whose PAGCONRIBA equals the batch code. An empty code
    // skips the query, and both cases end in the "no batch with receipts" log.
    const QString key = code.isEmpty() ? QString()
                                       : f.db().scalar(QStringLiteral("SELECT CHIAVE FROM SCADENZE WHERE TRIM(PAGCONRIBA) = ?1 "
                                                                      "ORDER BY CHIAVE LIMIT 1"),
                                                       {code})
                                             .toString();
    if (key.isEmpty()) {
        log << QStringLiteral("      no batch with receipts");
        return;
    }
    // Every question asked while the file is written is answered yes, so the write is not stopped
    // halfway.
    person.decide = [](const QString &) -> std::optional<bool> { return true; };
    // This queued handler fills the bank-data form only where a field is empty, so values already
    // loaded from the company's record are kept. Then it presses OK; any other window reaching it
    // is left alone.
    plan.push_back([](QDialog &d) {
        if (auto *form = qobject_cast<duedates::TFDatiRiba *>(&d)) {
            // What the company's record lacks, typed; the rest as the form shows it.
            if (form->EditSIA->text().trimmed().isEmpty())
                form->EditSIA->setText(QStringLiteral("A1B2C"));
            if (form->EditRagSoc->text().trimmed().isEmpty())
                form->EditRagSoc->setText(QStringLiteral("ELETTRICA ROSSI SRL"));
            if (form->EditPartitaIVA->text().trimmed().isEmpty())
                form->EditPartitaIVA->setText(QStringLiteral("01234560157"));
            for (const auto &[edit, value] : {std::pair{form->EditABI, "05034"}, std::pair{form->EditCAB, "22900"},
                                              std::pair{form->EditCC, "000000012345"}})
                if (edit->text().trimmed().isEmpty())
                    edit->setText(QString::fromLatin1(value));
            QTest::mouseClick(form->BOK, Qt::LeftButton);
        }
    });
    // The plan entry is used while this click runs. It is cleared right after, so it cannot act on
    // a window opened by the commands below.
    QTest::mouseClick(reg->ToolbarButton972, Qt::LeftButton);
    QApplication::processEvents();
    plan.clear();
    // From here on, only questions that mention the written file are left to chance. Each answer
    // has an even chance of being yes or no, so both paths get walked.
    person.decide = [this](const QString &text) -> std::optional<bool> {
        // The question on a written file at random; the command's own Sì.
        return text.contains(QStringLiteral("Il flusso CBI")) ? rng.bounded(2) == 0 : true;
    };
    // There are four even cases: 0 moves the due date to a new batch, 1 excludes it, 2 excludes
    // the whole batch, and 3 (default) deletes the batch.
    switch (rng.bounded(4)) {
    case 0: {
        log << QStringLiteral("      %1 of the written batch %2 into a new batch").arg(key, code);
        newBatchOnFirmsBank(*reg);
        // A due date that cannot be found on the list skips the command. The log line has already
        // been written.
        if (followOnceLocate(*reg, key))
            reg->Inseriscinelladistinta1->trigger();
        break;
    }
    case 1:
        log << QStringLiteral("      %1 excluded from the written batch %2").arg(key, code);
        if (followOnceLocate(*reg, key))
            reg->Estraidalladistinta1->trigger();
        break;
    case 2:
        log << QStringLiteral("      every due date excluded from the written batch %1").arg(code);
        // The batch's due date is made current first, so the command has a row of that batch to
        // act on.
        if (followOnceLocate(*reg, key))
            reg->Escluditutte1->trigger();
        break;
    default:
        log << QStringLiteral("      the written batch %1 deleted").arg(code);
        // No locate happens here, so the register is still on the page set before the batch code
        // was read.
        reg->DBNavigator2->clickButton(ui::DBNavigator::Delete);
        break;
    }
    QApplication::processEvents();
    reg->PageControl1->setCurrentIndex(0);
    // The answer rule is dropped, so the next step's questions are not answered by this one.
    person.decide = nullptr;
}

// Two due dates of one customer, unpaid and outside any batch, merged by
// "Accorpa selezionati"; the merged one set as paid.
void mergedThenPaid()
{
    duedates::TWScadenze *reg = followOnceRegister();
    if (!reg)
        return;
    // This query picks the lowest two keys of one customer's due dates of type 'A'. Each must be
    // unmerged, unpaid, outside any existing batch, without payment rows, and not the target of
    // another merge. group_concat joins them with commas, and empty pieces are dropped by the
    // split.
    const QStringList keys = f.db()
                                 .scalar(QStringLiteral(
                                     "SELECT group_concat(CHIAVE) FROM (SELECT S.CHIAVE, S.RIFSOGG FROM SCADENZE S "
                                     "WHERE S.TIPOSCAD = 'A' AND TRIM(COALESCE(S.CHIAVEACC, '')) = '' "
                                     "AND COALESCE(S.STATOPAG, 'N') = 'N' AND TRIM(COALESCE(S.PAGCONRIBA, '')) NOT IN "
                                     "(SELECT TRIM(CODICEUNIC) FROM RIBAT) AND NOT EXISTS (SELECT 1 FROM PAGRISC P "
                                     "WHERE P.RIFSCADENZ = S.CHIAVE) AND NOT EXISTS (SELECT 1 FROM SCADENZE O "
                                     "WHERE TRIM(O.CHIAVEACC) = TRIM(S.CHIAVE)) AND S.RIFSOGG = (SELECT RIFSOGG FROM "
                                     "SCADENZE X WHERE X.TIPOSCAD = 'A' AND TRIM(COALESCE(X.CHIAVEACC, '')) = '' AND "
                                     "COALESCE(X.STATOPAG, 'N') = 'N' GROUP BY RIFSOGG HAVING COUNT(*) > 1 LIMIT 1) "
                                     "ORDER BY S.CHIAVE LIMIT 2)"))
                                 .toString()
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // One key or none means no merge is tried.
    if (keys.size() != 2) {
        log << QStringLiteral("      no two due dates of one customer to merge");
        return;
    }
    person.decide = [](const QString &) -> std::optional<bool> { return true; };
    // Both rows are ticked before the command runs, because the merge acts on the ticked rows.
    regtestMark(*reg, keys);
    // The insert form that the merge opens is recorded at once.
    plan.push_back([](QDialog &d) {
        if (auto *form = qobject_cast<duedates::TWInseScad *>(&d))
            QTest::mouseClick(form->BRegistra, Qt::LeftButton);
    });
    reg->Accorpaselezionati1->trigger();
    QApplication::processEvents();
    plan.clear();
    // The first key's CHIAVEACC names the due date it was merged into. It stays blank when the
    // merge did not take place.
    const QString merged =
        f.db().scalar(QStringLiteral("SELECT CHIAVEACC FROM SCADENZE WHERE CHIAVE = ?1"), {keys.first()}).toString();
    log << QStringLiteral("      %1 merged into %2").arg(keys.join(QStringLiteral(" and ")), merged);
    // Blank means there is no merged due date, so nothing is set as paid.
    if (!merged.trimmed().isEmpty() && followOnceLocate(*reg, merged))
        reg->Impostacomepagata1->trigger();
    QApplication::processEvents();
    person.decide = nullptr;
}

// Ticks the rows' mark (column 0) in the register's list, each clicked.
void regtestMark(duedates::TWScadenze &reg, const QStringList &keys)
{
    reg.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    ui::DBGrid *grid = reg.RxDBGrid1;
    for (const QString &key : keys) {
        // A key that is not on the list is left unticked.
        if (!followOnceLocate(reg, key))
            continue;
        // recNo counts from 1 and model rows from 0. For example, record 5 is grid row 4.
        const int row = reg.QScad->recNo() - 1;
        const QModelIndex index = grid->model()->index(row, 0);
        grid->scrollTo(index);
        // The click lands in the middle of the column-0 cell after scrolling it into view, as a
        // person's tick would.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QApplication::processEvents();
    }
}

// Work reports of the site chosen at random, exported by "ESPORTA IN
// FATTURA" or "ESPORTA IN DDT" and the document saved; then again.
void reportsExportedTwice()
{
    // Each round draws its own document type and report count, so the second export may hit
    // reports the first one already took.
    for (int round = 0; round < 2; ++round) {
        const bool invoice = rng.bounded(2) == 0;
        // bounded(3) gives 0 to 2, so 1 to 3 reports are chosen.
        const int chosen = 1 + rng.bounded(3);
        person.decide = [this](const QString &text) -> std::optional<bool> {
            // The question about reports already delivered or invoiced is answered at random, so
            // both the refusal and the repeat are walked.
            if (text.contains(QStringLiteral("già consegnati o fatturati")))
                return rng.bounded(2) == 0;
            if (text.contains(QStringLiteral("alcol"), Qt::CaseInsensitive))
                return true;
            return true;
        };
        person.inputs.push_back(QString());
        // This is set inside the handler, which runs during the trigger below, so it is read only
        // after the handler has finished.
        bool exported = false;
        plan.push_back([this, invoice, chosen, &exported](QDialog &d) {
            auto *w = qobject_cast<worksites::TWNewCantieri *>(&d);
            // Any window other than the site window is rejected, so the walk does not stall on it.
            if (!w)
                return d.reject();
            w->PageControl1->setCurrentIndex(1);
            QApplication::processEvents();
            ui::DBGrid *grid = w->DBGridVerbali;
            const int rows = grid->model() ? grid->model()->rowCount() : 0;
            // The first report is clicked plainly and the rest with Ctrl, which adds to the
            // selection. With 2 rows and chosen 3, only 2 are selected.
            for (int i = 0; i < std::min(chosen, rows); ++i) {
                const QModelIndex index = grid->model()->index(i, 1);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                                  grid->visualRect(index).center());
                QApplication::processEvents();
            }
            // The type is matched against column 1 of the type-choice list.
            const QString type = invoice ? QStringLiteral("FA") : QStringLiteral("BO");
            // These two entries are queued from inside the handler, so they wait for the type
            // choice and then the document form that the export opens.
            plan.push_back([type](QDialog &dialog) {
                auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
                for (int i = 0; list && i < list->topLevelItemCount(); ++i)
                    if (list->topLevelItem(i)->text(1) == type) {
                        list->setCurrentItem(list->topLevelItem(i));
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                          list->visualItemRect(list->topLevelItem(i)).center());
                    }
                if (auto *b = dialog.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                    QTest::mouseClick(b, Qt::LeftButton);
            });
            plan.push_back([](QDialog &form) {
                if (auto *b = form.findChild<QAbstractButton *>(QStringLiteral("Fine")))
                    QTest::mouseClick(b, Qt::LeftButton);
            });
            // A different NrInt after the click is taken as proof that a document was made.
            const qint64 before = f.session().NrInt();
            QTest::mouseClick(invoice ? w->BEsportaFattura : w->BEsportaDDT, Qt::LeftButton);
            QApplication::processEvents();
            exported = f.session().NrInt() != before;
            // The site window is closed by its own button, so the trigger returns.
            if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BUscita")))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        f.trigger("GestioneCANTIERI1");
        QApplication::processEvents();
        plan.clear();
        log << QStringLiteral("      %1 report(s) into %2: %3")
                   .arg(chosen)
                   .arg(invoice ? QStringLiteral("an invoice") : QStringLiteral("a delivery note"),
                        exported ? QStringLiteral("made and saved") : QStringLiteral("not made"));
        if (exported) {
            const auto confirm = [](QDialog &dialog) {
                if (auto *b = dialog.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                    QTest::mouseClick(b, Qt::LeftButton);
            };
            // Four confirmations are queued for the windows the save may open. Any left unused are
            // cleared after.
            for (int i = 0; i < 4; ++i)
                plan.push_back(confirm);
            f.window->Action(QStringLiteral("FileSalva"))->trigger();
            QApplication::processEvents();
            plan.clear();
        }
        person.decide = nullptr;
        person.inputs.clear();
    }
}

// With "Blocco documento dopo importazione in scadenziario e/o partita
// doppia" off, an invoice whose due dates the register took is given
// another customer (and so its terms), calculated and saved; then the
// register imports the due dates again.
void invoiceChangedThenImported()
{
    // This query returns "NUMDOC|CODCLI" for the working year's lowest-numbered invoice that has
    // due dates, is not booked, and has no booked payment or batch.
    const QStringList found = f.db()
                                  .scalar(QStringLiteral(
                                      "SELECT TRIM(T.NUMDOC) || '|' || T.CODCLI FROM doct00 T WHERE T.TIPODOC = 'FA' "
                                      // The open list shows the working year's: its number is this year's.
                                      "AND T.ANNO = ?1 "
                                      "AND EXISTS (SELECT 1 FROM SCADENZE S WHERE S.NUMERO = T.NUMERO) "
                                      // Not booked, nor are its payments or batches: the books are another story.
                                      "AND NOT EXISTS (SELECT 1 FROM Registrazioni R WHERE RTRIM(R.CodiceInt) = "
                                      "RTRIM(T.ANNO || T.TIPODOC || T.NUMDOC)) AND NOT EXISTS (SELECT 1 FROM SCADENZE S "
                                      "JOIN PAGRISC P ON P.RIFSCADENZ = S.CHIAVE WHERE S.NUMERO = T.NUMERO AND "
                                      "COALESCE(P.NREG, 0) > 0) AND NOT EXISTS (SELECT 1 FROM SCADENZE S JOIN RIBAT B "
                                      "ON TRIM(B.CODICEUNIC) = TRIM(S.PAGCONRIBA) WHERE S.NUMERO = T.NUMERO AND "
                                      "COALESCE(B.NREG, 0) > 0) ORDER BY T.NUMERO LIMIT 1"),
                                          {f.window->GetWorkingYear()})
                                  .toString()
                                  .split(QLatin1Char('|'));
    // A missing row gives no '|', so the split yields fewer than two parts.
    if (found.size() != 2) {
        log << QStringLiteral("      no invoice with due dates, not booked");
        return;
    }
    static const char *customers[] = {"C0001", "C0002", "C0003"};
    QString customer = QString::fromLatin1(customers[rng.bounded(3)]);
    // The same index plus 1 or 2, modulo 3, always gives another customer. For example, drawing
    // C0002 (index 1) gives (1+1)%3=2 or (2+1)%3=0, that is C0003 or C0001.
    if (customer == found[1].trimmed())
        customer = QString::fromLatin1(customers[(rng.bounded(2) + 1 + (customer.right(1).toInt() - 1)) % 3]);
    // The lock is off only for this step; it is turned back on before the step returns.
    f.window->session().SetcBloccoDoc(false);
    person.decide = [](const QString &) -> std::optional<bool> { return true; };
    const QString number = found[0];
    // The first window gets the invoice type picked in its list. The second gets the found
    // number's row clicked, which opens that invoice.
    plan.push_back([](QDialog &dialog) {
        auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == QLatin1String("FA")) {
                list->setCurrentItem(list->topLevelItem(i));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(i)).center());
            }
        if (auto *b = dialog.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
            QTest::mouseClick(b, Qt::LeftButton);
    });
    plan.push_back([number](QDialog &list) {
        if (auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")))
            CommandWalkTest::clickRow(grid, QStringLiteral("NUMDOC"), number);
        if (auto *b = list.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
            QTest::mouseClick(b, Qt::LeftButton);
    });
    // If no document was opened, the header edit and the save are skipped, but the register still
    // imports.
    const bool opened = f.commands->OpenDocumentDialog();
    plan.clear();
    bool changed = false;
    if (opened) {
        // Only the document header is handled here; any other window is rejected.
        plan.push_back([customer, &changed](QDialog &form) {
            auto *header = qobject_cast<documents::TFTDoc *>(&form);
            if (!header)
                return form.reject();
            if (QLineEdit *code = header->Edit(QStringLiteral("CODCLI"))) {
                code->setText(customer);
                // editingFinished is emitted because setText alone does not fire it, so the form
                // reacts as it would to typing.
                Q_EMIT code->editingFinished();
                changed = true;
            }
            if (auto *b = form.findChild<QAbstractButton *>(QStringLiteral("Fine")))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        f.commands->EditHeader();
        plan.clear();
        const auto confirm = [](QDialog &dialog) {
            if (auto *b = dialog.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                QTest::mouseClick(b, Qt::LeftButton);
        };
        for (int i = 0; i < 4; ++i)
            plan.push_back(confirm);
        // The calculation runs before the save, so the saved invoice carries the new customer's
        // terms.
        f.window->Action(QStringLiteral("CalcoliDocumento"))->trigger();
        f.window->Action(QStringLiteral("FileSalva"))->trigger();
        QApplication::processEvents();
        plan.clear();
    }
    log << QStringLiteral("      invoice %1 of %2 %3").arg(number, found[1].trimmed(),
                                                        changed ? QStringLiteral("given to ") + customer
                                                                : QStringLiteral("not changed"));
    // The import is clicked only when the register opens visibly.
    if (duedates::TWScadenze *reg = followOnceRegister())
        QTest::mouseClick(reg->BImporta, Qt::LeftButton);
    QApplication::processEvents();
    f.window->session().SetcBloccoDoc(true);
    person.decide = nullptr;
}
