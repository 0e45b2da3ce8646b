/*
 * Converts RTF bytes into a QTextDocument in a single pass. Parser::run walks the data and pushes
 * a copy of the current Group at each '{' and pops it at '}', so character and paragraph state
 * nest with the braces. Control words change that state or pick the group's destination. Text
 * bytes and escapes go through character(), which buffers a run with one CharState and inserts it
 * as one piece when the format changes, a group opens or closes, or a paragraph ends. Font and
 * colour tables fill maps that charFormat reads at insert time, and table cells gather alignments
 * and edges until \row turns them into tab stops.
 */
#include "reports/RtfReader.h"

#include "platform/Windows1252.h"
#include "reports/RtfWriter.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cctype>
#include <utility>
#include <vector>

namespace reports {

namespace {

// Where a group's content goes: into the document, nowhere, or into the font table, the colour
// table or an old-style \pn numbering group, whose control words are read only for their meaning.
enum class Dest { Text, Skip, FontTable, ColorTable, Numbering };

// Character formatting in force in a group. A font of -1 means the \deff font, 24 half-points is
// 12 points, and color indexes m_colors. The == comparison decides whether buffered text can grow
// or must be inserted first.
struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;
    bool operator==(const CharState &) const = default;
};

// Paragraph formatting of a group; the indents are kept in twips and converted with TwipsToPixels
// only when endParagraph applies them.
struct ParState {
    Qt::Alignment align = Qt::AlignLeft;
    int firstIndent = 0, leftIndent = 0, rightIndent = 0; // twips
    bool bullet = false;
    QList<QTextOption::Tab> tabs; // tab stops of the paragraph (\tx)
};

struct Group {
    CharState ch;
    ParState par;
    Dest dest = Dest::Text;
    int uc = 1;
    bool firstWord = true; // no control word read yet in this group
};

// Destinations whose content is not text of the document.
bool isSkippedDestination(const QByteArray &word)
{
    // Only consulted for the first control word of a group, so these words mark a destination only
    // when they open one.
    static const QList<QByteArray> words{
        "stylesheet", "info",       "pict",     "header",     "headerl",   "headerr",    "headerf",
        "footer",     "footerl",    "footerr",  "footerf",    "footnote",  "fldinst",    "object",
        "listtable",  "listoverridetable",      "generator",  "themedata", "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl", "rsidtbl",   "mmathPr",   "pgdsctbl",   "revtbl",
        "filetbl",    "bkmkstart",  "bkmkend",  "pntext",     "listtext",  "annotation", "atnid",
        "atnauthor",  "template",   "docvar",   "shppict",    "nonshppict", "shp",       "fonttbl_"};
    return words.contains(word);
}

// Holds all reading state; run() drives it and the other members are called only from the loop.
class Parser {
public:
    // The data is held by reference, so the caller's array must outlive the parser.
    Parser(const QByteArray &data, QTextDocument &document) : m_data(data), m_doc(document), m_cursor(&document) {}

    void run()
    {
        m_doc.clear();
        m_cursor = QTextCursor(&m_doc);
        // Bottom group; the first '{' pushes the document's own group above it, so text inside the
        // document is read with two groups on the stack.
        m_groups.push_back(Group{});
        // Reading starts at the first brace, skipping any whitespace before the header; with no
        // brace the index is -1 and the loop never runs.
        qsizetype i = m_data.indexOf('{');
        while (i >= 0 && i < m_data.size() && !m_done) {
            const char c = m_data[i];
            if (c == '{') {
                // Inserting the buffered run before pushing keeps it in the outer group's format.
                flush();
                Group g = m_groups.back();
                // The copy inherits everything except the destination check, which must look at
                // this group's own first control word.
                g.firstWord = true;
                m_groups.push_back(g);
                m_skip = 0;
                ++i;
            } else if (c == '}') {
                endGroup();
                ++i;
            } else if (c == '\\') {
                i = controlAt(i);
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks in RTF are layout of the file, not text.
                ++i;
            } else {
                character(platform::Windows1252::decode(QByteArrayView(&m_data.constData()[i], 1)).at(0), true);
                ++i;
            }
        }
        // Also reached when the data is cut short, so whatever text was read is kept.
        endDocument();
    }

private:
    Group &g() { return m_groups.back(); }

