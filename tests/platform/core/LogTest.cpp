/*
 * Checks that the global log level filters lines by importance and that each formatted line
 * reaches the installed sink whole. The sink and level are process-wide, so the test saves both
 * first and puts them back at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace {

using platform::LogLevel;

// Each level lets through the lines at or above its importance and drops the rest.
TEST(LogTest, LinesAboveTheLevelAreDropped)
{
    std::vector<std::string> lines;
    // setLogSink hands back the sink it replaces, so the sink can be restored before the test
    // returns.
    auto previousSink = platform::setLogSink([&](const std::string& line) { lines.push_back(line); });
    const LogLevel previous = platform::logLevel();

    const struct {
        LogLevel level;
        std::vector<std::string> written;
    } cases[] = {
        {LogLevel::Error, {"e 1"}},
        {LogLevel::Warning, {"e 1", "w 2"}},
        {LogLevel::Info, {"e 1", "w 2", "i 3"}},
        {LogLevel::Debug, {"e 1", "w 2", "i 3", "d 4", "plain 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        lines.clear();
        platform::setLogLevel(c.level);
        platform::debugLog(LogLevel::Error, "e %d", 1);
        platform::debugLog(LogLevel::Warning, "w %d", 2);
        platform::debugLog(LogLevel::Info, "i %d", 3);
        platform::debugLog(LogLevel::Debug, "d %d", 4);
        // The call without a level appears only in the Debug row, so it is filtered as a Debug
        // line.
        platform::debugLog("plain %d", 5);
        EXPECT_EQ(lines, c.written);
    }

    // A line longer than any small buffer arrives whole.
    platform::setLogLevel(LogLevel::Debug);
    lines.clear();
    // A thousand characters make the formatted line far longer than a fixed buffer would hold, so
    // truncation would show.
    std::string longText(1000, 'x');
    platform::debugLog("%s!", longText.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], longText + "!");

    // Restoring in this order puts the level and sink back so later tests see the logging state
    // they started with.
    platform::setLogLevel(previous);
    platform::setLogSink(previousSink);
}

}  // namespace
