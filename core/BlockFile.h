#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace engine {
class Dataset;
}

namespace core {

// The work-block file: document lines kept as Windows-1252 text so that they
// can be inserted into another document later. The first line names the
// fields, each in double quotes, separated by commas; every further line holds
// one record's values the same way. Values are the fields' plain text form
// ("." as decimal point, "True"/"False", dates dd/MM/yyyy, empty for empty
// fields); a double quote inside a value is written as two apostrophes.
// Lines end with CR LF.
class BlockFile {
public:
    // The fields never written: the document's own numbering and line states.
    static bool IsLeftOut(const QString &fieldName);
    // The dataset's working-line fields in their declared order; any other
    // field of the dataset (a grid's picture column, a tool's own figures) is
    // not written.
    static QStringList FieldOrder(const engine::Dataset &dataset);
    // The file's text for every record of the dataset, from the first to the
    // last (the dataset's position is kept).
    static QByteArray Format(engine::Dataset &dataset);
    // Writes the file, replacing it only once it is complete; false on failure
    // (an existing file then stays as it was).
    static bool Write(engine::Dataset &dataset, const QString &fileName, QString *error = nullptr);

    // What reading a block into a dataset did.
    struct LoadResult {
        bool read = false;     // the file could be opened and parsed
        int added = 0;         // rows stored
        QStringList warnings;  // lines dropped (with their numbers), columns ignored
    };
    // Appends a row to the target for every value line of the block file:
    // the named fields are assigned (AUTOINC, STATO and calculated fields are
    // never read as data; names the target lacks are ignored with a warning),
    // `finish` sets what the caller owns (numbering, job), then the row is
    // posted. A line that cannot be stored is dropped and reported with its
    // line number, and reading goes on.
    static LoadResult Load(engine::Dataset &target, const QString &fileName,
                           const std::function<void(engine::Dataset &)> &finish = {});

    // Windows-1252 bytes of a text; characters outside the code page become "?".
    static QByteArray ToWindows1252(const QString &text);
};

} // namespace core
