// A code typed into a header field that has a list (payment terms, bank,
// agent) fills what choosing that code in the list fills, whichever way the
// field is left; a code the list does not have is refused with a message
// naming the field, the keyboard stays in it and nothing is stored; an empty
// code empties the code alone, as no choice in the list empties the rest.

#include "HeaderFormFixture.h"

#include "documents/TFTDoc.h"
#include "shell/TFListaTab.h"
#include "ui/DBEdit.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTabWidget>

#include <map>

namespace {

// How the person leaves the code field.
enum class CodeWay { Tab, ShiftTab, Return, ClickElsewhere, Avanti, Fine, AltF };

const char *codeWayName(CodeWay w)
{
    switch (w) {
    case CodeWay::Tab: return "Tab";
    case CodeWay::ShiftTab: return "Shift+Tab";
    case CodeWay::Return: return "Return";
    case CodeWay::ClickElsewhere: return "a click in another field";
    case CodeWay::Avanti: return "Alt+V (A&vanti)";
    case CodeWay::Fine: return "a click on Fine";
    case CodeWay::AltF: return "Alt+F (&Fine)";
    }
    return "";
}

// A code field of the header, its page, the field a click goes to, the
// list's caption, and what its list fills, by the rows of the sample company.
struct CodeField {
    const char *field;
    const char *caption; // the label the person reads
    const char *list;
    const char *other; // another field on the same page
    QStringList filled; // the header fields the list's choice fills, the code first
};

const CodeField PaymentCode{"CODPAG", "Codice pagamento", "Lista pagamenti", "SCPAG",
                        {"CODPAG", "DESPAG", "SCPAG", "SPESEBANCA", "IVASPBANCA"}};
const CodeField BankCode{"CODBANCA", "Codice banca", "Lista banche", "BANCA",
                     {"CODBANCA", "BANCA", "AGENZIA", "ABI", "CAB", "IBAN"}};
const CodeField AgentCode{"CODAGE", "Codice ag.", "Lista agenti", "AGENTE", {"CODAGE", "AGENTE", "PROVV"}};

// The values each code's row gives the header, in the order of `filled`.
const std::map<QString, QStringList> &codeRowsOf(const CodeField &f)
{
    static const std::map<QString, QStringList> payments = {
        {"CON", {"CON", "Contanti", "0", "0", "E15"}},
        {"RD", {"RD", "Rimessa diretta", "0", "0", "E15"}},
        {"B30", {"B30", "Bonifico 30 gg data fattura", "0", "0", "E15"}},
        {"R30", {"R30", "RiBa 30 gg fine mese", "0", "3", "E15"}},
        {"R39", {"R39", "RiBa 30/60/90 gg fine mese", "0", "3", "E15"}}};
    static const std::map<QString, QStringList> banks = {
        {"B01", {"B01", "BANCA POPOLARE DEL LAGO", "Agenzia 3 - Lecco", "05034", "22900", "IT97X0503422900000000012345"}},
        {"B02", {"B02", "CASSA RURALE DELLE VALLI", "Sede", "08510", "11000", "IT75W0851011000000000067890"}}};
    static const std::map<QString, QStringList> agents = {{"A1", {"A1", "Marco Bellini", "5"}}};
    return QLatin1String(f.field) == QLatin1String("CODPAG") ? payments
         : QLatin1String(f.field) == QLatin1String("CODBANCA") ? banks
                                                                : agents;
}

QWidget *codePageOf(documents::TFTDoc &f, const CodeField &c)
{
    return QLatin1String(c.field) == QLatin1String("CODAGE") ? f.TabDest : f.TabPag;
}

class HeaderCodesTest : public HeaderFormFixture {
protected:
    static void showPage(documents::TFTDoc &f, QWidget *page)
    {
        QTabBar *tabs = f.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.PageControl1->indexOf(page)).center());
        QApplication::processEvents();
    }
    // Types over what the code field shows, as a person does.
    static ui::DBEdit *typeCode(documents::TFTDoc &f, const CodeField &c, const QString &text)
    {
        showPage(f, codePageOf(f, c));
        ui::DBEdit *edit = f.Edit(QLatin1String(c.field));
        QApplication::setActiveWindow(&f);
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        return edit;
    }
    // Leaves the field the way given.
    static void leave(documents::TFTDoc &f, const CodeField &c, CodeWay way)
    {
        ui::DBEdit *edit = f.Edit(QLatin1String(c.field));
        switch (way) {
        case CodeWay::Tab: QTest::keyClick(edit, Qt::Key_Tab); break;
        case CodeWay::ShiftTab: QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier); break;
        case CodeWay::Return: QTest::keyClick(edit, Qt::Key_Return); break;
        case CodeWay::ClickElsewhere: QTest::mouseClick(f.Edit(QLatin1String(c.other)), Qt::LeftButton); break;
        case CodeWay::Avanti: QTest::keyClick(edit, Qt::Key_V, Qt::AltModifier); break;
        case CodeWay::Fine: QTest::mouseClick(f.Fine, Qt::LeftButton); break;
        case CodeWay::AltF: QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier); break;
        }
        QApplication::processEvents();
        // A mnemonic presses its button and lets it go a moment later.
        for (QPushButton *b : {f.Avanti, f.Fine})
            EXPECT_TRUE(QTest::qWaitFor([b] { return !b->isDown(); }, 5000))
                << b->objectName().toStdString() << " is let go after its mnemonic";
    }
    // What the header row holds now (the form open or not), as text.
    QString held(const QString &field)
    {
        const engine::Field &f = dati().DocT00->fieldByName(field);
        return f.isNull() ? QString() : f.asString().trimmed();
    }
    QStringList heldOf(const QStringList &fields)
    {
        QStringList out;
        for (const QString &f : fields)
            out << held(f);
        return out;
    }
    QString stored(const char *field)
    {
        const QVariant v = scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)),
                                  {session().NrInt()});
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    QStringList storedOf(const QStringList &fields)
    {
        QStringList out;
        for (const QString &f : fields)
            out << stored(f.toLatin1().constData());
        return out;
    }
    // Numbers as the row holds them ("3" for 3,00 as the form shows it).
    static QStringList plain(QStringList values)
    {
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        for (QString &v : values) {
            bool number = false;
            double d = v.toDouble(&number);
            if (!number)
                d = italian.toDouble(v, &number);
            if (number)
                v = QString::number(d);
        }
        return values;
    }
    // The list of the field: the row of the code chosen and OK.
    Driver chooseInList(const CodeField &c, const QString &code)
    {
        return [c, code](QDialog &list) {
            auto &l = static_cast<shell::TFListaTab &>(list);
            EXPECT_EQ(list.windowTitle(), QLatin1String(c.list));
            EXPECT_TRUE(clickRow(l.DBGrid1, l.KeyFieldName, code)) << code.toStdString();
            click(list, "BitBtn1");
        };
    }
    QPushButton *listButton(documents::TFTDoc &f, const CodeField &c)
    {
        const char *name = QLatin1String(c.field) == QLatin1String("CODPAG")   ? "BtnPagamento"
                         : QLatin1String(c.field) == QLatin1String("CODBANCA") ? "BtnBanca"
                                                                                : "BtnAgente";
        return f.findChild<QPushButton *>(QLatin1String(name));
    }
    // A new credit note for the customer, its header confirmed untouched.
    void newCreditNote(const QString &customer = QStringLiteral("C0001"))
    {
        newDocument(QStringLiteral("NC"), QString::number(++m_number), customer);
        ASSERT_GT(session().NrInt(), 0);
    }
    int m_number = 0;
};

