// Every kind of field a person types a value into edits as a plain text box
// does (see FieldsAsTextBox.h): a table of the cases seen in the programs,
// then a seeded run of random edits for each kind. The seed is printed; set
// TARVELLO_FIELDS_SEED to run a seed again (TARVELLO_FIELDS_RUNS: how many
// random runs; TARVELLO_FIELDS_TRACE: every run told, with the widget that
// holds the keyboard at each step). Runs on an X server with a window manager
// (tests/xcb/run-with-wm.sh).

#include "FieldsAsTextBox.h"

#include <QDateTime>
#include <QStyleHints>
#include <QRegularExpression>

#include <iostream>

namespace {

using namespace fieldsastext;

class XcbFieldsAsTextBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_INPUT(hands);
        // Clicks apart wait out the double-click time: a short one keeps the
        // runs quick (the hands' double clicks come well inside it).
        engine::Database::createDataFolder(catalogue(), data);
        db.openDataFolder(data, temp);
        clipboard = QGuiApplication::clipboard()->text();
    }
    void TearDown() override
    {
        player.reset();
        bench.reset();
        if (hands.available()) {
            QGuiApplication::clipboard()->setText(clipboard);
        }
    }

    Bench &open(Kind kind)
    {
        player.reset();
        bench = std::make_unique<Bench>(kind, db);
        player = std::make_unique<Player>(hands, *bench);
        bench->show();
        bench->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bench.get()));
        EXPECT_TRUE(hands.waitActive(bench.get())) << "the test window never got the keyboard";
        bench->matchPlainBox();
        return *bench;
    }

    // Runs one sequence on the field and on the plain box; empty when the
    // field did as the plain box says, else what went wrong.
    QString run(const Sequence &s, bool boxes);

    // The table's cases, then `runs` random sequences of a kind.
    void check(Kind kind, const QList<Sequence> &cases, int runs);

    testsupport::TempDir dir;
    QString data = dir.file(QStringLiteral("Dati")), temp = dir.file(QStringLiteral("Tmp"));
    engine::Database db{catalogue()};
    testsupport::RealInput hands;
    std::unique_ptr<Bench> bench;
    std::unique_ptr<Player> player;
    QString clipboard;
    int m_cellClicks = 0;
};

// Keys typed since the keyboard came in by a click or by Tab, while only
// digits and "/" were typed: what the whole-date help may read.
struct WholeDateKeys {
    std::optional<QString> keys;
    void see(const Act &a)
    {
        static const QRegularExpression typing(QStringLiteral("^[0-9/]*$"));
        switch (a.type) {
        case Act::Click:
        case Act::TabIn: keys = QString(); break;
        case Act::Alt: break; // types nothing
        case Act::ClickGrey: keys.reset(); break;
        case Act::Type:
            if (keys && typing.match(a.text).hasMatch())
                *keys += a.text;
            else
                keys.reset();
            break;
        default: keys.reset(); break;
        }
    }
    // A whole date: day and month at least.
    bool whole() const
    {
        static const QRegularExpression date(QStringLiteral("^(\\d{1,2}/\\d{1,2}(/\\d{1,4})?|\\d{8})$"));
        return keys && date.match(*keys).hasMatch();
    }
};

// A text box's text, with its caret ("|") and its selection ("[...]").
QString stateOf(QLineEdit *box)
{
    if (!box)
        return QStringLiteral("(closed)");
    QString t = testsupport::textWithCaret(*box);
    if (qEnvironmentVariableIsSet("TARVELLO_FIELDS_TRACE"))
        t += QStringLiteral(" {%1}").arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    return t;
}

