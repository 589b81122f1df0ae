#pragma once

#include <cstdint>

// The platform's one source of random numbers (`arc4random`): a generator
// seeded from the system at first use. Tests seed it to repeat a run. Safe
// to call from any thread.
namespace platform {

// A random 32-bit number.
uint32_t arc4random();
// Starts the sequence again from `seed`: the same seed gives the same numbers.
void seedRandom(uint64_t seed);
// Seeds the generator from the system again (as at first use).
void seedRandomFromSystem();

}  // namespace platform