// A credit note for a customer paying by RiBa (R39, collection charge 3,00):
// the payment typed over as "RD" and left each way, or chosen in the list,
// then a line, "Calcola" and the save: the stored document is the same, with
// no collection charge in its total.
TEST_F(HeaderCodesTest, ATypedPaymentCodeFillsWhatChoosingItInTheListFills)
{
    // Chosen in the list first: the model of what a code typed is to store.
    const std::optional<CodeWay> ways[] = {std::nullopt,   CodeWay::Tab,  CodeWay::ShiftTab, CodeWay::Return,
                                           CodeWay::ClickElsewhere, CodeWay::Fine, CodeWay::AltF};
    std::optional<QStringList> model; // the document as the list's choice leaves it
    for (const std::optional<CodeWay> &way : ways) {
        SCOPED_TRACE(way ? codeWayName(*way) : "chosen in the list");
        newCreditNote();
        ASSERT_EQ(stored("CODPAG"), QStringLiteral("R39"));
        ASSERT_EQ(stored("SPESEBANCA"), QStringLiteral("3"));
        answers.clear();
        QString shownDescription;
        bool closed = false;
        drivers.push_back([&](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            if (way) {
                typeCode(f, PaymentCode, QStringLiteral("rd"));
                leave(f, PaymentCode, *way);
                closed = f.isHidden();
            } else {
                showPage(f, f.TabPag);
                drivers.push_front(chooseInList(PaymentCode, QStringLiteral("RD")));
                QTest::mouseClick(listButton(f, PaymentCode), Qt::LeftButton);
            }
            shownDescription = f.Edit(QStringLiteral("DESPAG"))->text();
            if (f.isVisible())
                click(form, "Fine");
        });
        trigger("FileTestata");
        EXPECT_EQ(shownDescription, QStringLiteral("Rimessa diretta"));
        if (way) {
            EXPECT_EQ(closed, *way == CodeWay::Return || *way == CodeWay::Fine || *way == CodeWay::AltF);
        }
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 5));
        drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); }); // "Ricalcolo documento"
        trigger("CalcoliDocumento");
        trigger("FileSalva");
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(plain(storedOf(PaymentCode.filled)), plain(codeRowsOf(PaymentCode).at(QStringLiteral("RD"))));
        const double taxable = stored("IMPONIBILE").toDouble(), vat = stored("IVA").toDouble();
        ASSERT_GT(taxable, 0);
        EXPECT_NEAR(stored("TOTALE").toDouble(), taxable + vat, 0.005) << "no collection charge";
        const QStringList document = storedOf({"CODPAG", "DESPAG", "SCPAG", "SPESEBANCA", "IVASPBANCA", "IMPONIBILE",
                                               "IVA", "TOTALE", "IMP1", "SCAD1"});
        if (!model)
            model = document;
        EXPECT_EQ(document, *model);
    }
}

