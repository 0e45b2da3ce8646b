/*
 * Prints page models on one QPrinter that keeps its settings between calls. The dialog runs once,
 * until resetSetup. In a batch written to a file, the painter stays open so that each later print
 * appends its pages. print applies the model's paper only when no painter is open, builds the list
 * of page indexes for the range and copies, and paints it with paintPageList. endBatch, also
 * called by the destructor, closes any painter still open.
 */
#include "reports/ReportPrinter.h"

#include "reports/ReportDialogs.h"
#include "reports/ReportPainter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace reports {

ReportPrinter::ReportPrinter(IReportDialogs &dialogs, QWidget *parent)
    : m_dialogs(dialogs), m_parent(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
}

ReportPrinter::~ReportPrinter()
{
    // Closes a file still open from a batch so that its pages are written.
    endBatch();
}

bool ReportPrinter::endBatch()
{
    m_batch = false;
    if (!m_painter)
        return true;
    const bool ok = m_painter->end();
    m_painter.reset();
    return ok;
}

ReportPrinter::Result ReportPrinter::print(const PageModel &model, const QString &jobName, int copies)
{
    QPrinter &p = *m_printer;
    // While a batch's painter is open the layout is left alone, so the whole file keeps the paper
    // of its first document.
    const bool painting = m_painter && m_painter->isActive();
    if (!painting) {
        p.setDocName(jobName);
        p.setFullPage(true);
        const QPageSize size(model.landscape ? model.paperSize.transposed() : model.paperSize,
                             QPageSize::Millimeter);
        p.setPageLayout(QPageLayout(size, model.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                    QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    }
    if (!m_setUp) {
        if (copies > 0)
            p.setCopyCount(copies);
        p.setFromTo(0, 0);
        if (!m_dialogs.choosePrinter(p, m_parent))
            return Result::Cancelled;
        m_setUp = true;
    }
    int from = 1, to = model.pageCount();
    // Only a range with a positive start limits the pages. A toPage of 0 means to the end, and a
    // value past the model is clamped.
    if (p.printRange() == QPrinter::PageRange && p.fromPage() > 0) {
        from = p.fromPage();
        to = std::min(p.toPage() > 0 ? p.toPage() : to, model.pageCount());
    }
    // The pages in the order they come out, with the copies the output does
    // not make itself.
    const int made = p.supportsMultipleCopies() ? 1 : std::max(1, p.copyCount());
    QList<int> pages;
    if (p.collateCopies()) {
        for (int c = 0; c < made; ++c)
            for (int i = from; i <= to; ++i)
                pages << i - 1;
    } else {
        for (int i = from; i <= to; ++i)
            for (int c = 0; c < made; ++c)
                pages << i - 1;
    }
    // A file is written once: a batch keeps painting into it.
    const bool keepOpen = m_batch && !p.outputFileName().isEmpty();
    if (!painting) {
        m_painted = false;
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&p)) {
            m_painter.reset();
            return Result::Failed;
        }
    }
    paintPageList(*m_painter, p, model, pages, m_painted);
    // Later documents painted into the same open painter then start on a new page.
    m_painted = m_painted || !pages.isEmpty();
    if (keepOpen)
        return Result::Printed;
    const bool ok = m_painter->end();
    m_painter.reset();
    return ok ? Result::Printed : Result::Failed;
}

} // namespace reports
