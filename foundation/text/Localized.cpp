/*
 * Forwards the key unchanged to the platform's localized string lookup.
 */
#include "foundation/text/Localized.h"

#include "platform/core/LocalizedStrings.h"

std::string Localized(const std::string& key)
{
    return platform::localizedString(key);
}
