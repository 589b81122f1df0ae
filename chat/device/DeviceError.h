#pragma once

#include <optional>
#include <string>

// A failure of the chat's voice devices: the localized text of its key in
// the place of a domain, and a code.
struct DeviceError {
    std::string domain;
    int code = 0;

    // The error for a string-table key.
    static DeviceError withKey(const std::string& key, int code);
};

// No value means success.
using DeviceErrorOpt = std::optional<DeviceError>;
