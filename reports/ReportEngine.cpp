/*
 * Turns a layout and its data into a page model of placed items. ReportEngine::build runs
 * ReportRun once, or twice when hooks are set or page counts are printed: the first pass emits
 * empty pages only to count them per numbering run, and the second pass receives those counts. A
 * run walks the detail source row by row, printing group footers and headers when a group key
 * changes, then the detail band, then adding the row to the sums and copying it into a snapshot;
 * the summary and the last page footer follow. printBand opens a new page when a band does not
 * fit, placeItems turns each visible item into a PageItem, and BandInstance lets hooks read and
 * change a band before it is placed.
 */
#include "reports/ReportEngine.h"

#include "reports/ReportPainter.h"
#include "reports/ValueFormat.h"

#include <QHash>

#include <cmath>

namespace reports {

// Compares names with case, and returns a pointer into this instance's copy of the items, so a
// hook's change affects this printing only.
ReportItem *BandInstance::item(const QString &name)
{
    for (ReportItem &i : m_items)
        if (i.name == name)
            return &i;
    return nullptr;
}

namespace {

// The bare field name of a reference ("Dettaglio.PREZZO1" -> "PREZZO1").
QString bareField(const QString &field)
{
    // The last dot counts: "A.B.C" gives "C"; a name without a dot is returned whole.
    const int dot = field.lastIndexOf(u'.');
    return dot < 0 ? field : field.mid(dot + 1);
}

} // namespace

QList<ReportItem *> BandInstance::itemsBoundTo(const QString &field)
{
    QList<ReportItem *> out;
    // A qualified name must match the item's whole reference; a bare one matches the item's bare
    // field, so "PREZZO1" finds both "Dettaglio.PREZZO1" and "PREZZO1", case ignored.
    const bool qualified = field.contains(u'.');
    for (ReportItem &i : m_items) {
        if (!i.isDataBound() || i.field.isEmpty())
            continue;
        const bool match = qualified ? i.field.compare(field, Qt::CaseInsensitive) == 0
                                     : bareField(i.field).compare(field, Qt::CaseInsensitive) == 0;
        if (match)
            out << &i;
    }
    return out;
}

void BandInstance::setDataBoundVisible(bool visible)
{
    for (ReportItem &i : m_items)
        if (i.isDataBound())
            i.visible = visible;
}

QVariant BandInstance::value(const QString &field) const
{
    // An instance that fillInstance never filled has no reader and gives a null value.
    return m_value ? m_value(field) : QVariant();
}

// One generation pass over the layout and the data.
class ReportRun {
public:
    ReportRun(const ReportLayout &layout, ReportData &data, const ReportHooks &hooks, const QDateTime &printedAt,
              bool emitItems)
        : L(layout), D(data), H(hooks), m_printedAt(printedAt), m_emit(emitItems)
    {
    }

    // Counts from a first pass: pages per numbering run and in all.
    QList<int> runCounts;
    int totalPages = 0;
    // Pages per numbering run of this pass.
    QList<int> runCountsResult() const { return m_runPages; }

    PageModel run();

private:
    // One slot per Sum item of the layout, found by band and item index; its total restarts when
    // its group level reopens, at each page start for -2, and never for -1.
    struct SumSlot {
        const Band *band;
        int item;
        ReportData::FieldRef ref;
        int groupLevel; // -1: the whole report; -2: the page
        double total = 0;
    };

    void startPage(bool resetNumber);
    void finishPage();
    void newPage(bool resetNumber);
    void printBand(const Band &band, bool fromSnapshot);
    void printPageFooter();
    void placeItems(BandInstance &b, double top);
    // An item's text; `value`, when given, takes a field's or sum's value
    // before formatting (it stays null for other items).
    QString itemText(const ReportItem &item, const Band &band, int index, bool fromSnapshot,
                     QVariant *value = nullptr) const;
    QVariant fieldValue(const ReportData::FieldRef &ref, bool fromSnapshot) const;
    double bandHeight(const BandInstance &b, bool fromSnapshot) const;
    void takeSnapshot();
    QList<QVariant> groupKeys() const;
    const SumSlot *sumSlot(const Band *band, int item) const;
    QImage pictureOf(const ReportItem &item, bool fromSnapshot) const;
    void fillInstance(BandInstance &b, const Band &band, bool fromSnapshot);

