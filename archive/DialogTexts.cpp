/*
 * Holds the single DialogTexts instance that every caller shares; it is created on first use.
 */
#include "archive/DialogTexts.h"

namespace archive {

DialogTexts &DialogTexts::current()
{
    static DialogTexts texts;
    return texts;
}

} // namespace archive
