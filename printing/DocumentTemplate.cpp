/*
 * Builds the default A4 document layout with the fluent ReportBuilder. It has a page-header band
 * with the seller, document type, number, date, payment and bank data, the addressee in a frame
 * and a shaded row of column titles. A detail band prints one row per document line. A page-footer
 * band holds the VAT table, the instalments, a framed column of named totals, the final total and
 * the page count. Each font() call sets the font for the items that follow it, and every rectangle
 * is {x, y, width, height} in page units within the margins.
 */
#include "printing/DocumentTemplate.h"
#include "printing/TFStampaDoc.h"

#include "reports/ReportBuilder.h"

namespace printing {

using namespace reports;

ReportLayout DefaultDocumentLayout()
{
    // Money without a zero: comment lines print no figures.
    const QString money = QStringLiteral("#,0.00;-#,0.00;''");
    // With no zero section, a total of 0 still prints "0.00".
    const QString total = QStringLiteral("#,0.00;-#,0.00");
    const int right = Qt::AlignRight;
    ReportBuilder b(QStringLiteral("Documento"));
    // The usable width is the page width less the side margins: 210 − 12 − 12 = 186, the value of
    // w below.
    b.page({210, 297}).margins(12, 10, 12, 10);
    const double w = 186;

    // Header: the seller, the document and the addressee, then the column titles.
    b.band(BandType::PageHeader, 88)
        .font(15, true)
        .field(QStringLiteral("Stampa.DITTA"), {0, 0, 100, 8})
        .font(8.5)
        .field(QStringLiteral("Stampa.DITTA_INDIRIZZO"), {0, 8, 96, 4.3})
        .field(QStringLiteral("Stampa.DITTA_LOCALITA"), {0, 12.3, 96, 4.3})
        .label(QStringLiteral("P. IVA"), {0, 16.6, 11, 4.3})
        .field(QStringLiteral("Stampa.DITTA_PIVA"), {11, 16.6, 30, 4.3})
        .label(QStringLiteral("C.F."), {43, 16.6, 8, 4.3})
        .field(QStringLiteral("Stampa.DITTA_CF"), {51, 16.6, 45, 4.3})
        .font(16, true)
        .field(QStringLiteral("Stampa.TIPO"), {0, 22, 90, 9})
        .font(10)
        .label(QStringLiteral("Numero"), {0, 33, 18, 6})
        .font(10, true)
        .field(QStringLiteral("Testata.NUMDOC"), {18, 33, 35, 6})
        .font(10)
        .label(QStringLiteral("del"), {54, 33, 8, 6})
        .font(10, true)
        .field(QStringLiteral("Testata.DATA"), {62, 33, 28, 6})
        .font(9)
        .label(QStringLiteral("Codice cliente"), {0, 41, 26, 5})
        .field(QStringLiteral("Testata.CODCLI"), {26, 41, 40, 5})
        .label(QStringLiteral("Pagamento"), {0, 47, 26, 5})
        .field(QStringLiteral("Testata.DESPAG"), {26, 47, 70, 5})
        .label(QStringLiteral("Banca"), {0, 53, 26, 5})
        .field(QStringLiteral("Testata.BANCA"), {26, 53, 70, 5})
        .label(QStringLiteral("IBAN"), {0, 59, 26, 5})
        .field(QStringLiteral("Testata.IBAN"), {26, 59, 70, 5})
        .label(QStringLiteral("Ns. banca"), {0, 65, 26, 5})
        .field(QStringLiteral("Stampa.DITTA_BANCA"), {26, 65, 70, 5})
        .label(QStringLiteral("Ns. IBAN"), {0, 71, 26, 5})
        .field(QStringLiteral("Stampa.DITTA_IBAN"), {26, 71, 70, 5})
        .frame({100, 18, 86, 46}, 0.3)
        .font(8)
        .label(QStringLiteral("Spett.le"), {104, 20, 60, 5})
        .font(11, true)
        .field(QStringLiteral("Testata.RAGSOC"), {104, 26, 80, 6})
        .font(10)
        .field(QStringLiteral("Testata.RAGSOC2"), {104, 32, 80, 5})
        .field(QStringLiteral("Testata.INDIRIZZO"), {104, 38, 80, 5})
        .field(QStringLiteral("Testata.CAP"), {104, 44, 14, 5})
        .field(QStringLiteral("Testata.CITTA"), {119, 44, 52, 5})
        .field(QStringLiteral("Testata.PROVINCIA"), {172, 44, 12, 5})
        .font(9)
        .label(QStringLiteral("P. IVA"), {104, 52, 14, 5})
        .field(QStringLiteral("Testata.PIVA"), {118, 52, 40, 5})
        .label(QStringLiteral("C.F."), {104, 57, 14, 5})
        .field(QStringLiteral("Testata.CF"), {118, 57, 60, 5})
        .frame({0, 80, w, 7}, 0.3, QColor(0xe8, 0xec, 0xf0))
        .font(8, true)
        .label(QStringLiteral("Codice"), {1, 80, 27, 7})
        .label(QStringLiteral("Descrizione"), {29, 80, 72, 7})
        .label(QStringLiteral("U.M."), {102, 80, 9, 7})
        .label(QStringLiteral("Q.tà"), {111, 80, 15, 7}, right)
        .label(QStringLiteral("Prezzo"), {127, 80, 19, 7}, right)
        .label(QStringLiteral("Sc. %"), {147, 80, 10, 7}, right)
        .label(QStringLiteral("Importo"), {158, 80, 19, 7}, right)
        .label(QStringLiteral("IVA"), {178, 80, 8, 7}, right);

    // Each line is 5.5 units high. Its bottom rule at y 5.5 spans the full width, and the columns
    // reuse the x positions of the header titles, so they line up.
    b.band(BandType::Detail, 5.5)
        .font(8.5)
        .field(QStringLiteral("Dettaglio.CODFORN"), {1, 0, 27, 5.5})
        // The description takes as many lines as its text needs (a delivery
        // note's reference with its date): the row grows, its rule follows.
        .field(QStringLiteral("Dettaglio.DESCRIZION"), {29, 1, 72, 4.5}, {}, Qt::AlignLeft | Qt::AlignTop)
        .wrap()
        .field(QStringLiteral("Dettaglio.UM"), {102, 0, 9, 5.5})
        .field(QStringLiteral("Dettaglio.QTA"), {111, 0, 15, 5.5}, money, right)
        .field(QStringLiteral("Dettaglio.PREZZO1"), {127, 0, 19, 5.5}, money, right)
        .field(QStringLiteral("Dettaglio.SCONTO1"), {147, 0, 10, 5.5}, money, right)
        .field(QStringLiteral("Dettaglio.PREZZO2"), {158, 0, 19, 5.5}, money, right)
        .field(QStringLiteral("Dettaglio.IVA"), {178, 0, 8, 5.5}, {}, right)
        .line({0, 5.5, w, 0}, 0.1);

    // Footer: totals, VAT table and instalments (their figures on the last page only).
    b.band(BandType::PageFooter, 62)
        .line({0, 1, w, 0}, 0.3)
        .font(8, true)
        .label(QStringLiteral("Aliquota"), {0, 3, 16, 5})
        .label(QStringLiteral("Imponibile"), {16, 3, 24, 5}, right)
        .label(QStringLiteral("Imposta"), {40, 3, 22, 5}, right)
        .label(QStringLiteral("Scadenze"), {70, 3, 50, 5})
        .font(8.5);
    // Three VAT rows are placed 5 apart below the titles at y 3: i = 1, 2, 3 gives y 8, 13 and 18.
    // The fourth slot, y 23, takes the out-of-VAT row.
    for (int i = 1; i <= 3; ++i) {
        const double y = 3 + 5 * i;
        b.field(QStringLiteral("Testata.ALIVA%1").arg(i), {0, y, 16, 5})
            .field(QStringLiteral("Testata.IMPONIB%1").arg(i), {16, y, 24, 5}, money, right)
            .field(QStringLiteral("Testata.IVA%1").arg(i), {40, y, 22, 5}, money, right);
    }
    // The charges outside VAT, so that the summary adds up to the total.
    b.field(QStringLiteral("Stampa.ALIVA_ESCL"), {0, 23, 16, 5})
        .field(QStringLiteral("Stampa.IMPONIB_ESCL"), {16, 23, 24, 5}, money, right);
    // Six instalment rows share the same 5-unit pitch in the middle column (x 70–118), at y 8, 13
    // and so on up to 33.
    for (int i = 1; i <= 6; ++i) {
        const double y = 3 + 5 * i;
        b.field(QStringLiteral("Testata.SCAD%1").arg(i), {70, y, 22, 5})
            .field(QStringLiteral("Testata.IMP%1").arg(i), {92, y, 26, 5}, money, right);
    }
    // Every amount between the goods and the amount due, a row each (those
    // at 0 left out by the print), so that the printed figures add up.
    b.frame({124, 2, 62, 53}, 0.3).font(8.5);
    // The totals rows are 4.4 apart from y 3.5 (row 1 at 3.5, row 2 at 7.9), inside the frame at x
    // 124–186. kTotalRows must keep them above the rule at 44.5.
    for (int i = 1; i <= kTotalRows; ++i) {
        const double y = 3.5 + 4.4 * (i - 1);
        b.field(QStringLiteral("Stampa.TOT%1_TESTO").arg(i), {126, y, 30, 4.4})
            .field(QStringLiteral("Stampa.TOT%1").arg(i), {156, y, 28, 4.4}, money, right);
    }
    // The rule closes the totals column. Below it, the label, the currency and the total share the
    // row from y 46 to 54, inside the frame that ends at 55.
    b.line({126, 44.5, 58, 0}, 0.3)
        .font(9.5, true)
        .field(QStringLiteral("Stampa.TOTALE_TESTO"), {126, 46, 32, 8}, {}, Qt::AlignLeft | Qt::AlignVCenter)
        .field(QStringLiteral("Testata.VALUTA"), {158, 46, 8, 8}, {}, Qt::AlignLeft | Qt::AlignVCenter)
        .field(QStringLiteral("Testata.TOTALE"), {164, 46, 20, 8}, total, Qt::AlignRight | Qt::AlignVCenter)
        .font(8)
        .field(QStringLiteral("Testata.NOTE"), {0, 40, 120, 12})
        .wrap(false)
        .system(SystemVar::PageNofM, {126, 56, 60, 5}, right)
        .name(QStringLiteral("Pagina"));
    return b.layout();
}

} // namespace printing
