#pragma once

#include "archive/ArchiveTypes.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace archive {

// The default texts of the archive components' messages, one table per
// language (archive/messages/). A key a language does not translate reads
// the English text.
namespace MessageCatalog {

// The languages that have texts of their own, lgEnglish to lgCzech.
bool hasTexts(TLanguage language);
// The default text of a key in a language; empty for a key no table holds.
QString text(TLanguage language, const char *key);
// The keys of the English table, in its order.
QStringList keys();

} // namespace MessageCatalog

// A message key bound to the text member of a messages class.
template <typename Texts> struct MessageKey {
    const char *name;
    QString Texts::*text;
};

// Sets every bound text to the language's default.
template <typename Texts, std::size_t N>
void loadMessageTexts(Texts &texts, TLanguage language, const MessageKey<Texts> (&keys)[N])
{
    for (const MessageKey<Texts> &k : keys)
        texts.*k.text = MessageCatalog::text(language, k.name);
}

// The bound text of a key; no value when the key is not bound here.
template <typename Texts, std::size_t N>
std::optional<QString> boundMessageText(const Texts &texts, const QString &key, const MessageKey<Texts> (&keys)[N])
{
    for (const MessageKey<Texts> &k : keys)
        if (key == QLatin1String(k.name))
            return texts.*k.text;
    return std::nullopt;
}

template <typename Texts, std::size_t N> QStringList boundMessageKeys(const MessageKey<Texts> (&keys)[N])
{
    QStringList out;
    for (const MessageKey<Texts> &k : keys)
        out << QLatin1String(k.name);
    return out;
}

} // namespace archive
