// Number fields edit as a plain text box does: the keyboard arriving leaves
// the text as it is shown, so that a click between the two zeros of the
// cents puts the next digit there. Each kind of number field (bound money,
// quantity, percentage and price, a number box, a number cell of a table
// and of a data grid) is clicked inside its text and typed into; then each
// takes a seeded random run of edits beside a plain QLineEdit holding the
// same text, which it must follow key by key, and stores what the plain
// box's final text reads as by the field's own rule.

#include "DataFormFixture.h"

#include "engine/EngineError.h"
#include "platform/DecimalRounding.h"
#include "platform/NumberText.h"
#include "platform/ScriptedUserInteraction.h"
#include "tests/support/PlaceInText.h"
#include "ui/DBEdit.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/NumberBox.h"
#include "ui/NumberCellDelegate.h"

#include <QClipboard>
#include <QDateTime>
#include <QKeySequence>
#include <QFormLayout>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

using namespace uitest;

namespace numberplaces {

const Catalogue &numbersCatalogue()
{
    static const Catalogue c = [] {
        Catalogue cat;
        cat.add({.fileName = "righe.DBF",
                 .fields = {{"CODICE", FieldType::Char, 10},
                            {"IMPORTO", FieldType::Float},
                            {"QTA", FieldType::Float, 0, 3},
                            {"SCONTO", FieldType::Float},
                            {"PREZZO", FieldType::Float},
                            {"LIRE", FieldType::Float}},
                 .indexes = {{"CODICE", {"CODICE"}}}});
        return cat;
    }();
    return c;
}

enum class Kind { Money, Quantity, Percent, Price, Lire, Box, PercentBox, TableCell, GridCell };

const char *named(Kind kind)
{
    switch (kind) {
    case Kind::Money: return "importo";
    case Kind::Quantity: return "quantità";
    case Kind::Percent: return "percentuale";
    case Kind::Price: return "prezzo";
    case Kind::Lire: return "lire";
    case Kind::Box: return "casella numerica";
    case Kind::PercentBox: return "casella percentuale";
    case Kind::TableCell: return "cella di tabella";
    case Kind::GridCell: return "cella di griglia";
    }
    return "";
}

// One field of each kind on a form, with a plain line edit beside them.
struct NumberForm {
    testsupport::TempDir dir;
    Database db{numbersCatalogue()};
    Table t{db};
    DataSource src{&t};
    platform::ScriptedUserInteraction ui;
    QWidget form;
    ui::DBEdit *money = new ui::DBCurrencyEdit;
    ui::DBEdit *quantity = new ui::DBDecimalEdit;
    ui::DBEdit *percent = new ui::DBDecimalEdit;
    ui::DBEdit *price = new ui::DBAmountEdit;
    ui::DBEdit *lire = new ui::DBCurrencyEdit;
    ui::NumberBox *box = new ui::NumberBox(nullptr, &ui);
    ui::NumberBox *percentBox = new ui::NumberBox(nullptr, &ui);
    QTableWidget *table = new QTableWidget(1, 1);
    ui::DBGrid *grid = new ui::DBGrid;
    QLineEdit *plain = new QLineEdit;