QString XcbFieldsAsTextBox::run(const Sequence &s, bool boxes)
{
    Bench &b = *bench;
    b.setValue(s.initial);
    b.refusals.boxes = boxes;
    QStringList fieldTrace, plainTrace;
    WholeDateKeys help;

    // The field, entered as a person does.
    QString shown;
    int openCursor = -1, openStart = -1;
    qsizetype openLength = 0;
    if (auto *grid = qobject_cast<ui::DBGrid *>(b.field)) {
        const QModelIndex cell = grid->model()->index(0, b.kind == Kind::GridNumber ? 0 : 1);
        // Somewhere in the cell, not always at one place.
        const QRect r = grid->visualRect(cell);
        const QPoint at(r.left() + r.width() * (1 + m_cellClicks++ % 4) / 5, r.center().y());
        if (!hands.click(grid->viewport(), at) || !hands.key(Qt::Key_F2))
            return QStringLiteral("the cell could not be opened");
        QLineEdit *editor = textBoxOf(grid);
        if (!editor)
            return QStringLiteral("F2 opened no editor on the cell");
        shown = editor->text();
        b.alignment = editor->alignment();
        openCursor = editor->cursorPosition();
        openStart = editor->selectionStart();
        openLength = editor->selectedText().size();
        help.keys = QString();
    } else {
        shown = textBoxOf(b.field)->text();
        b.alignment = textBoxOf(b.field)->alignment();
    }
    for (const Act &a : s.acts) {
        if (!player->act(b.field, a, false))
            return QStringLiteral("the act \"%1\" did not reach the field: %2").arg(describe(a), player->whyNot);
        fieldTrace << stateOf(textBoxOf(b.field));
        help.see(a);
    }
    if (!player->leave(s.leave))
        return QStringLiteral("leaving did not reach the program");
    // A refusal's box closes, then the field shows the value it keeps: on a
    // busy machine the two come apart, so wait for both before judging (after
    // a grey box's click the field may rightly show the keys typed after it).
    // What the field shows and says, and where the keyboard goes, are judged
    // below.
    const bool clicksGrey =
        std::any_of(s.acts.cbegin(), s.acts.cend(), [](const Act &a) { return a.type == Act::ClickGrey; });
    static_cast<void>(QTest::qWaitFor(
        [&] {
            if (QApplication::activeModalWidget())
                return false;
            QLineEdit *box = textBoxOf(b.field);
            return clicksGrey || b.refusals.texts(platform::ScriptedUserInteraction::Shown::Warning).isEmpty()
                   || !box || box->text() == shown;
        },
        15000));
    Outcome got;
    got.messages = b.refusals.take();
    // After a refusal the field shows the value it keeps again.
    const QString afterRefusal = got.refused() && textBoxOf(b.field) ? textBoxOf(b.field)->text() : shown;
    got.value = b.keptValue(b.field, b.tested);
    b.refusals.boxes = false;
    // The plain box's turn starts with nothing left to take.
    if (ui::TypedInput *input = ui::TypedInput::of(QApplication::focusWidget())) {
        ui::QuietRefusals quiet;
        input->takeOrDropQuietly();
    }
    b.other->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    b.refusals.clear();
    if (!b.other->hasFocus())
        return QStringLiteral("%1: shown \"%2\", %3\n  the keyboard cannot leave the field after it (%4), which shows \"%5\"")
            .arg(captionOf(b.kind), shown, describe(s), got.refused() ? got.messages.join(u'|') : QStringLiteral("taken"),
                 textBoxOf(b.field) ? textBoxOf(b.field)->text() : QString());

    // The plain box, with the same text and the same edits.
    b.refusedAtGrey = false;
    b.plain->setText(shown);
    b.plain->setAlignment(b.alignment);
    if (openCursor >= 0) {
        b.plain->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        if (openLength > 0)
            b.plain->setSelection(openStart, int(openLength));
        else
            b.plain->setCursorPosition(openCursor);
    }
    for (const Act &a : s.acts) {
        if (!player->act(b.plain, a, true))
            return QStringLiteral("the act \"%1\" did not reach the plain box: %2").arg(describe(a), player->whyNot);
        plainTrace << stateOf(b.plain);
    }
    const QString plainText = b.plain->text();

    const Outcome expected = b.referenceTakes(plainText);
    // A text refused as the grey box is clicked brings the keyboard back to
    // the field, which takes the keys after it (the rule of a refusal): the
    // plain box, which refuses nothing, cannot tell what it then holds.
    if (clicksGrey && (b.refusedAtGrey || (expected.refused() && got.refused()))
        && !qEnvironmentVariableIsSet("TARVELLO_FIELDS_TRACE"))
        return {};
    const QString caption = QStringLiteral("«%1»").arg(captionOf(b.kind));
    QString verdict;
    if (afterRefusal != shown) {
        verdict = QStringLiteral("refused (%1), then showed \"%2\"").arg(got.messages.join(u'|'), afterRefusal);
    } else if (!expected.refused()) {
        if (got.refused())
            verdict = QStringLiteral("refused: %1").arg(got.messages.join(u'|'));
        else if (!sameValue(got.value, expected.value))
            verdict = QStringLiteral("stored %1").arg(shownValue(got.value));
    } else {
        const bool named = got.refused() && std::all_of(got.messages.cbegin(), got.messages.cend(),
                                                        [&](const QString &m) { return m.contains(caption); });
        if (!named || !sameValue(got.value, s.initial)) {
            std::optional<Outcome> whole;
            if (isDate(b.kind) && help.whole())
                whole = b.referenceTakes(*help.keys);
            if (!(whole && !whole->refused() && !got.refused() && sameValue(got.value, whole->value)))
                verdict = got.refused() ? QStringLiteral("refused: %1, kept %2").arg(got.messages.join(u'|'), shownValue(got.value))
                                        : QStringLiteral("stored %1").arg(shownValue(got.value));
        }
    }
    if (verdict.isEmpty() && !qEnvironmentVariableIsSet("TARVELLO_FIELDS_TRACE"))
        return {};
    const QString meant = expected.refused() ? QStringLiteral("a refusal naming %1 (%2)").arg(caption, expected.messages.join(u'|'))
                                             : shownValue(expected.value);
    QStringList steps;
    for (qsizetype i = 0; i < s.acts.size(); ++i)
        steps << QStringLiteral("    %1: field %2, plain box %3")
                     .arg(describe(s.acts[i]), fieldTrace.value(i), plainTrace.value(i));
    return QStringLiteral("%1: shown \"%2\", %3\n  %4; the plain box ends \"%5\", meant %6\n%7")
        .arg(captionOf(b.kind), shown, describe(s), verdict, plainText, meant, steps.join(u'\n'));
}

