#pragma once

#include <QByteArray>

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

// Pixels of the editor's layout to twips and back.
int PixelsToTwips(double pixels);
double TwipsToPixels(int twips);

} // namespace reports