    NumberForm()
    {
        Database::createDataFolder(numbersCatalogue(), dir.file("Dati"));
        db.openDataFolder(dir.file("Dati"), dir.file("Tmp"));
        db.exec("INSERT INTO righe (CODICE, IMPORTO, QTA, SCONTO, PREZZO, LIRE) VALUES ('R1', 0, 0, 0, 0, 0)");
        t.setTableName("righe.DBF");
        t.setIndexName("CODICE");
        t.open();
        t.fieldByName("IMPORTO").setDisplayFormat("#,##0.00");
        t.fieldByName("SCONTO").setDisplayFormat("#,##0.00");
        t.fieldByName("LIRE").setDisplayFormat("#,##0");
        t.fieldByName("IMPORTO").setDisplayLabel("Importo");

        auto *layout = new QVBoxLayout(&form);
        auto *card = new QFormLayout;
        card->addRow(QStringLiteral("Importo"), money);
        card->addRow(QStringLiteral("Quantità"), quantity);
        card->addRow(QStringLiteral("Sconto %"), percent);
        card->addRow(QStringLiteral("Prezzo"), price);
        card->addRow(QStringLiteral("Lire"), lire);
        card->addRow(QStringLiteral("Imponibile"), box);
        card->addRow(QStringLiteral("Aliquota"), percentBox);
        card->addRow(QStringLiteral("Testo"), plain);
        layout->addLayout(card);
        layout->addWidget(table);
        layout->addWidget(grid);
        bind(money, "IMPORTO");
        bind(quantity, "QTA");
        bind(percent, "SCONTO");
        bind(price, "PREZZO");
        bind(lire, "LIRE");
        box->setRange(-1e9, 1e9);
        box->setObjectName(QStringLiteral("Imponibile"));
        percentBox->makePercent();
        plain->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setHorizontalHeaderLabels({QStringLiteral("Importo")});
        table->setItem(0, 0, new QTableWidgetItem(QString()));
        table->setItemDelegateForColumn(0, new ui::NumberCellDelegate(&ui, table));
        table->setColumnWidth(0, 200);
        grid->setUserInteraction(&ui);
        grid->setDataSource(&src);
        grid->setColumnWidth(grid->datasetModel()->columnOf("IMPORTO"), 200);
        form.resize(640, 760);
        showActive(form);
    }

    // Puts a new field of the kind, and a new plain box, in place of the
    // ones used: each run starts on widgets that remember no click.
    void renew(Kind kind)
    {
        auto *freshPlain = new QLineEdit;
        freshPlain->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        replace(plain, freshPlain);
        freshPlain->setFocus();
        QApplication::processEvents();
        plain = freshPlain;
        if (ui::DBEdit *&old = editSlot(kind); old) {
            ui::DBEdit *made = makeEdit(kind);
            replace(old, made);
            old = made;
        } else if (kind == Kind::Box) {
            auto *made = new ui::NumberBox(nullptr, &ui);
            made->setRange(-1e9, 1e9);
            replace(box, made);
            box = made;
        }
        QApplication::processEvents();
    }
    void replace(QWidget *old, QWidget *made)
    {
        delete form.layout()->replaceWidget(old, made, Qt::FindChildrenRecursively);
        delete old;
        made->show();
    }
    ui::DBEdit *makeEdit(Kind kind)
    {
        ui::DBEdit *made = kind == Kind::Price ? new ui::DBAmountEdit
                           : kind == Kind::Quantity || kind == Kind::Percent
                               ? static_cast<ui::DBEdit *>(new ui::DBDecimalEdit)
                               : static_cast<ui::DBEdit *>(new ui::DBCurrencyEdit);
        bind(made, fieldOf(kind));
        return made;
    }
    ui::DBEdit *&editSlot(Kind kind)
    {
        static ui::DBEdit *none = nullptr;
        none = nullptr;
        switch (kind) {
        case Kind::Money: return money;
        case Kind::Quantity: return quantity;
        case Kind::Percent: return percent;
        case Kind::Price: return price;
        case Kind::Lire: return lire;
        default: return none;
        }
    }

    void bind(ui::DBEdit *edit, const char *field)
    {
        edit->setUserInteraction(&ui);
        edit->setDataSource(&src);
        edit->setDataField(QString::fromLatin1(field));
    }

