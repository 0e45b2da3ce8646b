/*
 * Gives ReportLayout its band lookup and band ordering. It also translates band types, item kinds
 * and system variables to and from the names that templates store and the captions the designer
 * shows. Each translation scans one constant table in both directions. An enum value without a row
 * there gets an empty name and cannot be read back. ensureBand relies on bandRank to keep the band
 * list in band order.
 */
#include "reports/ReportLayout.h"

#include <array>
#include <utility>

namespace reports {

namespace {

// Names as templates write them, and captions as the designer shows them.
struct BandName {
    BandType type;
    const char *name;
    const char *caption;
};
constexpr std::array<BandName, 7> BandNames{{
    {BandType::Title, "title", "Titolo"},
    {BandType::PageHeader, "pageHeader", "Intestazione pagina"},
    {BandType::GroupHeader, "groupHeader", "Intestazione gruppo"},
    {BandType::Detail, "detail", "Dettaglio"},
    {BandType::GroupFooter, "groupFooter", "Piede gruppo"},
    {BandType::PageFooter, "pageFooter", "Piede pagina"},
    {BandType::Summary, "summary", "Riepilogo"},
}};

// The FromName functions below match these names exactly, including case.
constexpr std::array<std::pair<ItemKind, const char *>, 7> KindNames{{
    {ItemKind::Label, "label"},
    {ItemKind::Field, "field"},
    {ItemKind::SystemVar, "system"},
    {ItemKind::Sum, "sum"},
    {ItemKind::Line, "line"},
    {ItemKind::Rect, "rect"},
    {ItemKind::Picture, "picture"},
}};

constexpr std::array<std::pair<SystemVar, const char *>, 5> VarNames{{
    {SystemVar::PageNumber, "pageNumber"},
    {SystemVar::PageCount, "pageCount"},
    {SystemVar::PageNofM, "pageNofM"},
    {SystemVar::Date, "date"},
    {SystemVar::DateTime, "dateTime"},
}};

// The place of a band type in a layout's band list.
int bandRank(BandType type)
{
    // The page header ranks before the title, and the summary before the page footer. A list built
    // by ensureBand therefore reads: page header, title, group headers, detail, group footers,
    // summary, page footer.
    switch (type) {
    case BandType::Title: return 1;
    case BandType::PageHeader: return 0;
    case BandType::GroupHeader: return 2;
    case BandType::Detail: return 3;
    case BandType::GroupFooter: return 4;
    case BandType::Summary: return 5;
    case BandType::PageFooter: return 6;
    }
    // Only for a value outside the enum; such a band would sort last.
    return 7;
}

bool isGroupBand(BandType type)
{
    return type == BandType::GroupHeader || type == BandType::GroupFooter;
}

} // namespace

Band *ReportLayout::band(BandType type, const QString &group)
{
    // For types other than group bands the group argument is ignored, and the first band of that
    // type is returned. Group names compare case-insensitively, so "Cliente" finds a band of group
    // "cliente".
    for (Band &b : bands)
        if (b.type == type && (!isGroupBand(type) || b.group.compare(group, Qt::CaseInsensitive) == 0))
            return &b;
    return nullptr;
}

const Band *ReportLayout::band(BandType type, const QString &group) const
{
    // The non-const overload only searches, so casting away const to share it changes nothing.
    return const_cast<ReportLayout *>(this)->band(type, group);
}

Band &ReportLayout::ensureBand(BandType type, const QString &group)
{
    if (Band *b = band(type, group))
        return *b;
    Band b;
    b.type = type;
    // Only group bands keep a group name.
    b.group = isGroupBand(type) ? group : QString();
    int at = 0;
    // Skips every band of lower or equal rank. Adding a group footer to PageHeader, Detail,
    // PageFooter stops at index 2, and a second group header goes after the first one.
    while (at < bands.size() && bandRank(bands[at].type) <= bandRank(type))
        ++at;
    bands.insert(at, b);
    // The reference points into the list, and a later insert into bands may invalidate it.
    return bands[at];
}

const GroupDef *ReportLayout::groupDef(const QString &name) const
{
    for (const GroupDef &g : groups)
        if (g.name.compare(name, Qt::CaseInsensitive) == 0)
            return &g;
    return nullptr;
}

double ReportLayout::fixedHeight() const
{
    double h = 0;
    for (const Band &b : bands)
        if (b.visible && (b.type == BandType::PageHeader || b.type == BandType::PageFooter))
            h += b.height;
    return h;
}

QString bandTypeName(BandType type)
{
    for (const BandName &b : BandNames)
        if (b.type == type)
            return QString::fromLatin1(b.name);
    return {};
}

bool bandTypeFromName(const QString &name, BandType *type)
{
    for (const BandName &b : BandNames)
        if (name == QLatin1String(b.name)) {
            *type = b.type;
            return true;
        }
    return false;
}

QString bandTypeCaption(BandType type)
{
    for (const BandName &b : BandNames)
        if (b.type == type)
            return QString::fromUtf8(b.caption);
    return {};
}

QString itemKindName(ItemKind kind)
{
    for (const auto &[k, n] : KindNames)
        if (k == kind)
            return QString::fromLatin1(n);
    return {};
}

bool itemKindFromName(const QString &name, ItemKind *kind)
{
    for (const auto &[k, n] : KindNames)
        if (name == QLatin1String(n)) {
            *kind = k;
            return true;
        }
    return false;
}

QString systemVarName(SystemVar var)
{
    for (const auto &[v, n] : VarNames)
        if (v == var)
            return QString::fromLatin1(n);
    return {};
}

bool systemVarFromName(const QString &name, SystemVar *var)
{
    for (const auto &[v, n] : VarNames)
        if (name == QLatin1String(n)) {
            *var = v;
            return true;
        }
    return false;
}

} // namespace reports
