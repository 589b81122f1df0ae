#pragma once

#include <functional>
#include <string>

namespace platform {

// Debug prints: formatted text to the system log (standard error here).
// Nothing is written to files. Tests may capture the lines with a sink.
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;

// Replaces where log lines go; an empty sink restores standard error.
// Returns the previous sink.
LogSink setLogSink(LogSink sink);

}  // namespace platform
