#include "tests/support/InflatedBytes.h"

#include <dlfcn.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>

namespace testing_support {

namespace {

std::atomic<uint64_t> inflated{0};

using Inflate = int (*)(z_streamp, int);

// zlib's own inflate(), the one the dynamic linker finds after this executable's.
Inflate zlibInflate()
{
    static const auto inflate = reinterpret_cast<Inflate>(dlsym(RTLD_NEXT, "inflate"));
    if (!inflate) {
        std::abort();
    }
    return inflate;
}

}  // namespace

uint64_t inflatedBytes()
{
    return inflated.load();
}

}  // namespace testing_support

// Found before zlib's by every library of the process that calls inflate().
extern "C" int inflate(z_streamp stream, int flush)
{
    const uLong before = stream->total_out;
    const int result = testing_support::zlibInflate()(stream, flush);
    testing_support::inflated.fetch_add(stream->total_out - before, std::memory_order_relaxed);
    return result;
}