// A random sequence of edits of a kind.
Sequence randomSequence(Kind kind, QRandomGenerator &random)
{
    const auto pick = [&random](const auto &list) { return list[random.bounded(int(std::size(list)))]; };
    Sequence s;
    if (isDate(kind)) {
        static const QDate dates[] = {QDate(2026, 6, 30), QDate(2026, 12, 15), QDate(2026, 12, 7), QDate(2027, 1, 1),
                                      QDate(2028, 2, 29), QDate(2026, 11, 12)};
        s.initial = pick(dates);
    } else if (kind == Kind::Percent) {
        static const double values[] = {1.5, 15, 0, 22.5};
        s.initial = pick(values);
    } else if (kind == Kind::Quantity) {
        static const double values[] = {1.5, 3, 1000, 0.125, 12};
        s.initial = pick(values);
    } else {
        static const double values[] = {250, 32, -850, 3, 1234.5, 0.05, 1.5, 0, 1234567.89};
        s.initial = pick(values);
    }
    const bool date = isDate(kind);
    const auto typed = [&] {
        static const char *const numberKeys[] = {"0", "1", "2", "5", "9", "00", "05", ",", ",5", ".", "-", "7", "a"};
        static const char *const dateKeys[] = {"0", "1", "2", "3", "6", "07", "11", "/", "/", "03", "2027", "9", "a"};
        QString t = QString::fromLatin1(date ? pick(dateKeys) : pick(numberKeys));
        if (random.bounded(3) == 0)
            t += QString::fromLatin1(date ? pick(dateKeys) : pick(numberKeys));
        return t;
    };
    const int length = 12;
    if (!isGrid(kind)) {
        const int entry = random.bounded(10);
        s.acts << (entry < 5   ? Act{Act::Click, int(random.bounded(length))}
                   : entry < 7 ? Act{Act::DoubleClick, int(random.bounded(length))}
                               : Act{Act::TabIn});
    }
    const int more = 1 + random.bounded(5);
    for (int i = 0; i < more; ++i) {
        const int r = random.bounded(100);
        Act a{Act::Type};
        if (r < 8)
            a = {Act::Click, int(random.bounded(length))};
        else if (r < 12)
            a = {Act::DoubleClick, int(random.bounded(length))};
        else if (r < 16)
            a = {Act::Left};
        else if (r < 20)
            a = {Act::Right};
        else if (r < 24)
            a = {Act::ShiftLeft};
        else if (r < 28)
            a = {Act::ShiftRight};
        else if (r < 31)
            a = {Act::Home};
        else if (r < 34)
            a = {Act::End};
        else if (r < 36)
            a = {Act::ShiftHome};
        else if (r < 38)
            a = {Act::ShiftEnd};
        else if (r < 47)
            a = {Act::BackSpace};
        else if (r < 54)
            a = {Act::Delete};
        else if (r < 58) {
            static const char *const numberPastes[] = {"5", "1.000", "12,5", "-3"};
            static const char *const datePastes[] = {"15/03/2027", "03", "/", "2028"};
            a = {Act::Paste, 0, QString::fromLatin1(date ? pick(datePastes) : pick(numberPastes))};
        } else if (r < 62) {
            a = {Act::Alt, 0, random.bounded(2) ? QStringLiteral("5") : QStringLiteral("q")};
        } else if (r < 68) {
            a = {Act::ClickGrey, int(random.bounded(6))};
        } else {
            a = {Act::Type, 0, typed()};
        }
        // A grid's cell is closed by the click on a grey box: no click finds it after.
        if (isGrid(kind) && (a.type == Act::Click || a.type == Act::DoubleClick)
            && std::any_of(s.acts.cbegin(), s.acts.cend(), [](const Act &x) { return x.type == Act::ClickGrey; }))
            a = {Act::Type, 0, typed()};
        s.acts << a;
    }
    const int leave = random.bounded(10);
    s.leave = leave < 4 ? Leave::Tab : leave < 7 ? Leave::Return : Leave::Click;
    return s;
}

