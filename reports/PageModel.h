#pragma once

#include "reports/ReportLayout.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace reports {

// What one page shows: items at their place on the page (millimetres from
// the paper's top left corner) with their texts resolved and formatted.
// Hidden items are not in the model. Preview, printer and PDF only paint it.
struct PageItem {
    enum Kind { Text, Line, Rect, Picture };
    Kind kind = Text;
    QRectF rect;     // mm on the page
    QString text;
    FontSpec font;
    int alignment = 0; // Qt alignment flags
    bool wrap = false;
    QColor color = Qt::black;
    QColor background; // invalid: transparent
    double lineWidth = 0.2;
    QImage image;
    QString name; // the layout item's name
    // Where the item came from, for the exports that rebuild the report's
    // table: the band that printed it, that band's printing in the report
    // (counted from 0 in print order), its place among the band's items, and
    // for the detail band the detail row (from 0; -1 for other bands).
    BandType band = BandType::Title;
    int printing = -1;
    int index = -1;
    int row = -1;
    // A field's or sum's value before formatting, when the item shows it
    // with no text in front (null otherwise).
    QVariant value;
};

struct Page {
    int number = 1;    // as printed (restarts with a group that asks so)
    int count = 1;     // pages in the same numbering run
    int absolute = 1;  // 1-based position in the report
    QList<PageItem> items;

    // The texts of the page's text items, top to bottom then left to right.
    QStringList texts() const;
    // The first item with that name, or null.
    const PageItem *item(const QString &name) const;
    // Every item with that name, top to bottom.
    QList<const PageItem *> itemsNamed(const QString &name) const;
};

struct PageModel {
    QSizeF paperSize{210, 297}; // mm, as printed
    bool landscape = false;
    QString title;
    QList<Page> pages;

    int pageCount() const { return int(pages.size()); }
};

} // namespace reports
