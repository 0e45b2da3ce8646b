/*
 * Serializes a QTextDocument to RTF in two passes. The first walks every fragment to collect font
 * families and foreground colours in order of first use. The second writes the font and colour
 * tables, the optional page size, then each block as a \pard paragraph whose runs are braced
 * groups. Run indices are looked up in the lists the first pass built, so both passes must derive
 * family and colour the same way. Pixel lengths go to twips through PixelsToTwips.
 */
#include "reports/RtfWriter.h"

#include "reports/RtfText.h"

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace reports {

int PixelsToTwips(double pixels)
{
    // 15 twips per pixel, rounded half away from zero: 48 px gives 720 twips, 0.5 px gives 8.
    return int(std::lround(pixels * 15.0));
}

double TwipsToPixels(int twips)
{
    return twips / 15.0;
}

namespace {

QString familyOf(const QTextCharFormat &format, const QTextDocument &document)
{
    // A fragment without its own family falls back to the document's default font, the same family
    // that font table entry 0 holds.
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return document.defaultFont().family();
}

double pointSizeOf(const QTextCharFormat &format, const QTextDocument &document)
{
    // Only a positive explicit size counts; otherwise the default font's size, or 10 points when
    // that is not positive (pointSizeF is -1 for a font sized in pixels).
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    const double size = document.defaultFont().pointSizeF();
    return size > 0 ? size : 10;
}

bool isBulletList(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return false;
    // Only disc, circle and square lists count as bullets; blocks of other lists get no bullet
    // marks.
    const auto style = list->format().style();
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
}

QByteArray fontName(const QString &family)
{
    // A font name ends at ";" in the table: keep it out of the name.
    QString name = family;
    name.remove(u';');
    return RtfEscape(name);
}

} // namespace

QByteArray WriteRtf(const QTextDocument &document)
{
    return WriteRtf(document, RtfPageSetup{});
}

QByteArray WriteRtf(const QTextDocument &document, const RtfPageSetup &page)
{
    // Fonts and colours used, in order of first use.
    QStringList fonts{document.defaultFont().family()};
    QList<QColor> colors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = familyOf(f, document);
            if (!fonts.contains(family))
                fonts << family;
            // Only fragments that set a foreground brush add a colour; the rest keep the reader's
            // default colour.
            if (f.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor c = f.foreground().color();
                if (!colors.contains(c))
                    colors << c;
            }
        }
    }

    QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil " + fontName(fonts[i]) + ";}";
    // The ";" right after \colortbl is an empty first entry, so the collected colours start at
    // index 1.
    out += "}\n{\\colortbl;";
    for (const QColor &c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
            + QByteArray::number(c.blue()) + ";";
    out += "}\n";
    // Page size is written only for a valid, non-empty paper size; the default RtfPageSetup holds
    // an invalid size, so the one-argument WriteRtf writes none.
    if (page.paper.isValid() && !page.paper.isEmpty()) {
        // Millimetres to twips: 210 mm gives 210 / 25.4 * 1440 = 11905.5, rounded to 11906.
        const auto twips = [](double mm) { return QByteArray::number(int(std::lround(mm / 25.4 * 1440))); };
        out += "\\paperw" + twips(page.paper.width()) + "\\paperh" + twips(page.paper.height()) + "\\margl"
            + twips(page.margins.left()) + "\\margr" + twips(page.margins.right()) + "\\margt"
            + twips(page.margins.top()) + "\\margb" + twips(page.margins.bottom()) + "\n";
    }

    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        out += "\\pard";
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            out += "\\pagebb";
        // Only the horizontal flags are tested; centre wins over right and justify, and anything
        // else becomes \ql.
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            out += "\\qc";
        else if (align & Qt::AlignRight)
            out += "\\qr";
        else if (align & Qt::AlignJustify)
            out += "\\qj";
        else
            out += "\\ql";
        const bool bullet = isBulletList(block);
        double left = bf.leftMargin();
        double first = bf.textIndent();
        // The bullet indent is used only when the block sets no indent of its own.
        if (bullet && left == 0 && first == 0) {
            // The list's own indent: the bullet hangs in the margin.
            left = 48;
            first = -24;
        }
        // Zero indents are left out, because \pard has already reset them.
        if (first != 0)
            out += "\\fi" + QByteArray::number(PixelsToTwips(first));
        if (left != 0)
            out += "\\li" + QByteArray::number(PixelsToTwips(left));
        if (bf.rightMargin() != 0)
            out += "\\ri" + QByteArray::number(PixelsToTwips(bf.rightMargin()));
        // Left tabs get no type word; \tqr or \tqc must come before the \tx it qualifies.
        for (const QTextOption::Tab &tab : bf.tabPositions()) {
            if (tab.type == QTextOption::RightTab)
                out += "\\tqr";
            else if (tab.type == QTextOption::CenterTab)
                out += "\\tqc";
            out += "\\tx" + QByteArray::number(PixelsToTwips(tab.position));
        }
        // The blank ends the last control word; after a group it would be text.
        out += ' ';
        // The \pn group marks the paragraph as a bulleted list for readers that understand it;
        // \pntext repeats the marker and a tab as literal text for readers that do not.
        if (bullet)
            out += "{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'95}}{\\pntext\\'95\\tab}";

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            QString text = fragment.text();
            // Object replacement characters carry no text and are dropped; line separators become
            // "\n", which RtfEscape writes as \line.
            text.remove(QChar::ObjectReplacementCharacter);
            text.replace(QChar::LineSeparator, u'\n');
            // A fragment left empty by this writes no group at all.
            if (text.isEmpty())
                continue;
            // indexOf always finds the family, because the first pass added every fragment's
            // family through the same familyOf.
            out += "{\\f" + QByteArray::number(fonts.indexOf(familyOf(f, document)));
            out += "\\fs" + QByteArray::number(int(std::lround(pointSizeOf(f, document) * 2)));
            if (f.fontWeight() >= QFont::Bold)
                out += "\\b";
            if (f.fontItalic())
                out += "\\i";
            if (f.fontUnderline())
                out += "\\ul";
            if (f.fontStrikeOut())
                out += "\\strike";
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                out += "\\cf" + QByteArray::number(colors.indexOf(f.foreground().color()) + 1);
            out += ' ' + RtfEscape(text) + "}";
        }
        // Every paragraph ends with its mark, the last one too.
        out += "\\par\n";
    }
    out += "}\n";
    return out;
}

} // namespace reports