    static const char *fieldOf(Kind kind)
    {
        switch (kind) {
        case Kind::Money:
        case Kind::GridCell: return "IMPORTO";
        case Kind::Quantity: return "QTA";
        case Kind::Percent: return "SCONTO";
        case Kind::Price: return "PREZZO";
        case Kind::Lire: return "LIRE";
        default: return nullptr;
        }
    }
    ui::DBEdit *edit(Kind kind) const
    {
        switch (kind) {
        case Kind::Money: return money;
        case Kind::Quantity: return quantity;
        case Kind::Percent: return percent;
        case Kind::Price: return price;
        case Kind::Lire: return lire;
        default: return nullptr;
        }
    }
    ui::NumberBox *numberBox(Kind kind) const
    {
        return kind == Kind::Box ? box : kind == Kind::PercentBox ? percentBox : nullptr;
    }
    QModelIndex gridIndex() const { return grid->model()->index(0, grid->datasetModel()->columnOf("IMPORTO")); }

    // Gives the field of the kind a value, with the keyboard elsewhere.
    void set(Kind kind, double value)
    {
        plain->setFocus();
        QApplication::processEvents();
        if (t.isEditing())
            t.cancel();
        if (const char *field = fieldOf(kind)) {
            t.edit();
            t.fieldByName(QString::fromLatin1(field)).setValue(value);
            t.post();
        } else if (ui::NumberBox *b = numberBox(kind)) {
            b->setValue(value);
        } else {
            table->item(0, 0)->setText(platform::DecimalText(QLocale(QLocale::Italian), value, 2));
        }
        QApplication::processEvents();
    }

    // The text the field shows.
    QString shown(Kind kind) const
    {
        if (ui::DBEdit *e = edit(kind))
            return e->text();
        if (ui::NumberBox *b = numberBox(kind))
            return b->text();
        if (kind == Kind::TableCell)
            return table->item(0, 0)->text();
        return gridIndex().data().toString();
    }

    // The line edit the person types into: a cell's editor is opened as a
    // person opens it, by a double click on the cell.
    QLineEdit *enter(Kind kind)
    {
        if (ui::DBEdit *e = edit(kind))
            return e;
        if (ui::NumberBox *b = numberBox(kind))
            return b->findChild<QLineEdit *>();
        QAbstractItemView *view = kind == Kind::TableCell ? static_cast<QAbstractItemView *>(table) : grid;
        const QModelIndex index = kind == Kind::TableCell ? table->model()->index(0, 0) : gridIndex();
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editor && view->isAncestorOf(editor) ? editor : nullptr;
    }

