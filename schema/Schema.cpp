#include "schema/Schema.h"

namespace schema {

const engine::Catalogue &catalogue()
{
    static const engine::Catalogue c;
    return c;
}

} // namespace schema
