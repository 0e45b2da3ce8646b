/*
 * Saves report layouts as indented JSON and reads them back with a check on every value. Writing
 * builds QJsonObjects, in which items leave out values equal to their defaults. writeJson then
 * prints them in a fixed key order, so saved files keep a stable layout. Reading parses the bytes
 * and checks the format name and version, then reads the page, the groups and the bands in that
 * order, since the band checks look up the groups and bands already read. Any bad value throws
 * TemplateError through fail, naming the place of the error. load and save add the file access,
 * and save goes through a save file.
 */
#include "reports/ReportTemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace reports {

namespace {

// Limits on what a template may hold, checked while reading so that an oversized file fails with a
// message instead of being built. MaxLength bounds every length in millimetres.
constexpr qsizetype MaxTemplateSize = 64 * 1024 * 1024;
constexpr int MaxBands = 200;
constexpr int MaxItems = 10000;
constexpr int MaxGroups = 50;
constexpr double MaxLength = 5000; // mm

// Every read error goes through here and gets the common prefix added to its message.
[[noreturn]] void fail(const QString &what)
{
    throw TemplateError(QStringLiteral("Modello di stampa non valido: %1.").arg(what));
}

QString alignName(int alignment)
{
    // Right is checked before centre. Anything else, including no horizontal flag at all, is
    // written as left.
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

QString valignName(int alignment)
{
    // Only top and bottom are named; any other value, AlignVCenter or none, is written as centre.
    if (alignment & Qt::AlignTop)
        return QStringLiteral("top");
    if (alignment & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("center");
}

QJsonObject fontObject(const FontSpec &f)
{
    QJsonObject o;
    o[QStringLiteral("family")] = f.family;
    // Family and size are always written. The style flags are written only when set, since
    // readFont takes a missing flag as false.
    o[QStringLiteral("size")] = f.size;
    if (f.bold)
        o[QStringLiteral("bold")] = true;
    if (f.italic)
        o[QStringLiteral("italic")] = true;
    if (f.underline)
        o[QStringLiteral("underline")] = true;
    return o;
}

QJsonObject itemObject(const ReportItem &i)
{
    // A default item: only the values that differ from it are written. Keys left out are read back
    // with readItem's fallbacks, so those fallbacks must match these defaults for a saved item to
    // load unchanged.
    const ReportItem d;
    QJsonObject o;
    o[QStringLiteral("kind")] = itemKindName(i.kind);
    if (!i.name.isEmpty())
        o[QStringLiteral("name")] = i.name;
    o[QStringLiteral("x")] = i.rect.x();
    o[QStringLiteral("y")] = i.rect.y();
    o[QStringLiteral("width")] = i.rect.width();
    o[QStringLiteral("height")] = i.rect.height();
    if (!i.text.isEmpty())
        o[QStringLiteral("text")] = i.text;
    if (!i.field.isEmpty())
        o[QStringLiteral("field")] = i.field;
    if (!i.format.isEmpty())
        o[QStringLiteral("format")] = i.format;
    if (i.kind == ItemKind::SystemVar)
        o[QStringLiteral("variable")] = systemVarName(i.variable);
    if (i.isText()) {
        if (!(i.font == d.font))
            o[QStringLiteral("font")] = fontObject(i.font);
        // Left and centre are readItem's fallbacks for align and valign, so they are not written.
        if (alignName(i.alignment) != QLatin1String("left"))
            o[QStringLiteral("align")] = alignName(i.alignment);
        if (valignName(i.alignment) != QLatin1String("center"))
            o[QStringLiteral("valign")] = valignName(i.alignment);
        if (i.wrap)
            o[QStringLiteral("wrap")] = true;
        if (i.stretch)
            o[QStringLiteral("stretch")] = true;
    }
    if (i.color != d.color)
        o[QStringLiteral("color")] = i.color.name();
    if (i.background.isValid())
        o[QStringLiteral("background")] = i.background.name();
    // Line width is written only for lines and rectangles, the kinds that draw with it.
    if ((i.kind == ItemKind::Line || i.kind == ItemKind::Rect) && i.lineWidth != d.lineWidth)
        o[QStringLiteral("lineWidth")] = i.lineWidth;
    if (!i.visible)
        o[QStringLiteral("visible")] = false;
    // The picture's bytes are stored as Base64 text, which readItem decodes.
    if (!i.picture.isEmpty())
        o[QStringLiteral("picture")] = QString::fromLatin1(i.picture.toBase64());
    return o;
}

// --- reading -------------------------------------------------------------------

QJsonObject objectAt(const QJsonValue &v, const QString &where)
{
    // where names the place for the error message.
    if (!v.isObject())
        fail(QStringLiteral("%1 non è un oggetto").arg(where));
    return v.toObject();
}

// A missing key gives the fallback without a range check. A present value must be a finite number
// within [min, max], otherwise reading fails. A width written as the string "12" fails rather than
// being converted.
double number(const QJsonObject &o, const char *key, double fallback, double min, double max,
              const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < min || v.toDouble() > max)
        fail(QStringLiteral("%1: \"%2\" fuori dai limiti").arg(where, QLatin1String(key)));
    return v.toDouble();
}

bool boolean(const QJsonObject &o, const char *key, bool fallback, const QString &where)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    // Only JSON true and false are accepted; 0 and 1 fail.
    if (!v.isBool())
        fail(QStringLiteral("%1: \"%2\" non è vero o falso").arg(where, QLatin1String(key)));
    return v.toBool();
}

QString text(const QJsonObject &o, const char *key, const QString &where, const QString &fallback = {})
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isString())
        fail(QStringLiteral("%1: \"%2\" non è un testo").arg(where, QLatin1String(key)));
    return v.toString();
}

