#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// The entry of a list that a typed code names: the entry equal to it once
// the blanks around both are dropped, or else the first one equal to it
// whatever the case of its letters. None when the list has no such entry.
std::optional<QString> ListedCode(const QStringList &listed, const QString &typed);

} // namespace core
