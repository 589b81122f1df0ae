// The test build's check program: every benchmark program of bench/ in one,
// each program's benchmarks picked by --benchmark_filter (a CTest entry each,
// bench/CMakeLists.txt). It fails when the filter meets no benchmark (a
// program whose benchmarks the build did not find would pass unseen) and when
// a benchmark ends with an error (SkipWithError: its request failed, its
// files were not made), which a benchmark program only reports.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

class CheckingReporter : public benchmark::ConsoleReporter {
public:
    CheckingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const auto& run : reports) {
            if (run.error_occurred) {
                ++failed;
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    int failed = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    CheckingReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    if (ran == 0) {
        std::fprintf(stderr, "no benchmark matches %s\n", benchmark::GetBenchmarkFilter().c_str());
    }
    benchmark::Shutdown();
    if (ran == 0) {
        return 1;
    }
    if (reporter.failed > 0) {
        std::fprintf(stderr, "%d benchmark run(s) ended with an error\n", reporter.failed);
        return 1;
    }
    return 0;
}
