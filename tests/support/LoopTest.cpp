#include "tests/support/LoopTest.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/core/Sandbox.h"

namespace testing_support {

std::string makeTempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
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

void LoopTest::TearDown()
{
    loop().runUntilIdle();
    loop().reset();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
}

}  // namespace testing_support
