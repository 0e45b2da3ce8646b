// The name a refusal gives a field is the label the person reads beside it,
// however the window places it; never the stored field name, never nothing.

#include "DataFormFixture.h"

#include "engine/Dataset.h"
#include "platform/ScriptedUserInteraction.h"
#include "ui/DBEdit.h"
#include "ui/FieldCaption.h"
#include "ui/NumberBox.h"

#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace uitest;

namespace {

// Builds a number box with a range of -1e6 to 1e6 on the given parent, so each case differs only
// in what stands around the box.
ui::NumberBox *box(QWidget *parent)
{
    auto *b = new ui::NumberBox(parent);
    b->setRange(-1e6, 1e6);
    return b;
}

QLabel *label(const char *text, QWidget *parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// Builds a window around the number box that is refused; gives the box.
using Build = std::function<ui::NumberBox *(QDialog &)>;

// A case has a trace label, a builder that lays out the window and returns the box to refuse, and
// the name the refusal must put inside the «» quotes.
struct Case {
    const char *what;
    Build build;
    const char *named;
};

const Case cases[] = {
    {"the label whose buddy it is, wherever it stands",
     [](QDialog &d) {
         auto *b = box(&d);
         // The ampersand and the trailing colon are not expected in the name: "&Sconto:" must come
         // out as "Sconto".
         auto *l = label("&Sconto:", &d);
         l->setBuddy(b);
         auto *grid = new QGridLayout(&d);
         grid->addWidget(b, 0, 0);
         grid->addWidget(label("Altro", &d), 1, 0);
         // The buddy label sits two rows below the box, with another label between them, so only
         // the buddy link can tie it to the box.
         grid->addWidget(l, 2, 0);
         return b;
     },
     "Sconto"},
    {"its row's label in a form",
     [](QDialog &d) {
         auto *b = box(&d);
         auto *form = new QFormLayout(&d);
         // As with a buddy, the form row's "Fido:" must be named without its colon.
         form->addRow(label("Fido:", &d), b);
         return b;
     },
     "Fido"},
    {"the label before it on its grid row",
     [](QDialog &d) {
         auto *grid = new QGridLayout(&d);
         auto *b = box(&d);
         grid->addWidget(label("Imponibile", &d), 0, 0);
         grid->addWidget(box(&d), 0, 1);
         // Two label-and-box pairs share row 0, and the box at column 3 must take "Tot. Vs Dare"
         // at column 2, the nearer label to its left, not "Imponibile".
         grid->addWidget(label("Tot. Vs Dare", &d), 0, 2);
         grid->addWidget(b, 0, 3);
         return b;
     },
     "Tot. Vs Dare"},
    {"the second field of a labelled row",
     [](QDialog &d) {
         auto *grid = new QGridLayout(&d);
         auto *b = box(&d);
         grid->addWidget(label("Importi", &d), 0, 0);
         grid->addWidget(box(&d), 0, 1);
         // Column 2 is left empty and a box stands at column 1 between, yet the box at column 3
         // must still take the row's label "Importi".
         grid->addWidget(b, 0, 3);
         return b;
     },
     "Importi"},
    {"a field on the row below a labelled one, under it",
     [](QDialog &d) {
         auto *grid = new QGridLayout(&d);
         auto *b = box(&d);
         grid->addWidget(label("Scadenze", &d), 0, 0);
         grid->addWidget(box(&d), 0, 1);
         grid->addWidget(label("Importi", &d), 1, 0);
         grid->addWidget(box(&d), 1, 1);
         grid->addWidget(box(&d), 2, 1);
         // Rows 2 and 3 have no label, so the box at row 3 must take "Importi" from row 1, the
         // nearest labelled row above it in its column, rather than "Scadenze".
         grid->addWidget(b, 3, 1);
         return b;
     },
     "Importi"},
    {"the title above it in its grid column",
     [](QDialog &d) {
         auto *grid = new QGridLayout(&d);
         auto *b = box(&d);
         grid->addWidget(label("Codice", &d), 0, 0);
         grid->addWidget(label("Qtà", &d), 0, 1);
         grid->addWidget(box(&d), 1, 0);
         // Row 0 holds only titles, and the box in column 1 must take that column's "Qtà", not
         // "Codice".
         grid->addWidget(b, 1, 1);
         return b;
     },
     "Qtà"},
    {"the label before it in a row of a bar",
     [](QDialog &d) {
         auto *top = new QVBoxLayout(&d);
         auto *bar = new QHBoxLayout;
         auto *b = box(&d);
         bar->addWidget(label("Zoom", &d));
         bar->addWidget(new QLabel(&d)); // an empty label names nothing
         bar->addWidget(b);
         top->addLayout(bar);
         return b;
     },
     "Zoom"},
    {"the label of the grid cell that holds its row",
     [](QDialog &d) {
         auto *grid = new QGridLayout(&d);
         auto *cell = new QHBoxLayout;
         auto *b = box(&d);
         cell->addWidget(b);
         // The box shares an inner row with a second box, and that row fills grid cell (0,1),
         // whose label is at (0,0).
         cell->addWidget(new ui::NumberBox(&d));
         grid->addWidget(label("Conto", &d), 0, 0);
         grid->addLayout(cell, 0, 1);
         return b;
     },
     "Conto"},
    {"the label of the bare panel that holds it",
     [](QDialog &d) {
         auto *form = new QFormLayout(&d);
         // The panel has no name of its own, so the box inside it must be named by the form row
         // that holds the panel.
         auto *panel = new QWidget(&d);
         auto *inside = new QHBoxLayout(panel);
         auto *b = box(panel);
         inside->addWidget(b);
         form->addRow(label("Periodo", &d), panel);
         return b;
     },
     "Periodo"},
    {"its accessible name",
     [](QDialog &d) {
         auto *b = box(&d);
         b->setAccessibleName(QStringLiteral("Pagina"));
         (new QVBoxLayout(&d))->addWidget(b);
         return b;
     },
     "Pagina"},
    {"its tool tip",
     [](QDialog &d) {
         auto *b = box(&d);
         b->setToolTip(QStringLiteral("Ingrandimento"));
         (new QVBoxLayout(&d))->addWidget(b);
         return b;
     },
     "Ingrandimento"},
    {"the title of its group",
     [](QDialog &d) {
         // The title carries a space on each side, and the expected name "Intervallo" has neither.
         auto *group = new QGroupBox(QStringLiteral(" Intervallo "), &d);
         auto *b = box(group);
         (new QVBoxLayout(group))->addWidget(b);
         (new QVBoxLayout(&d))->addWidget(group);
         return b;
     },
     "Intervallo"},
    {"the window's title, when nothing else names it",
     [](QDialog &d) {
         d.setWindowTitle(QStringLiteral("Scelta intervallo"));
         auto *b = box(&d);
         (new QVBoxLayout(&d))->addWidget(b);
         return b;
     },
     "Scelta intervallo"},
    {"a word, when the window has no title either",
     [](QDialog &d) {
         // With no label, accessible name, tool tip, group or window title, the expected name is
         // the fixed word "Valore".
         auto *b = box(&d);
         (new QVBoxLayout(&d))->addWidget(b);
         return b;
     },
     "Valore"},
};

TEST(FieldCaption, ARefusalNamesTheLabelThePersonReadsBesideTheField)
{
    // Each case gets a new window and new scripted answers, so no message from one case is counted
    // in another.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScriptedUserInteraction answers;
        QDialog window;
        ui::NumberBox *field = c.build(window);
        // Refusals are routed to the scripted answers before any key is typed, so the refusal is
        // recorded and not shown.
        ui::ShowNumberRefusalsThrough(&window, &answers);
        showActive(window);
        field->setFocus();
        field->selectAll();
        typeText(field, QStringLiteral("12a"));
        // Return after "12a" makes the box take its text, which is then refused as not a number.
        pressKey(field, Qt::Key_Return);
        const QString said = QStringLiteral("«%1»: «12a» non è un numero valido.").arg(QString::fromUtf8(c.named));
        // The recorded texts are joined with '|', so a second message, or none at all, fails the
        // comparison instead of passing.
        EXPECT_EQ(answers.texts().join(u'|').toStdString(), said.toStdString());
    }
}

// A bound field with nothing beside it is named by its field's display label,
// never by the stored name.
TEST(FieldCaption, ABoundFieldIsNamedByItsDisplayLabelNeverByTheStoredName)
{
    FormData d;
    Table t{d.db};
    t.setTableName(QStringLiteral("clienti.DBF"));
    t.setIndexName(QStringLiteral("CODICE"));
    t.open();
    DataSource source{&t};
    QDialog window;
    window.setWindowTitle(QStringLiteral("Scheda cliente"));
    auto *edit = new ui::DBEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    edit->setDataSource(&source);
    edit->setDataField(QStringLiteral("FIDO"));
    // With no display label on FIDO and nothing beside the edit, the window title is expected
    // rather than the stored name "FIDO".
    EXPECT_EQ(ui::fieldCaption(edit), QStringLiteral("Scheda cliente"));
    // The display label is set after the edit is bound, and the next call must already return it.
    t.fieldByName(QStringLiteral("FIDO")).setDisplayLabel(QStringLiteral("Fido accordato"));
    EXPECT_EQ(ui::fieldCaption(edit), QStringLiteral("Fido accordato"));
}

TEST(FieldCaption, ACellIsNamedByItsColumnsTitle)
{
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("&Importo:"), QString()});
    // A header "&Importo:" loses its ampersand and its colon, as a label does.
    EXPECT_EQ(ui::fieldCaption(model, 0), QStringLiteral("Importo"));
    // The second column's header is empty, so its name is built from the column's 1-based number:
    // index 1 gives "Colonna 2".
    EXPECT_EQ(ui::fieldCaption(model, 1), QStringLiteral("Colonna 2"));
}

} // namespace
