/*
 * Splits a comma list into its values in one pass over the text. Quoted values end at a lone
 * double quote, and bare values end at a blank or comma. An unterminated quote runs to the end of
 * the text.
 */
#include "documents/NoteLines.h"

namespace documents {

QStringList ParseNoteItems(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        // Any character at or below a space counts as a blank. The comma is excluded so that the
        // separator check below still sees it.
        while (i < n && text[i] <= QLatin1Char(' ') && text[i] != QLatin1Char(','))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString value;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // A doubled quote adds one quote and stays inside the value, so "a""b" reads
                    // as a"b. A single quote closes the value.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
        } else {
            while (i < n && text[i] > QLatin1Char(' ') && text[i] != QLatin1Char(','))
                value += text[i++];
        }
        items << value;
        skipBlanks();
        // Only one comma is consumed per item. "a,,b" gives a, an empty item and b, because the
        // bare-value loop takes nothing at a comma. A trailing comma adds no empty item.
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

} // namespace documents
