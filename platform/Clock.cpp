/*
 * Holds the process-wide clock pointer, falling back to the system clock whenever none is
 * installed.
 */
#include "platform/Clock.h"

namespace platform {

namespace {
SystemClock g_systemClock;
IClock *g_clock = &g_systemClock;
}

IClock &clock()
{
    return *g_clock;
}

void setClock(IClock *c)
{
    g_clock = c ? c : &g_systemClock;
}

} // namespace platform
