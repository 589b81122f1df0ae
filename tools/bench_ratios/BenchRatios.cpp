/*
 * Turns Google Benchmark JSON output into a table of ours/bare ratios. parsePairs reads the
 * declared pairs. parseOutput and readRuns turn one program's output into Runs, keyed by base
 * name. rowOf pairs the repetitions of both sides by index and reduces them with spreadOf.
 * formatTable and toJson render the resulting rows. Row::met gives the goal verdict that both
 * renderers show.
 */
#include "tools/bench_ratios/BenchRatios.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace bench_ratios {

namespace {

// Space, tab and CR are stripped from both ends; the CR matters because getline leaves it on CRLF
// lines. A blank line gives "".
std::string trimmed(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return "";
    }
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Always returns at least one part, and each part is trimmed: "a | b|" gives {"a", "b", ""}, and
// "" gives {""}.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(trimmed(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// Factor from a run's time_unit to nanoseconds; any other unit throws, so readRuns rejects the
// whole output.
double nanosecondsPer(const std::string& unit)
{
    if (unit == "ns") {
        return 1;
    }
    if (unit == "us") {
        return 1e3;
    }
    if (unit == "ms") {
        return 1e6;
    }
    if (unit == "s") {
        return 1e9;
    }
    throw std::runtime_error("unknown time unit \"" + unit + "\"");
}

// The three time modes must match exactly, while the rest are prefixes; rfind(prefix, 0) == 0 is a
// starts-with test.
bool isOptionSuffix(const std::string& part)
{
    static const char* const kPrefixes[] = {"iterations:", "min_time:", "min_warmup_time:", "repeats:", "threads:"};
    if (part == "real_time" || part == "manual_time" || part == "process_time") {
        return true;
    }
    for (const char* prefix : kPrefixes) {
        if (part.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Keys of a run that are not its counters.
const std::set<std::string>& standardKeys()
{
    // readRuns takes any numeric key outside this set as a counter.
    static const std::set<std::string> keys = {"name",
                                               "family_index",
                                               "per_family_instance_index",
                                               "run_name",
                                               "run_type",
                                               "repetitions",
                                               "repetition_index",
                                               "threads",
                                               "iterations",
                                               "real_time",
                                               "cpu_time",
                                               "time_unit",
                                               "aggregate_name",
                                               "aggregate_unit",
                                               "error_occurred",
                                               "error_message",
                                               "label"};
    return keys;
}

// Pairs values by index up to the shorter list and skips a bare value that is zero, negative or
// NaN: ours {2, 3, 4} with bare {1, 0} gives {2}.
std::vector<double> ratiosOf(const std::vector<double>& ours, const std::vector<double>& bare)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(ours.size(), bare.size()); ++i) {
        if (bare[i] > 0) {
            ratios.push_back(ours[i] / bare[i]);
        }
    }
    return ratios;
}

std::optional<double> medianOf(const std::vector<double>& values)
{
    auto spread = spreadOf(values);
    return spread ? std::optional<double>(spread->median) : std::nullopt;
}

// Fixed-point with exactly `digits` decimals, so no exponent form.
std::string number(double value, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return buffer;
}

// Two decimals below 10 and one from 10 up: 1.234 gives "1.23" and 12.34 gives "12.3".
std::string ratioText(double value)
{
    return number(value, value < 10 ? 2 : 1);
}

// The unit is chosen by magnitude, with two decimals in the lowest decade of each unit: 1500 gives
// "1.50 µs" and 25000 gives "25.0 µs".
std::string durationText(double ns)
{
    if (ns < 1e3) {
        return number(ns, 0) + " ns";
    }
    if (ns < 1e6) {
        return number(ns / 1e3, ns < 1e4 ? 2 : 1) + " µs";
    }
    if (ns < 1e9) {
        return number(ns / 1e6, ns < 1e7 ? 2 : 1) + " ms";
    }
    return number(ns / 1e9, 2) + " s";
}

std::string spreadText(const std::optional<Spread>& spread)
{
    if (!spread) {
        return "-";
    }
    return ratioText(spread->median) + " (" + ratioText(spread->low) + "–" + ratioText(spread->high) + ")";
}

// Characters on the terminal: UTF-8 continuation bytes take no column.
size_t columns(const std::string& text)
{
    // "µs" is three bytes but two columns, and the dash in spreadText counts as one, so
    // formatTable pads by what shows.
    size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

// Low and high are written as "min" and "max"; with no spread the field is JSON null.
nlohmann::json spreadJson(const std::optional<Spread>& spread)
{
    if (!spread) {
        return nullptr;
    }
    return {{"median", spread->median}, {"min", spread->low}, {"max", spread->high}, {"repetitions", spread->count}};
}

nlohmann::json optionalJson(const std::optional<double>& value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

// lineNumber also counts blank and comment lines, so an error names the line as it stands in the
// file.
std::vector<Pair> parsePairs(const std::string& text)
{
    std::vector<Pair> pairs;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::string content = trimmed(line);
        if (content.empty() || content[0] == '#') {
            continue;
        }
        // Throwing from a lambda defined inside the loop lets every check report the current
        // lineNumber.
        auto fail = [&](const std::string& why) {
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + why);
        };
        auto fields = split(content, '|');
        // split always yields one more field than there are '|' characters.
        if (fields.size() != 6) {
            fail("six fields separated by '|' expected, found " + std::to_string(fields.size()));
        }
        // The '-' to empty step runs before the checks, so "-" as program or ours is rejected as
        // missing.
        for (auto& field : fields) {
            if (field == "-") {
                field.clear();
            }
        }
        Pair pair;
        pair.program = fields[0];
        pair.ours = fields[1];
        pair.bare = fields[2];
        pair.measure = fields[3].empty() ? "time" : fields[3];
        pair.what = fields[5];
        if (pair.program.empty() || pair.ours.empty()) {
            fail("a program and our benchmark are needed");
        }
        // "ratio:" is 6 characters and "counter:" is 8, so the size check below rejects a prefix
        // with no name after it.
        bool isRatio = pair.measure.rfind("ratio:", 0) == 0;
        bool isCounter = pair.measure.rfind("counter:", 0) == 0;
        if (!isRatio && !isCounter && pair.measure != "time" && pair.measure != "wall") {
            fail("unknown measure \"" + pair.measure + "\"");
        }
        if ((isRatio && pair.measure.size() == 6) || (isCounter && pair.measure.size() == 8)) {
            fail("the measure names no counter");
        }
        // Exactly the ratio pairs must leave bare empty; every other measure needs a bare
        // benchmark.
        if (isRatio != pair.bare.empty()) {
            fail(isRatio ? "a ratio counter has no bare side" : "a bare benchmark is needed");
        }
        if (!fields[4].empty()) {
            try {
                size_t used = 0;
                pair.goal = std::stod(fields[4], &used);
                // stod's invalid_argument and out_of_range are both logic_errors; the used-count
                // test rejects trailing text such as "1.5x", and !(goal > 0) also rejects NaN.
                if (used != fields[4].size() || !(*pair.goal > 0)) {
                    throw std::invalid_argument("goal");
                }
            } catch (const std::logic_error&) {
                fail("the goal \"" + fields[4] + "\" is not a positive number");
            }
        }
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

// The first part is always kept and only later parts are tested:
// "BM_Copy/64/iterations:5/real_time" gives "BM_Copy/64".
std::string baseName(const std::string& name)
{
    std::vector<std::string> parts = split(name, '/');
    std::string base;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && isOptionSuffix(parts[i])) {
            continue;
        }
        base += (base.empty() ? "" : "/") + parts[i];
    }
    return base;
}

nlohmann::json parseOutput(const std::string& text)
{
    // The captured colon before the value and the delimiter after it are written back, so `"x":
    // -inf,` becomes `"x": null,`.
    static const std::regex notANumber(R"((:\s*)-?(NaN|nan|inf|Infinity)(\s*[,}\n]))");
    return nlohmann::json::parse(std::regex_replace(text, notANumber, "$1null$3"));
}

Runs readRuns(const nlohmann::json& output)
{
    Runs runs;
    if (!output.is_object() || !output.contains("benchmarks") || !output["benchmarks"].is_array()) {
        throw std::runtime_error("not a Google Benchmark JSON output (no \"benchmarks\" list)");
    }
    for (const auto& run : output["benchmarks"]) {
        // An entry without run_type counts as an iteration; aggregate entries and non-objects are
        // skipped.
        if (!run.is_object() || run.value("run_type", "iteration") != "iteration") {
            continue;
        }
        // run_name is preferred because a name may carry aggregate or option text.
        std::string name = baseName(run.value("run_name", run.value("name", "")));
        // An errored run records only its message, and a later error for the same base name
        // replaces it.
        if (run.value("error_occurred", false)) {
            runs.errors[name] = run.value("error_message", "failed");
            continue;
        }
        Repetition repetition;
        double scale = nanosecondsPer(run.value("time_unit", "ns"));
        repetition.cpuNs = run.value("cpu_time", 0.0) * scale;
        repetition.realNs = run.value("real_time", 0.0) * scale;
        for (const auto& [key, value] : run.items()) {
            // Nulls left by parseOutput and booleans are not numbers, so they never become
            // counters.
            if (value.is_number() && !standardKeys().count(key)) {
                repetition.counters[key] = value.get<double>();
            }
        }
        auto& list = runs.byBenchmark[name];
        // Without repetition_index the run is appended; with one it lands at that slot, and
        // skipped slots hold default repetitions with zero times and no counters.
        size_t index = run.value("repetition_index", static_cast<int64_t>(list.size()));
        if (list.size() <= index) {
            list.resize(index + 1);
        }
        list[index] = std::move(repetition);
    }
    return runs;
}

// Non-finite values, such as the NaN of a missing counter, are dropped before sorting: {3, 1, NaN,
// 2, 4} gives median 2.5, low 1, high 4, count 4.
std::optional<Spread> spreadOf(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
                 values.end());
    if (values.empty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    Spread spread;
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.low = values.front();
    spread.high = values.back();
    spread.count = static_cast<int>(n);
    return spread;
}

// A median equal to the goal counts as met: goal 1.5 with median 1.5 gives true.
std::optional<bool> Row::met() const
{
    const std::optional<Spread>& judged = pair.measure == "wall" ? wall : cpu;
    if (!pair.goal || !judged) {
        return std::nullopt;
    }
    return judged->median <= *pair.goal;
}

// A Row is always returned; problem is set at the first missing piece, and the fields filled
// before it stay set.
Row rowOf(const Pair& pair, const Runs* runs)
{
    Row row;
    row.pair = pair;
    if (!runs) {
        row.problem = "not run";
        return row;
    }
    // Errors are checked before presence, so a failed benchmark reports its message rather than
    // "not in the output".
    auto repetitionsOf = [&](const std::string& name) -> const std::vector<Repetition>* {
        if (auto error = runs->errors.find(name); error != runs->errors.end()) {
            row.problem = name + " failed: " + error->second;
            return nullptr;
        }
        auto found = runs->byBenchmark.find(name);
        if (found == runs->byBenchmark.end()) {
            row.problem = name + " not in the output";
            return nullptr;
        }
        return &found->second;
    };
    auto column = [](const std::vector<Repetition>& list, auto pick) {
        std::vector<double> values;
        for (const auto& repetition : list) {
            values.push_back(pick(repetition));
        }
        return values;
    };
    // A repetition without the counter yields NaN, which spreadOf then drops.
    auto counter = [](const std::string& name) {
        return [name](const Repetition& r) {
            auto found = r.counters.find(name);
            return found == r.counters.end() ? NAN : found->second;
        };
    };
    const std::vector<Repetition>* ours = repetitionsOf(pair.ours);
    if (!ours) {
        return row;
    }
    if (pair.bare.empty()) {
        // "ratio:CPU[,WALL]": the benchmark's own ratio counters.
        auto names = split(pair.measure.substr(6), ',');
        // Only the first named counter is required; a missing wall counter just leaves wall empty.
        row.cpu = spreadOf(column(*ours, counter(names[0])));
        if (names.size() > 1) {
            row.wall = spreadOf(column(*ours, counter(names[1])));
        }
        if (!row.cpu) {
            row.problem = "no counter " + names[0];
        }
        return row;
    }
    const std::vector<Repetition>* bare = repetitionsOf(pair.bare);
    if (!bare) {
        return row;
    }
    // Both ratios are computed for "time" and "wall" alike; the measure only decides which ratio
    // met() judges.
    if (pair.measure == "time" || pair.measure == "wall") {
        auto cpu = [](const Repetition& r) { return r.cpuNs; };
        auto real = [](const Repetition& r) { return r.realNs; };
        row.cpu = spreadOf(ratiosOf(column(*ours, cpu), column(*bare, cpu)));
        row.wall = spreadOf(ratiosOf(column(*ours, real), column(*bare, real)));
        row.oursCpuNs = medianOf(column(*ours, cpu));
        row.bareCpuNs = medianOf(column(*bare, cpu));
        row.oursWallNs = medianOf(column(*ours, real));
        row.bareWallNs = medianOf(column(*bare, real));
    } else {
        // A counter pair keeps its ratio in cpu and never sets wall, so its wall column shows "-".
        std::string name = pair.measure.substr(8);
        row.cpu = spreadOf(ratiosOf(column(*ours, counter(name)), column(*bare, counter(name))));
        row.oursValue = medianOf(column(*ours, counter(name)));
        row.bareValue = medianOf(column(*bare, counter(name)));
    }
    if (!row.cpu) {
        row.problem = "no repetitions to compare";
    }
    return row;
}

// The first row is the header. The ours and bare cells show wall durations for "wall" pairs, CPU
// durations for other time pairs, and counter medians with the counter name as unit; ratio pairs
// show "-".
std::string formatTable(const std::vector<Row>& rows)
{
    std::vector<std::vector<std::string>> cells = {
        {"what", "ours", "bare", "CPU ours/bare", "wall ours/bare", "goal", ""}};
    for (const Row& row : rows) {
        std::string ours = "-", bare = "-";
        if (row.pair.measure == "wall" && row.oursWallNs && row.bareWallNs) {
            ours = durationText(*row.oursWallNs) + " wall";
            bare = durationText(*row.bareWallNs) + " wall";
        } else if (row.oursCpuNs && row.bareCpuNs) {
            ours = durationText(*row.oursCpuNs);
            bare = durationText(*row.bareCpuNs);
        } else if (row.oursValue && row.bareValue) {
            std::string unit = row.pair.measure.substr(8);
            ours = number(*row.oursValue, 2) + " " + unit;
            bare = number(*row.bareValue, 2) + " " + unit;
        }
        // A verdict replaces the problem text, so a row shows "met" or "OVER" only when both a
        // goal and the judged ratio exist.
        std::string verdict = row.problem;
        if (auto met = row.met()) {
            verdict = *met ? "met" : "OVER";
        }
        cells.push_back({row.pair.what, ours, bare, spreadText(row.cpu), spreadText(row.wall),
                         row.pair.goal ? "≤ " + ratioText(*row.pair.goal) : "-", verdict});
    }
    // Widths are measured in terminal columns, not bytes, across the header and every row.
    std::vector<size_t> widths(cells[0].size(), 0);
    for (const auto& line : cells) {
        for (size_t i = 0; i < line.size(); ++i) {
            widths[i] = std::max(widths[i], columns(line[i]));
        }
    }
    std::string table;
    for (size_t l = 0; l < cells.size(); ++l) {
        std::string text;
        for (size_t i = 0; i < cells[l].size(); ++i) {
            text += cells[l][i];
            if (i + 1 < cells[l].size()) {
                // Each cell but the last is padded to its column width plus two spaces; trimmed
                // then removes the padding left before an empty last cell.
                text += std::string(widths[i] - columns(cells[l][i]) + 2, ' ');
            }
        }
        table += trimmed(text) + "\n";
        if (l == 0) {
            size_t total = 0;
            for (size_t width : widths) {
                total += width + 2;
            }
            // The rule below the header spans every column and its gap except the last gap: widths
            // 4 and 3 give 4 + 2 + 3 = 9 dashes.
            table += std::string(total - 2, '-') + "\n";
        }
    }
    return table;
}

// bare, goal and met are JSON null when absent; the time medians appear only when oursCpuNs is
// set, the counter medians only when oursValue is set, and problem only when it is not empty.
nlohmann::json toJson(const std::vector<Row>& rows)
{
    nlohmann::json list = nlohmann::json::array();
    for (const Row& row : rows) {
        nlohmann::json entry = {
            {"program", "bench_" + row.pair.program},
            {"what", row.pair.what},
            {"ours", row.pair.ours},
            {"bare", row.pair.bare.empty() ? nlohmann::json(nullptr) : nlohmann::json(row.pair.bare)},
            {"measure", row.pair.measure},
            {"goal", optionalJson(row.pair.goal)},
            {"cpu_ratio", spreadJson(row.cpu)},
            {"wall_ratio", spreadJson(row.wall)}};
        if (row.oursCpuNs) {
            entry["ours_cpu_ns"] = *row.oursCpuNs;
            entry["bare_cpu_ns"] = optionalJson(row.bareCpuNs);
            entry["ours_wall_ns"] = optionalJson(row.oursWallNs);
            entry["bare_wall_ns"] = optionalJson(row.bareWallNs);
        }
        if (row.oursValue) {
            entry["ours_value"] = *row.oursValue;
            entry["bare_value"] = optionalJson(row.bareValue);
        }
        auto met = row.met();
        entry["met"] = met ? nlohmann::json(*met) : nlohmann::json(nullptr);
        if (!row.problem.empty()) {
            entry["problem"] = row.problem;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace bench_ratios
