// Included inside the command walk's class: its steps taken on purpose on
// documents booked once and on the accounts that take postings (the rows'
// helpers are in WalkBookedOnce.h).

// Every import: documents (each one offered confirmed as the window proposes
// it, the check's offer to delete refused), then payments and batches.
void everyImport()
{
    plan.clear();
    for (int i = 0; i < 40; ++i)
        plan.push_back([](QDialog &d) {
            if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")); b && d.objectName() != QLatin1String("TWSingolaReg"))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                d.reject();
        });
    person.decide = [](const QString &text) -> std::optional<bool> { return !text.contains(QStringLiteral("cancellazione")); };
    f.semprulo->Importazionedocumenti1->trigger();
    QApplication::processEvents();
    plan.clear();
    person.decide = nullptr;
    bookListed(false);
    bookListed(true);
}

// Two suppliers whose cards name one ledger account, each with an invoice
// of one number and date, then every import: each invoice is booked, or
// neither (never one taken for the other).
void sharedLedgerOneNumber()
{
    // The suppliers' ledger accounts come with their first import.
    QString shared = walk::ShareOneLedger(f.db());
    if (shared.isEmpty()) {
        everyImport();
        shared = walk::ShareOneLedger(f.db());
    }
    log << QStringLiteral("      ") + (shared.isEmpty() ? QStringLiteral("no supplier has a ledger account to share") : shared);
    const QString number = QStringLiteral("S%1").arg(rng.bounded(1000));
    for (const char *supplier : {"F0001", "F0002"})
        makeDocument({QStringLiteral("FF"), QString::fromLatin1(supplier), number,
                      {{QStringLiteral("CAVO3G25"), double(1 + rng.bounded(50))}}, true});
    everyImport();
    const QString ofNumber = QStringLiteral("FROM doct00 WHERE TIPODOC = 'FF' AND TRIM(NUMDOC) = ?1");
    if (f.db().scalar(QStringLiteral("SELECT COUNT(*) ") + ofNumber, {number}).toInt() != 2)
        return;
    const int booked = f.db()
                           .scalar(QStringLiteral("SELECT COUNT(DISTINCT NReg || '/' || Data) FROM Registrazioni WHERE CodiceInt IN "
                                                  "(SELECT ANNO || TIPODOC || NUMDOC ") + ofNumber + QLatin1Char(')'),
                                   {number})
                           .toInt();
    log << QStringLiteral("      FF %1 of F0001 and F0002: %2 registration(s)").arg(number).arg(booked);
    if (booked == 1)
        broken << QStringLiteral("FF %1 of F0001 and F0002, whose cards name one ledger account: one booked, the other "
                                 "left unbooked by \"Importazione documenti\"")
                      .arg(number);
}

// "4000" (a conto) or "1200-0001" (the customers' sottoconto) typed on
// purpose in a customer card's "Contropartita" and OK pressed: refused
// naming the field when the account takes no postings, the card unchanged.
void cardAccountTyped()
{
    static const char *accounts[] = {"4000", "1200-0001"};
    static const char *cards[] = {"C0001", "C0002", "C0003"};
    const QString account = QString::fromLatin1(accounts[rng.bounded(2)]);
    const QString code = QString::fromLatin1(cards[rng.bounded(3)]);
    const bool refused = walk::TakesNoPostings(f.db(), account);
    const QString stored = QStringLiteral("SELECT COALESCE(TRIM(CONTO), '') FROM CLI00 WHERE CODICE = ?1");
    const QString before = f.db().scalar(stored, {code}).toString();
    const qsizetype said = person.said.size();
    plan.push_back([code](QDialog &d) {
        auto *list = qobject_cast<shell::TFListaTab *>(&d);
        if (!list || !list->Table || !list->Table->locate(QStringLiteral("CODICE"), {code}))
            return d.reject();
        if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn4")))
            QTest::mouseClick(b, Qt::LeftButton);
        d.reject();
    });
    plan.push_back([account](QDialog &card) {
        auto *edit = card.findChild<QLineEdit *>(QStringLiteral("Edit_CONTO"));
        if (!edit)
            return card.reject();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, account);
        if (auto *ok = card.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
            QTest::mouseClick(ok, Qt::LeftButton);
        if (card.isVisible())
            card.reject();
    });
    person.decide = [](const QString &) -> std::optional<bool> { return false; };
    f.trigger("TabellaClienti");
    person.decide = nullptr;
    plan.clear();
    const QString after = f.db().scalar(stored, {code}).toString();
    log << QStringLiteral("      \"%1\" typed in %2's \"Contropartita\": %3").arg(account, code, after == before ? QStringLiteral("unchanged") : after);
    if (!refused)
        return;
    if (after != before)
        broken << QStringLiteral("card %1's \"Contropartita\" took \"%2\", which takes no postings").arg(code, account);
    else if (!person.said.mid(said).join(QLatin1Char('\n')).contains(QStringLiteral("«Contropartita»")))
        broken << QStringLiteral("\"%1\" in card %2's \"Contropartita\" refused without naming the field").arg(account, code);
}

