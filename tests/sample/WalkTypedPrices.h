// Included inside the command walk's class: its steps on the prices a person
// typed, kept through the save, the print and the transform.

// The walk keeps each line's price as the person typed it; a stored (or,
// for a print, working) price that changed without a question that
// named the change, answered "Sì", breaks the walk.
struct TypedLine {
    QString code;
    double quantity;
    double price;
    double riga = -1;
};
std::vector<TypedLine> typedLines()
{
    // Prices other than the articles' (4,90, 32,00, 18,50).
    return {{QStringLiteral("PRESA16"), double(1 + rng.bounded(20)), 4.00 + rng.bounded(50) / 100.0},
            {QStringLiteral("LED18"), double(1 + rng.bounded(5)), 29.00 + rng.bounded(200) / 100.0},
            {QStringLiteral("MAGN16"), double(1 + rng.bounded(5)), 15.00 + rng.bounded(300) / 100.0}};
}
// Answers of a scripted road: the calculation as `calculate` says, the
// rest Sì.
void answerCalculation(bool calculate)
{
    person.decide = [calculate](const QString &text) -> std::optional<bool> {
        if (text.contains(QStringLiteral("alcol"), Qt::CaseInsensitive))
            return calculate;
        return true;
    };
}
void endRoad()
{
    plan.clear();
    person.decide = nullptr;
    person.inputs.clear();
}
// A new document through the program's commands, each line's price typed
// in "Riga di dettaglio", saved with "No" to the calculation; its number.
qint64 typedDocument(const QString &type, const QString &customer, std::vector<TypedLine> &lines)
{
    answerCalculation(false);
    person.inputs.push_back(QString());
    plan.push_back([type](QDialog &chooser) {
        CommandWalkTest::clickType(chooser, type);
        CommandWalkTest::click(chooser, "BitBtn1");
    });
    plan.push_back([](QDialog &form) { CommandWalkTest::click(form, "Fine"); });
    qint64 numero = -1;
    if (f.commands->NewDocumentDialog({}, customer)) {
        numero = f.session().NrInt();
        plan.clear();
        for (TypedLine &l : lines) {
            if (!f.commands->InsertWarehouseLine(l.code, l.riga, l.quantity)
                || !f.tmp().Documento->locate(QStringLiteral("RIGA"), {l.riga}))
                continue;
            const QString typed = QLocale(QLocale::Italian).toString(l.price, 'f', 2);
            plan.push_back([typed](QDialog &editor) {
                CommandWalkTest::type(editor.findChild<QLineEdit *>(QStringLiteral("EditPREZZO")), typed);
                CommandWalkTest::click(editor, "BitBtn1");
            });
            f.window->Action(QStringLiteral("DocumentoModificaRiga"))->trigger();
            QApplication::processEvents();
        }
        f.window->Action(QStringLiteral("FileSalva"))->trigger();
        QApplication::processEvents();
    }
    endRoad();
    log << QStringLiteral("      %1 %2 with typed prices, saved not calculated").arg(type).arg(numero);
    return numero;
}
// The stored document opened again from the list, as a person opens it.
bool reopen(qint64 numero)
{
    const QString type = f.db().scalar(QStringLiteral("SELECT TIPODOC FROM doct00 WHERE NUMERO = ?1"), {numero}).toString();
    const QString number =
        f.db().scalar(QStringLiteral("SELECT NUMDOC FROM doct00 WHERE NUMERO = ?1"), {numero}).toString().trimmed();
    answerCalculation(false);
    plan.push_back([type](QDialog &chooser) {
        CommandWalkTest::clickType(chooser, type);
        CommandWalkTest::click(chooser, "BitBtn1");
    });
    plan.push_back([number](QDialog &list) {
        if (auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")))
            CommandWalkTest::clickRow(grid, QStringLiteral("NUMDOC"), number);
        CommandWalkTest::click(list, "BitBtn1");
    });
    f.window->Action(QStringLiteral("FileApri"))->trigger();
    QApplication::processEvents();
    endRoad();
    return f.session().NrInt() == numero;
}
// A question of this step named the change of the line's price and was answered Sì.
bool changeNamed(double riga) const
{
    const QString named = QStringLiteral("Riga %1: prezzo").arg(core::FloatToTrimmedStr(riga));
    for (const QString &s : person.said)
        if (s.contains(named) && s.endsWith(QStringLiteral("-> Sì")))
            return true;
    return false;
}
// The lines' prices, stored or (for `working`) in the open document, against those typed.
void expectTyped(qint64 numero, const std::vector<TypedLine> &lines, const QString &road, bool working = false)
{
    for (const TypedLine &l : lines) {
        if (l.riga < 0)
            continue;
        QVariant price;
        if (working) {
            engine::Table &d = *f.tmp().Documento;
            if (d.locate(QStringLiteral("RIGA"), {l.riga}))
                price = d.fieldByName(QStringLiteral("PREZZO")).value();
        } else {
            price = f.db().scalar(QStringLiteral("SELECT PREZZO FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2"),
                                  {numero, l.riga});
        }
        if (!price.isValid() || price.isNull())
            continue;
        if (std::fabs(price.toDouble() - l.price) > 1e-6 && !changeNamed(l.riga))
            broken << QStringLiteral("%1: line %2 of document %3 typed at %4 is now %5, and no question named it")
                          .arg(road)
                          .arg(l.riga)
                          .arg(numero)
                          .arg(l.price)
                          .arg(price.toDouble());
    }
}
// Saved with "No", opened again and saved with "Sì".
void typedReopenedSaved()
{
    std::vector<TypedLine> lines = typedLines();
    const bool purchase = rng.bounded(2) == 0;
    const qint64 numero = typedDocument(purchase ? QStringLiteral("FF") : QStringLiteral("FA"),
                                        purchase ? QStringLiteral("F0001") : QStringLiteral("C0002"), lines);
    if (numero < 0 || !reopen(numero))
        return;
    answerCalculation(true);
    // Had the save a window of its own ("Ricalcolo documento"), OK.
    plan.push_back([](QDialog &recalc) { CommandWalkTest::click(recalc, "BitBtn1"); });
    f.window->Action(QStringLiteral("FileSalva"))->trigger();
    QApplication::processEvents();
    endRoad();
    expectTyped(numero, lines, QStringLiteral("saved with Sì after reopening"));
}
// Opened again and printed, the print's calculation answered Sì and
// its question on the prices at random.
void typedReopenedPrinted()
{
    std::vector<TypedLine> lines = typedLines();
    const qint64 numero = typedDocument(QStringLiteral("FA"), QStringLiteral("C0001"), lines);
    if (numero < 0 || !reopen(numero))
        return;
    person.decide = [](const QString &text) -> std::optional<bool> {
        if (text.contains(QStringLiteral("Documento non calcolato")))
            return true;
        return std::nullopt;
    };
    plan.push_back([](QDialog &recalc) { CommandWalkTest::click(recalc, "BitBtn1"); });
    f.window->Action(QStringLiteral("FileStampaDocumento"))->trigger();
    QApplication::processEvents();
    person.decide = nullptr;
    expectTyped(numero, lines, QStringLiteral("printed after reopening"), true);
}
// An order opened again and turned into a delivery note, saved with Sì.
void typedReopenedTransformed()
{
    std::vector<TypedLine> lines = typedLines();
    const qint64 numero = typedDocument(QStringLiteral("OC"), QStringLiteral("C0002"), lines);
    if (numero < 0 || !reopen(numero))
        return;
    answerCalculation(true);
    person.inputs.push_back(QString());
    plan.push_back([](QDialog &chooser) {
        CommandWalkTest::clickType(chooser, QStringLiteral("BO"));
        CommandWalkTest::click(chooser, "BitBtn1");
    });
    plan.push_back([](QDialog &dateForm) { CommandWalkTest::click(dateForm, "BitBtn1"); });
    f.window->Action(QStringLiteral("DocumentoTrasforma"))->trigger();
    QApplication::processEvents();
    plan.clear();
    plan.push_back([](QDialog &recalc) { CommandWalkTest::click(recalc, "BitBtn1"); });
    f.window->Action(QStringLiteral("FileSalva"))->trigger();
    QApplication::processEvents();
    endRoad();
    expectTyped(numero, lines, QStringLiteral("transformed after reopening and saved with Sì"));
}
