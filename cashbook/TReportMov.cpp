/*
 * Produces the printed report of cash-book rows. ReportMovLayout describes a Letter page with
 * title, detail, summary and page-footer bands. BuildReportMovPages feeds the rows to that layout
 * through a data source named "Stampe" and lets the report engine lay out the pages with hooks.
 * The layout binds no data field to the row amount, so a detail hook writes it into its label row
 * by row. The total is computed once from all rows and placed in the summary label as text.
 */
#include "cashbook/TReportMov.h"

#include "cashbook/CashUtil.h"
#include "reports/PageModel.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportData.h"
#include "reports/ReportEngine.h"

namespace cashbook {

using reports::BandType;

namespace {

// Every band spans this width: 195.9 mm, the 215.9 mm page less the 10 mm margins set on each side
// below.
constexpr double Width = 215.9 - 20; // Letter paper less the margins
// Amount column width. The description gets the rest less a 2 mm gap: 195.9 − 44.7 − 2 = 149.2 mm.
constexpr double AmountWidth = 44.7;
const QColor Silver(192, 192, 192);

} // namespace

reports::ReportLayout ReportMovLayout(const QString &title, const QString &total)
{
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    reports::FontSpec arial;
    arial.family = QStringLiteral("Arial");
    reports::ReportBuilder b(title);
    b.page({215.9, 279.4}, false, QStringLiteral("Letter")).margins(10, 10, 10, 10);

    b.band(BandType::Title, 17).frame({0, 0, Width, 17}, 0, Silver);
    arial.size = 20;
    b.font(arial).label(title, {0, 1, Width, 9}, Qt::AlignHCenter | Qt::AlignVCenter).name(QStringLiteral("Titolo"));
    arial.size = 10;
    b.font(arial)
        .system(reports::SystemVar::DateTime, {0, 11, Width, 5}, right, QStringLiteral("Stampato il "))
        .name(QStringLiteral("Stampato"));

    b.band(BandType::Detail, 6).line({0, 0, Width, 0});
    // Long descriptions wrap inside the 149.2 mm column instead of running under the amount.
    b.font(arial).field(QStringLiteral("Stampe.DESCRIZION"), {0, 0.5, Width - AmountWidth - 2, 5})
        .name(QStringLiteral("DESCRIZION"))
        .wrap(true);
    // Empty in the layout. The beforeDetail hook finds this label by its name "CIFR" and fills in
    // each row's formatted amount.
    b.label(QString(), {Width - AmountWidth, 0.5, AmountWidth, 5}, right).name(QStringLiteral("CIFR"));

    b.band(BandType::Summary, 9).frame({0, 0, Width, 9}, 0, QColor(192, 220, 192)).line({0, 0, Width, 0});
    arial.size = 12;
    arial.bold = true;
    b.font(arial).label(QStringLiteral("Totale"), {1, 1.5, 60, 6}).name(QStringLiteral("LabelTotale"));
    // The total arrives as text that the caller has already formatted.
    b.label(total, {Width - AmountWidth, 1.5, AmountWidth, 6}, right).name(QStringLiteral("Totale"));

    arial.size = 10;
    arial.bold = false;
    b.band(BandType::PageFooter, 7).frame({0, 0, Width, 7}, 0, Silver);
    b.font(arial)
        .system(reports::SystemVar::PageNumber, {0, 1, Width - 1, 5}, right, QStringLiteral("Pagina n. "))
        .name(QStringLiteral("Pagina"));
    return b.layout();
}

reports::PageModel BuildReportMovPages(const QString &title, const std::vector<StampeRow> &rows,
                                       const QDateTime &printedAt)
{
    reports::RowsSource stampe(QStringLiteral("Stampe"), {QStringLiteral("DESCRIZION"), QStringLiteral("CIFR")});
    for (const StampeRow &r : rows)
        stampe.addRow({r.descrizion, r.cifr ? QVariant(*r.cifr) : QVariant()});
    reports::ReportData data;
    data.add(&stampe, true);

    reports::ReportHooks hooks;
    hooks.beforeDetail = [](reports::BandInstance &band) {
        if (reports::ReportItem *amount = band.item(QStringLiteral("CIFR"))) {
            const QVariant v = band.value(QStringLiteral("Stampe.CIFR"));
            // A null or invalid value gives empty text, and any other value goes through
            // FormatAmount, the same formatter the total uses.
            amount->text = v.isNull() || !v.isValid() ? QString() : FormatAmount(v.toDouble());
        }
    };
    // The footer closes the last page only.
    hooks.beforeFooter = [](reports::BandInstance &band) { band.visible = band.isLastPage(); };
    // The total is RowsTotal over the same rows, formatted by FormatAmount before the layout is
    // built.
    return reports::ReportEngine::build(ReportMovLayout(title, FormatAmount(RowsTotal(rows))), data, hooks,
                                        printedAt);
}

} // namespace cashbook
