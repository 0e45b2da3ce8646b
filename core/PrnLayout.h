#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace platform {
class IniFile;
}
namespace engine {
class Database;
class Dataset;
}

namespace core {

// A text layout that cannot be used (bad control codes, no room for lines).
class PrnLayoutError : public std::runtime_error {
public:
    explicit PrnLayoutError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// One item of a [Header], [Detail] or [Footer] section: a field or a constant
// placed on the section's grid.
struct PrnItem {
    QString key;          // field name (upper case) or "_COSTANTEn"
    bool constant = false;
    int row = 1;
    int column = 1;
    QString type = QStringLiteral("C"); // "C" text, other letters a number; a constant's text
    int width = 0;
    int decimals = 0;
    bool right = false;
    bool everyPage = true;
    bool blankZero = false;
    QString source;      // field that supplies the value when not the key
    QString secondZero;  // second field of the zero test
};

// A fixed-column layout for line printers (a .PRN file): where each field of
// the header and of the lines goes on a grid of 138 columns, and how the pages
// are made.
struct PrnLayout {
    static constexpr int Columns = 138;

    int marginLeft = 0;
    int marginTop = 0;
    int headerLines = 1;
    int footerLines = 1;
    int pageSize = 66;
    QString newPage;                // the line that ends every page; empty: none
    std::optional<QChar> printStyle; // sent once at the start of every copy
    QList<PrnItem> header, detail, footer;

    // Lines of detail per page.
    int detailLines() const { return pageSize - marginTop - headerLines - footerLines; }

    // Throws PrnLayoutError for control codes that are not numbers.
    static PrnLayout read(const platform::IniFile &file);
    static PrnLayout readFile(const QString &path); // a missing file reads as empty
};

// The text of a number as the layout prints it: the locale's separators, the
// integer part grouped in threes, the fraction padded or cut (never rounded)
// to the decimals, trimmed.
QString PrnNumberText(const QString &value, int width, int decimals);

// The whole document as output lines, page by page. The header dataset gives
// the header and footer items, each record of the lines dataset one detail
// line. Throws PrnLayoutError when the layout leaves no room for detail lines,
// and the engine's error when an item names a field that does not exist.
QStringList RenderPrnLayout(const PrnLayout &layout, engine::Dataset &header, engine::Dataset &lines);

// Sends a rendered document to a raw printer: a CUPS queue gets one job
// "Stampa documento" per copy; a file path gets every copy in one job, which
// replaces the file when complete and leaves it as it was when it fails.
// False with *error when it failed.
bool PrintPrnLines(const PrnLayout &layout, const QStringList &lines, const QString &printer,
                   int copies, QString *error);

// Renders and prints the stored documents with these internal numbers, in
// order, from doct00 and docd00 of the data folder (to a file: all of them
// in one job).
bool PrintPrnDocuments(const PrnLayout &layout, engine::Database &db, const QList<qint64> &numbers,
                       const QString &printer, int copies, QString *error);

} // namespace core