void XcbFieldsAsTextBox::check(Kind kind, const QList<Sequence> &cases, int runs)
{
    open(kind);
    for (const Sequence &c : cases) {
        const QString fault = run(c, true);
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    }
    if (qEnvironmentVariableIsSet("TARVELLO_FIELDS_RUNS"))
        runs = qEnvironmentVariableIntValue("TARVELLO_FIELDS_RUNS");
    const quint32 seed = qEnvironmentVariableIsSet("TARVELLO_FIELDS_SEED")
        ? quint32(qEnvironmentVariable("TARVELLO_FIELDS_SEED").toUInt())
        : quint32(QDateTime::currentMSecsSinceEpoch());
    std::cout << "seed of the random edits of «" << captionOf(kind).toStdString() << "»: TARVELLO_FIELDS_SEED=" << seed
              << std::endl;
    QRandomGenerator random(seed);
    int failures = 0;
    for (int i = 0; i < runs && failures < 5; ++i) {
        const Sequence s = randomSequence(kind, random);
        QString fault = run(s, false);
        // A click the X server never handed back, on a busy machine, says
        // nothing of the field: the same edits are played once more.
        if (fault.contains(QLatin1String("did not come back from the X server")))
            fault = run(s, false);
        if (!fault.isEmpty()) {
            ++failures;
            ADD_FAILURE() << "TARVELLO_FIELDS_SEED=" << seed << ", run " << i << ": " << fault.toStdString();
        }
    }
}