    void endGroup()
    {
        flush();
        m_skip = 0;
        // A font entry whose ';' is missing is still stored when its group closes.
        if (g().dest == Dest::FontTable && !m_fontName.isEmpty())
            addFont();
        // With two groups this '}' closes the document's group: reading stops and anything after
        // it is ignored. The bottom group is never popped, so g() always has a group to return.
        if (m_groups.size() <= 2) {
            // The document's own group closes: the rest is not RTF.
            if (m_groups.size() == 2)
                m_done = true;
            if (m_groups.size() > 1)
                m_groups.pop_back();
            return;
        }
        m_groups.pop_back();
    }

    // Reads a control word or symbol at i (a backslash); the index after it.
    qsizetype controlAt(qsizetype i)
    {
        ++i;
        // A backslash at the very end of the data is ignored.
        if (i >= m_data.size())
            return i;
        const char c = m_data[i];
        // A non-letter is a control symbol. A hex escape reads extra characters, so m_hexEnd is
        // returned instead: for "\'e9" the quote is followed by two hex digits and reading resumes
        // after the 9.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++i;
            symbol(c, i);
            return m_hexEnd > 0 ? std::exchange(m_hexEnd, 0) : i;
        }
        QByteArray word;
        while (i < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data[i]))) {
            // The word is capped at 32 letters but every letter is consumed, so an overlong word
            // cannot leak into the text.
            if (word.size() < 32)
                word += m_data[i];
            ++i;
        }
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        // A minus counts only when a digit follows; otherwise it stays for the next step to read
        // as text.
        if (i < m_data.size() && m_data[i] == '-' && i + 1 < m_data.size()
            && std::isdigit(static_cast<unsigned char>(m_data[i + 1]))) {
            negative = true;
            ++i;
        }
        int digits = 0;
        while (i < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[i]))) {
            // Only the first 9 digits count, so the value fits an int: "\fs1234567890" gives
            // 123456789, which \fs then bounds to 3276.
            if (digits < 9)
                param = param * 10 + (m_data[i] - '0');
            ++digits;
            hasParam = true;
            ++i;
        }
        if (negative)
            param = -param;
        // One space after a control word is its delimiter, not text.
        if (i < m_data.size() && m_data[i] == ' ')
            ++i;
        // hasParam tells "\b" (on) apart from "\b0" (off).
        controlWord(word, hasParam, int(param));
        return i;
    }

    void symbol(char c, qsizetype at)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            character(QChar(char16_t(c)), true);
            break;
        case '~':
            character(QChar(0x00A0), true);
            break;
        case '_':
            character(QChar(0x2011), true);
            break;
        case '-':
            countSkipped();
            break;
        // The flag is read and cleared by the next control word, which then opens an ignorable
        // destination.
        case '*':
            m_ignorable = true;
            break;
        case '\'': {
            // Two hex digits of a Windows-1252 byte.
            int value = 0, n = 0;
            // Reads at most two hex digits and stops at the first non-hex one: "\'4}" gives byte 4
            // with one digit read, leaving the brace to be read next.
            while (n < 2 && at + n < m_data.size()) {
                const char h = m_data[at + n];
                const int d = std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                    : (h >= 'a' && h <= 'f')                               ? h - 'a' + 10
                    : (h >= 'A' && h <= 'F')                               ? h - 'A' + 10
                                                                           : -1;
                if (d < 0)
                    break;
                value = value * 16 + d;
                ++n;
            }
            m_hexEnd = at + n;
            if (n == 0)
                m_hexEnd = at;
            // The value is one Windows-1252 byte, decoded like a plain text byte.
            const QByteArray byte(1, char(value));
            character(platform::Windows1252::decode(byte).at(0), true);
            break;
        }
        default:
            break;
        }
    }

    void controlWord(const QByteArray &w, bool hasParam, int p)
    {
        // The \* flag applies to this word only.
        const bool ignorable = std::exchange(m_ignorable, false);
        // Any control word ends the group's chance to name a destination.
        const bool first = std::exchange(g().firstWord, false);
        if (m_skip > 0 && w != "u") {
            countSkipped();
            return;
        }
        // Destinations are recognised only as the first control word of their group.
        if (first) {
            if (w == "fonttbl") {
                g().dest = Dest::FontTable;
                return;
            }
            if (w == "colortbl") {
                g().dest = Dest::ColorTable;
                m_colorStarted = false;
                return;
            }
            if (w == "pn") {
                g().dest = Dest::Numbering;
                return;
            }
            // An unknown word after \* opens a skipped destination. Groups nested in a \pn group
            // inherit Numbering, so their \* words are read instead of skipped.
            if (isSkippedDestination(w) || (ignorable && g().dest != Dest::Numbering)) {
                flush();
                g().dest = Dest::Skip;
                return;
            }
        }
        // A skipped destination swallows everything, including nested groups, which inherit Skip.
        if (g().dest == Dest::Skip)
            return;
        if (g().dest == Dest::FontTable) {
            // The number is stored until ';' or the group's end pairs it with the name.
            if (w == "f")
                m_fontNumber = p;
            return;
        }
        if (g().dest == Dest::ColorTable) {
            // Components are clamped to 0..255; m_colorStarted records that the entry has a
            // colour, so an entry with no components becomes an invalid colour.
            if (w == "red")
                m_color.setRed(qBound(0, p, 255)), m_colorStarted = true;
            else if (w == "green")
                m_color.setGreen(qBound(0, p, 255)), m_colorStarted = true;
            else if (w == "blue")
                m_color.setBlue(qBound(0, p, 255)), m_colorStarted = true;
            return;
        }
        if (g().dest == Dest::Numbering) {
            // The old-style bullet marker sets the bullet on the paragraph that holds the \pn
            // group.
            if (w == "pnlvlblt")
                setBulletOutsideNumbering();
            return;
        }

        CharState &ch = g().ch;
        ParState &par = g().par;
        // "\b" and "\b1" turn the property on, "\b0" turns it off.
        const bool on = !hasParam || p != 0;
        // Section and page breaks simply end the paragraph.
        if (w == "par" || w == "sect" || w == "page") {
            endParagraph(true);
        } else if (w == "row") {
            endRow();
        } else if (w == "line") {
            character(QChar::LineSeparator, false);
        } else if (w == "tab") {
            character(u'\t', false);
        } else if (w == "cell") {
            // The cell's alignment places its text in its column when the row ends.
            if (m_cellAligns.size() < MaxCells)
                m_cellAligns.push_back(par.align);
            // The cell's end becomes a tab; endRow later gives each tab its stop.
            character(u'\t', false);
        } else if (w == "trowd") {
            // A new row definition forgets the previous row's columns.
            m_cellEdges.clear();
            m_cellAligns.clear();
            m_rowLeft = 0;
            m_cellGap = 0;
        } else if (w == "trleft") {
            // Row and cell measures are clamped to ±31680 twips, which keeps the sums and halves
            // in endRow well within int.
            m_rowLeft = qBound(-31680, p, 31680);
        } else if (w == "trgaph") {
            m_cellGap = qBound(0, p, 31680);
        } else if (w == "cellx") {
            if (m_cellEdges.size() < MaxCells)
                m_cellEdges.push_back(qBound(-31680, p, 31680));
        } else if (w == "tqr") {
            // \tqr and \tqc apply only to the next \tx, which resets the type to left.
            m_tabType = QTextOption::RightTab;
        } else if (w == "tqc") {
            m_tabType = QTextOption::CenterTab;
        } else if (w == "tx") {
            // A stop is kept only if it lies right of the previous one: "\tx2000\tx1000" keeps
            // only 2000.
            const qreal at = TwipsToPixels(qBound(0, p, 31680));
            if (par.tabs.size() < MaxCells && (par.tabs.isEmpty() || at > par.tabs.last().position))
                par.tabs.push_back(QTextOption::Tab(at, std::exchange(m_tabType, QTextOption::LeftTab)));
        } else if (w == "u") {
            m_skip = 0;
            const int code = p < 0 ? p + 65536 : p;
            character(QChar(char16_t(qBound(0, code, 0xFFFF))), false);
            m_skip = g().uc;
        } else if (w == "uc") {
            // The fallback count is clamped to 0..10.
            g().uc = qBound(0, p, 10);
        } else if (w == "emdash") {
            character(QChar(0x2014), false);
        } else if (w == "endash") {
            character(QChar(0x2013), false);
        } else if (w == "bullet") {
            character(QChar(0x2022), false);
        } else if (w == "lquote") {
            character(QChar(0x2018), false);
        } else if (w == "rquote") {
            character(QChar(0x2019), false);
        } else if (w == "ldblquote") {
            character(QChar(0x201C), false);
        } else if (w == "rdblquote") {
            character(QChar(0x201D), false);
        } else if (w == "plain") {
            // Resets all character properties, including the font back to the \deff one.
            ch = CharState{};
        } else if (w == "deff") {
            m_defaultFont = p;
        } else if (w == "b") {
            ch.bold = on;
        } else if (w == "i") {
            ch.italic = on;
        } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash") {
            ch.underline = on;
        } else if (w == "ulnone") {
            ch.underline = false;
        } else if (w == "strike") {
            ch.strike = on;
        } else if (w == "f") {
            ch.font = p;
        } else if (w == "fs") {
            // \fs alone means 24 half-points; values are held in 2..3276.
            ch.halfPoints = qBound(2, hasParam ? p : 24, 3276);
        } else if (w == "cf") {
            // Negative colour indexes fall back to entry 0.
            ch.color = qMax(0, p);
        } else if (w == "pard") {
            // Resets alignment, indents, tab stops and the bullet.
            par = ParState{};
        } else if (w == "ql") {
            par.align = Qt::AlignLeft;
        } else if (w == "qc") {
            par.align = Qt::AlignHCenter;
        } else if (w == "qr") {
            par.align = Qt::AlignRight;
        } else if (w == "qj") {
            par.align = Qt::AlignJustify;
        } else if (w == "fi") {
            par.firstIndent = qBound(-31680, p, 31680);
        } else if (w == "li") {
            par.leftIndent = qBound(-31680, p, 31680);
        } else if (w == "ri") {
            par.rightIndent = qBound(-31680, p, 31680);
        } else if (w == "ls") {
            // New list syntax: any list number above zero makes the paragraph a bullet.
            par.bullet = p > 0;
        }
    }

    // Walks from the innermost group outward and marks the nearest group that holds document text,
    // since that group's ParState is the one endParagraph reads once the \pn group has closed.
    void setBulletOutsideNumbering()
    {
        for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
            if (it->dest != Dest::Numbering && it->dest != Dest::Skip) {
                it->par.bullet = true;
                return;
            }
    }

    // One character read from the data (a text byte or an escape).
    void character(QChar c, bool countsForSkip)
    {
        if (m_skip > 0) {
            if (countsForSkip || c != QChar())
                --m_skip;
            return;
        }
        switch (g().dest) {
        case Dest::Text:
            // Characters with an equal CharState join the current run; a change inserts the run
            // first, so each run has one format.
            if (!(m_pendingChar == g().ch))
                flush();
            m_pendingChar = g().ch;
            m_pending += c;
            break;
        case Dest::FontTable:
            // ';' ends a font entry; names are capped at 200 characters.
            if (c == u';')
                addFont();
            else if (m_fontName.size() < 200)
                m_fontName += c;
            break;
        case Dest::ColorTable:
            // ';' ends a colour entry and its position in the table is its index:
            // "{\colortbl;\red255\green0\blue0;}" gives an invalid entry 0 and red as entry 1.
            if (c == u';') {
                m_colors.push_back(m_colorStarted ? m_color : QColor());
                m_color = QColor(0, 0, 0);
                m_colorStarted = false;
            }
            break;
        default:
            break;
        }
    }

    void countSkipped()
    {
        if (m_skip > 0)
            --m_skip;
    }

    void addFont()
    {
        // A repeated font number replaces the earlier name.
        m_fonts.insert(m_fontNumber, m_fontName.trimmed());
        m_fontName.clear();
    }

    QTextCharFormat charFormat(const CharState &ch) const
    {
        QTextCharFormat f;
        // Font -1 uses the \deff font; a number missing from the table leaves the family unset.
        const int font = ch.font >= 0 ? ch.font : m_defaultFont;
        if (m_fonts.contains(font) && !m_fonts.value(font).isEmpty())
            f.setFontFamilies({m_fonts.value(font)});
        // Half-points to points: 24 gives 12.
        f.setFontPointSize(ch.halfPoints / 2.0);
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        f.setFontStrikeOut(ch.strike);
        // Entry 0 of the colour table is usually the automatic colour (empty).
        if (ch.color >= 0 && ch.color < int(m_colors.size()) && m_colors[size_t(ch.color)].isValid())
            f.setForeground(m_colors[size_t(ch.color)]);
        return f;
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_cursor.insertText(m_pending, charFormat(m_pendingChar));
        m_pending.clear();
        // m_wroteText records text anywhere in the document, m_textSinceMark text since the last
        // paragraph mark.
        m_wroteText = true;
        m_textSinceMark = true;
    }

    // The last paragraph mark ends the last paragraph: nothing after it is
    // a paragraph of its own.
    void endDocument()
    {
        flush();
        // After a final \par with nothing after it, the cursor sits in an empty block; deleting
        // the separator avoids an extra empty paragraph, so "{\rtf1 A\par}" gives one paragraph,
        // "A".
        if (m_paragraphs > 0 && !m_textSinceMark && m_cursor.block().length() <= 1) {
            m_cursor.deletePreviousChar();
            return;
        }
        // Otherwise the last paragraph gets its format without opening another.
        endParagraph(false);
    }

    // A table row is one paragraph, its cells separated by tabs. Each cell
    // keeps its column, empty ones too: the row has a tab stop where each
    // following cell's text goes (its left edge, or its right edge or middle
    // for a right or centred cell), measured from the first cell's text. The
    // row itself is left-aligned: the cells' alignments are in its stops.
    void endRow()
    {
        QList<QTextOption::Tab> tabs;
        // edge(-1) is the row's left edge and edge(k) the right edge of cell k.
        const auto edge = [this](qsizetype k) { return k < 0 ? m_rowLeft : m_cellEdges[size_t(k)]; };
        // Cell 0 starts the paragraph, so stops are made for cells 1 onward, as far as both ended
        // cells and defined edges go.
        for (qsizetype k = 1; k < m_cellAligns.size() && k < qsizetype(m_cellEdges.size()); ++k) {
            const Qt::Alignment align = m_cellAligns[k];
            // Example with \trleft0, \trgaph100, \cellx2000, \cellx4000: cell 1 gets a left stop
            // at 2000 twips, a right stop at 4000-200 = 3800, or a centre stop at 3000-100 = 2900.
            int at = edge(k - 1) - m_rowLeft;
            QTextOption::TabType type = QTextOption::LeftTab;
            if (align & Qt::AlignRight) {
                at = edge(k) - m_rowLeft - 2 * m_cellGap;
                type = QTextOption::RightTab;
            } else if (align & Qt::AlignHCenter) {
                at = (edge(k - 1) + edge(k)) / 2 - m_rowLeft - m_cellGap;
                type = QTextOption::CenterTab;
            }
            // Stops rise, so that the k-th tab always reaches the k-th stop.
            const qreal x = qMax(TwipsToPixels(at), tabs.isEmpty() ? 1.0 : tabs.last().position + 1);
            tabs.push_back(QTextOption::Tab(x, type));
        }
        // Only the alignments are cleared; the edges stay, so a row without its own \trowd uses
        // the same columns.
        m_cellAligns.clear();
        endParagraph(true, &tabs);
    }

    void endParagraph(bool more, const QList<QTextOption::Tab> *rowTabs = nullptr)
    {
        flush();
        // At the end of a document with no text and no paragraph marks the document is left empty
        // and unformatted.
        if (!more && !m_wroteText && m_paragraphs == 0)
            return;
        const ParState &par = g().par;
        QTextBlockFormat bf;
        bf.setAlignment(rowTabs ? Qt::AlignLeft : par.align);
        if (rowTabs || !par.tabs.isEmpty())
            bf.setTabPositions(rowTabs ? *rowTabs : par.tabs);
        // A bullet paragraph with exactly \li720 and \fi-360 gets no text indent or left margin,
        // leaving its placement to the list.
        const bool hangingBullet = par.bullet && par.leftIndent == 720 && par.firstIndent == -360;
        if (!hangingBullet) {
            bf.setTextIndent(TwipsToPixels(par.firstIndent));
            bf.setLeftMargin(TwipsToPixels(par.leftIndent));
        }
        bf.setRightMargin(TwipsToPixels(par.rightIndent));
        m_cursor.setBlockFormat(bf);
        // Consecutive bullet paragraphs join one list; any other paragraph ends it, so the next
        // bullet starts a new list.
        if (par.bullet) {
            if (m_list)
                m_list->add(m_cursor.block());
            else
                m_list = m_cursor.createList(QTextListFormat::ListDisc);
        } else {
            m_list = nullptr;
        }
        // The next paragraph starts with the character format in force.
        if (more) {
            // The new block starts with the current character format, so even an empty paragraph
            // has the right font and size.
            m_cursor.insertBlock(QTextBlockFormat(), charFormat(g().ch));
            ++m_paragraphs;
            m_textSinceMark = false;
        }
    }

    const QByteArray &m_data;
    QTextDocument &m_doc;
    QTextCursor m_cursor;
    // Group stack; back() is the group being read.
    std::vector<Group> m_groups;
    // Run of text not yet inserted and the format it will get.
    QString m_pending;
    CharState m_pendingChar;
    bool m_wroteText = false;
    bool m_textSinceMark = false;
    // Paragraph marks inserted so far.
    int m_paragraphs = 0;
    // Set when the document's group closes; the loop stops there.
    bool m_done = false;
    bool m_ignorable = false;
    int m_skip = 0;
    // Non-zero only between a hex escape in symbol() and controlAt's return.
    qsizetype m_hexEnd = 0;
    QHash<int, QString> m_fonts;
    int m_defaultFont = 0;
    int m_fontNumber = 0;
    QString m_fontName;
    std::vector<QColor> m_colors;
    // Colour table entry being built, black until a component arrives.
    QColor m_color{0, 0, 0};
    bool m_colorStarted = false;
    // The list that the next bullet paragraph joins; null after any other paragraph.
    QTextList *m_list = nullptr;
    // The table row being read: its cells' right edges (\cellx), the left
    // edge of its first cell, the space inside each cell's sides, and the
    // alignment each ended cell had.
    static constexpr qsizetype MaxCells = 64;
    std::vector<int> m_cellEdges;
    QList<Qt::Alignment> m_cellAligns;
    int m_rowLeft = 0;
    int m_cellGap = 0;
    // Type for the next \tx stop.
    QTextOption::TabType m_tabType = QTextOption::LeftTab;
};

} // namespace

bool RtfReader::read(const QByteArray &rtf, QTextDocument &document)
{
    m_error.clear();
    // Only the header is checked, after trimming whitespace; the document is changed only when it
    // passes, and any RTF, even cut short, reads as true.
    if (!rtf.trimmed().startsWith("{\\rtf")) {
        m_error = QStringLiteral("Il file non è in formato RTF.");
        return false;
    }
    Parser parser(rtf, document);
    parser.run();
    return true;
}

} // namespace reports