    // Leaves the field as a person goes on: Tab, or Return in a cell.
    void leave(Kind kind)
    {
        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClick(keys, kind == Kind::TableCell || kind == Kind::GridCell ? Qt::Key_Return : Qt::Key_Tab);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the field keeps once left: its value, as text to compare.
    QString kept(Kind kind) const
    {
        if (const char *field = fieldOf(kind)) {
            const Field &f = t.fieldByName(QString::fromLatin1(field));
            return f.isNull() ? QString() : QString::number(f.asFloat(), 'f', 6);
        }
        if (ui::NumberBox *b = numberBox(kind))
            return QString::number(b->value(), 'f', 6);
        return table->item(0, 0)->text();
    }

    // What the field of the kind keeps for a text left in it, by its own
    // reading rule; nothing when the rule refuses the text.
    std::optional<QString> reads(Kind kind, const QString &text) const
    {
        if (const char *field = fieldOf(kind)) {
            const Field &f = t.fieldByName(QString::fromLatin1(field));
            const int decimals = kind == Kind::Price ? 4 : ui::shownDecimals(f);
            try {
                const QVariant v = ui::parseInput(f, text, {}, decimals);
                return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 6);
            } catch (const engine::EngineError &) {
                return std::nullopt;
            }
        }
        if (ui::NumberBox *b = numberBox(kind)) {
            QString probe = text;
            int pos = 0;
            if (b->validate(probe, pos) != QValidator::Acceptable)
                return std::nullopt;
            return QString::number(b->valueFromText(text), 'f', 6);
        }
        if (!platform::TypedNumberRefusal(QStringLiteral("Importo"), text).isEmpty())
            return std::nullopt;
        return text.trimmed();
    }
};

// Clicks a line edit at a place of the text it shows now.
void clickAt(QLineEdit *edit, int place, bool twice = false)
{
    const std::optional<QPoint> at = testsupport::pointOfPlace(*edit, place);
    ASSERT_TRUE(at.has_value()) << "no point for place " << place << " of «" << edit->text().toStdString() << "»";
    if (twice)
        QTest::mouseDClick(edit, Qt::LeftButton, {}, *at);
    else
        QTest::mouseClick(edit, Qt::LeftButton, {}, *at);
    QApplication::processEvents();
}

void typeInto(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QApplication::processEvents();
}

struct PlaceCase {
    Kind kind;
    double value;
    const char *shown;  // the text shown, kept when the keyboard arrives
    int place;          // where the click puts the caret
    const char *typed;
    const char *editing; // the text once typed into
    const char *kept;    // what the field keeps once left
};

TEST(NumberPlaces, AClickInsideTheCentsPutsTheDigitTypedThere)
{
    const PlaceCase cases[] = {
        {Kind::Money, 250, "250,00", 5, "5", "250,050", "250.050000"},
        {Kind::Money, -850, "-850,00", 6, "5", "-850,050", "-850.050000"},
        {Kind::Money, 1250, "1.250,00", 7, "5", "1.250,050", "1250.050000"},
        {Kind::Quantity, 2.5, "2,500", 2, "7", "2,7500", "2.750000"},
        {Kind::Percent, 15, "15,00", 4, "5", "15,050", "15.050000"},
        {Kind::Price, 32, "32,00", 4, "5", "32,050", "32.050000"},
        // A text left as shown is no change: every decimal held stays.
        {Kind::Price, 1.23456, "1,2346", 3, "", "1,2346", "1.234560"},
        // The edit form differs where the text shown does not read back
        // ("12.500" is twelve and a half): the caret stays by its digit.
        {Kind::Lire, 12500, "12.500", 3, "5", "125500", "125500.000000"},
        {Kind::Box, 250, "250,00", 5, "5", "250,050", "250.050000"},
        {Kind::PercentBox, 15, "15,00 %", 4, "5", "15,050 %", "15.050000"},
        {Kind::TableCell, 250, "250,00", 5, "5", "250,050", "250,050"},
        {Kind::GridCell, 250, "250,00", 5, "5", "250,050", "250.050000"},
        {Kind::GridCell, 1250, "1.250,00", 7, "5", "1.250,050", "1250.050000"},
    };
    NumberForm f;
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(testing::Message() << named(c.kind) << " «" << c.shown << "», clic al posto " << c.place
                                        << ", «" << c.typed << "»");
        f.set(c.kind, c.value);
        ASSERT_EQ(f.shown(c.kind).toStdString(), c.shown);
        QLineEdit *line = f.enter(c.kind);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text().toStdString(), c.shown); // a cell opens with the text it shows
        clickAt(line, c.place);
        typeInto(QString::fromUtf8(c.typed));
        EXPECT_EQ(line->text().toStdString(), c.editing);
        f.leave(c.kind);
        EXPECT_EQ(f.kept(c.kind).toStdString(), c.kept);
        EXPECT_TRUE(f.ui.texts().isEmpty()) << f.ui.texts().join(u'|').toStdString();
        f.ui.clear();
    }
}

// Tab, Shift+Tab or the program giving the keyboard leave the text as shown.
TEST(NumberPlaces, TheKeyboardArrivingLeavesTheTextAsShown)
{
    NumberForm f;
    for (const Kind kind : {Kind::Money, Kind::Quantity, Kind::Percent, Kind::Price}) {
        for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::OtherFocusReason}) {
            SCOPED_TRACE(testing::Message() << named(kind) << ", motivo " << int(reason));
            f.set(kind, 1250.5);
            const QString shown = f.shown(kind);
            f.edit(kind)->setFocus(reason);
            QApplication::processEvents();
            EXPECT_EQ(f.edit(kind)->text(), shown);
            if (reason != Qt::OtherFocusReason) {
                EXPECT_EQ(f.edit(kind)->selectedText(), shown); // selected whole: the next keys replace it
            }
        }
    }
    // Where the edit form differs, a selection keeps its digits.
    f.set(Kind::Lire, 12500);
    ASSERT_EQ(f.lire->text(), "12.500");
    f.lire->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(f.lire->text(), "12500");
    EXPECT_EQ(f.lire->selectedText(), "12500");
    // A million reads back with its points: no change.
    f.set(Kind::Lire, 1250000);
    f.lire->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(f.lire->text(), "1.250.000");
}

