#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/core/Random.h"

namespace {

std::vector<uint32_t> draw(size_t count)
{
    std::vector<uint32_t> numbers;
    for (size_t i = 0; i < count; ++i) {
        numbers.push_back(platform::arc4random());
    }
    return numbers;
}

// A seed gives its own sequence again; another seed another one.
TEST(RandomTest, ASeedRepeatsItsSequence)
{
    platform::seedRandom(42);
    const auto first = draw(16);
    platform::seedRandom(42);
    EXPECT_EQ(draw(16), first);
    platform::seedRandom(43);
    EXPECT_NE(draw(16), first);
    platform::seedRandomFromSystem();
}

// Used modulo a small number (label colours by 3, pictures by 10), every
// remainder comes up, about as often as the others.
TEST(RandomTest, SmallRemaindersAreSpreadEvenly)
{
    platform::seedRandom(7);
    std::array<int, 10> tens{};
    std::array<int, 3> threes{};
    constexpr int kDraws = 30000;
    for (int i = 0; i < kDraws; ++i) {
        const uint32_t n = platform::arc4random();
        ++tens[n % 10];
        ++threes[n % 3];
    }
    for (int count : tens) {
        EXPECT_NEAR(count, kDraws / 10, kDraws / 10 / 10);
    }
    for (int count : threes) {
        EXPECT_NEAR(count, kDraws / 3, kDraws / 3 / 10);
    }
    platform::seedRandomFromSystem();
}

}  // namespace
