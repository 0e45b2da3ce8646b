/*
 * Fills a ReportLayout through chained calls. band() selects the band and group that later items
 * go into, and the font calls set the font copied into each later item. Because every item call
 * returns the builder, a following name() or wrap() changes the item just added, through last().
 */
#include "reports/ReportBuilder.h"

#include <stdexcept>

namespace reports {

ReportBuilder::ReportBuilder(const QString &name)
{
    m_layout.name = name;
}

ReportBuilder &ReportBuilder::page(const QSizeF &size, bool landscape, const QString &paper)
{
    m_layout.page.size = size;
    m_layout.page.landscape = landscape;
    // An empty paper name keeps the layout's existing paper.
    if (!paper.isEmpty())
        m_layout.page.paper = paper;
    return *this;
}

ReportBuilder &ReportBuilder::margins(double left, double top, double right, double bottom)
{
    m_layout.page.left = left;
    m_layout.page.top = top;
    m_layout.page.right = right;
    m_layout.page.bottom = bottom;
    return *this;
}

ReportBuilder &ReportBuilder::group(const QString &name, const QString &field, bool newPage, bool resetPageNumber)
{
    m_layout.groups << GroupDef{name, field, newPage, resetPageNumber};
    return *this;
}

ReportBuilder &ReportBuilder::detailSource(const QString &source)
{
    m_layout.detailSource = source;
    return *this;
}

ReportBuilder &ReportBuilder::band(BandType type, double height, const QString &group)
{
    // ensureBand finds or creates the band, so calling band() again with the same type and group
    // returns to it and overwrites its height.
    Band &b = m_layout.ensureBand(type, group);
    b.height = height;
    m_band = type;
    m_group = group;
    return *this;
}

ReportBuilder &ReportBuilder::font(const FontSpec &font)
{
    m_font = font;
    return *this;
}

// Only size and weight change; the family set earlier stays.
ReportBuilder &ReportBuilder::font(double size, bool bold)
{
    m_font.size = size;
    m_font.bold = bold;
    return *this;
}

ReportItem &ReportBuilder::add(ItemKind kind, const QRectF &rect, int alignment)
{
    // The band is ensured here too, so items added before any band() call go into a Detail band
    // with no group.
    Band &b = m_layout.ensureBand(m_band, m_group);
    ReportItem item;
    item.kind = kind;
    item.rect = rect;
    item.font = m_font;
    // Alignment 0 leaves the item's default; any other value without a vertical flag is centred
    // vertically, so AlignRight becomes AlignRight | AlignVCenter.
    if (alignment) {
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        item.alignment = alignment;
    }
    b.items << item;
    // The reference points into the band's item list and is used at once, before another item is
    // appended.
    return b.items.last();
}

ReportBuilder &ReportBuilder::label(const QString &text, const QRectF &rect, int alignment)
{
    add(ItemKind::Label, rect, alignment).text = text;
    return *this;
}

ReportBuilder &ReportBuilder::field(const QString &field, const QRectF &rect, const QString &format, int alignment)
{
    ReportItem &i = add(ItemKind::Field, rect, alignment);
    i.field = field;
    i.format = format;
    // The name is the part after the last dot, so "DOC.QTA" gives "QTA"; with no dot lastIndexOf
    // gives -1 and the whole name is kept.
    i.name = field.mid(field.lastIndexOf(u'.') + 1);
    return *this;
}

ReportBuilder &ReportBuilder::sum(const QString &field, const QRectF &rect, const QString &format, int alignment)
{
    ReportItem &i = add(ItemKind::Sum, rect, alignment);
    i.field = field;
    i.format = format;
    // A sum of "DOC.QTA" is named "SommaQTA".
    i.name = QStringLiteral("Somma") + field.mid(field.lastIndexOf(u'.') + 1);
    return *this;
}

ReportBuilder &ReportBuilder::system(SystemVar variable, const QRectF &rect, int alignment, const QString &prefix)
{
    ReportItem &i = add(ItemKind::SystemVar, rect, alignment);
    i.variable = variable;
    // For a system variable, the text holds the prefix drawn before its value.
    i.text = prefix;
    return *this;
}

ReportBuilder &ReportBuilder::line(const QRectF &rect, double width)
{
    add(ItemKind::Line, rect, 0).lineWidth = width;
    return *this;
}

ReportBuilder &ReportBuilder::frame(const QRectF &rect, double width, const QColor &fill)
{
    ReportItem &i = add(ItemKind::Rect, rect, 0);
    i.lineWidth = width;
    i.background = fill;
    return *this;
}

ReportBuilder &ReportBuilder::picture(const QByteArray &png, const QRectF &rect)
{
    add(ItemKind::Picture, rect, 0).picture = png;
    return *this;
}

ReportItem &ReportBuilder::last()
{
    Band &b = m_layout.ensureBand(m_band, m_group);
    // Throws rather than returning an item from some other band.
    if (b.items.isEmpty())
        throw std::logic_error("ReportBuilder::last without items");
    return b.items.last();
}

ReportBuilder &ReportBuilder::name(const QString &name)
{
    last().name = name;
    return *this;
}

ReportBuilder &ReportBuilder::wrap(bool stretch)
{
    last().wrap = true;
    last().stretch = stretch;
    return *this;
}

} // namespace reports
