// The sizes and counts of a benchmark, and the least of them that still runs
// all of its code. `make bench` builds each program with its own sizes; the
// test build compiles every program into one check program with
// LUNAVY_BENCH_BRIEF defined and runs each program's benchmarks once (that
// they build, and end without an error under the sanitizers; no timing is
// read there), so there the least is taken.
#pragma once

namespace bench_support {

#ifdef LUNAVY_BENCH_BRIEF
inline constexpr bool kBrief = true;
#else
inline constexpr bool kBrief = false;
#endif

// `measured` in the benchmark programs, `brief` in the check program.
template <class T>
constexpr T sized(T measured, T brief)
{
    return kBrief ? brief : measured;
}

// A benchmark's own iterations or repetitions: one in the check program.
constexpr int runs(int measured)
{
    return kBrief ? 1 : measured;
}

// A benchmark's own least time of a repetition, in seconds: in the check
// program as little as one iteration takes.
constexpr double seconds(double measured)
{
    return kBrief ? 1e-6 : measured;
}

}  // namespace bench_support
