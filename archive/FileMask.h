#pragma once

#include <QString>

namespace archive {

// File masks as the class library matches them: "*" any run of characters
// (separators included), "?" any one character, "[a-z]" a set, "[!a-z]" its
// complement; compared upper-cased and over the whole name.
class FileMask {
public:
    static bool matches(const QString &name, const QString &mask);
    // A folder listing's filter: "*.*" and "*" take every file, as the system's
    // listing did; other filters match as masks.
    static bool matchesFilter(const QString &fileName, const QString &filter);
};

} // namespace archive