// ---- the seeded run beside a plain line edit ----------------------------------

// An edit a person makes, the same on the field and on the plain box.
struct Edit {
    enum Act { Click, DoubleClick, Key, Type, Paste } act;
    int place = 0;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    QString text;

    QString said() const
    {
        switch (act) {
        case Click: return QStringLiteral("clic@%1").arg(place);
        case DoubleClick: return QStringLiteral("doppio clic@%1").arg(place);
        case Key: return QKeySequence(QKeyCombination(modifiers, key)).toString();
        case Type: return QStringLiteral("«%1»").arg(text);
        case Paste: return QStringLiteral("Ctrl+V «%1»").arg(text);
        }
        return {};
    }
};

Edit randomEdit(QRandomGenerator &random, int length)
{
    const int place = random.bounded(length + 1);
    switch (random.bounded(12)) {
    case 0: return {Edit::Click, place};
    case 1: return {Edit::DoubleClick, place};
    case 2: {
        const Qt::Key keys[] = {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace,
                                Qt::Key_Delete};
        return {Edit::Key, 0, keys[random.bounded(6)], {}};
    }
    case 3: {
        const Qt::Key keys[] = {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right};
        return {Edit::Key, 0, keys[random.bounded(4)], Qt::ShiftModifier};
    }
    case 4: {
        const QString pasted[] = {QStringLiteral("5"), QStringLiteral("1.000"), QStringLiteral(",25"),
                                  QStringLiteral("7a")};
        return {Edit::Paste, 0, Qt::Key_V, Qt::ControlModifier, pasted[random.bounded(4)]};
    }
    case 5: {
        const Qt::Key keys[] = {Qt::Key_5, Qt::Key_Q, Qt::Key_Comma};
        return {Edit::Key, 0, keys[random.bounded(3)], Qt::AltModifier};
    }
    case 6:
        return {Edit::Key, 0, Qt::Key_Backspace, {}};
    default: {
        static const QString typed = QStringLiteral("0123456789,,.-");
        return {Edit::Type, 0, Qt::Key_unknown, {}, QString(typed[random.bounded(int(typed.size()))])};
    }
    }
}

