/*
 * Tests the report template format. A layout written to text, read back and built into pages must
 * match the original, and the text is readable JSON with defaults left out. A saved file must load
 * again, and damaged input must raise TemplateError with a message naming the fault. fullLayout
 * extends the invoice layout with a group, a group header holding one item of each kind, and a
 * summary sum, so a round trip covers every property. sameModel compares the built pages rather
 * than the layouts themselves.
 */
#include "ReportFixtures.h"

#include "reports/ReportEngine.h"
#include "reports/ReportTemplate.h"

#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace reports;
using namespace reportfixtures;

namespace {

// Returns a 4x2 red PNG as bytes, so the picture item has real image data to store and compare.
QByteArray smallPng()
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A layout with one of everything a template holds.
ReportLayout fullLayout()
{
    ReportLayout layout = invoiceLayout();
    layout.page.landscape = false;
    layout.detailSource = QStringLiteral("Dettaglio");
    // Declares a group named G on the RIGA column. The header band below is tied to it through
    // that same name.
    layout.groups << GroupDef{QStringLiteral("G"), QStringLiteral("RIGA"), true, true};
    Band &gh = layout.ensureBand(BandType::GroupHeader, QStringLiteral("G"));
    gh.height = 7;
    ReportItem memo;
    memo.kind = ItemKind::Field;
    memo.name = QStringLiteral("Memo");
    memo.field = QStringLiteral("Dettaglio.DESCRIZION");
    memo.rect = {0, 0, 50, 5};
    // The memo sets non-default values for wrap, stretch, every font flag, alignment and both
    // colours. If write or read loses any one of them, the built pages change.
    memo.wrap = memo.stretch = true;
    memo.font = FontSpec{QStringLiteral("DejaVu Serif"), 8.5, true, true, true};
    memo.alignment = Qt::AlignHCenter | Qt::AlignTop;
    memo.color = QColor(QStringLiteral("#336699"));
    memo.background = QColor(QStringLiteral("#eeeeee"));
    gh.items << memo;
    ReportItem line{ItemKind::Line, QStringLiteral("Riga"), {0, 6, 190, 0}};
    line.lineWidth = 0.5;
    gh.items << line;
    ReportItem pic{ItemKind::Picture, QStringLiteral("Logo"), {150, 0, 20, 10}};
    pic.picture = smallPng();
    gh.items << pic;
    ReportItem date{ItemKind::SystemVar, QStringLiteral("Data"), {100, 0, 40, 5}, QStringLiteral("Stampato il ")};
    date.variable = SystemVar::Date;
    // A hidden item checks that a non-default visible flag survives, since default values are left
    // out of the text.
    date.visible = false;
    gh.items << date;
    layout.ensureBand(BandType::Summary).items << ReportItem{ItemKind::Sum, QStringLiteral("Somma"),
                                                             {0, 0, 40, 5}, {}, QStringLiteral("PREZZO2")};
    return layout;
}

// Compares two page models page by page and item by item, over the properties that reach the
// output. Page counts and item counts are checked first, because the loops index both models at
// the same positions.
bool sameModel(const PageModel &a, const PageModel &b)
{
    if (a.pageCount() != b.pageCount() || a.paperSize != b.paperSize)
        return false;
    for (int p = 0; p < a.pageCount(); ++p) {
        const auto &x = a.pages[p].items;
        const auto &y = b.pages[p].items;
        if (x.size() != y.size())
            return false;
        for (int i = 0; i < x.size(); ++i)
            if (x[i].kind != y[i].kind || x[i].rect != y[i].rect || x[i].text != y[i].text ||
                !(x[i].font == y[i].font) || x[i].alignment != y[i].alignment || x[i].color != y[i].color ||
                x[i].background != y[i].background || x[i].image != y[i].image || x[i].wrap != y[i].wrap)
                return false;
    }
    return true;
}

} // namespace

TEST(ReportTemplateTest, WrittenAndReadBackGivesTheSamePages)
{
    const ReportLayout layout = fullLayout();
    const QByteArray text = ReportTemplate::write(layout);
    const ReportLayout back = ReportTemplate::read(text);
    // Writing the read-back layout must give the same bytes, so nothing that write emits is lost
    // or reordered by read.
    EXPECT_EQ(ReportTemplate::write(back), text);

    // A fixed print time keeps any date the engine produces equal in both builds.
    const QDateTime at(QDate(2024, 3, 5), QTime(10, 0));
    ReportData d1, d2;
    // Each build gets separate but equal data, so neither build sees state left by the other. With
    // 25 lines the report runs past one page, so page breaks are compared too.
    invoiceData(d1, 25);
    invoiceData(d2, 25);
    const PageModel m1 = ReportEngine::build(layout, d1, {}, at);
    const PageModel m2 = ReportEngine::build(back, d2, {}, at);
    EXPECT_GT(m1.pageCount(), 1);
    EXPECT_TRUE(sameModel(m1, m2));
}

