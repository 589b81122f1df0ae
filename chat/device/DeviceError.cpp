/*
 * Builds a device error whose domain holds the localized text of a string-table key.
 */
#include "chat/device/DeviceError.h"

#include "foundation/text/Localized.h"

DeviceError DeviceError::withKey(const std::string& key, int code)
{
    return DeviceError{Localized(key), code};
}
