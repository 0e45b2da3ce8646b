/*
 * Turns a page model's text items into an RTF document that keeps each text's horizontal place
 * through tab stops. The left and right margins come from the outermost texts. Each page's texts
 * are then grouped into lines with textLines, and each line becomes one paragraph with a tab stop
 * per text. WriteRtf writes the QTextDocument with the paper and margins, and exportRtf writes
 * those bytes through a save file.
 */
#include "reports/ReportRtfExport.h"

#include "reports/ReportTable.h"
#include "reports/RtfWriter.h"

#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace reports {

namespace {

// Tab positions are given in these units: 1 mm ≈ 3.78.
constexpr double PixelsPerMm = 96 / 25.4; // the writer's pixels
constexpr double BlankLine = 4;           // mm of empty paper that make an empty paragraph

QTextCharFormat charFormat(const PageItem &item)
{
    QTextCharFormat f;
    f.setFontFamilies({item.font.family});
    f.setFontPointSize(item.font.size > 0 ? item.font.size : 10);
    f.setFontWeight(item.font.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(item.font.italic);
    f.setFontUnderline(item.font.underline);
    // Black is left as the default colour rather than written out.
    if (item.color.isValid() && item.color != Qt::black)
        f.setForeground(item.color);
    return f;
}

} // namespace

QByteArray reportRtf(const PageModel &model)
{
    // The texts' left edge is the document's left margin.
    double left = model.paperSize.width(), right = 0;
    for (const Page &page : model.pages)
        for (const PageItem &item : page.items)
            if (item.kind == PageItem::Text && !item.text.isEmpty()) {
                left = std::min(left, item.rect.left());
                right = std::max(right, item.rect.right());
            }
    // With no text at all, the margins fall back to 10 mm on each side.
    if (left >= right) {
        left = 10;
        right = model.paperSize.width() - 10;
    }
    const double rightMargin = std::max(0.0, model.paperSize.width() - right);

    QTextDocument document;
    QTextCursor cursor(&document);
    bool firstBlock = true;
    for (int p = 0; p < model.pageCount(); ++p) {
        QList<const PageItem *> items;
        for (const PageItem &item : model.pages[p].items)
            if (item.kind == PageItem::Text && !item.text.isEmpty())
                items << &item;
        double lastBottom = -1;
        bool pageStart = true;
        for (const auto &line : textLines(items)) {
            const double top = line.first()->rect.top();
            // A vertical gap of over 4 mm between a line's top and the lowest bottom of the
            // previous line adds one empty paragraph; a bottom at 50 mm and a top at 56 mm give
            // one. lastBottom restarts at -1 on each page, so a page never opens with one.
            if (lastBottom >= 0 && top - lastBottom > BlankLine) {
                cursor.insertBlock(QTextBlockFormat());
            }
            QTextBlockFormat block;
            if (pageStart && p > 0)
                block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            // A tab stop for each text but one at the margin.
            QList<QTextOption::Tab> tabs;
            for (const PageItem *i : line) {
                QTextOption::Tab tab;
                const Qt::Alignment h = Qt::Alignment(i->alignment) & Qt::AlignHorizontal_Mask;
                if (h & Qt::AlignRight) {
                    tab.type = QTextOption::RightTab;
                    // Positions are measured from the left margin. A right-aligned text ending at
                    // 150 mm, with left at 20 mm, gets a right tab at 130 × 3.78 ≈ 491.
                    tab.position = (i->rect.right() - left) * PixelsPerMm;
                } else if (h & Qt::AlignHCenter) {
                    tab.type = QTextOption::CenterTab;
                    tab.position = (i->rect.center().x() - left) * PixelsPerMm;
                } else {
                    tab.type = QTextOption::LeftTab;
                    tab.position = (i->rect.left() - left) * PixelsPerMm;
                }
                // A tab at the margin itself is left out.
                if (tab.position > 0.5)
                    tabs << tab;
            }
            block.setTabPositions(tabs);
            // The document starts with one empty block, which takes the first line's format
            // instead of a new block being added above it.
            if (firstBlock)
                cursor.setBlockFormat(block);
            else
                cursor.insertBlock(block);
            firstBlock = false;
            pageStart = false;
            for (const PageItem *i : line) {
                // A text gets a tab before it unless it is the first in its line, left-aligned and
                // on the margin. Every other text reaches its tab stop this way.
                if (i != line.first() || (i->rect.left() - left) > 0.1 ||
                    (Qt::Alignment(i->alignment) & (Qt::AlignRight | Qt::AlignHCenter)))
                    cursor.insertText(QStringLiteral("\t"), QTextCharFormat());
                QString text = i->text;
                // Line breaks inside a text stay within the paragraph, so the line's tab stops
                // still apply.
                text.replace(u'\n', QChar::LineSeparator);
                cursor.insertText(text, charFormat(*i));
            }
            for (const PageItem *i : line)
                lastBottom = std::max(lastBottom, i->rect.bottom());
        }
    }
    RtfPageSetup setup;
    setup.paper = model.paperSize; // as printed: wider than tall when landscape
    setup.margins = QMarginsF(left, 10, rightMargin, 10);
    return WriteRtf(document, setup);
}

bool exportRtf(const PageModel &model, const QString &path)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(reportRtf(model));
    return file.commit();
}

} // namespace reports
