#pragma once

// The bytes zlib has inflated in this process, whoever asked (libpng among
// them): a test executable that uses this defines zlib's inflate() itself,
// counting what each call gives out and passing the call on to zlib's own.

#include <cstdint>

namespace testing_support {

// The bytes inflate() has given out since the process started.
uint64_t inflatedBytes();

}  // namespace testing_support
