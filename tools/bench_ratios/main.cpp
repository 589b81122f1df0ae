// bench_ratios PAIRS RESULTS [JSON]: prints the ratio table of the pairs file
// PAIRS from the Google Benchmark JSON outputs in the folder RESULTS (one
// bench_<program>.json per program) and writes the table as JSON to JSON.
// Exit status 2 when a file cannot be read; a pair over its goal is shown in
// the table, not in the status.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "tools/bench_ratios/BenchRatios.h"

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: bench_ratios PAIRS RESULTS_FOLDER [OUT.json]\n";
        return 2;
    }
    try {
        auto pairs = bench_ratios::parsePairs(readFile(argv[1]));
        std::map<std::string, std::optional<bench_ratios::Runs>> programs;
        std::vector<bench_ratios::Row> rows;
        for (const auto& pair : pairs) {
            auto& runs = programs[pair.program];
            if (!runs) {
                auto path = std::filesystem::path(argv[2]) / ("bench_" + pair.program + ".json");
                if (std::filesystem::exists(path)) {
                    try {
                        runs = bench_ratios::readRuns(bench_ratios::parseOutput(readFile(path)));
                    } catch (const std::exception& error) {
                        std::cerr << path.string() << ": " << error.what() << "\n";
                    }
                }
            }
            rows.push_back(bench_ratios::rowOf(pair, runs ? &*runs : nullptr));
        }
        std::cout << bench_ratios::formatTable(rows);
        if (argc == 4) {
            std::ofstream out(argv[3]);
            out << bench_ratios::toJson(rows).dump(2) << "\n";
            if (!out) {
                throw std::runtime_error(std::string("cannot write ") + argv[3]);
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "bench_ratios: " << error.what() << "\n";
        return 2;
    }
    return 0;
}
