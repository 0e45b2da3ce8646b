/*
 * Builds one hash table per language from the static message arrays the first time any text is
 * asked for, then answers lookups from those tables. text() tries the requested language's table
 * and falls back to the English table, which sits at index 0 because lgEnglish is kFirst. keys()
 * reads the English array directly, in its declared order, without touching the tables.
 */
#include "archive/MessageCatalog.h"

#include "archive/messages/MessageTables.h"

#include <QByteArray>
#include <QHash>

#include <array>

namespace archive::MessageCatalog {

namespace {

using Table = QHash<QByteArray, QString>;

// Maps a language to its array; any value not listed here gets an empty span, so its table stays
// empty.
std::span<const messages::MessageText> texts(TLanguage language)
{
    using namespace messages;
    switch (language) {
    case TLanguage::lgEnglish: return englishTexts();
    case TLanguage::lgFrench: return frenchTexts();
    case TLanguage::lgChinese: return chineseTexts();
    case TLanguage::lgChineseGB: return chineseGBTexts();
    case TLanguage::lgPortuguese: return portugueseTexts();
    case TLanguage::lgGerman: return germanTexts();
    case TLanguage::lgItalian: return italianTexts();
    case TLanguage::lgRussian: return russianTexts();
    case TLanguage::lgSpanish: return spanishTexts();
    case TLanguage::lgDanish: return danishTexts();
    case TLanguage::lgDutch: return dutchTexts();
    case TLanguage::lgCzech: return czechTexts();
    default: return {};
    }
}

// Tables are indexed by language value minus kFirst, so this indexing relies on lgEnglish to
// lgCzech being contiguous in the enum.
constexpr int kFirst = int(TLanguage::lgEnglish), kLast = int(TLanguage::lgCzech);

// Every language's table, read once.
const std::array<Table, kLast - kFirst + 1> &tables()
{
    // A function-local static, so the arrays are converted once, on first use, and C++ makes that
    // initialisation thread-safe. A key repeated within one array keeps its last text, since
    // insert replaces.
    static const auto all = [] {
        std::array<Table, kLast - kFirst + 1> out;
        for (int l = kFirst; l <= kLast; ++l)
            for (const messages::MessageText &t : texts(TLanguage(l)))
                out[l - kFirst].insert(QByteArray(t.key), QString::fromUtf8(t.text));
        return out;
    }();
    return all;
}

} // namespace

bool hasTexts(TLanguage language)
{
    return int(language) >= kFirst && int(language) <= kLast;
}

QString text(TLanguage language, const char *key)
{
    // Wraps the caller's bytes without copying, so the key must stay valid until this call
    // returns.
    const QByteArray k = QByteArray::fromRawData(key, qstrlen(key));
    if (hasTexts(language)) {
        const Table &own = tables()[int(language) - kFirst];
        if (const auto it = own.constFind(k); it != own.cend())
            return it.value();
    }
    // An untranslated key, or a language without texts, falls back to English; a key English also
    // lacks gives an empty QString from value().
    return tables()[0].value(k);
}

QStringList keys()
{
    QStringList out;
    for (const messages::MessageText &t : messages::englishTexts())
        out << QString::fromLatin1(t.key);
    return out;
}

} // namespace archive::MessageCatalog
