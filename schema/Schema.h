#pragma once

#include "engine/Catalogue.h"

namespace schema {

// Every table of the suite: the data folder's, the temporary folder's and the
// program folder's, with their fields, indexes and delivered rows.
const engine::Catalogue &catalogue();

} // namespace schema