// The bank and the agent typed: the header takes what their lists give; a
// code typed in lower case is the same code; an empty code empties the code
// alone.
TEST_F(HeaderCodesTest, TypedBankAndAgentCodesFillWhatTheListFills)
{
    newCreditNote(QStringLiteral("C0002")); // bank B02, no agent
    const struct {
        const CodeField *field;
        const char *typed;
        CodeWay way;
    } cases[] = {
        {&BankCode, "B01", CodeWay::Tab},     {&BankCode, "b02", CodeWay::Fine},  {&AgentCode, "A1", CodeWay::ShiftTab},
        {&AgentCode, "", CodeWay::Tab},       {&BankCode, "", CodeWay::AltF},     {&AgentCode, "a1", CodeWay::Return},
        {&PaymentCode, "", CodeWay::Tab},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field->field) + " \"" + c.typed + "\", " + codeWayName(c.way));
        const QStringList before = plain(storedOf(c.field->filled));
        answers.clear();
        QStringList shown;
        drivers.push_back([&](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            typeCode(f, *c.field, QString::fromLatin1(c.typed));
            leave(f, *c.field, c.way);
            // What the form shows (the VAT code of the charge, a list, by what it holds).
            for (const QString &field : c.field->filled)
                shown << (f.Edit(field) ? f.Edit(field)->text().trimmed() : held(field));
            if (f.isVisible())
                click(form, "Fine");
        });
        trigger("FileTestata");
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
        QStringList expected = before;
        if (*c.typed)
            expected = plain(codeRowsOf(*c.field).at(QString::fromLatin1(c.typed).toUpper()));
        else
            expected[0] = QString(); // no choice in the list empties the rest
        EXPECT_EQ(plain(storedOf(c.field->filled)), expected);
        EXPECT_EQ(plain(shown), expected);
    }
}

// A code its list does not have, left each way: one message naming the
// field, the form still open on the field's page with the keyboard in the
// field, which shows its value again selected whole; nothing of it is held.
// "&Fine" then stores the header as it was.
TEST_F(HeaderCodesTest, AnUnknownCodeIsRefusedNamingTheFieldEveryWayOut)
{
    newCreditNote();
    const QStringList storedBefore = storedOf({"CODPAG", "DESPAG", "SPESEBANCA", "CODBANCA", "BANCA", "CODAGE", "AGENTE"});
    for (const CodeField *c : {&PaymentCode, &BankCode, &AgentCode}) {
        for (const CodeWay way : {CodeWay::Tab, CodeWay::ShiftTab, CodeWay::Return, CodeWay::ClickElsewhere, CodeWay::Avanti, CodeWay::Fine,
                              CodeWay::AltF}) {
            SCOPED_TRACE(std::string(c->field) + ", " + codeWayName(way));
            answers.clear();
            QStringList said, heldAfter;
            QString shown, selected;
            bool open = false, onItsPage = false, keyboardInIt = false;
            const QStringList heldBefore = plain(storedOf(c->filled));
            drivers.push_back([&](QDialog &form) {
                auto &f = static_cast<documents::TFTDoc &>(form);
                ui::DBEdit *edit = typeCode(f, *c, QStringLiteral("zz9"));
                leave(f, *c, way);
                said = warnings();
                open = f.isVisible() && f.result() != QDialog::Accepted;
                onItsPage = f.PageControl1->currentWidget() == codePageOf(f, *c);
                keyboardInIt = QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000);
                shown = edit->text().trimmed();
                selected = edit->selectedText().trimmed();
                heldAfter = plain(heldOf(c->filled));
                click(form, "Fine");
            });
            trigger("FileTestata");
            EXPECT_EQ(said, QStringList{QStringLiteral("«%1»: «ZZ9» non è nella «%2».")
                                            .arg(QLatin1String(c->caption), QLatin1String(c->list))});
            EXPECT_EQ(warnings(), said) << "said once";
            EXPECT_TRUE(open);
            EXPECT_TRUE(onItsPage);
            EXPECT_TRUE(keyboardInIt);
            EXPECT_EQ(shown, heldBefore.value(0));
            EXPECT_EQ(selected, heldBefore.value(0)) << "selected whole: the next keys replace it";
            EXPECT_EQ(heldAfter, heldBefore);
        }
    }
    EXPECT_EQ(storedOf({"CODPAG", "DESPAG", "SPESEBANCA", "CODBANCA", "BANCA", "CODAGE", "AGENTE"}), storedBefore);
}