    const ReportLayout &L;
    ReportData &D;
    const ReportHooks &H;
    QDateTime m_printedAt;
    bool m_emit;

    PageModel m_model;
    Page m_page;
    bool m_pageOpen = false;
    double m_y = 0;           // next free place on the page, mm from the paper's top
    double m_bodyTop = 0;     // below the page header
    double m_bodyBottom = 0;  // above the page footer
    int m_absolute = 0;
    int m_number = 0;
    int m_runIndex = -1;
    QList<int> m_runPages;

    std::vector<SumSlot> m_sums;
    std::vector<QVariant> m_snapshot; // the detail row printed last
    bool m_needSnapshot = false;
    bool m_fromSnapshot = false; // the band being placed reads the last detail row
    int m_row = -1;               // the detail row being printed, -1 for other bands
    int m_printing = 0;           // band printings placed so far
    mutable QHash<const ReportItem *, QImage> m_pictures;
};

PageModel ReportRun::run()
{
    m_model.paperSize = L.page.size;
    m_model.landscape = L.page.landscape;
    m_model.title = L.name;
    // setDetail must precede D.detail(); an unknown name leaves the detail source as it was.
    if (!L.detailSource.isEmpty())
        D.setDetail(L.detailSource);
    ReportSource *detail = D.detail();

    // Sums of the group footers, the summary and the page footer.
    for (const Band &band : L.bands) {
        for (int i = 0; i < band.items.size(); ++i) {
            const ReportItem &item = band.items[i];
            if (item.kind != ItemKind::Sum)
                continue;
            int level = -1;
            // A group band whose group matches no GroupDef keeps -1 and sums over the whole
            // report; with duplicate group names the last match wins.
            if (band.type == BandType::GroupFooter || band.type == BandType::GroupHeader) {
                for (int g = 0; g < L.groups.size(); ++g)
                    if (L.groups[g].name.compare(band.group, Qt::CaseInsensitive) == 0)
                        level = g;
            } else if (band.type == BandType::PageFooter || band.type == BandType::PageHeader) {
                level = -2;
            }
            m_sums.push_back({&band, i, D.resolve(item.field), level});
        }
        // Group footers and the summary print after the next row is read or the rows have ended,
        // so when any of them shows a field or picture each printed row is copied, to be read back
        // as the group's last row.
        if (band.type == BandType::GroupFooter || band.type == BandType::Summary)
            for (const ReportItem &item : band.items)
                if (item.kind == ItemKind::Field || item.kind == ItemKind::Picture)
                    m_needSnapshot = true;
    }

    QList<const Band *> headers, footers;
    QList<ReportData::FieldRef> groupRefs;
    // These lists run parallel to L.groups, index 0 being the outermost level; a group without a
    // header or footer band has a null entry.
    for (const GroupDef &g : L.groups) {
        headers << L.band(BandType::GroupHeader, g.name);
        footers << L.band(BandType::GroupFooter, g.name);
        groupRefs << D.resolve(g.field);
    }
    const Band *detailBand = L.band(BandType::Detail);

    startPage(true);
    if (const Band *title = L.band(BandType::Title))
        printBand(*title, false);

    int rows = 0;
    QList<QVariant> previous;
    if (detail) {
        detail->first();
        while (!detail->eof()) {
            QList<QVariant> keys;
            for (const ReportData::FieldRef &r : groupRefs)
                keys << (r.valid() ? r.source->value(r.index) : QVariant());
            // The first row counts as a change at level 0 so every header prints. Example: keys
            // (A,1) then (A,2) give 1, closing and reopening only the inner group; (A,2) then
            // (B,1) give 0 and reopen both.
            int changed = rows == 0 ? 0 : -1;
            if (rows > 0)
                for (int g = 0; g < keys.size(); ++g)
                    if (keys[g] != previous[g]) {
                        changed = g;
                        break;
                    }
            if (changed >= 0 && !keys.isEmpty()) {
                // Footers close innermost first and read the snapshot, which still holds the last
                // row of the closed group.
                if (rows > 0)
                    for (int g = int(keys.size()) - 1; g >= changed; --g)
                        if (footers[g])
                            printBand(*footers[g], true);
                for (int g = changed; g < keys.size(); ++g) {
                    for (SumSlot &s : m_sums)
                        if (s.groupLevel == g)
                            s.total = 0;
                    const GroupDef &def = L.groups[g];
                    // The first group starts on the current page. Resetting the number without a
                    // new page sets m_number to 0, which startPage takes as the start of a new
                    // numbering run.
                    if (rows > 0 && (def.newPage || def.resetPageNumber)) {
                        if (def.newPage)
                            newPage(def.resetPageNumber);
                        else
                            m_number = 0; // numbering restarts with the next page
                    }
                    if (headers[g])
                        printBand(*headers[g], false);
                }
            }
            previous = keys;
            if (detailBand) {
                m_row = rows;
                printBand(*detailBand, false);
                m_row = -1;
            }
            for (SumSlot &s : m_sums)
                if (s.ref.valid()) {
                    const QVariant v = s.ref.source->value(s.ref.index);
                    if (!v.isNull())
                        s.total += v.toDouble();
                }
            // Taken before next(), so the snapshot holds the row just printed.
            if (m_needSnapshot)
                takeSnapshot();
            ++rows;
            detail->next();
        }
        if (rows > 0)
            for (int g = int(L.groups.size()) - 1; g >= 0; --g)
                if (footers[g])
                    printBand(*footers[g], true);
    } else if (detailBand) {
        m_row = 0;
        printBand(*detailBand, false);
        m_row = -1;
    }
    // The summary reads the snapshot only when a row was printed; with no rows it reads the
    // sources directly.
    if (const Band *summary = L.band(BandType::Summary))
        printBand(*summary, rows > 0);
    finishPage();
    return std::move(m_model);
}

void ReportRun::takeSnapshot()
{
    ReportSource *detail = D.detail();
    // The snapshot holds every field by index, the same index a FieldRef into the detail source
    // carries.
    const int n = int(detail->fieldNames().size());
    m_snapshot.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_snapshot[size_t(i)] = detail->value(i);
}

QVariant ReportRun::fieldValue(const ReportData::FieldRef &ref, bool fromSnapshot) const
{
    if (!ref.valid())
        return {};
    // Only references into the detail source come from the snapshot; before any snapshot exists
    // the index is out of range and the source's current row is read.
    if (fromSnapshot && ref.source == D.detail() && size_t(ref.index) < m_snapshot.size())
        return m_snapshot[size_t(ref.index)];
    return ref.source->value(ref.index);
}

void ReportRun::startPage(bool resetNumber)
{
    ++m_absolute;
    // A new numbering run starts on request, on the first page, or after a group set m_number to
    // 0; m_runPages gains a counter for it.
    if (resetNumber || m_runIndex < 0 || m_number == 0) {
        ++m_runIndex;
        m_runPages << 0;
        m_number = 0;
    }
    ++m_number;
    ++m_runPages[m_runIndex];
    m_page = Page();
    m_page.absolute = m_absolute;
    m_page.number = m_number;
    // The first pass's count for this run, 0 in the first pass itself or when no counts were
    // passed in.
    m_page.count = m_runIndex < runCounts.size() ? runCounts[m_runIndex] : 0;
    m_pageOpen = true;
    for (SumSlot &s : m_sums)
        if (s.groupLevel == -2)
            s.total = 0;
    m_y = L.page.top;
    const Band *footer = L.band(BandType::PageFooter);
    // The page footer's height is reserved even when a hook later hides it. Example: 297 mm paper,
    // 10 mm bottom margin and a 15 mm footer leave the body ending at 272 mm.
    m_bodyBottom = L.page.size.height() - L.page.bottom - (footer && footer->visible ? footer->height : 0);
    if (const Band *header = L.band(BandType::PageHeader))
        printBand(*header, false);
    // printBand advanced m_y past the page header, so the body begins below it.
    m_bodyTop = m_y;
}

void ReportRun::printPageFooter()
{
    const Band *footer = L.band(BandType::PageFooter);
    if (!footer || !footer->visible)
        return;
    BandInstance b;
    // With a snapshot kept, the footer shows the last row completed before the page ended, even
    // when the break happens while a later row is being printed.
    fillInstance(b, *footer, m_needSnapshot);
    if (H.beforeFooter)
        H.beforeFooter(b);
    if (H.beforeBand)
        H.beforeBand(b);
    if (!b.visible)
        return;
    m_fromSnapshot = m_needSnapshot;
    // Pinned above the bottom margin rather than at m_y, and m_y does not move.
    placeItems(b, L.page.size.height() - L.page.bottom - footer->height);
}

void ReportRun::finishPage()
{
    if (!m_pageOpen)
        return;
    // The footer is placed while m_page is still open, so its items land on the page being closed.
    printPageFooter();
    m_pageOpen = false;
    if (m_emit)
        m_model.pages << std::move(m_page);
    else
        m_model.pages << Page(); // the count is what a first pass needs
}

void ReportRun::newPage(bool resetNumber)
{
    finishPage();
    startPage(resetNumber);
}

void ReportRun::fillInstance(BandInstance &b, const Band &band, bool fromSnapshot)
{
    b.m_band = &band;
    // The items are copied so hooks change this printing and not the layout.
    b.m_items = band.items;
    b.visible = band.visible;
    b.m_page = m_number;
    b.m_pageCount = m_runIndex < runCounts.size() ? runCounts[m_runIndex] : 0;
    b.m_absolute = m_absolute;
    b.m_absoluteCount = totalPages;
    b.m_data = &D;
    // The reader captures this run, so it is valid only while the run lasts.
    b.m_value = [this, fromSnapshot](const QString &field) { return fieldValue(D.resolve(field), fromSnapshot); };
}

void ReportRun::printBand(const Band &band, bool fromSnapshot)
{
    BandInstance b;
    fillInstance(b, band, fromSnapshot);
    // Measured before any page break, so a hook sees the room left on the current page.
    b.m_roomLeft = m_bodyBottom - m_y;
    if (band.type == BandType::Detail && H.beforeDetail)
        H.beforeDetail(b);
    if (H.beforeBand)
        H.beforeBand(b);
    if (!b.visible)
        return;
    const double height = bandHeight(b, fromSnapshot);
    const bool pageBand = band.type == BandType::PageHeader;
    // A band that does not fit opens a new page unless it is the page header or the body is still
    // empty; a band taller than the whole body is thus placed on an empty page as it is. The 1e-6
    // absorbs rounding.
    if (!pageBand && m_y + height > m_bodyBottom + 1e-6 && m_y > m_bodyTop + 1e-6) {
        newPage(false);
        // The band's page numbers may have changed with the new page.
        b.m_page = m_number;
        b.m_absolute = m_absolute;
        b.m_pageCount = m_runIndex < runCounts.size() ? runCounts[m_runIndex] : 0;
    }
    m_fromSnapshot = fromSnapshot;
    placeItems(b, m_y);
    m_y += height;
}

double ReportRun::bandHeight(const BandInstance &b, bool fromSnapshot) const
{
    // Only visible, stretching text items can grow the band. Example: an 8 mm band whose
    // stretching item sits at 2 mm and needs 12 mm grows to 14 mm.
    double h = b.m_band->height;
    for (int i = 0; i < b.m_items.size(); ++i) {
        const ReportItem &item = b.m_items[i];
        if (!item.visible || !item.stretch || !item.isText())
            continue;
        const double need = wrappedTextHeight(itemText(item, *b.m_band, i, fromSnapshot), item.font,
                                              item.rect.width());
        h = std::max(h, item.rect.top() + std::max(need, item.rect.height()));
    }
    return h;
}

const ReportRun::SumSlot *ReportRun::sumSlot(const Band *band, int item) const
{
    for (const SumSlot &s : m_sums)
        if (s.band == band && s.item == item)
            return &s;
    return nullptr;
}

QString ReportRun::itemText(const ReportItem &item, const Band &band, int index, bool fromSnapshot,
                            QVariant *out) const
{
    switch (item.kind) {
    case ItemKind::Label:
        return item.text;
    case ItemKind::Field: {
        const ReportData::FieldRef ref = D.resolve(item.field);
        // An unresolved field prints only the item's own text.
        if (!ref.valid())
            return item.text;
        const QVariant value = fieldValue(ref, fromSnapshot);
        if (out)
            *out = value;
        // A text prints without the blanks that pad it in its field (a
        // document number is kept right-aligned in 15 characters).
        if (value.typeId() == QMetaType::QString)
            return item.text + value.toString().trimmed();
        // Other values use the item's format and the source's decimals for the field.
        return item.text + formatValue(value, item.format, ref.source->decimals(ref.index));
    }
    case ItemKind::Sum: {
        const SumSlot *s = sumSlot(&band, index);
        if (out && s)
            *out = s->total;
        const ReportData::FieldRef ref = s ? s->ref : ReportData::FieldRef();
        const int decimals = ref.valid() ? ref.source->decimals(ref.index) : -1;
        // A Sum without a slot prints 0.
        return item.text + formatValue(s ? s->total : 0.0, item.format, decimals);
    }
    case ItemKind::SystemVar: {
        // Page counts are 0 without a first pass, but build forces two passes whenever these
        // variables appear.
        const int count = m_runIndex < runCounts.size() ? runCounts[m_runIndex] : 0;
        switch (item.variable) {
        case SystemVar::PageNumber:
            return item.text + QString::number(m_number);
        case SystemVar::PageCount:
            return item.text + QString::number(count);
        case SystemVar::PageNofM:
            return item.text + QStringLiteral("Pagina %1 di %2").arg(m_number).arg(count);
        case SystemVar::Date:
            return item.text + formatDateTime(m_printedAt, item.format.isEmpty() ? QStringLiteral("dd/mm/yyyy")
                                                                                 : item.format);
        case SystemVar::DateTime:
            return item.text + formatDateTime(m_printedAt, item.format.isEmpty()
                                                               ? QStringLiteral("dd/mm/yyyy hh:nn")
                                                               : item.format);
        }
        return item.text;
    }
    default:
        return {};
    }
}

QImage ReportRun::pictureOf(const ReportItem &item, bool fromSnapshot) const
{
    // A field's picture is decoded from the field's bytes on each call; a null value gives a null
    // image.
    if (!item.field.isEmpty()) {
        const QVariant v = fieldValue(D.resolve(item.field), fromSnapshot);
        return v.isNull() ? QImage() : QImage::fromData(v.toByteArray());
    }
    // A picture of the layout is decoded once per run.
    const ReportItem *key = &item;
    auto it = m_pictures.constFind(key);
    if (it != m_pictures.constEnd())
        return *it;
    QImage image = QImage::fromData(item.picture);
    m_pictures.insert(key, image);
    return image;
}

void ReportRun::placeItems(BandInstance &b, double top)
{
    // The counting pass places nothing, but printBand still advances m_y, so pages break at the
    // same places in both passes.
    if (!m_emit)
        return;
    const double left = L.page.left;
    const Band &band = *b.m_band;
    const double height = bandHeight(b, m_fromSnapshot);
    // What lies on the band's bottom edge (the rule under a row) goes down
    // with it when a wrapped text makes the band taller.
    const double grown = height - band.height;
    for (int i = 0; i < b.m_items.size(); ++i) {
        const ReportItem &item = b.m_items[i];
        if (!item.visible)
            continue;
        PageItem p;
        p.name = item.name;
        p.band = band.type;
        // Every item of one band printing shares this number; it only counts in the emitting pass.
        p.printing = m_printing;
        p.index = i;
        p.row = band.type == BandType::Detail ? m_row : -1;
        // Example: a band grown from 8 to 14 mm moves an item at 8 mm down to 14 mm; one at 7.9 mm
        // stays.
        const bool onBottomEdge = grown > 1e-6 && item.rect.top() >= band.height - 1e-6;
        // Positions are in mm from the paper's top left: the left margin plus the band's top.
        p.rect = item.rect.translated(left, top + (onBottomEdge ? grown : 0));
        p.color = item.color;
        p.background = item.background;
        p.lineWidth = item.lineWidth;
        switch (item.kind) {
        case ItemKind::Line:
            p.kind = PageItem::Line;
            break;
        case ItemKind::Rect:
            p.kind = PageItem::Rect;
            break;
        case ItemKind::Picture:
            // A layout picture is looked up through the layout's item, whose address stays fixed,
            // not through this instance's copy, which is new at every printing.
            p.kind = PageItem::Picture;
            // Pictures of the layout are shared between pages; a field's is read per row.
            p.image = item.field.isEmpty() && i < band.items.size() ? pictureOf(band.items[i], m_fromSnapshot)
                                                                    : pictureOf(item, m_fromSnapshot);
            break;
        default: {
            p.kind = PageItem::Text;
            QVariant value;
            p.text = itemText(item, band, i, m_fromSnapshot, &value);
            p.font = item.font;
            p.alignment = item.alignment;
            p.wrap = item.wrap;
            // A stretching text reaches down to the band's grown bottom.
            if (item.stretch)
                p.rect.setHeight(std::max(item.rect.height(), height - item.rect.top()));
            // The raw value is kept only without a prefix text, so the text is exactly the
            // formatted value.
            if (item.text.isEmpty())
                p.value = value;
            break;
        }
        }
        m_page.items << std::move(p);
    }
    ++m_printing;
}

PageModel ReportEngine::build(const ReportLayout &layout, ReportData &data, const ReportHooks &hooks,
                              const QDateTime &printedAt)
{
    // Both passes share one time, so the dates they print agree.
    const QDateTime at = printedAt.isValid() ? printedAt : QDateTime::currentDateTime();
    // Hooks are therefore called in both passes, once per band printing in each.
    bool twoPass = bool(hooks.beforeDetail) || bool(hooks.beforeFooter) || bool(hooks.beforeBand);
    for (const Band &b : layout.bands)
        for (const ReportItem &i : b.items)
            if (i.kind == ItemKind::SystemVar &&
                (i.variable == SystemVar::PageCount || i.variable == SystemVar::PageNofM))
                twoPass = true;
    QList<int> counts;
    int total = 0;
    if (twoPass) {
        ReportRun first(layout, data, hooks, at, false);
        // The first pass moves the sources to their end; the second starts again from first().
        const PageModel counted = first.run();
        counts = first.runCountsResult();
        total = counted.pageCount();
    }
    ReportRun second(layout, data, hooks, at, true);
    second.runCounts = counts;
    second.totalPages = total;
    PageModel model = second.run();
    // Without a first pass, a page numbered 1 starts a new run and each page gets its run's size:
    // numbers 1,2,1,2,3 give counts 2,2,3,3,3.
    if (!twoPass) {
        // One pass: the counts are known once the pages are made.
        QHash<int, int> perRun;
        int run = -1;
        QList<int> runOf;
        for (const Page &p : model.pages) {
            if (p.number == 1)
                ++run;
            runOf << run;
            ++perRun[run];
        }
        for (int i = 0; i < model.pages.size(); ++i)
            model.pages[i].count = perRun.value(runOf[i]);
    }
    return model;
}

} // namespace reports
