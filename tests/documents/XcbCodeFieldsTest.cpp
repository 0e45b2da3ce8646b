// Code fields of the main window typed into by hand through the window
// system, each beside a plain text box as its model (see CodeFieldRuns.h): a
// seeded run of edits, the field left each way a person leaves it, the
// program's own message boxes answered by keys, what was stored read back.
// - the lines grid's "Contropartita": an account of the chart that takes
//   postings (not a conto, not a sottoconto with ledger accounts), refused
//   naming the column, nothing stored; Escape drops what was typed; left
//   also by a click on the other line; the document is saved with Ctrl+S,
//   also while the cell is open;
// - "Dati azienda"'s "Codice fiscale": 16 letters and digits, or the 11
//   digits of the company's VAT number, or nothing where there is a VAT
//   number; refused naming the fiscal code, nothing stored; Escape and
//   "Annulla" store nothing.
// Runs on an X server with a window manager (tests/xcb/run-with-wm.sh).

#include "DocumentsFixture.h"
#include "XcbCodeFieldsFixture.h"

#include "ui/DBSupport.h"

#include <QComboBox>
#include <QKeySequence>
#include <QRegularExpression>

#include <iostream>

namespace {

using namespace codefields;

class XcbDocumentCodeFields : public ByHand<DocumentsFixture> {
protected:
    // Waits until no message box is left and the main window has the keyboard.
    QStringList settle()
    {
        QStringList heard;
        static_cast<void>(QTest::qWaitFor([&] {
            heard += hands.takeMessages();
            return !hands.answering() && !QApplication::activeModalWidget() && hands.holdsKeyboard(window.get());
        }, 15000));
        return heard + hands.takeMessages();
    }
    // Ctrl+S, once the main window has the keyboard back; what was said.
    QStringList saveByKey()
    {
        QStringList heard = settle();
        hands.key(Qt::Key_S, Qt::ControlModifier);
        heard += settle();
        if (session().Modificato())
            heard << QStringLiteral("(Ctrl+S left the document changed and not saved)");
        return heard;
    }
    // The first line's "Contropartita" stored as a run starts from it (none
    // where `initial` is empty); empty, or why it could not be.
    QString storeFirstLineAccount(const QString &initial, const std::function<QString()> &stored)
    {
        engine::Table &lines = *tmp().Documento;
        lines.first();
        ui::runUserAction(nullptr, [&] {
            lines.edit();
            lines.fieldByName(QStringLiteral("CSP")).setValue(initial.isEmpty() ? QVariant() : QVariant(initial));
            lines.post();
        });
        trigger("FileSalva");
        settle();
        const QString before = stored();
        if (before != initial)
            return QStringLiteral("the line could not be stored with \"%1\" first (\"%2\")").arg(initial, before);
        return {};
    }
};

TEST_F(XcbDocumentCodeFields, ALinesContropartitaTypedByHandTakesOnlyAnAccountThatTakesPostings)
{
    drivers.push_back([](QDialog &welcome) { click(welcome, "BitBtn2"); });
    start();
    db().exec(QStringLiteral("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, Descr) VALUES "
                             "('1200', '0001', 'C0001', '1200-0001-C0001', 'ROSSI'), "
                             "('1200', '0001', 'C0002', '1200-0001-C0002', 'VERDI')"));
    const QList<ChartRow> chart = chartRows();
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("7"));
    double riga = -1, other = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), other, 1));
    hands.takeMessages();
    const auto stored = [&] {
        return scalar(QStringLiteral("SELECT COALESCE(CSP, '') FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2"), {numero, riga})
            .toString()
            .trimmed();
    };
    ui::DBGrid *grid = window->DBGrid1;
    const auto editor = [&]() -> QLineEdit * {
        if (!grid->isCellOpen())
            return nullptr;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    };

    Alphabet a = contropartitaAlphabet();
    // The grid's ways out; its "OK" is the save key, pressed with the cell open.
    a.leaves = {Leave::Tab, Leave::BackTab, Leave::Return, Leave::Ok, Leave::Escape, Leave::Click};
    runAll(QStringLiteral("Contropartita"), a, 10, [&](const EditRun &r) -> QString {
        // The line as stored first.
        if (const QString why = storeFirstLineAccount(r.initial, stored); !why.isEmpty())
            return why;
        const QString before = stored();
        if (!hands.waitActive(window.get()))
            return QStringLiteral("the main window never got the keyboard");
        const QModelIndex cell = grid->model()->index(0, grid->datasetModel()->columnOf(QStringLiteral("CSP")));
        grid->scrollTo(cell);
        if (!hands.click(grid->viewport(), grid->visualRect(cell).center()) || !hands.key(Qt::Key_F2)
            || !QTest::qWaitFor([&] { return editor() != nullptr; }, 5000))
            return QStringLiteral("the cell did not open");
        QLineEdit *box = editor();
        const BoxState from = BoxState::of(*box);
        const int maxLength = box->maxLength();
        for (const Edit &e : r.edits)
            if (!play(hands, e))
                return QStringLiteral("\"%1\" did not reach the cell").arg(describe(e));
        const QString shown = box->text();
        switch (r.leave) {
        case Leave::Tab: hands.key(Qt::Key_Tab); break;
        case Leave::BackTab: hands.key(Qt::Key_Tab, Qt::ShiftModifier); break;
        case Leave::Return: hands.key(Qt::Key_Return); break;
        case Leave::Ok: hands.key(Qt::Key_S, Qt::ControlModifier); break;
        case Leave::Click: {
            // On the other line's cell of the same column, in sight.
            const QModelIndex below = grid->model()->index(1, cell.column());
            hands.click(grid->viewport(), grid->visualRect(below).center());
            break;
        }
        default: hands.key(Qt::Key_Escape); break;
        }
        QStringList heard = settle();
        if (qEnvironmentVariableIsSet("TARVELLO_CODE_FIELDS_TRACE"))
            std::cout << "  after leaving: cell " << (grid->isCellOpen() ? "open" : "closed") << ", row "
                      << grid->currentIndex().row() << ", focus "
                      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
                      << std::endl;
        // A cell refused stays open: dropped with Escape, as a person does.
        if (grid->isCellOpen()) {
            hands.key(Qt::Key_Escape);
            heard += settle();
        }
        heard += saveByKey();

        QString why;
        const std::optional<QString> typed = plain.play(hands, from, maxLength, r.edits, why);
        if (!typed)
            return why;
        if (shown != shownByModel(*typed, true))
            return QStringLiteral("the cell shows \"%1\", the plain box \"%2\"").arg(shown, shownByModel(*typed, true));
        return judge(r, QStringLiteral("Contropartita"), accountModel(chart, *typed), stored(), before, heard);
    });
}

