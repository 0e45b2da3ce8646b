#pragma once

#include "reports/ReportLayout.h"

namespace reports {

// Makes a layout in code, band by band:
//
//   ReportBuilder b("Nota materiali");
//   b.group("LISTEST", "LISTEST", true, true)
//    .band(BandType::GroupHeader, 12, "LISTEST").label("Fornitore : ", {0, 2, 25, 6})
//    .field("LISTEST", {25, 2, 80, 6})
//    .band(BandType::Detail, 5).field("DESCRIZION", {0, 0, 100, 5})
//    .field("QTA", {100, 0, 20, 5}, "#,0.00;-#,0.00", Qt::AlignRight);
//   ReportLayout layout = b.layout();
//
// Items go into the band named last; text items take the font set last.
class ReportBuilder {
public:
    explicit ReportBuilder(const QString &name = {});

    ReportBuilder &page(const QSizeF &size, bool landscape = false, const QString &paper = {});
    ReportBuilder &margins(double left, double top, double right, double bottom);
    ReportBuilder &group(const QString &name, const QString &field, bool newPage = false,
                         bool resetPageNumber = false);
    ReportBuilder &detailSource(const QString &source);
    // Starts (or goes back to) a band; the items that follow go into it.
    ReportBuilder &band(BandType type, double height, const QString &group = {});
    ReportBuilder &font(const FontSpec &font);
    ReportBuilder &font(double size, bool bold = false);

    ReportBuilder &label(const QString &text, const QRectF &rect, int alignment = 0);
    ReportBuilder &field(const QString &field, const QRectF &rect, const QString &format = {}, int alignment = 0);
    ReportBuilder &sum(const QString &field, const QRectF &rect, const QString &format = {}, int alignment = 0);
    ReportBuilder &system(SystemVar variable, const QRectF &rect, int alignment = 0, const QString &prefix = {});
    ReportBuilder &line(const QRectF &rect, double width = 0.2);
    ReportBuilder &frame(const QRectF &rect, double width = 0.2, const QColor &fill = {});
    ReportBuilder &picture(const QByteArray &png, const QRectF &rect);

    // The item added last, to set what the calls above do not (name, wrap...).
    ReportItem &last();
    ReportBuilder &name(const QString &name);
    ReportBuilder &wrap(bool stretch = true);

    const ReportLayout &layout() const { return m_layout; }

private:
    ReportItem &add(ItemKind kind, const QRectF &rect, int alignment);

    ReportLayout m_layout;
    BandType m_band = BandType::Detail;
    QString m_group;
    FontSpec m_font;
    int m_lastBand = -1;
};

} // namespace reports
