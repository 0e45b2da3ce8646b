#include "reports/ReportPrinter.h"

#include "reports/ReportDialogs.h"
#include "reports/ReportPainter.h"

#include <QPageLayout>
#include <QPrinter>

namespace reports {

ReportPrinter::ReportPrinter(IReportDialogs &dialogs, QWidget *parent)
    : m_dialogs(dialogs), m_parent(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
}

ReportPrinter::~ReportPrinter() = default;

ReportPrinter::Result ReportPrinter::print(const PageModel &model, const QString &jobName, int copies)
{
    QPrinter &p = *m_printer;
    p.setDocName(jobName);
    p.setFullPage(true);
    const QPageSize size(model.landscape ? model.paperSize.transposed() : model.paperSize, QPageSize::Millimeter);
    p.setPageLayout(QPageLayout(size, model.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    if (!m_setUp) {
        if (copies > 0)
            p.setCopyCount(copies);
        p.setFromTo(0, 0);
        if (!m_dialogs.choosePrinter(p, m_parent))
            return Result::Cancelled;
        m_setUp = true;
    }
    int from = 1, to = 0;
    if (p.printRange() == QPrinter::PageRange && p.fromPage() > 0) {
        from = p.fromPage();
        to = p.toPage();
    }
    return paintPages(p, model, from, to) ? Result::Printed : Result::Failed;
}

} // namespace reports
