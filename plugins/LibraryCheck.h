#pragma once

class QIODevice;

namespace plugins {

// Whether the bytes of a file look like a whole shared library for this
// machine: the system loader maps a library cut short and then faults on
// the missing part, so every part it maps must lie inside the file. Reads
// from the device's start; never fails on any input.
bool IsWholeLibrary(QIODevice &file);

} // namespace plugins
