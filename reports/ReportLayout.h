#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace reports {

// A report layout: the page, the bands and their items, the groups. Lengths
// are millimetres; an item's rectangle is relative to its band's top left
// corner, which sits at the page's left margin. The layout is plain data:
// templates (.rtm files) read and write it, ReportBuilder makes it in code,
// the designer edits it, and ReportEngine turns it and the data into pages.

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

enum class ItemKind {
    Label,     // a fixed text
    Field,     // the value of a data field, formatted
    SystemVar, // page number, page count, "Pagina n di m", date of printing
    Sum,       // the sum of a field over the group, the page or the report
    Line,      // a line across the item's rectangle (horizontal when it is flat)
    Rect,      // a frame, optionally filled
    Picture,   // an image stored in the layout (PNG) or read from a field
};

// What a system variable shows.
enum class SystemVar { PageNumber, PageCount, PageNofM, Date, DateTime };

struct ReportItem {
    ItemKind kind = ItemKind::Label;
    QString name;      // free name, for hooks and the designer
    QRectF rect;       // mm, relative to the band
    QString text;      // Label: the text; Field/Sum/SystemVar: a text put in front of the value
    QString field;     // Field, Sum, Picture: "Source.FIELD" or a bare field name
    QString format;    // display format ("#,0.00;-#,0.00", "dd/mm/yyyy"); empty: the field's own
    SystemVar variable = SystemVar::PageNumber;
    FontSpec font;
    int alignment = 0x0001 | 0x0080; // Qt::AlignLeft | Qt::AlignVCenter
    QColor color = Qt::black;        // text and line colour
    QColor background;               // invalid: transparent
    double lineWidth = 0.2;          // mm, lines and frames
    bool wrap = false;               // word-wrap the text inside the rectangle
    bool stretch = false;            // the band grows to the wrapped text's height
    bool visible = true;
    QByteArray picture;              // Picture: PNG or JPEG bytes

    bool isText() const { return kind == ItemKind::Label || kind == ItemKind::Field ||
                                 kind == ItemKind::SystemVar || kind == ItemKind::Sum; }
    // A text whose value comes from the data (what the data hooks usually hide).
    bool isDataBound() const { return kind == ItemKind::Field || kind == ItemKind::Sum; }
};

enum class BandType { Title, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, Summary };

struct Band {
    BandType type = BandType::Detail;
    double height = 10; // mm; stretching items may make a printed band taller
    QString group;      // GroupHeader/GroupFooter: the name of its group
    bool visible = true;
    QList<ReportItem> items;
};

// A group: a header band before and a footer band after each run of detail
// rows with the same value of `field`.
struct GroupDef {
    QString name;
    QString field;
    bool newPage = false;         // every group after the first starts on a new page
    bool resetPageNumber = false; // page numbers restart at 1 with every group
};

struct PageSetup {
    QString paper = QStringLiteral("A4");
    QSizeF size{210, 297}; // mm, as printed (landscape: wider than tall)
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10; // margins, mm

    double bodyWidth() const { return size.width() - left - right; }
};

struct ReportLayout {
    QString name;       // the report's title
    PageSetup page;
    QList<GroupDef> groups; // outermost first
    QList<Band> bands;      // any order; one band per type (per group for group bands)
    // The data source whose rows drive the detail band; empty: the data's own.
    QString detailSource;

    Band *band(BandType type, const QString &group = {});
    const Band *band(BandType type, const QString &group = {}) const;
    // The band of that type, added when missing (in band order).
    Band &ensureBand(BandType type, const QString &group = {});
    const GroupDef *groupDef(const QString &name) const;
    // The height of every band that prints on each page (page header and footer).
    double fixedHeight() const;
};

QString bandTypeName(BandType type);       // "title", "pageHeader", ...
bool bandTypeFromName(const QString &name, BandType *type);
QString itemKindName(ItemKind kind);       // "label", "field", ...
bool itemKindFromName(const QString &name, ItemKind *kind);
QString systemVarName(SystemVar var);      // "pageNumber", ...
bool systemVarFromName(const QString &name, SystemVar *var);
// The caption shown for a band type in the designer ("Intestazione pagina").
QString bandTypeCaption(BandType type);

} // namespace reports
