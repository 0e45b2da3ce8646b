#include "printing/PrintServices.h"

#include "core/PropertyList.h"

namespace printing {

// A key that holds nothing, or no value of the type, reads as empty or false.
QString PrintServices::text(const char *key) const
{
    try {
        return session ? session->getString(QLatin1String(key)) : QString();
    } catch (const std::exception &) {
        return {};
    }
}

bool PrintServices::flag(const char *key) const
{
    try {
        return session && session->getBool(QLatin1String(key));
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace printing
