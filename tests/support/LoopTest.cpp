/*
 * Gives each loop test a controlled environment. SetUp binds the main run loop to the test thread,
 * resets it onto a manual clock and points the sandbox home at a fresh temporary folder. TearDown
 * drains the loop, resets it and deletes that folder.
 */
#include "tests/support/LoopTest.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "platform/core/Sandbox.h"

namespace testing_support {

std::string makeTempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    // When mkdtemp fails, the unfilled pattern comes back and no folder exists.
    return made ? std::string(made) : pattern;
}

void LoopTest::SetUp()
{
    loop().bindToCurrentThread();
    loop().reset();
    loop().useManualClock(1700000000.0);
    home_ = makeTempFolder("lunavy-test");
    platform::Sandbox::setHome(home_);
}

bool LoopTest::waitFor(const std::function<bool()>& done, double timeout, const std::string& what)
{
    if (loop().runUntil(done, timeout)) {
        return true;
    }
    std::fprintf(stderr, "waited %g s of real time in vain for %s\n", timeout, what.c_str());
    return false;
}

void LoopTest::TearDown()
{
    loop().runUntilIdle();
    loop().reset();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
}

}  // namespace testing_support