QColor color(const QJsonObject &o, const char *key, const QColor &fallback, const QString &where)
{
    const QString t = text(o, key, where);
    // A missing or empty colour gives the fallback. Any text that QColor::fromString accepts, such
    // as #ff0000 or a colour name, is taken.
    if (t.isEmpty())
        return fallback;
    const QColor c = QColor::fromString(t);
    if (!c.isValid())
        fail(QStringLiteral("%1: colore \"%2\" non valido").arg(where, t));
    return c;
}

FontSpec readFont(const QJsonValue &v, const QString &where)
{
    FontSpec f;
    // Without a font object the item keeps the default font. Within one, a missing family or size
    // keeps FontSpec's default, and missing flags are false.
    if (v.isUndefined())
        return f;
    const QJsonObject o = objectAt(v, where + QStringLiteral(" (carattere)"));
    f.family = text(o, "family", where, f.family);
    f.size = number(o, "size", f.size, 1, 500, where);
    f.bold = boolean(o, "bold", false, where);
    f.italic = boolean(o, "italic", false, where);
    f.underline = boolean(o, "underline", false, where);
    return f;
}

ReportItem readItem(const QJsonValue &v, const QString &where)
{
    const QJsonObject o = objectAt(v, where);
    ReportItem i;
    const QString kind = text(o, "kind", where);
    // The kind decides what else is read, so an unknown or missing name fails here.
    if (!itemKindFromName(kind, &i.kind))
        fail(QStringLiteral("%1: tipo di elemento \"%2\" sconosciuto").arg(where, kind));
    i.name = text(o, "name", where);
    // Positions may be negative, down to -MaxLength; width and height start at 0.
    const double x = number(o, "x", 0, -MaxLength, MaxLength, where);
    const double y = number(o, "y", 0, -MaxLength, MaxLength, where);
    const double w = number(o, "width", 0, 0, MaxLength, where);
    const double h = number(o, "height", 0, 0, MaxLength, where);
    i.rect = QRectF(x, y, w, h);
    i.text = text(o, "text", where);
    i.field = text(o, "field", where);
    i.format = text(o, "format", where);
    if (i.kind == ItemKind::SystemVar) {
        // Only system variables carry a variable, and it defaults to pageNumber.
        const QString var = text(o, "variable", where, QStringLiteral("pageNumber"));
        if (!systemVarFromName(var, &i.variable))
            fail(QStringLiteral("%1: variabile \"%2\" sconosciuta").arg(where, var));
    }
    i.font = readFont(o.value(QLatin1String("font")), where);
    // The horizontal and vertical names are combined into one Qt alignment; right and top give
    // AlignRight | AlignTop.
    int align = 0;
    const QString h1 = text(o, "align", where, QStringLiteral("left"));
    if (h1 == QLatin1String("left")) align |= Qt::AlignLeft;
    else if (h1 == QLatin1String("center")) align |= Qt::AlignHCenter;
    else if (h1 == QLatin1String("right")) align |= Qt::AlignRight;
    else fail(QStringLiteral("%1: allineamento \"%2\" sconosciuto").arg(where, h1));
    const QString v1 = text(o, "valign", where, QStringLiteral("center"));
    if (v1 == QLatin1String("top")) align |= Qt::AlignTop;
    else if (v1 == QLatin1String("center")) align |= Qt::AlignVCenter;
    else if (v1 == QLatin1String("bottom")) align |= Qt::AlignBottom;
    else fail(QStringLiteral("%1: allineamento \"%2\" sconosciuto").arg(where, v1));
    i.alignment = align;
    i.wrap = boolean(o, "wrap", false, where);
    i.stretch = boolean(o, "stretch", false, where);
    i.color = color(o, "color", Qt::black, where);
    i.background = color(o, "background", QColor(), where);
    // Defaults to 0.2 mm when absent; widths from 0 to 50 are accepted.
    i.lineWidth = number(o, "lineWidth", 0.2, 0, 50, where);
    i.visible = boolean(o, "visible", true, where);
    const QString pic = text(o, "picture", where);
    if (!pic.isEmpty()) {
        // Any character outside Base64 aborts decoding, and the item then fails instead of loading
        // a damaged picture.
        const auto decoded = QByteArray::fromBase64Encoding(pic.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(QStringLiteral("%1: immagine non leggibile").arg(where));
        i.picture = *decoded;
    }
    return i;
}

// --- writing in a fixed key order ------------------------------------------------

// Keys in the order a reader expects them: what a thing is first, then where
// it is, then how it looks.
int keyRank(const QString &key)
{
    // Keys not in this list rank after all of it, and items and bands rank 100 places later still,
    // so in every object the long arrays come last. With the list's 22 entries, color ranks 22 and
    // items ranks 122.
    static const QStringList order{
        QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("type"), QStringLiteral("kind"),
        QStringLiteral("name"), QStringLiteral("group"), QStringLiteral("field"), QStringLiteral("variable"),
        QStringLiteral("text"), QStringLiteral("format"), QStringLiteral("x"), QStringLiteral("y"),
        QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("paper"), QStringLiteral("landscape"),
        QStringLiteral("margins"), QStringLiteral("page"), QStringLiteral("detailSource"), QStringLiteral("groups"),
        QStringLiteral("family"), QStringLiteral("size")};
    const int i = int(order.indexOf(key));
    return i < 0 ? int(order.size()) + (key == QLatin1String("items") || key == QLatin1String("bands") ? 100 : 0) : i;
}

void writeJson(QByteArray &out, const QJsonValue &v, int indent)
{
    // pad indents the closing bracket at the current level and inner indents the members one level
    // deeper, at four spaces per level.
    const QByteArray pad(indent * 4, ' ');
    const QByteArray inner((indent + 1) * 4, ' ');
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        QStringList keys = o.keys();
        // Equal ranks fall back to alphabetical order, so unknown keys are sorted by name.
        std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
            const int ra = keyRank(a), rb = keyRank(b);
            return ra != rb ? ra < rb : a < b;
        });
        if (keys.isEmpty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        for (int i = 0; i < keys.size(); ++i) {
            out += inner;
            // Encoding the key as a one-element compact array and dropping the brackets gives it
            // JSON quoting and escaping: ["x"] becomes "x".
            out += QJsonDocument(QJsonArray{keys[i]}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
            out += ": ";
            writeJson(out, o.value(keys[i]), indent + 1);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        out += pad + "}";
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        // Arrays holding no objects or arrays are written on one line, such as the margins as [10,
        // 10, 10, 10]. Other arrays get one element per line.
        bool simple = true;
        for (const QJsonValue &e : a)
            simple = simple && !e.isObject() && !e.isArray();
        if (a.isEmpty()) {
            out += "[]";
        } else if (simple) {
            out += '[';
            for (int i = 0; i < a.size(); ++i) {
                if (i > 0)
                    out += ", ";
                out += QJsonDocument(QJsonArray{a[i]}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
            }
            out += ']';
        } else {
            out += "[\n";
            for (int i = 0; i < a.size(); ++i) {
                out += inner;
                writeJson(out, a[i], indent + 1);
                out += i + 1 < a.size() ? ",\n" : "\n";
            }
            out += pad + "]";
        }
    } else {
        // Numbers, strings, booleans and null take the same route through a one-element array,
        // which gives them JSON's own number formatting and escaping.
        out += QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
}

} // namespace

QByteArray ReportTemplate::write(const ReportLayout &layout)
{
    QJsonObject root;
    root[QStringLiteral("format")] = QString::fromLatin1(FormatName);
    root[QStringLiteral("version")] = Version;
    root[QStringLiteral("name")] = layout.name;
    QJsonObject page;
    page[QStringLiteral("paper")] = layout.page.paper;
    page[QStringLiteral("width")] = layout.page.size.width();
    page[QStringLiteral("height")] = layout.page.size.height();
    page[QStringLiteral("landscape")] = layout.page.landscape;
    // Left, top, right, bottom: the order read() expects.
    page[QStringLiteral("margins")] =
        QJsonArray{layout.page.left, layout.page.top, layout.page.right, layout.page.bottom};
    root[QStringLiteral("page")] = page;
    // detailSource and groups are written only when set; bands are always written, even when
    // empty.
    if (!layout.detailSource.isEmpty())
        root[QStringLiteral("detailSource")] = layout.detailSource;
    QJsonArray groups;
    for (const GroupDef &g : layout.groups) {
        QJsonObject o;
        o[QStringLiteral("name")] = g.name;
        o[QStringLiteral("field")] = g.field;
        if (g.newPage)
            o[QStringLiteral("newPage")] = true;
        if (g.resetPageNumber)
            o[QStringLiteral("resetPageNumber")] = true;
        groups << o;
    }
    if (!groups.isEmpty())
        root[QStringLiteral("groups")] = groups;
    QJsonArray bands;
    for (const Band &b : layout.bands) {
        QJsonObject o;
        o[QStringLiteral("type")] = bandTypeName(b.type);
        if (!b.group.isEmpty())
            o[QStringLiteral("group")] = b.group;
        o[QStringLiteral("height")] = b.height;
        if (!b.visible)
            o[QStringLiteral("visible")] = false;
        QJsonArray items;
        for (const ReportItem &i : b.items)
            items << itemObject(i);
        o[QStringLiteral("items")] = items;
        bands << o;
    }
    root[QStringLiteral("bands")] = bands;
    QByteArray out;
    writeJson(out, root, 0);
    // The output ends with a newline.
    return out + '\n';
}

ReportLayout ReportTemplate::read(const QByteArray &bytes)
{
    // The size is checked before parsing, so a huge input is rejected without building a JSON
    // tree.
    if (bytes.size() > MaxTemplateSize)
        fail(QStringLiteral("file troppo grande"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // The message carries the byte offset where parsing stopped.
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("testo illeggibile alla posizione %1 (%2)").arg(error.offset).arg(error.errorString()));
    if (!doc.isObject())
        fail(QStringLiteral("manca l'oggetto principale"));
    const QJsonObject root = doc.object();
    const QString where = QStringLiteral("modello");
    // A missing format reads as empty text and fails the same check as a wrong one.
    if (text(root, "format", where) != QLatin1String(FormatName))
        fail(QStringLiteral("non è un modello di stampa di Tarvello"));
    const QJsonValue version = root.value(QLatin1String("version"));
    // The version must be a whole number of at least 1. A version of 2.5, 0 or none fails.
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != std::floor(version.toDouble()))
        fail(QStringLiteral("versione mancante"));
    // Files from a newer version are refused; older ones are read with the same rules.
    if (version.toDouble() > Version)
        fail(QStringLiteral("versione %1 più recente di quella del programma (%2)")
                 .arg(version.toDouble()).arg(Version));

    ReportLayout layout;
    layout.name = text(root, "name", where);
    layout.detailSource = text(root, "detailSource", where);
    const QJsonValue pageValue = root.value(QLatin1String("page"));
    // Without a page object the layout keeps its default page.
    if (!pageValue.isUndefined()) {
        const QJsonObject p = objectAt(pageValue, QStringLiteral("pagina"));
        const QString pw = QStringLiteral("pagina");
        layout.page.paper = text(p, "paper", pw, layout.page.paper);
        // A width or height missing from a page object gives 210 × 297; each must lie from 10 to
        // MaxLength.
        layout.page.size = QSizeF(number(p, "width", 210, 10, MaxLength, pw), number(p, "height", 297, 10, MaxLength, pw));
        layout.page.landscape = boolean(p, "landscape", false, pw);
        const QJsonValue m = p.value(QLatin1String("margins"));
        if (!m.isUndefined()) {
            const QJsonArray a = m.toArray();
            // Exactly four numbers, in the order write() uses: left, top, right, bottom.
            if (!m.isArray() || a.size() != 4)
                fail(QStringLiteral("pagina: i margini devono essere quattro"));
            double v[4];
            for (int k = 0; k < 4; ++k) {
                if (!a[k].isDouble() || !std::isfinite(a[k].toDouble()) || a[k].toDouble() < 0 ||
                    a[k].toDouble() > MaxLength)
                    fail(QStringLiteral("pagina: margine fuori dai limiti"));
                v[k] = a[k].toDouble();
            }
            layout.page.left = v[0];
            layout.page.top = v[1];
            layout.page.right = v[2];
            layout.page.bottom = v[3];
        }
        // Checked with the margins in force, whether read or default. A 210 mm wide page with left
        // and right margins of 105 each leaves no room and fails.
        if (layout.page.left + layout.page.right >= layout.page.size.width() ||
            layout.page.top + layout.page.bottom >= layout.page.size.height())
            fail(QStringLiteral("pagina: i margini non lasciano spazio"));
    }
    const QJsonValue groupsValue = root.value(QLatin1String("groups"));
    if (!groupsValue.isUndefined()) {
        // There may be at most MaxGroups groups.
        if (!groupsValue.isArray() || groupsValue.toArray().size() > MaxGroups)
            fail(QStringLiteral("gruppi non validi"));
        for (const QJsonValue &gv : groupsValue.toArray()) {
            const QString gw = QStringLiteral("gruppo");
            const QJsonObject o = objectAt(gv, gw);
            GroupDef g;
            g.name = text(o, "name", gw);
            g.field = text(o, "field", gw);
            if (g.name.isEmpty())
                fail(QStringLiteral("gruppo senza nome"));
            // Names must be unique. The lookup sees only the groups read so far, which is enough
            // to catch any repeat.
            if (layout.groupDef(g.name))
                fail(QStringLiteral("gruppo \"%1\" ripetuto").arg(g.name));
            g.newPage = boolean(o, "newPage", false, gw);
            g.resetPageNumber = boolean(o, "resetPageNumber", false, gw);
            layout.groups << g;
        }
    }
    const QJsonValue bandsValue = root.value(QLatin1String("bands"));
    // A missing bands key gives no bands; anything other than an array fails.
    if (!bandsValue.isUndefined() && !bandsValue.isArray())
        fail(QStringLiteral("bande non valide"));
    const QJsonArray bands = bandsValue.toArray();
    if (bands.size() > MaxBands)
        fail(QStringLiteral("troppe bande"));
    int itemCount = 0;
    for (int n = 0; n < bands.size(); ++n) {
        const QString bw = QStringLiteral("banda %1").arg(n + 1);
        const QJsonObject o = objectAt(bands[n], bw);
        Band b;
        const QString type = text(o, "type", bw);
        if (!bandTypeFromName(type, &b.type))
            fail(QStringLiteral("%1: tipo di banda \"%2\" sconosciuto").arg(bw, type));
        b.group = text(o, "group", bw);
        // Group headers and footers must name a defined group. Groups are read before bands, so
        // their order in the file does not matter. Other band types drop any group given.
        if (b.type == BandType::GroupHeader || b.type == BandType::GroupFooter) {
            if (!layout.groupDef(b.group))
                fail(QStringLiteral("%1: gruppo \"%2\" non definito").arg(bw, b.group));
        } else {
            b.group.clear();
        }
        // Each combination of band type and group may appear at most once, checked against the
        // bands already read.
        if (layout.band(b.type, b.group))
            fail(QStringLiteral("%1: banda \"%2\" ripetuta").arg(bw, type));
        b.height = number(o, "height", 10, 0, MaxLength, bw);
        b.visible = boolean(o, "visible", true, bw);
        const QJsonValue items = o.value(QLatin1String("items"));
        if (!items.isUndefined() && !items.isArray())
            fail(QStringLiteral("%1: elementi non validi").arg(bw));
        const QJsonArray list = items.toArray();
        // The item total runs across all bands and is checked before this band's items are read.
        itemCount += int(list.size());
        if (itemCount > MaxItems)
            fail(QStringLiteral("troppi elementi"));
        for (int k = 0; k < list.size(); ++k)
            b.items << readItem(list[k], QStringLiteral("%1, elemento %2").arg(bw).arg(k + 1));
        layout.bands << b;
    }
    return layout;
}

ReportLayout ReportTemplate::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("Impossibile leggere il modello di stampa %1.").arg(path));
    // Checked before readAll, so an oversized file is not loaded into memory.
    if (f.size() > MaxTemplateSize)
        fail(QStringLiteral("file troppo grande"));
    return read(f.readAll());
}

void ReportTemplate::save(const ReportLayout &layout, const QString &path)
{
    QSaveFile f(path);
    // QSaveFile writes beside the target and replaces it only on commit, so a failed save leaves
    // the old template in place. Failures to open, write or commit all give the same error.
    if (!f.open(QIODevice::WriteOnly) || f.write(write(layout)) < 0 || !f.commit())
        throw TemplateError(QStringLiteral("Impossibile salvare il modello di stampa %1.").arg(path));
}

} // namespace reports