TEST(ReportTemplateTest, IsReadableTextThatSaysWhatItIs)
{
    const QByteArray text = ReportTemplate::write(invoiceLayout());
    // Starting with a brace and a newline means the JSON is indented across lines rather than
    // compact.
    EXPECT_TRUE(text.startsWith("{\n"));
    EXPECT_TRUE(text.contains("\"format\": \"tarvello-report\""));
    EXPECT_TRUE(text.contains("\"version\": 1"));
    EXPECT_TRUE(text.contains("\"field\": \"Dettaglio.PREZZO2\""));
    EXPECT_TRUE(text.contains("\"format\": \"#,0.00;-#,0.00\""));
    // Defaults are left out.
    EXPECT_FALSE(text.contains("\"visible\""));
}

TEST(ReportTemplateTest, SavedFileLoadsBack)
{
    testsupport::TempDir dir;
    const QString path = dir.path() + QStringLiteral("/Fattura.rtm");
    ReportTemplate::save(invoiceLayout(), path);
    EXPECT_EQ(ReportTemplate::write(ReportTemplate::load(path)), ReportTemplate::write(invoiceLayout()));
    // A missing file raises TemplateError rather than giving back an empty layout.
    EXPECT_THROW(ReportTemplate::load(dir.path() + QStringLiteral("/Manca.rtm")), TemplateError);
}

struct Damaged {
    const char *text;
    const char *messagePart;
};

// Each parameter holds damaged input and a phrase that the resulting error message must contain.
class DamagedTemplateTest : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedTemplateTest, GivesAClearError)
{
    // read must throw here; reaching FAIL means it accepted the damaged text.
    try {
        ReportTemplate::read(QByteArray(GetParam().text));
        FAIL() << "read " << GetParam().text;
    } catch (const TemplateError &e) {
        // Every message starts with the same prefix, and the specific reason follows it.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Modello di stampa non valido: "))) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().messagePart))) << e.what();
    }
}

// The cases, in order, cover these faults: empty and truncated JSON, a root that is not an object,
// a missing format, missing and newer versions, an unknown band type, a negative height, and a
// non-numeric coordinate. They continue with an unknown item kind, a group header for an undefined
// group, a repeated detail band, margins wider than the page, undecodable picture data and a zero
// font size.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedTemplateTest,
    ::testing::Values(
        Damaged{"", "illeggibile"}, Damaged{"{\"format\": \"tarvello-report\", \"version\": 1", "illeggibile"},
        Damaged{"[1,2]", "oggetto principale"}, Damaged{"{\"version\": 1}", "non è un modello"},
        Damaged{"{\"format\": \"tarvello-report\"}", "versione mancante"},
        Damaged{"{\"format\": \"tarvello-report\", \"version\": 9}", "più recente"},
        Damaged{"{\"format\": \"tarvello-report\", \"version\": 1, \"bands\": [{\"type\": \"wide\"}]}",
                "tipo di banda"},
        Damaged{"{\"format\": \"tarvello-report\", \"version\": 1, \"bands\": [{\"type\": \"detail\", "
                "\"height\": -4}]}",
                "fuori dai limiti"},
        Damaged{"{\"format\": \"tarvello-report\", \"version\": 1, \"bands\": [{\"type\": \"detail\", "
                "\"items\": [{\"kind\": \"field\", \"x\": \"dieci\"}]}]}",
                "fuori dai limiti"},
        Damaged{"{\"format\": \"tarvello-report\", \"version\": 1, \"bands\": [{\"type\": \"detail\", "
                "\"items\": [{\"kind\": \"blob\"}]}]}",
                "tipo di elemento"},
        Damaged{"{\"format\": \"tarvello-report\", \"version\": 1, \"bands\": [{\"type\": \"groupHeader\", "
                "\"group\": \"X\"}]}",
                "non definito"},
        Damaged{"{\"format\": \"tarvello-report\", \"version\": 1, \"bands\": [{\"type\": \"detail\"}, "
                "{\"type\": \"detail\"}]}",
                "ripetuta"},
        Damaged{"{\"format\": \"tarvello-report\", \"version\": 1, \"page\": {\"margins\": [200, 0, 200, 0]}}",
                "margini"},
        Damaged{"{\"format\": \"tarvello-report\", \"version\": 1, \"bands\": [{\"type\": \"detail\", "
                "\"items\": [{\"kind\": \"picture\", \"picture\": \"***\"}]}]}",
                "immagine"},
        Damaged{"{\"format\": \"tarvello-report\", \"version\": 1, \"bands\": [{\"type\": \"detail\", "
                "\"items\": [{\"kind\": \"label\", \"font\": {\"size\": 0}}]}]}",
                "fuori dai limiti"}));
