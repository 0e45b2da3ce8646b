#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>

class QTextDocument;

namespace reports {

// Writes a rich-text document as RTF: paragraphs with their alignment, first,
// left and right indents and tab stops, bullet lists, and text runs with font
// name, size, bold, italic, underline and colour. The output is 7-bit ASCII (text
// through RtfEscape) and reads back with RtfReader.
//
// Lengths: the editor lays text out at 96 pixels per inch (4/3 pixel per
// point); RTF counts twips (20 per point), so one pixel is 15 twips.
QByteArray WriteRtf(const QTextDocument &document);

// The paper and margins written into the document, in millimetres.
struct RtfPageSetup {
    QSizeF paper;
    QMarginsF margins;
};

// The same, on that paper; a block whose format asks for a page break before
// it starts a new page.
QByteArray WriteRtf(const QTextDocument &document, const RtfPageSetup &page);

// Pixels of the editor's layout to twips and back.
int PixelsToTwips(double pixels);
double TwipsToPixels(int twips);

} // namespace reports