Act click(int at) { return {Act::Click, at}; }
Act doubleClick(int at) { return {Act::DoubleClick, at}; }
Act key(Act::What what) { return {what}; }
Act typed(const char *text) { return {Act::Type, 0, QString::fromUtf8(text)}; }
Act alt(const char *text) { return {Act::Alt, 0, QString::fromUtf8(text)}; }
Act grey(int which) { return {Act::ClickGrey, which}; }

// A click on each grey box beside the field, then keys: the field keeps what
// was typed before the click, as the plain box beside a box shown only does.
QList<Sequence> greyCases(bool date)
{
    QList<Sequence> out;
    for (int which = 0; which < 6; ++which)
        out << (date ? Sequence{QDate(2026, 6, 30), {click(10), key(Act::BackSpace), typed("7"), grey(which), typed("5")},
                                Leave::Tab}
                     : Sequence{100.0, {doubleClick(1), typed("100"), grey(which), typed("5")},
                                which % 2 ? Leave::Return : Leave::Tab});
    return out;
}

// The cases of a money field: a click between the cents' zeros, a digit.
QList<Sequence> moneyCases()
{
    return {
        {250.0, {click(5), typed("5")}, Leave::Tab},              // 250,0|0 -> 250,05
        {32.0, {click(4), typed("5")}, Leave::Return},            // 32,0|0 -> 32,05
        {3.0, {click(3), typed("5")}, Leave::Click},              // 3,0|0 -> 3,05
        {-850.0, {click(6), typed("5")}, Leave::Tab},             // -850,0|0 -> -850,05
        {1234.5, {click(7), typed("1")}, Leave::Tab},             // 1.234,5|0 -> 1.234,510: refused or 1234,51
        {250.0, {key(Act::End), key(Act::BackSpace), typed("9")}, Leave::Tab}, // 250,09
        {1.5, {key(Act::TabIn), key(Act::End), alt("5")}, Leave::Return},     // Alt+5 types nothing
        {1.5, {click(1), alt("q")}, Leave::Tab},
        {250.0, {doubleClick(1), typed("7")}, Leave::Tab},
        {250.0, {click(3), key(Act::ShiftRight), key(Act::ShiftRight), key(Act::ShiftRight), typed(",1")}, Leave::Tab},
    };
}

QList<Sequence> dateCases()
{
    const QDate june30(2026, 6, 30), dec15(2026, 12, 15), dec7(2026, 12, 7), nov12(2026, 11, 12);
    return {
        // A click after the month, BackSpace twice, "07": 30/07/2026.
        {june30, {click(5), key(Act::BackSpace), key(Act::BackSpace), typed("07")}, Leave::Tab},
        // BackSpace over the month, "11": 15/11/2026.
        {dec15, {click(5), key(Act::BackSpace), key(Act::BackSpace), typed("11")}, Leave::Tab},
        // A double-click on the month, "03": 15/03/2026.
        {dec15, {doubleClick(4), typed("03")}, Leave::Return},
        // End, BackSpace, "8": 07/12/2028.
        {dec7, {click(2), key(Act::End), key(Act::BackSpace), typed("8")}, Leave::Return},
        // A click on the month, "11": no date ("12/1112/2026"), refused.
        {nov12, {click(4), typed("11")}, Leave::Tab},
        // A whole date typed after a click inside the day.
        {june30, {click(1), typed("15/03/2027")}, Leave::Tab},
        // Alt with a key types nothing.
        {june30, {click(10), alt("q")}, Leave::Tab},
        // Shift with the arrows over the year, a new year.
        {june30, {click(10), key(Act::ShiftLeft), key(Act::ShiftLeft), typed("27")}, Leave::Click},
    };
}

// A grid's cell is opened by a click and F2 first.
QList<Sequence> gridCases(bool date)
{
    QList<Sequence> out = date ? dateCases() : moneyCases();
    for (Sequence &s : out)
        if (!s.acts.isEmpty() && s.acts.first().type == Act::TabIn)
            s.acts.removeFirst();
    return out;
}

