/*
 * Routes formatted log lines to a replaceable sink, or to standard error when no sink is set,
 * after filtering by a level held in an atomic. Lower LogLevel values matter more, and a line is
 * written when its level is at most the current one. With Warning set, Error and Warning lines
 * pass, while Info and Debug lines are dropped before any formatting.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}

LogSink& currentSink()
{
    static LogSink sink;
    return sink;
}

std::atomic<int>& currentLevel()
{
    static std::atomic<int> level{static_cast<int>(LogLevel::Debug)};
    return level;
}

void write(const char* format, va_list args)
{
    // The first vsnprintf consumes a copy, so args can still be read when the line needs a larger
    // buffer.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int size = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string line;
    // A line of 256 bytes or more is formatted a second time, into a buffer sized from the first
    // result plus the terminator. A failed or empty format leaves the line empty.
    if (size > 0 && static_cast<size_t>(size) < sizeof small) {
        line.assign(small, static_cast<size_t>(size));
    } else if (size > 0) {
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(size));
    }

    // The sink is copied under the lock and called after the lock is released, so a sink that logs
    // or calls setLogSink does not deadlock on the mutex.
    LogSink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

void setLogLevel(LogLevel level)
{
    currentLevel().store(static_cast<int>(level), std::memory_order_relaxed);
}

LogLevel logLevel()
{
    return static_cast<LogLevel>(currentLevel().load(std::memory_order_relaxed));
}

bool isLogLevelOn(LogLevel level)
{
    return static_cast<int>(level) <= currentLevel().load(std::memory_order_relaxed);
}

void debugLog(LogLevel level, const char* format, ...)
{
    if (!isLogLevelOn(level)) {
        return;
    }
    va_list args;
    va_start(args, format);
    write(format, args);
    va_end(args);
}

void debugLog(const char* format, ...)
{
    if (!isLogLevelOn(LogLevel::Debug)) {
        return;
    }
    va_list args;
    va_start(args, format);
    write(format, args);
    va_end(args);
}

LogSink setLogSink(LogSink sink)
{
    std::lock_guard lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

}  // namespace platform
