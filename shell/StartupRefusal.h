#pragma once

#include <QString>

namespace shell {

// A program that cannot start says why and how it is started: on the
// terminal, and in a message box when there is a screen to show it on
// (without one, as under the offscreen platform, nobody could answer it).
void ShowStartupRefusal(const QString &text);

// The texts of the programs started by hand without what they need.
QString TarvelloStartHelp();
QString SempruloStartHelp();

} // namespace shell
