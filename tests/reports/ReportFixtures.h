#pragma once

#include "reports/ReportBuilder.h"
#include "reports/ReportData.h"

#include <memory>

// Small layouts and data made in code for the report tests.
namespace reportfixtures {

using namespace reports;

// An invoice on A4: a 50 mm page header with the customer, 18 mm detail
// lines (ten fit on a page), a 40 mm page footer with the total and
// "Pagina n di m".
inline ReportLayout invoiceLayout()
{
    ReportBuilder b(QStringLiteral("Fattura"));
    b.page({210, 297}).margins(10, 10, 10, 10);
    b.band(BandType::PageHeader, 50)
        .font(14, true)
        .label(QStringLiteral("Fattura"), {0, 0, 80, 8})
        .name(QStringLiteral("Titolo"))
        .font(10)
        .field(QStringLiteral("Testata.RAGSOC"), {100, 10, 90, 6});
    b.band(BandType::Detail, 18)
        .field(QStringLiteral("Dettaglio.DESCRIZION"), {0, 0, 100, 6})
        .field(QStringLiteral("Dettaglio.QTA"), {100, 0, 20, 6}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight)
        .field(QStringLiteral("Dettaglio.PREZZO2"), {150, 0, 40, 6}, QStringLiteral("#,0.00;-#,0.00"),
               Qt::AlignRight);
    b.band(BandType::PageFooter, 40)
        .label(QStringLiteral("Totale documento"), {100, 0, 50, 6})
        .field(QStringLiteral("Testata.TOTALE"), {150, 0, 40, 6}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight)
        .system(SystemVar::PageNofM, {0, 30, 60, 6})
        .name(QStringLiteral("Pagina"));
    return b.layout();
}

// A header row and `lines` printed lines, then `padding` blank rows with a
// null AUTOINC, as the print options pad the last page.
inline void invoiceData(ReportData &data, int lines, int padding = 0)
{
    auto header = std::make_unique<RowsSource>(QStringLiteral("Testata"),
                                               QStringList{QStringLiteral("RAGSOC"), QStringLiteral("TOTALE")});
    header->addRow({QStringLiteral("Rossi Impianti S.r.l."), 1234.5});
    auto rows = std::make_unique<RowsSource>(
        QStringLiteral("Dettaglio"), QStringList{QStringLiteral("AUTOINC"), QStringLiteral("RIGA"),
                                                 QStringLiteral("DESCRIZION"), QStringLiteral("QTA"),
                                                 QStringLiteral("PREZZO2")});
    for (int i = 1; i <= lines; ++i)
        rows->addRow({qint64(i), 100.0 * i, QStringLiteral("Articolo %1").arg(i), 2.0, 10.0 * i});
    for (int i = 1; i <= padding; ++i)
        rows->addRow({QVariant(), 100.0 * lines + i});
    data.add(std::move(header));
    data.add(std::move(rows), true);
}

} // namespace reportfixtures
