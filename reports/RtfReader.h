#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace reports {

// Reads RTF into a rich-text document: the text with its paragraphs, line
// breaks and tabs; fonts, sizes, bold, italic, underline and colours;
// alignment and the first, left and right indents; bullet paragraphs (old
// and new list syntax); tab stops. A table row becomes one paragraph with its
// cells separated by tabs and a tab stop at each cell's column. Pictures,
// fields' instructions, headers, footers and other destinations are skipped.
// Characters come from \'xx (Windows-1252) and \uN with its fallback skipped.
//
// Any input is safe: the reader never reads past the data, caps numbers and
// nesting, and keeps whatever text it read when the file is cut short. The
// result is false (with error()) only when the data is not RTF at all.
class RtfReader {
public:
    bool read(const QByteArray &rtf, QTextDocument &document);
    QString error() const { return m_error; }

private:
    QString m_error;
};

} // namespace reports