// The same typed in the lines grid's "Contropartita" of a new invoice: no
// line stored on it, the field named.
void lineAccountTyped()
{
    static const char *accounts[] = {"4000", "1200-0001"};
    static const char *customers[] = {"C0001", "C0002", "C0003"};
    const QString account = QString::fromLatin1(accounts[rng.bounded(2)]);
    const bool refused = walk::TakesNoPostings(f.db(), account);
    const QString lines = QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE TRIM(CSP) = ?1");
    const int before = f.db().scalar(lines, {account}).toInt();
    const qsizetype said = person.said.size();
    makeDocument({QStringLiteral("FA"), QString::fromLatin1(customers[rng.bounded(3)]), QString(),
                  {{QStringLiteral("PRESA16"), double(1 + rng.bounded(9))}}, true, account});
    const QString shown = person.said.mid(said).join(QLatin1Char('\n'));
    // A document refused before its lines (a date outside the working year) had nothing typed.
    if (!refused || !shown.contains(QStringLiteral("[typed] \"%1\"").arg(account)))
        return;
    if (f.db().scalar(lines, {account}).toInt() > before)
        broken << QStringLiteral("a line's \"Contropartita\" took \"%1\", which takes no postings").arg(account);
    else if (!shown.contains(QStringLiteral("«Contropartita»")))
        broken << QStringLiteral("\"%1\" in a line's \"Contropartita\" refused without naming the field").arg(account);
}

// Semprulo's chart, "Modifica" on an account a card, an article, a bank or a
// document's line names, a new code typed and OK: refused naming the use,
// the chart unchanged.
void renameAccountInUse()
{
    const QString csp = walk::AccountInUse(f.db(), rng.generate());
    if (csp.isEmpty())
        return;
    const QString chart = QStringLiteral("SELECT GROUP_CONCAT(CSP, ' ') FROM (SELECT CSP FROM PDC ORDER BY CSP)");
    const QString before = f.db().scalar(chart).toString();
    const qsizetype said = person.said.size();
    bool shown = false;
    plan.push_back([this, csp, &shown](QDialog &d) {
        auto *pdc = qobject_cast<accounting::TFPDC *>(&d);
        if (!pdc)
            return d.reject();
        const auto found = accounting::ChartOfAccounts(f.semprulo->dm().books()).find(csp);
        if (QTreeWidgetItem *node = found ? pdc->nodeOf(*found) : nullptr) {
            shown = true;
            pdc->TreeView1->setCurrentItem(node);
            QTest::mouseClick(pdc->BitBtn2, Qt::LeftButton);
        }
        d.reject();
    });
    plan.push_back([](QDialog &d) {
        auto *detail = qobject_cast<accounting::TFDettConto *>(&d);
        if (!detail)
            return d.reject();
        detail->DBEdit1->selectAll();
        QTest::keyClicks(detail->DBEdit1, QStringLiteral("77"));
        if (auto *ok = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
            QTest::mouseClick(ok, Qt::LeftButton);
        if (d.isVisible())
            d.reject();
    });
    person.decide = [](const QString &) -> std::optional<bool> { return true; };
    f.semprulo->PianodeiCONTI1->trigger();
    QApplication::processEvents();
    person.decide = nullptr;
    plan.clear();
    log << QStringLiteral("      \"Modifica\" on %1%2").arg(csp, shown ? QString() : QStringLiteral(": not shown in the chart"));
    if (f.db().scalar(chart).toString() != before)
        broken << QStringLiteral("account %1, which the data name, was renamed through the chart's \"Modifica\"").arg(csp);
    else if (shown && !person.said.mid(said).join(QLatin1Char('\n')).contains(QStringLiteral("Impossibile")))
        broken << QStringLiteral("renaming account %1, which the data name, was refused without naming the use").arg(csp);
}