// A grid's cell, open, and a grey box clicked: the cell keeps what was typed.
QList<Sequence> gridGreyCases(bool date)
{
    QList<Sequence> out;
    for (int which = 0; which < 6; ++which)
        out << (date ? Sequence{QDate(2026, 6, 30), {key(Act::End), key(Act::BackSpace), typed("7"), grey(which), typed("5")},
                                Leave::Tab}
                     : Sequence{250.0, {key(Act::End), key(Act::BackSpace), typed("9"), grey(which), typed("6")}, Leave::Tab});
    return out;
}

QList<Sequence> percentCases()
{
    return {
        {1.5, {click(3), key(Act::End), alt("5")}, Leave::Tab}, // "%Provv." 1,5, End, Alt+5: 1,5
        {1.5, {click(3), typed("5")}, Leave::Return},           // 1,55
        {15.0, {doubleClick(1), typed("2")}, Leave::Tab},
    };
}

QList<Sequence> quantityCases()
{
    return {
        {1.5, {click(1), typed("2")}, Leave::Tab},
        {1000.0, {click(1), alt("q")}, Leave::Tab},
        {3.0, {key(Act::TabIn), typed("2,5")}, Leave::Return},
    };
}

// Random runs of each kind: a few hundred, fewer for a grid's cell, whose
// runs take longer.
constexpr int kRuns = 250;
constexpr int kGridRuns = 200;

TEST_F(XcbFieldsAsTextBox, Money) { check(Kind::Money, moneyCases() + greyCases(false), kRuns); }
TEST_F(XcbFieldsAsTextBox, Price) { check(Kind::Price, moneyCases() + greyCases(false), kRuns); }
TEST_F(XcbFieldsAsTextBox, Quantity) { check(Kind::Quantity, quantityCases() + greyCases(false), kRuns); }
TEST_F(XcbFieldsAsTextBox, Percent) { check(Kind::Percent, percentCases() + greyCases(false), kRuns); }
TEST_F(XcbFieldsAsTextBox, NumberBox) { check(Kind::NumberBox, moneyCases() + greyCases(false), kRuns); }
TEST_F(XcbFieldsAsTextBox, DateEdit) { check(Kind::DateEdit, dateCases() + greyCases(true), kRuns); }
TEST_F(XcbFieldsAsTextBox, DateLineEdit) { check(Kind::DateLineEdit, dateCases() + greyCases(true), kRuns); }
TEST_F(XcbFieldsAsTextBox, BoundDate) { check(Kind::BoundDate, dateCases() + greyCases(true), kRuns); }
TEST_F(XcbFieldsAsTextBox, GridNumber) { check(Kind::GridNumber, gridCases(false) + gridGreyCases(false), kGridRuns); }
TEST_F(XcbFieldsAsTextBox, GridDate) { check(Kind::GridDate, gridCases(true) + gridGreyCases(true), kGridRuns); }

// A grid's cell opens with the text it shows.
TEST_F(XcbFieldsAsTextBox, AGridCellOpensWithTheTextItShows)
{
    Bench &b = open(Kind::GridNumber);
    auto *grid = static_cast<ui::DBGrid *>(b.field);
    QStringList differ;
    for (const double value : {250.0, 1234.5, -850.0, 0.05}) {
        b.setValue(value);
        const QModelIndex cell = grid->model()->index(0, 0);
        const QString shown = cell.data(Qt::DisplayRole).toString();
        ASSERT_TRUE(hands.click(grid->viewport(), grid->visualRect(cell).center()));
        ASSERT_TRUE(hands.key(Qt::Key_F2));
        QLineEdit *editor = textBoxOf(grid);
        ASSERT_NE(editor, nullptr);
        if (editor->text() != shown)
            differ << QStringLiteral("shown \"%1\", opened \"%2\"").arg(shown, editor->text());
        ASSERT_TRUE(hands.key(Qt::Key_Escape));
    }
    EXPECT_TRUE(differ.isEmpty()) << differ.join(u'\n').toStdString();
}

} // namespace
