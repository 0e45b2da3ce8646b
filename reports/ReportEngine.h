#pragma once

#include "reports/PageModel.h"
#include "reports/ReportData.h"
#include "reports/ReportLayout.h"

#include <QDateTime>

#include <functional>

namespace reports {

// A band about to print, handed to the run's hooks. Its items are a copy made
// for this printing only: a hook may hide an item, change its format or text,
// or hide the whole band, and the next printing of the band starts again from
// the layout.
class BandInstance {
public:
    BandType type() const { return m_band->type; }
    QString group() const { return m_band->group; }
    QList<ReportItem> &items() { return m_items; }
    // The first item with that name; null when none.
    ReportItem *item(const QString &name);
    // The items bound to a field (bare "PREZZO1" or qualified "Dettaglio.PREZZO1").
    QList<ReportItem *> itemsBoundTo(const QString &field);
    // Shows or hides every data-bound text (fields and sums) of the band.
    void setDataBoundVisible(bool visible);
    bool visible = true;

    // Where the report stands. Counts are 0 during the first of two passes.
    int pageNumber() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    int absolutePage() const { return m_absolute; }
    int absolutePageCount() const { return m_absoluteCount; }
    bool isLastPage() const { return m_absoluteCount > 0 && m_absolute == m_absoluteCount; }
    // The band's height in the layout (wrapped texts may make it taller), and
    // the room (mm) left on the page where it would print, above the footer.
    double designHeight() const { return m_band->height; }
    double roomLeft() const { return m_roomLeft; }
    // The value of a field at the row this band prints.
    QVariant value(const QString &field) const;
    const ReportData &data() const { return *m_data; }

private:
    friend class ReportRun;
    const Band *m_band = nullptr;
    QList<ReportItem> m_items;
    int m_page = 0, m_pageCount = 0, m_absolute = 0, m_absoluteCount = 0;
    double m_roomLeft = 0;
    const ReportData *m_data = nullptr;
    std::function<QVariant(const QString &)> m_value;
};

// What the caller attaches to one run.
struct ReportHooks {
    // Before each detail band prints (also padding rows).
    std::function<void(BandInstance &)> beforeDetail;
    // Before the page footer prints, on every page.
    std::function<void(BandInstance &)> beforeFooter;
    // Before any band prints, after the two above.
    std::function<void(BandInstance &)> beforeBand;
    // After the report went to the printer (the printer output calls it).
    std::function<void()> afterPrint;
};

// Turns a layout and its data into pages. The page header opens every page
// and the page footer closes it at the bottom margin; the title follows the
// first page header; for each detail row the groups whose value changed close
// (footers, innermost first) and open again (headers); the summary follows
// the last row. A band that does not fit in what is left of the page goes to
// a new page. When the layout shows page counts, or hooks are attached, the
// report is generated twice, the first time only to count the pages, so that
// "Pagina n di m" and hooks asking for the last page see the true count.
class ReportEngine {
public:
    static PageModel build(const ReportLayout &layout, ReportData &data, const ReportHooks &hooks = {},
                           const QDateTime &printedAt = {});
};

} // namespace reports