void apply(QLineEdit *line, const Edit &e)
{
    switch (e.act) {
    case Edit::Click: clickAt(line, std::min(e.place, int(line->text().size()))); break;
    case Edit::DoubleClick: clickAt(line, std::min(e.place, int(line->text().size())), true); break;
    case Edit::Paste:
        QGuiApplication::clipboard()->setText(e.text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        break;
    case Edit::Key: {
        // A key with Alt carries its character, as the keyboard gives it.
        QString text;
        if (e.modifiers & Qt::AltModifier)
            text = e.key == Qt::Key_5 ? QStringLiteral("5") : e.key == Qt::Key_Q ? QStringLiteral("q") : QStringLiteral(",");
        if (text.isEmpty()) {
            QTest::keyClick(QApplication::focusWidget(), e.key, e.modifiers);
        } else {
            QKeyEvent press(QEvent::KeyPress, e.key, e.modifiers, text);
            QKeyEvent release(QEvent::KeyRelease, e.key, e.modifiers, text);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
        break;
    }
    case Edit::Type: typeInto(e.text); break;
    }
    QApplication::processEvents();
}

// The state of a line edit a person sees: its text, the caret, the selection.
QString stateOf(const QLineEdit *line)
{
    return QStringLiteral("«%1» caret %2 selected «%3»").arg(line->text()).arg(line->cursorPosition()).arg(line->selectedText());
}

TEST(NumberPlaces, EachKindFollowsAPlainTextBoxOverASeededRun)
{
    const quint32 seed = qEnvironmentVariableIsSet("TARVELLO_TEST_SEED")
                             ? quint32(qEnvironmentVariableIntValue("TARVELLO_TEST_SEED"))
                             : quint32(QDateTime::currentMSecsSinceEpoch());
    std::cout << "seed " << seed << " (TARVELLO_TEST_SEED)" << std::endl;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    const QString clipboardBefore = QGuiApplication::clipboard()->text();
    const double values[] = {250, -850, 1250, 0.5, 3, 12500.75, 0, 99.99};
    const int runs = 100;
    NumberForm f;
    for (const Kind kind : {Kind::Money, Kind::Quantity, Kind::Percent, Kind::Price, Kind::Box, Kind::TableCell,
                            Kind::GridCell}) {
        int failures = 0;
        for (int run = 0; run < runs && failures < 3; ++run) {
            double value = values[random.bounded(int(std::size(values)))];
            if (kind == Kind::Quantity)
                value = std::fabs(value);
            f.renew(kind);
            f.set(kind, value);
            const QString before = f.kept(kind);
            const QString shown = f.shown(kind);
            // The person's edits, entered first into the plain box.
            QList<Edit> edits;
            edits << Edit{random.bounded(3) == 0 ? Edit::DoubleClick : Edit::Click,
                          int(random.bounded(int(shown.size()) + 1))};
            const int count = 1 + random.bounded(8);
            for (int i = 0; i < count; ++i) {
                Edit e = randomEdit(random, int(shown.size()) + 2);
                // A click soon after a double click would be a triple click,
                // told apart by the real time between them: left out.
                const bool doubled = std::any_of(edits.cbegin(), edits.cend(),
                                                 [](const Edit &d) { return d.act == Edit::DoubleClick; });
                if (e.act <= Edit::DoubleClick && doubled)
                    e = Edit{Edit::Key, 0, Qt::Key_End, {}};
                edits << e;
            }
            QStringList said;
            for (const Edit &e : std::as_const(edits))
                said << e.said();
            f.plain->setText(shown);
            f.plain->deselect();
            QStringList expected;
            for (const Edit &e : std::as_const(edits)) {
                apply(f.plain, e);
                expected << stateOf(f.plain);
            }
            const QString final = f.plain->text();
            // The same edits on the field.
            QLineEdit *line = f.enter(kind);
            ASSERT_NE(line, nullptr) << named(kind);
            QStringList got;
            bool alike = line->text() == shown;
            for (int i = 0; i < edits.size(); ++i) {
                apply(line, edits[i]);
                got << stateOf(line);
                alike = alike && got.last() == expected[i];
            }
            f.ui.clear();
            f.leave(kind);
            const std::optional<QString> reads = final == shown ? std::optional<QString>(before)
                                                                : f.reads(kind, final);
            const QString kept = f.kept(kind);
            const QStringList said2 = f.ui.texts();
            const bool stored = reads ? kept == *reads && said2.isEmpty()
                                      : kept == before && said2.size() == 1;
            if (!alike || !stored) {
                ++failures;
                ADD_FAILURE() << named(kind) << " «" << shown.toStdString() << "», " << said.join(u", ").toStdString()
                              << "\n  testo semplice: " << expected.join(u" → ").toStdString()
                              << "\n  campo:          " << got.join(u" → ").toStdString()
                              << "\n  tiene «" << kept.toStdString() << "», atteso «"
                              << (reads ? *reads : QStringLiteral("rifiuto, ") + before).toStdString() << "»"
                              << " messaggi: " << said2.join(u'|').toStdString();
            }
            if (f.t.isEditing())
                f.t.cancel();
        }
    }
    QGuiApplication::clipboard()->setText(clipboardBefore);
}

} // namespace numberplaces