// The line editor's "Contropartita contabile": the same rule as the grid's
// cell; "OK" posts the line, "Annulla" (Alt+A) and Escape leave it as it was.
TEST_F(XcbDocumentCodeFields, TheLineEditorsContropartitaTypedByHandTakesOnlyAnAccountThatTakesPostings)
{
    drivers.push_back([](QDialog &welcome) { click(welcome, "BitBtn2"); });
    start();
    db().exec(QStringLiteral("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, Descr) VALUES "
                             "('4000', '0002', 'S1', '4000-0002-S1', 'SERVIZI 1')"));
    const QList<ChartRow> chart = chartRows();
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("8"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    const auto stored = [&] {
        return scalar(QStringLiteral("SELECT COALESCE(CSP, '') FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2"), {numero, riga})
            .toString()
            .trimmed();
    };
    Alphabet a;
    a.initials = {QString(), QStringLiteral("4000-0001"), QStringLiteral("4000-0002-S1")};
    a.typed = {QStringLiteral("4000"), QStringLiteral("-0002"), QStringLiteral("-"), QStringLiteral("0"), QStringLiteral("1"),
               QStringLiteral("s1"), QStringLiteral("-S1"), QStringLiteral(" "), QStringLiteral("3000-0001")};
    a.pasted = {QStringLiteral("4000-0002"), QStringLiteral("4000"), QStringLiteral("4000-0002-s1"), QStringLiteral(" 3100-0003 ")};
    a.wholes = a.pasted + QStringList{QStringLiteral("4000-0002-S1"), QStringLiteral("3000-0001"), QStringLiteral("4000-0001 "),
                                      QString(), QStringLiteral("1200")};
    runAll(QStringLiteral("Contropartita contabile"), a, 10, [&](const EditRun &r) -> QString {
        if (const QString why = storeFirstLineAccount(r.initial, stored); !why.isEmpty())
            return why;
        const QString before = stored();
        tmp().Documento->first();
        WindowRun done;
        drivers.push_back([&](QDialog &editor) {
            done = runInDialog(hands, editor, child<QLineEdit>(editor, "EditCSP"), r, child<QWidget>(editor, "BitBtn1"),
                               child<QWidget>(editor, "BitBtn2"), Qt::Key_A, true); // "&Annulla"
        });
        trigger("DocumentoModificaRiga");
        if (!done.fault.isEmpty())
            return done.fault;
        done.heard += saveByKey();
        QString why;
        const std::optional<QString> typed = plain.play(hands, done.start, done.maxLength, r.edits, why);
        if (!typed)
            return why;
        if (done.shown != shownByModel(*typed, true))
            return QStringLiteral("the field shows \"%1\", the plain box \"%2\"").arg(done.shown, shownByModel(*typed, true));
        EditRun asLeft = r;
        if (r.leave == Leave::Mnemonic)
            asLeft.leave = Leave::Cancel;
        return judge(asLeft, QStringLiteral("Contropartita contabile"), accountModel(chart, *typed), stored(), before,
                     done.heard);
    });
}

// A line's VAT code, chosen in the line editor by keys (a list to choose
// from: no text box, so no plain box beside it): the document has three rates
// on its other lines; a code among them is stored as chosen, another would be
// a fourth rate and is refused naming the line and the code, the line and the
// stored document as they were. Escape and "Annulla" store nothing.
TEST_F(XcbDocumentCodeFields, ALinesVatCodeChosenByKeysRefusesAFourthRateNamingLineAndCode)
{
    drivers.push_back([](QDialog &welcome) { click(welcome, "BitBtn2"); });
    start();
    // Verdi Maria pays cash: no collection charge takes a VAT column.
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("9"), QStringLiteral("C0003"));
    double riga = -1;
    const QStringList inUse = {QStringLiteral("22"), QStringLiteral("10"), QStringLiteral("5")};
    int i = 0;
    for (const char *article : {"PRESA16", "INTER1P", "MAGN16", "LED18"}) {
        ASSERT_TRUE(commands->InsertWarehouseLine(QLatin1String(article), riga, 2));
        if (i < 3) {
            engine::Table &lines = *tmp().Documento;
            ui::runUserAction(nullptr, [&] {
                lines.edit();
                lines.fieldByName(QStringLiteral("IVA")).setValue(inUse.at(i));
                lines.post();
            });
        }
        ++i;
    }
    const auto stored = [&] {
        return scalar(QStringLiteral("SELECT COALESCE(IVA, '') FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2"), {numero, riga})
            .toString()
            .trimmed();
    };
    const QString line = QStringLiteral("Riga %1").arg(riga);
    const quint32 seed = seedFor(QStringLiteral("% Iva"));
    QRandomGenerator random(seed);
    const QList<Leave> leaves = {Leave::Tab, Leave::Return, Leave::Ok, Leave::Mnemonic, Leave::Escape, Leave::Cancel};
    int failures = 0;
    for (int run = 0; run < runsOr(10) && failures < 3; ++run) {
        const QString initial = inUse.at(int(random.bounded(3)));
        QList<std::pair<Qt::Key, QString>> keys; // a key, or a text typed
        const int count = 1 + int(random.bounded(4));
        for (int k = 0; k < count; ++k) {
            static const Qt::Key moves[] = {Qt::Key_Home, Qt::Key_End};
            static const char *const typed[] = {"2", "1", "5", "4", "e", "n", "f", "22", "10"};
            if (random.bounded(3) == 0)
                keys.push_back({moves[random.bounded(2)], QString()});
            else
                keys.push_back({Qt::Key_unknown, QString::fromLatin1(typed[random.bounded(int(std::size(typed)))])});
        }
        const Leave leave = leaves.at(int(random.bounded(quint32(leaves.size()))));
        QStringList told;
        for (const auto &[key, text] : keys)
            told << (text.isEmpty() ? QKeySequence(key).toString() : QStringLiteral("\"%1\"").arg(text));
        const QString described = QStringLiteral("from \"%1\": %2, left by %3")
                                      .arg(initial, told.join(QStringLiteral(", ")), QLatin1String(nameOf(leave)));

        engine::Table &lines = *tmp().Documento;
        lines.last();
        ui::runUserAction(nullptr, [&] {
            lines.edit();
            lines.fieldByName(QStringLiteral("IVA")).setValue(initial);
            lines.post();
        });
        trigger("FileSalva");
        settle();
        const QString before = stored();
        QString fault, chosen;
        QStringList heard;
        if (before != initial)
            fault = QStringLiteral("the line could not be stored with \"%1\" first (\"%2\")").arg(initial, before);
        lines.last();
        if (fault.isEmpty()) {
            drivers.push_back([&](QDialog &editor) {
                auto *combo = child<QComboBox>(editor, "ComboIva");
                auto *discount = child<QLineEdit>(editor, "EditSCONTO1");
                // The keyboard comes to the list by Tab from the discount before it.
                if (!combo || !hands.waitActive(&editor) || !clickInto(hands, discount) || !hands.key(Qt::Key_Tab)
                    || !QTest::qWaitFor([&] { return combo->hasFocus(); }, 5000)) {
                    fault = QStringLiteral("Tab from «% Sconto» did not bring the keyboard to «% Iva»");
                    editor.reject();
                    return;
                }
                for (const auto &[key, text] : keys)
                    if (!(text.isEmpty() ? hands.key(key) : hands.type(text)))
                        fault = QStringLiteral("%1 did not reach «% Iva» (it shows \"%2\", the keyboard is in %3, %4)")
                                    .arg(text.isEmpty() ? QKeySequence(key).toString() : text, combo->currentText(),
                                         QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                                         QApplication::activePopupWidget() ? QStringLiteral("a pop-up open") : QStringLiteral("no pop-up"));
                chosen = combo->currentData().toString().trimmed();
                heard = leaveDialog(hands, editor, leave, child<QWidget>(editor, "BitBtn1"), child<QWidget>(editor, "BitBtn2"),
                                    Qt::Key_A, true, fault);
            });
            trigger("DocumentoModificaRiga");
        }
        if (fault.isEmpty()) {
            heard += saveByKey();
            const bool drops = dropsAll(leave) || leave == Leave::Mnemonic;
            const QString now = stored();
            if (drops) {
                if (now != before || !heard.isEmpty())
                    fault = QStringLiteral("left by %1: stored \"%2\", said \"%3\"")
                                .arg(QLatin1String(nameOf(leave)), now, heard.join(u'|'));
            } else if (inUse.contains(chosen)) {
                if (now != chosen || !heard.isEmpty())
                    fault = QStringLiteral("chose \"%1\": stored \"%2\", said \"%3\"").arg(chosen, now, heard.join(u'|'));
            } else {
                const QString code = QStringLiteral("\"%1\"").arg(chosen);
                const bool named = !heard.isEmpty() && std::all_of(heard.cbegin(), heard.cend(), [&](const QString &m) {
                    return m.startsWith(line + u':') && m.contains(code);
                });
                if (!named || now != before)
                    fault = QStringLiteral("chose \"%1\", a fourth rate: stored \"%2\", said \"%3\"")
                                .arg(chosen, now, heard.join(u'|'));
            }
            if (qEnvironmentVariableIsSet("TARVELLO_CODE_FIELDS_TRACE"))
                std::cout << described.toStdString() << "\n  chose \"" << chosen.toStdString() << "\", stored \""
                          << now.toStdString() << "\", said: " << heard.join(u'|').toStdString() << std::endl;
        }
        if (!fault.isEmpty()) {
            ++failures;
            ADD_FAILURE() << "TARVELLO_CODE_FIELDS_SEED=" << seed << ", run " << run << ": " << described.toStdString()
                          << "\n  " << fault.toStdString();
        }
    }
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
}

