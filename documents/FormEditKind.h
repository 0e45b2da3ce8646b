#pragma once

namespace documents::formedit {

// How a field of the header and line forms is edited.
enum EditKind { Plain = 0, Upper = 1, Decimal = 2, Date = 3, Shown = 4 };

} // namespace documents::formedit
