/*
 * One shared 64-bit Mersenne Twister, built on the first call to source() and guarded by its
 * mutex, serves every call; arc4random takes the top 32 bits of each output.
 */
#include "platform/core/Random.h"

#include <mutex>
#include <random>

namespace platform {
namespace {

struct Source {
    std::mutex mutex;
    std::mt19937_64 generator{systemSeed()};

    static uint64_t systemSeed()
    {
        std::random_device device;
        // The first draw is shifted into the upper 32 bits and XORed with the second.
        return (uint64_t(device()) << 32) ^ uint64_t(device());
    }
};

Source& source()
{
    static Source shared;
    return shared;
}

}  // namespace

uint32_t arc4random()
{
    Source& s = source();
    std::lock_guard lock(s.mutex);
    return uint32_t(s.generator() >> 32);
}

void seedRandom(uint64_t seed)
{
    Source& s = source();
    std::lock_guard lock(s.mutex);
    s.generator.seed(seed);
}

void seedRandomFromSystem()
{
    Source& s = source();
    std::lock_guard lock(s.mutex);
    s.generator.seed(Source::systemSeed());
}

}  // namespace platform
