#pragma once

// The ratio table of `make bench`: each pair of benchmarks (ours beside the
// bare library doing the same work) declared in bench/pairs.txt, read from
// the Google Benchmark JSON output of the program that runs both, as the
// ratio ours/bare of each repetition (median and range, CPU and wall).
// A benchmark that measures a ratio itself (a counter) is declared without a
// bare side.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench_ratios {

// One line of the pairs file.
struct Pair {
    std::string program;  // bench/<program>.cpp, run as bench_<program>
    std::string ours;     // benchmark names as reported, without their option suffixes
    std::string bare;     // empty when `ours` reports the ratio as counters
    // "time": CPU and real time, the goal on the CPU ratio; "wall": the same,
    // the goal on the real-time ratio; "counter:NAME": that counter of both
    // sides; "ratio:CPU[,WALL]": counters of `ours` that are ratios already.
    std::string measure = "time";
    std::optional<double> goal;  // the highest ratio that meets it
    std::string what;
};

// Parses the pairs file: one pair a line, fields separated by '|', in the
// order program | ours | bare | measure | goal | what; '-' for an empty
// field; '#' starts a comment line. Throws std::runtime_error naming the line
// of a malformed entry.
std::vector<Pair> parsePairs(const std::string& text);

// A benchmark's name without the suffixes its options add ("/iterations:5",
// "/min_time:2.000", "/real_time", "/manual_time", "/repeats:9", "/threads:1").
std::string baseName(const std::string& name);

// The repetitions of one benchmark in one program's output: CPU and real
// time in nanoseconds and its counters, by repetition index.
struct Repetition {
    double cpuNs = 0;
    double realNs = 0;
    std::map<std::string, double> counters;
};
struct Runs {
    std::map<std::string, std::vector<Repetition>> byBenchmark;  // by base name
    std::map<std::string, std::string> errors;                   // base name -> message
};

// Parses a program's JSON output text. Google Benchmark writes a value that
// is not a number (the spread of a counter that is zero) as a bare NaN or
// inf, which JSON has no word for: such values are read as null.
nlohmann::json parseOutput(const std::string& text);

// Reads Google Benchmark's JSON output (run_type "iteration" entries; the
// aggregates are left out).
Runs readRuns(const nlohmann::json& output);

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
    int count = 0;
};

// Median (the mean of the two middle values of an even count) and range.
std::optional<Spread> spreadOf(std::vector<double> values);

struct Row {
    Pair pair;
    std::optional<Spread> cpu;                                           // ratio ours/bare
    std::optional<Spread> wall;                                          // ratio ours/bare, real time
    std::optional<double> oursCpuNs, bareCpuNs, oursWallNs, bareWallNs;  // medians (time pairs)
    std::optional<double> oursValue, bareValue;                          // medians (counter pairs)
    std::string problem;  // why there is no ratio (not run, failed, missing counter)
    // Met when the median of the ratio the goal is on (CPU, or wall for a
    // "wall" pair) is within the goal; no goal, no verdict.
    std::optional<bool> met() const;
};

// Works out a pair's row from its program's runs; `runs` is null when the
// program's output is missing. Repetitions are paired by index.
Row rowOf(const Pair& pair, const Runs* runs);

// The table printed by `make bench`, and its JSON form.
std::string formatTable(const std::vector<Row>& rows);
nlohmann::json toJson(const std::vector<Row>& rows);

}  // namespace bench_ratios
