/*
 * Matches names against masks by a recursive walk. matchFrom steps through the name and the mask
 * together, and for a "*" it calls itself at each possible split point. Bracket sets are handed to
 * matchSet. Both strings are upper-cased first, so the match ignores case.
 */
#include "archive/FileMask.h"

namespace archive {

namespace {

// Matches one set at mask[m] (just after "["); returns the index after "]" or
// -1 for a set without its closing bracket.
qsizetype matchSet(const QString &mask, qsizetype m, QChar c, bool *hit)
{
    bool negate = false;
    if (m < mask.size() && mask.at(m) == u'!') {
        negate = true;
        ++m;
    }
    bool found = false;
    while (m < mask.size() && mask.at(m) != u']') {
        QChar lo = mask.at(m);
        QChar hi = lo;
        // A "-" forms a range only when it is followed by a character other than "]", so "[a-]"
        // holds 'a' and '-'.
        if (m + 2 < mask.size() && mask.at(m + 1) == u'-' && mask.at(m + 2) != u']') {
            hi = mask.at(m + 2);
            m += 3;
        } else {
            ++m;
        }
        if (c >= lo && c <= hi)
            found = true;
    }
    if (m >= mask.size())
        return -1;
    *hit = found != negate;
    return m + 1;
}

bool matchFrom(const QString &name, qsizetype n, const QString &mask, qsizetype m)
{
    while (m < mask.size()) {
        const QChar p = mask.at(m);
        if (p == u'*') {
            // A run of stars acts as one; stars at the end of the mask match whatever remains of
            // the name.
            while (m < mask.size() && mask.at(m) == u'*')
                ++m;
            if (m == mask.size())
                return true;
            // Tries every remaining suffix, the empty one included, and backtracks when a split
            // fails.
            for (qsizetype k = n; k <= name.size(); ++k)
                if (matchFrom(name, k, mask, m))
                    return true;
            return false;
        }
        if (n >= name.size())
            return false;
        if (p == u'?') {
            ++n;
            ++m;
        } else if (p == u'[') {
            bool hit = false;
            const qsizetype next = matchSet(mask, m + 1, name.at(n), &hit);
            // A "[" without its closing bracket matches only a literal "[".
            if (next < 0) {
                if (name.at(n) != p)
                    return false;
                ++m;
            } else {
                if (!hit)
                    return false;
                m = next;
            }
            ++n;
        } else {
            if (name.at(n) != p)
                return false;
            ++n;
            ++m;
        }
    }
    // The match succeeds only when the whole name has been used up.
    return n == name.size();
}

} // namespace

bool FileMask::matches(const QString &name, const QString &mask)
{
    return matchFrom(name.toUpper(), 0, mask.toUpper(), 0);
}

bool FileMask::matchesFilter(const QString &fileName, const QString &filter)
{
    // An empty filter also accepts every file.
    if (filter.isEmpty() || filter == u"*" || filter == u"*.*")
        return true;
    return matches(fileName, filter);
}

} // namespace archive
