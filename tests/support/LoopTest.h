#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/RunLoop.h"
#include "tests/support/Waits.h"

namespace testing_support {

// A test that owns the main run loop on a manual clock and a fresh
// temporary home folder. Time moves only through advance().
class LoopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::RunLoop& loop() { return platform::RunLoop::main(); }
    // Runs everything due within `seconds` of the manual clock.
    void advance(double seconds) { loop().advance(seconds); }
    // Runs what is posted and due now.
    void settle() { loop().runUntilIdle(); }
    // Waits in real time for work posted from other threads, running the
    // loop; false (after a line saying what was awaited) when it ran out.
    bool waitFor(const std::function<bool()>& done, double timeout = kGenerousWait,
                 const std::string& what = "the awaited condition");

    const std::string& home() const { return home_; }

private:
    std::string home_;
};

// Creates a fresh empty folder under the system's temporary folder.
std::string makeTempFolder(const std::string& prefix);

}  // namespace testing_support