// A seeded random run over the three code fields: codes of the lists (in
// either case), codes they lack and empty ones, typed and left by a way that
// keeps the form open, or chosen in the list (the code the field holds typed
// again is no change); the form then closed by a way
// of its own. After every step the header holds what the model of the lists
// says, every refusal is said once, and what "&Fine" stores is the model.
TEST_F(HeaderCodesTest, TypedCodesFollowTheListsOverASeededRandomRun)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    newCreditNote();
    const CodeField *fields[] = {&PaymentCode, &BankCode, &AgentCode};
    // The model: what each field group holds, as the lists' choices leave it.
    std::map<const CodeField *, QStringList> model;
    for (const CodeField *c : fields)
        model[c] = plain(storedOf(c->filled));
    const CodeWay staying[] = {CodeWay::Tab, CodeWay::ShiftTab, CodeWay::ClickElsewhere, CodeWay::Avanti};
    const CodeWay closing[] = {CodeWay::Return, CodeWay::Fine, CodeWay::AltF};
    for (int round = 0; round < 4; ++round) {
        answers.clear();
        QStringList failures;
        int refusals = 0;
        const CodeWay last = closing[random.bounded(3)];
        drivers.push_back([&](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            const int steps = 3 + int(random.bounded(5));
            for (int step = 0; step <= steps; ++step) {
                const CodeField *c = fields[random.bounded(3)];
                const auto &rows = codeRowsOf(*c);
                auto row = rows.begin();
                std::advance(row, random.bounded(int(rows.size())));
                const int kind = int(random.bounded(10));
                const QString code = kind < 5   ? row->first
                                   : kind < 7   ? row->first.toLower()
                                   : kind < 9   ? QStringLiteral("X") + row->first
                                                : QString();
                const bool chosen = kind < 5 && step < steps && random.bounded(3) == 0;
                const CodeWay way = step == steps ? last : staying[random.bounded(4)];
                const QString what = QStringLiteral("round %1 step %2: %3 \"%4\" %5")
                                         .arg(round)
                                         .arg(step)
                                         .arg(QLatin1String(c->field), code,
                                              chosen ? QStringLiteral("chosen") : QLatin1String(codeWayName(way)));
                const bool known = rows.count(code.toUpper()) > 0;
                // The code the field holds typed again is no change: nothing is looked up again.
                const bool same = !chosen && code.toUpper() == model[c].value(0);
                if (chosen) {
                    showPage(f, codePageOf(f, *c));
                    drivers.push_front(chooseInList(*c, code));
                    const std::size_t waiting = drivers.size();
                    QTest::mouseClick(listButton(f, *c), Qt::LeftButton);
                    if (drivers.size() == waiting) {
                        drivers.pop_front();
                        failures << what + QStringLiteral(": the list did not open");
                    }
                } else {
                    typeCode(f, *c, code);
                    leave(f, *c, way);
                }
                if (!same && known)
                    model[c] = plain(rows.at(code.toUpper()));
                else if (!same && code.isEmpty())
                    model[c][0] = QString();
                else if (!same)
                    ++refusals;
                if (warnings().size() != refusals)
                    failures << what + QStringLiteral(": said ") + warnings().join(QLatin1Char('|'));
                for (const CodeField *g : fields)
                    if (plain(heldOf(g->filled)) != model[g])
                        failures << what + QStringLiteral(": %1 holds %2, the lists say %3")
                                               .arg(QLatin1String(g->field), heldOf(g->filled).join(QLatin1Char('/')),
                                                    model[g].join(QLatin1Char('/')));
                if (!known && !code.isEmpty() && !f.Edit(QLatin1String(c->field))->hasFocus())
                    failures << what + QStringLiteral(": the keyboard left the refused field");
                if (f.isHidden() != (step == steps && (known || code.isEmpty())))
                    failures << what + (f.isHidden() ? QStringLiteral(": the form closed") : QStringLiteral(": the form stayed"));
                if (f.isHidden())
                    return;
            }
            click(form, "Fine");
        });
        trigger("FileTestata");
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        for (const CodeField *c : fields)
            EXPECT_EQ(plain(storedOf(c->filled)), model[c]) << c->field << " after round " << round;
    }
}

} // namespace
