// Included inside the command walk's class: its steps on the prices a person
// typed, kept through the save, the print, the transform, the grouping of
// delivery notes, an exported document imported, pasted lines and a work
// block; and the model of every stored line's price (WalkPriceModel.h),
// checked after every step.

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
// A window a road expects ("Ricalcolo documento" on the old save, a print's
// options) confirmed with its OK; another without one is left.
static void okIfThere(QDialog &d)
{
    if (auto *ok = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        d.reject();
}
void endRoad()
{
    plan.clear();
    person.decide = nullptr;
    person.inputs.clear();
}
// Anything asked on a scripted road: the calculation as `calculate` says,
// an open document left unsaved when `leaveUnsaved`, the rest Sì.
void answerRoad(bool calculate, bool leaveUnsaved)
{
    person.decide = [calculate, leaveUnsaved](const QString &text) -> std::optional<bool> {
        if (text.contains(QStringLiteral("alcol"), Qt::CaseInsensitive))
            return calculate;
        if (leaveUnsaved && text.contains(QStringLiteral("Documento modificato")))
            return false;
        return true;
    };
}
// A new document through the program's commands, to be filled: its NUMERO.
qint64 newDocument(const QString &type, const QString &customer)
{
    person.inputs.push_back(QString());
    plan.push_back([type](QDialog &chooser) {
        CommandWalkTest::clickType(chooser, type);
        CommandWalkTest::click(chooser, "BitBtn1");
    });
    plan.push_back([](QDialog &form) { CommandWalkTest::click(form, "Fine"); });
    const bool made = f.commands->NewDocumentDialog({}, customer);
    plan.clear();
    person.inputs.clear();
    return made && f.session().TipoDoc() == type ? f.session().NrInt() : -1;
}
// A new document through the program's commands, each line's price typed
// in "Riga di dettaglio", saved with "No" to the calculation (or, with
// `save` false, left open unsaved); its number.
qint64 typedDocument(const QString &type, const QString &customer, std::vector<TypedLine> &lines, bool save = true)
{
    answerCalculation(false);
    const qint64 numero = newDocument(type, customer);
    if (numero >= 0) {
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
            plan.clear();
        }
        if (save) {
            f.window->Action(QStringLiteral("FileSalva"))->trigger();
            QApplication::processEvents();
            noteTyped(numero, lines, type + QStringLiteral(" typed, saved with No"));
        }
    }
    endRoad();
    log << QStringLiteral("      %1 %2 with typed prices, %3").arg(type).arg(numero).arg(save ? QStringLiteral("saved not calculated") : QStringLiteral("left open"));
    return numero;
}
// The model learns the prices the person typed on a stored document.
void noteTyped(qint64 numero, const std::vector<TypedLine> &lines, const QString &why)
{
    for (const TypedLine &l : lines)
        if (l.riga >= 0)
            priceModel.typed(numero, l.riga, l.code, l.price, why);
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
    plan.push_back([](QDialog &recalc) { okIfThere(recalc); });
    f.window->Action(QStringLiteral("FileSalva"))->trigger();
    QApplication::processEvents();
    endRoad();
    expectTyped(numero, lines, QStringLiteral("saved with Sì after reopening"));
}
// "Stampa documento" on the open document, its calculation answered Sì and
// the recalculation's own window, had it one, OK.
void printRecalculated()
{
    person.decide = [](const QString &text) -> std::optional<bool> {
        if (text.contains(QStringLiteral("Documento non calcolato")))
            return true;
        return std::nullopt;
    };
    plan.push_back([](QDialog &recalc) { okIfThere(recalc); });
    f.window->Action(QStringLiteral("FileStampaDocumento"))->trigger();
    QApplication::processEvents();
}
// Opened again and printed, the print's calculation answered Sì and
// its question on the prices at random.
void typedReopenedPrinted()
{
    std::vector<TypedLine> lines = typedLines();
    const qint64 numero = typedDocument(QStringLiteral("FA"), QStringLiteral("C0001"), lines);
    if (numero < 0 || !reopen(numero))
        return;
    printRecalculated();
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
    plan.push_back([](QDialog &recalc) { okIfThere(recalc); });
    f.window->Action(QStringLiteral("FileSalva"))->trigger();
    QApplication::processEvents();
    endRoad();
    expectTyped(numero, lines, QStringLiteral("transformed after reopening and saved with Sì"));
}

// ---- Lines that reach a document by another path, with the prices typed on their source ----

