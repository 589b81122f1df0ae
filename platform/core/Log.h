#pragma once

#include <functional>
#include <string>

namespace platform {

// How much a log line matters. Lines above the current level are dropped
// before their text is formatted.
enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// The most detailed level written; Debug (everything) unless changed.
void setLogLevel(LogLevel level);
LogLevel logLevel();
bool isLogLevelOn(LogLevel level);

// Formatted text to the system log (standard error here) at `level`.
// Nothing is written to files. Tests may capture the lines with a sink.
void debugLog(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A debug line.
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;

// Replaces where log lines go; an empty sink restores standard error.
// Returns the previous sink.
LogSink setLogSink(LogSink sink);

}  // namespace platform
