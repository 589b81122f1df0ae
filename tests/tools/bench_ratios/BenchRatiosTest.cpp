/*
 * Tests the bench_ratios tool, which turns Google Benchmark JSON output into ratios between paired
 * benchmarks. The data flows in one direction: output text goes through parseOutput and readRuns
 * into Runs. rowOf then matches one Pair against those runs and gives a Row with CPU and wall
 * spreads, a goal verdict and a problem text, which formatTable and toJson render. Pairs come from
 * a pipe-separated text read by parsePairs, and benchmark names are compared after baseName strips
 * option suffixes. The helpers in the anonymous namespace build output entries in the library's
 * shape, so each test can state its exact numbers.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/bench_ratios/BenchRatios.h"

using namespace bench_ratios;
using nlohmann::json;

namespace {

// Builds one "iteration" entry as the library writes it. rowOf pairs ours and bare by
// repetition_index, so tests choose the index explicitly. Counters are merged as top-level keys,
// the same way user counters appear in the output.
json run(const std::string& name, int repetition, double cpu, double real, const std::string& unit,
         json counters = json::object())
{
    json entry = {{"name", name},
                  {"run_name", name},
                  {"run_type", "iteration"},
                  {"repetitions", 3},
                  {"repetition_index", repetition},
                  {"iterations", 10},
                  {"real_time", real},
                  {"cpu_time", cpu},
                  {"time_unit", unit}};
    // A counter named like an existing field replaces it. The ratio test relies on a counter named
    // "wall" sitting beside real_time.
    for (auto& [key, value] : counters.items()) {
        entry[key] = value;
    }
    return entry;
}

// The name gets a "_median" suffix and the run_type is "aggregate". Tests pass odd values such as
// 99 here, so the medians they check would shift if aggregates were counted as repetitions.
json aggregate(const std::string& name, double cpu)
{
    return {{"name", name + "_median"}, {"run_name", name}, {"run_type", "aggregate"}, {"aggregate_name", "median"},
            {"real_time", cpu},         {"cpu_time", cpu},  {"time_unit", "ns"}};
}

// The default goal of 1.5 is met in the first row test only because its CPU median is exactly 1.5,
// so a median equal to the goal counts as met.
Pair timePair(const std::string& measure = "time", std::optional<double> goal = 1.5)
{
    Pair pair;
    pair.program = "p";
    pair.ours = "BM_Ours";
    pair.bare = "BM_Bare";
    pair.measure = measure;
    pair.goal = goal;
    pair.what = "w";
    return pair;
}

}  // namespace

TEST(BenchRatiosNameTest, OptionSuffixesAreLeftOutArgumentsKept)
{
    // Options written as key:value with a known key (iterations, min_time, repeats, threads) and
    // the flags real_time and manual_time are dropped wherever they appear. Numeric arguments and
    // the unknown "warm:0" stay in the name.
    const std::pair<const char*, const char*> cases[] = {
        {"BM_X", "BM_X"},
        {"BM_X/iterations:5", "BM_X"},
        {"BM_Y/warm:0/iterations:5", "BM_Y/warm:0"},
        {"BM_Z/min_time:2.000/real_time", "BM_Z"},
        {"BM_M/manual_time", "BM_M"},
        {"BM_R/repeats:9/threads:1", "BM_R"},
        {"BM_A/100000", "BM_A/100000"},
        {"BM_B/20/real_time", "BM_B/20"},
    };
    for (const auto& [name, base] : cases) {
        EXPECT_EQ(baseName(name), base) << name;
    }
}

TEST(BenchRatiosPairsTest, ParsesFieldsDashesAndComments)
{
    // Each row has six fields: program, ours, bare, measure, goal, what. Fields are trimmed of
    // whitespace, "#" lines and blank lines are skipped, and "-" leaves bare empty or goal unset.
    auto pairs = parsePairs(
        "# a comment\n\n"
        " one | BM_A/1 | BM_B | time | 1.1 | first row \n"
        "two|BM_C|-|ratio:r,rw|-|second\n"
        "three | BM_D | BM_E | wall | 0.01 | third\n");
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].program, "one");
    EXPECT_EQ(pairs[0].ours, "BM_A/1");
    EXPECT_EQ(pairs[0].bare, "BM_B");
    EXPECT_DOUBLE_EQ(*pairs[0].goal, 1.1);
    EXPECT_EQ(pairs[0].what, "first row");
    EXPECT_TRUE(pairs[1].bare.empty());
    EXPECT_FALSE(pairs[1].goal.has_value());
    EXPECT_EQ(pairs[1].measure, "ratio:r,rw");
    EXPECT_DOUBLE_EQ(*pairs[2].goal, 0.01);
}

TEST(BenchRatiosPairsTest, MalformedLinesAreRefusedWithTheirLineNumber)
{
    const char* cases[] = {
        "p | BM_A | BM_B | time | 1.1",              // five fields
        "p | BM_A | BM_B | time | 1.1 | w | extra",  // seven
        "p | BM_A | BM_B | speed | 1.1 | w",         // unknown measure
        "p | BM_A | BM_B | ratio:x | 1.1 | w",       // a ratio counter with a bare side
        "p | BM_A | - | time | 1.1 | w",             // a time pair without a bare side
        "p | BM_A | BM_B | counter: | 1.1 | w",      // no counter named
        "p | BM_A | BM_B | time | 1.3x | w",         // goal with trailing text
        "p | BM_A | BM_B | time | 0 | w",            // goal not positive
        "p | BM_A | BM_B | time | fast | w",         // goal not a number
        "- | BM_A | BM_B | time | 1 | w",            // no program
    };
    for (const char* line : cases) {
        try {
            parsePairs(std::string("# header\n") + line + "\n");
            ADD_FAILURE() << "accepted: " << line;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
        }
    }
}

TEST(BenchRatiosRowTest, RepetitionsArePairedByIndexAcrossUnitsAndOrder)
{
    // Interleaved: the repetitions come in any order; ours in ms, bare in µs;
    // the aggregates are not repetitions.
    json output = {{"benchmarks",
                    {run("BM_Ours/iterations:5", 1, 3.0, 6.0, "ms"), run("BM_Bare", 0, 1000, 1000, "us"),
                     run("BM_Ours/iterations:5", 0, 1.2, 1.0, "ms"), run("BM_Bare", 2, 1000, 2000, "us"),
                     run("BM_Bare", 1, 2000, 2000, "us"), run("BM_Ours/iterations:5", 2, 1.5, 2.0, "ms"),
                     aggregate("BM_Ours", 99), aggregate("BM_Bare", 1)}}};
    Runs runs = readRuns(output);
    Row row = rowOf(timePair(), &runs);
    ASSERT_TRUE(row.cpu);
    // CPU ratios 1.2, 1.5, 1.5; wall ratios 1.0, 3.0, 1.0.
    EXPECT_DOUBLE_EQ(row.cpu->median, 1.5);
    EXPECT_DOUBLE_EQ(row.cpu->low, 1.2);
    EXPECT_DOUBLE_EQ(row.cpu->high, 1.5);
    EXPECT_EQ(row.cpu->count, 3);
    EXPECT_DOUBLE_EQ(row.wall->median, 1.0);
    EXPECT_DOUBLE_EQ(row.wall->high, 3.0);
    // This is the median of ours' own CPU times (1.2, 1.5 and 3.0 ms, so 1.5 ms) in nanoseconds.
    // It is not taken from the aggregate entry.
    EXPECT_DOUBLE_EQ(*row.oursCpuNs, 1.5e6);
    EXPECT_DOUBLE_EQ(*row.bareCpuNs, 1e6);
    EXPECT_EQ(row.met(), std::optional<bool>(true));
}

// Every ours CPU time equals its bare time (ratio 1), while ours wall time is three times the bare
// one (ratio 3). "time" judges the CPU ratio and "wall" the wall ratio; 3 ≤ 3.0 is met, and
// without a goal the verdict is empty.
TEST(BenchRatiosRowTest, TheGoalIsJudgedOnTheRatioItNames)
{
    json output = {{"benchmarks",
                    {run("BM_Ours", 0, 1.0, 3.0, "ns"), run("BM_Bare", 0, 1.0, 1.0, "ns"),
                     run("BM_Ours", 1, 1.0, 3.0, "ns"), run("BM_Bare", 1, 1.0, 1.0, "ns")}}};
    Runs runs = readRuns(output);
    struct Case {
        const char* measure;
        std::optional<double> goal;
        std::optional<bool> met;
    } cases[] = {
        {"time", 1.5, true},
        {"wall", 1.5, false},
        {"wall", 3.0, true},
        {"time", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowOf(timePair(c.measure, c.goal), &runs).met(), c.met) << c.measure;
    }
}

TEST(BenchRatiosRowTest, ValuesThatAreNotNumbersAreReadAsNull)
{
    // NaN, -inf and -nan are not valid JSON, so parseOutput has to accept them. The matching
    // counters are then dropped. The same words inside the label string stay text.
    const std::string text = R"({"benchmarks": [
      {"name": "BM_Ours", "run_name": "BM_Ours", "run_type": "iteration", "repetition_index": 0,
       "cpu_time": 2, "real_time": 2, "time_unit": "ns", "rss": NaN, "rate": -inf},
      {"name": "BM_Ours_cv", "run_name": "BM_Ours", "run_type": "aggregate", "cpu_time": 0,
       "real_time": 0, "time_unit": "ns", "rss": -nan},
      {"name": "BM_Bare", "run_name": "BM_Bare", "run_type": "iteration", "repetition_index": 0,
       "cpu_time": 1, "real_time": 1, "time_unit": "ns", "label": "NaN: inf"}]})";
    Runs runs = readRuns(parseOutput(text));
    ASSERT_EQ(runs.byBenchmark["BM_Ours"].size(), 1u);
    EXPECT_EQ(runs.byBenchmark["BM_Ours"][0].counters.count("rss"), 0u);
    // The result is 2 / 1. The aggregate entry with cpu_time 0 is not counted.
    EXPECT_DOUBLE_EQ(rowOf(timePair(), &runs).cpu->median, 2.0);
}

TEST(BenchRatiosRowTest, EvenCountsTakeTheMiddleMean)
{
    // The values are sorted to 1, 2, 3, 4, so the median is (2 + 3) / 2 = 2.5.
    auto spread = spreadOf({4, 1, 3, 2});
    ASSERT_TRUE(spread);
    EXPECT_DOUBLE_EQ(spread->median, 2.5);
    EXPECT_FALSE(spreadOf({}).has_value());
}

TEST(BenchRatiosRowTest, CountersOfBothSidesOrOfOneBenchmark)
{
    json output = {
        {"benchmarks",
         {run("BM_Ours/warm:0/iterations:5", 0, 1, 1, "ms", {{"last_to_first", 1.1}, {"wall", 1.4}}),
          run("BM_Ours/warm:0/iterations:5", 1, 1, 1, "ms", {{"last_to_first", 1.3}, {"wall", 1.2}}),
          run("BM_Ours/warm:0/iterations:5", 2, 1, 1, "ms", {{"last_to_first", 1.2}, {"wall", 1.0}}),
          run("BM_Big", 0, 1, 1, "ms", {{"per_item", 30.0}}), run("BM_Small", 0, 1, 1, "ms", {{"per_item", 20.0}})}}};
    Runs runs = readRuns(output);
    // A "ratio:" measure has no bare side. The first counter gives the CPU spread and the second
    // the wall spread, both read from ours' repetitions. Here last_to_first is 1.1, 1.3 and 1.2
    // and wall is 1.4, 1.2 and 1.0, so both medians are 1.2.
    Pair ratio;
    ratio.program = "p";
    // Matches the entries named "BM_Ours/warm:0/iterations:5", since the iterations suffix is
    // stripped.
    ratio.ours = "BM_Ours/warm:0";
    ratio.measure = "ratio:last_to_first,wall";
    ratio.goal = 1.3;
    Row row = rowOf(ratio, &runs);
    ASSERT_TRUE(row.cpu && row.wall);
    EXPECT_DOUBLE_EQ(row.cpu->median, 1.2);
    EXPECT_DOUBLE_EQ(row.wall->median, 1.2);
    EXPECT_EQ(row.met(), std::optional<bool>(true));

    // A "counter:" measure divides ours' counter by bare's: 30 / 20 = 1.5. No wall spread is
    // produced.
    Pair counter = timePair("counter:per_item");
    counter.ours = "BM_Big";
    counter.bare = "BM_Small";
    row = rowOf(counter, &runs);
    ASSERT_TRUE(row.cpu);
    EXPECT_DOUBLE_EQ(row.cpu->median, 1.5);
    EXPECT_FALSE(row.wall);

    ratio.measure = "ratio:missing";
    row = rowOf(ratio, &runs);
    EXPECT_FALSE(row.cpu);
    EXPECT_NE(row.problem.find("missing"), std::string::npos);
}

TEST(BenchRatiosRowTest, MissingFailedAndUnrunBenchmarksSayWhy)
{
    // error_occurred makes the entry a failure. The problem text reports its error_message instead
    // of a ratio.
    json failed = run("BM_Bare", 0, 0, 0, "ns");
    failed["error_occurred"] = true;
    failed["error_message"] = "request failed";
    Runs runs = readRuns(json{{"benchmarks", {run("BM_Ours", 0, 1, 1, "ns"), failed}}});
    struct Case {
        const Runs* runs;
        const char* bare;
        const char* problem;
    } cases[] = {
        {nullptr, "BM_Bare", "not run"},
        {&runs, "BM_Bare", "BM_Bare failed: request failed"},
        {&runs, "BM_Other", "BM_Other not in the output"},
    };
    for (const auto& c : cases) {
        Pair pair = timePair();
        pair.bare = c.bare;
        Row row = rowOf(pair, c.runs);
        EXPECT_EQ(row.problem, c.problem);
        EXPECT_FALSE(row.cpu);
        EXPECT_FALSE(row.met().has_value());
    }
    // Output with no "benchmarks" array is refused outright, rather than read as having no runs.
    EXPECT_THROW(readRuns(json{{"context", {}}}), std::runtime_error);
}

TEST(BenchRatiosRowTest, TableAndJsonCarryEveryRow)
{
    // Both times are in µs, so every ratio is 3 / 2 = 1.5. Against a goal of 1.2 the row is over
    // its goal.
    Runs runs = readRuns(json{{"benchmarks", {run("BM_Ours", 0, 3, 3, "us"), run("BM_Bare", 0, 2, 2, "us")}}});
    std::vector<Row> rows = {rowOf(timePair("time", 1.2), &runs), rowOf(timePair(), nullptr)};
    const std::string table = formatTable(rows);
    EXPECT_NE(table.find("1.50 (1.50–1.50)"), std::string::npos) << table;
    EXPECT_NE(table.find("OVER"), std::string::npos) << table;
    EXPECT_NE(table.find("not run"), std::string::npos) << table;
    json list = toJson(rows);
    ASSERT_EQ(list.size(), 2u);
    // The JSON program field carries a "bench_" prefix on the pair's program name.
    EXPECT_EQ(list[0]["program"], "bench_p");
    EXPECT_DOUBLE_EQ(list[0]["cpu_ratio"]["median"].get<double>(), 1.5);
    EXPECT_EQ(list[0]["met"], false);
    EXPECT_TRUE(list[1]["met"].is_null());
    EXPECT_EQ(list[1]["problem"], "not run");
}

// The project's own pairs: every program exists and declares the benchmarks named.
TEST(BenchRatiosPairsTest, TheProjectsPairsNameRealBenchmarks)
{
    auto read = [](const std::string& path) {
        // A file that cannot be opened reads as empty text, which the assertion on the source then
        // reports.
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string root = LUNAVY_SOURCE_DIR;
    auto pairs = parsePairs(read(root + "/bench/pairs.txt"));
    ASSERT_GT(pairs.size(), 10u);
    for (const auto& pair : pairs) {
        const std::string source = read(root + "/bench/" + pair.program + ".cpp");
        ASSERT_FALSE(source.empty()) << pair.program;
        for (const std::string& name : {pair.ours, pair.bare}) {
            if (name.empty()) {
                continue;
            }
            // The function name is everything before the first "/". A name without one is kept
            // whole, since substr takes npos as the rest.
            const std::string function = name.substr(0, name.find('/'));
            // This is a plain text search, so the benchmark must be registered in exactly the form
            // BENCHMARK(name).
            EXPECT_NE(source.find("BENCHMARK(" + function + ")"), std::string::npos) << pair.program << ": " << name;
        }
    }
}