walk::TypedPriceModel priceModel;
// After every step: the stored lines against the prices the person typed.
void typedPricesAfterStep(const QString &program, const QString &command, const QString &after)
{
    if (!f.window)
        return;
    const qint64 open = f.session().NrInt();
    // Keys and text in the document's grid may type a price.
    if (program == QLatin1String("Tarvello")
        && (command.startsWith(QLatin1String("key ")) || command.startsWith(QLatin1String("typed "))
            || command.startsWith(QLatin1String("account typed "))))
        priceModel.handOn(open);
    broken << priceModel.afterStep(f.db(), person.said, open, after);
}
// The working line of each typed line, found by its article and quantity
// among the open document's lines (the quantities of a road differ).
void findWorking(std::vector<TypedLine> &lines)
{
    engine::Table &d = *f.tmp().Documento;
    QSet<double> taken;
    for (TypedLine &l : lines) {
        l.riga = -1;
        for (d.first(); !d.eof(); d.next()) {
            const double riga = d.fieldByName(QStringLiteral("RIGA")).asFloat();
            if (!taken.contains(riga) && d.fieldByName(QStringLiteral("CODART")).asString().trimmed() == l.code
                && std::fabs(d.fieldByName(QStringLiteral("QTA")).asFloat() - l.quantity) < 1e-9) {
                l.riga = riga;
                taken.insert(riga);
                break;
            }
        }
    }
}
// The document with the lines brought in: saved with Sì or No, closed and
// opened again, saved with Sì, printed; after each the lines keep the
// prices typed on their source. A purchase's prices are the articles' last
// purchase costs.
void throughSaves(qint64 numero, const std::vector<TypedLine> &lines, const QString &road, bool purchase)
{
    const bool yes = rng.bounded(2) == 0;
    const auto save = [&](bool calculate, const QString &why) {
        answerCalculation(calculate);
        plan.push_back([](QDialog &recalc) { okIfThere(recalc); });
        f.window->Action(QStringLiteral("FileSalva"))->trigger();
        QApplication::processEvents();
        endRoad();
        noteTyped(numero, lines, why);
        expectTyped(numero, lines, why);
        if (purchase)
            for (const TypedLine &l : lines)
                if (l.riga >= 0)
                    priceModel.purchased(l.code, l.price, why);
    };
    save(yes, road + (yes ? QStringLiteral(", saved with Sì") : QStringLiteral(", saved with No")));
    QStringList stored;
    for (const TypedLine &l : lines)
        stored << QStringLiteral("%1 %2 typed %3, stored %4")
                      .arg(l.riga)
                      .arg(l.code)
                      .arg(l.price)
                      .arg(f.db().scalar(QStringLiteral("SELECT PREZZO FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2"),
                                         {numero, l.riga}).toString());
    log << QStringLiteral("      lines of %1: %2").arg(numero).arg(stored.join(QStringLiteral("; ")));
    if (!reopen(numero))
        return;
    save(true, road + QStringLiteral(", reopened and saved with Sì"));
    printRecalculated();
    endRoad();
    expectTyped(numero, lines, road + QStringLiteral(", reopened, saved and printed"), true);
}
// Two delivery notes to a customer, typed and saved, grouped into a
// "Fattura differita da DDT" by "Inserisci documento".
void typedNotesGrouped()
{
    std::vector<TypedLine> first = typedLines(), second = typedLines();
    for (TypedLine &l : second)
        l.quantity += 20;
    const qint64 a = typedDocument(QStringLiteral("BO"), QStringLiteral("C0002"), first);
    const qint64 b = typedDocument(QStringLiteral("BO"), QStringLiteral("C0002"), second);
    if (a < 0 || b < 0)
        return;
    answerRoad(true, false);
    const qint64 numero = newDocument(QStringLiteral("FD"), QStringLiteral("C0002"));
    if (numero < 0) {
        endRoad();
        return;
    }
    QStringList notes;
    for (qint64 n : {a, b})
        notes << f.db().scalar(QStringLiteral("SELECT NUMDOC FROM doct00 WHERE NUMERO = ?1"), {n}).toString().trimmed();
    plan.push_back([](QDialog &chooser) {
        CommandWalkTest::clickType(chooser, QStringLiteral("BO"));
        CommandWalkTest::click(chooser, "BitBtn1");
    });
    plan.push_back([notes](QDialog &list) {
        // The two notes picked, the second with Ctrl, and "Importa".
        if (auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"))) {
            const int column = grid->datasetModel()->columnOf(QStringLiteral("NUMDOC"));
            for (int k = 0; k < notes.size(); ++k)
                for (int row = 0; row < grid->model()->rowCount(); ++row) {
                    const QModelIndex index = grid->model()->index(row, std::max(0, column));
                    if (grid->model()->data(index).toString().trimmed() != notes[k])
                        continue;
                    grid->scrollTo(index);
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, k ? Qt::ControlModifier : Qt::KeyboardModifiers(),
                                      grid->visualRect(index).center());
                    QApplication::processEvents();
                    break;
                }
        }
        CommandWalkTest::click(list, "BtnImporta");
    });
    f.window->Action(QStringLiteral("InserisciDocumento"))->trigger();
    QApplication::processEvents();
    endRoad();
    std::vector<TypedLine> lines = first;
    lines.insert(lines.end(), second.begin(), second.end());
    findWorking(lines);
    log << QStringLiteral("      delivery notes %1 and %2 grouped into FD %3").arg(a).arg(b).arg(numero);
    throughSaves(numero, lines, QStringLiteral("delivery notes grouped"), false);
}
// A document typed and left open, its lines brought into a new document of
// another type: exported and imported, copied and pasted, or saved as a
// work block and inserted. The source is not saved: only the lines brought
// in are stored.
enum class Carried { Exported, Pasted, Block };
void typedLinesCarried(Carried how, const QString &from, const QString &to, const QString &who)
{
    std::vector<TypedLine> lines = typedLines();
    if (typedDocument(from, who, lines, false) < 0)
        return;
    auto *files = f.commands->findChild<documents::DocumentFiles *>();
    if (!files)
        return;
    // The file boxes answered with one name of the walk's folder.
    const QString file = names->folder + QStringLiteral("/portati");
    const auto saveChooser = files->chooseSaveFile;
    const auto openChooser = f.commands->host().chooseFile;
    const auto restore = qScopeGuard([&] {
        files->chooseSaveFile = saveChooser;
        f.commands->host().chooseFile = openChooser;
    });
    files->chooseSaveFile = [file](const QString &, const QString &, const QString &) { return std::optional<QString>(file); };
    const QString written = file + (how == Carried::Block ? QStringLiteral(".bl1") : QStringLiteral(".es1"));
    QFile::remove(written);
    QString road;
    answerRoad(true, true);
    if (how == Carried::Pasted) {
        road = QStringLiteral("%1 lines pasted into %2").arg(from, to);
        if (!f.commands->linesGrid().SelectionMode())
            f.trigger("DocumentoBloccaSblocca");
        f.window->DBGrid1->selectAll();
        f.trigger("DocumentoCopiaRighe");
        f.trigger("DocumentoBloccaSblocca");
    } else if (how == Carried::Block) {
        road = QStringLiteral("%1 lines saved as a block, inserted into %2").arg(from, to);
        f.trigger("FileSalvaBlocco");
    } else {
        road = QStringLiteral("%1 exported, imported into a new %2").arg(from, to);
        f.trigger("FileEsporta");
    }
    QApplication::processEvents();
    if (how == Carried::Pasted && !f.window->Action(QStringLiteral("DocumentoIncollaRighe"))->isEnabled()) {
        log << QStringLiteral("      %1: nothing copied").arg(road);
        endRoad();
        return;
    }
    if (how != Carried::Pasted && !QFile::exists(written)) {
        log << QStringLiteral("      %1: no file written").arg(road);
        endRoad();
        return;
    }
    const qint64 numero = newDocument(to, who);
    if (numero < 0) {
        endRoad();
        return;
    }
    answerRoad(true, false);
    if (how == Carried::Pasted) {
        f.trigger("DocumentoIncollaRighe");
    } else if (how == Carried::Block) {
        f.commands->host().chooseFile = [written](const QString &, const QString &) { return std::optional<QString>(written); };
        plan.push_back([](QDialog &preview) { CommandWalkTest::click(preview, "BitBtn1"); }); // "Importa"
        f.trigger("InserisciBlocco");
    } else {
        f.commands->host().chooseFile = [written](const QString &, const QString &) { return std::optional<QString>(written); };
        f.trigger("FileImporta");
    }
    QApplication::processEvents();
    endRoad();
    if (f.session().NrInt() != numero)
        return;
    findWorking(lines);
    log << QStringLiteral("      %1: %2").arg(road).arg(numero);
    throughSaves(numero, lines, road, to == QLatin1String("FF"));
}