// The model of the company's fiscal code: what is stored for a text typed
// where the VAT number is `vat` (none: refused).
std::optional<QString> fiscalCodeModel(const QString &typed, const QString &vat, const QString &before)
{
    const QString code = typed.trimmed();
    if (code == before.trimmed())
        return before; // not changed: not written
    static const QRegularExpression digits11(QStringLiteral("^[0-9]{11}$")), code16(QStringLiteral("^[A-Za-z0-9]{16}$"));
    if (code.isEmpty())
        return vat.isEmpty() ? std::nullopt : std::optional<QString>(QString());
    if (digits11.match(code).hasMatch())
        return code == vat || vat.isEmpty() ? std::optional<QString>(code) : std::nullopt;
    if (code16.match(code).hasMatch())
        return code.toUpper();
    return std::nullopt;
}

TEST_F(XcbDocumentCodeFields, TheCompanysFiscalCodeTypedByHandIsStoredOnlyWhenRight)
{
    drivers.push_back([](QDialog &welcome) { click(welcome, "BitBtn2"); });
    start();
    const QString vat = scalar(QStringLiteral("SELECT COALESCE(PIVA, '') FROM Parametri")).toString().trimmed();
    ASSERT_EQ(vat.size(), 11);
    const auto stored = [&] { return scalar(QStringLiteral("SELECT COALESCE(CF, '') FROM Parametri")).toString(); };
    Alphabet a;
    a.initials = {QString(), vat, QStringLiteral("RSSMRA80A01F205X")};
    a.typed = {QStringLiteral("RSS"), QStringLiteral("mra"), QStringLiteral("80A01"), QStringLiteral("F205X"),
               QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("x"), QStringLiteral(" "), vat.left(5), vat.mid(5)};
    a.pasted = {vat, QStringLiteral("RSSMRA80A01F205X"), QStringLiteral("12345678901"), QStringLiteral(" bncgnn75c41h501k ")};
    a.wholes = a.pasted + QStringList{QString(), QStringLiteral("RSSMRA80A01F205"), QStringLiteral("rssmra80a01f205x")};
    runAll(QStringLiteral("Codice fiscale"), a, 10, [&](const EditRun &r) -> QString {
        db().exec(QStringLiteral("UPDATE Parametri SET CF = ?1"), {r.initial.isEmpty() ? QVariant() : QVariant(r.initial)});
        const QString before = stored();
        hands.takeMessages();
        WindowRun done;
        drivers.push_back([&](QDialog &d) {
            // No mnemonic on this window: Alt+S types nothing, then OK.
            done = runInDialog(hands, d, child<QLineEdit>(d, "ECodiceFiscale"), r, child<QWidget>(d, "BOK"),
                               child<QWidget>(d, "BAnnulla"), Qt::Key_S, false);
        });
        trigger("ServiziDatiAzienda");
        if (!done.fault.isEmpty())
            return done.fault;
        done.heard += settle();
        QString why;
        const std::optional<QString> typed = plain.play(hands, done.start, done.maxLength, r.edits, why);
        if (!typed)
            return why;
        if (done.shown != *typed)
            return QStringLiteral("the field shows \"%1\", the plain box \"%2\"").arg(done.shown, *typed);
        EditRun asLeft = r;
        if (r.leave == Leave::Mnemonic)
            asLeft.leave = Leave::Ok;
        return judge(asLeft, QStringLiteral("codice fiscale"), fiscalCodeModel(*typed, vat, before), stored(), before,
                     done.heard);
    });
}

} // namespace
