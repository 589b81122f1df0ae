// The runner as a process and an idle application:
// - the floor: a C program that only starts and ends;
// - the start: the floor program linked with every shared object the runner loads;
// - exec to `main` (the runner asked for its usage: every shared object loaded, nothing launched);
// - the whole process for a `quit` script, on a first run (the welcome pages) and logged in (the tab bar),
//   beside the launch inside such a process;
//   these and the start each run the floor before every timed run and report `x_floor`, the ratio of their median
//   to the floor's median over the same iterations (both under the same load);
// - the launch inside the process, from the runner's start to the first screen laid out;
// - the wake-ups of an idle runner: voluntary context switches of all its threads a second,
//   after two seconds without a request.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "bench/Brief.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Testing.h"

extern char** environ;

namespace {

std::string tempFolder(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// A home whose stored login launches into the tab bar.
std::string loggedInHome()
{
    static const std::string home = [] {
        std::string folder = tempFolder("lunavy-bench-login");
        platform::Sandbox::setHome(folder);
        auto& defaults = platform::UserDefaults::standard();
        defaults.setBool("First", true);
        defaults.setBool("isLogin", true);
        defaults.setObject("userInfo", platform::Json{{"pomar", "100001"}, {"userName", "小月"}, {"message", "TOKEN"}});
        defaults.synchronize();
        return folder;
    }();
    return home;
}

std::string quitScript()
{
    static const std::string path = [] {
        std::string file = tempFolder("lunavy-bench-script") + "/quit.txt";
        std::ofstream(file) << "quit\n";
        return file;
    }();
    return path;
}

// Runs the words as a process; its standard error goes to `errorFile` (or nowhere).
bool spawnAndWait(const std::vector<std::string>& words, const std::string& errorFile = "/dev/null")
{
    std::vector<char*> argv;
    for (const auto& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double secondsSince(std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Wall time of runs of the floor and of the measured process, taken in turns.
struct FloorPairs {
    std::vector<double> floor;
    std::vector<double> measured;

    // Runs the floor, then `words`, the iteration's time; false (the state
    // told) when either failed.
    bool runPair(benchmark::State& state, const std::vector<std::string>& words)
    {
        auto started = std::chrono::steady_clock::now();
        if (!spawnAndWait({LUNAVY_START_FLOOR})) {
            state.SkipWithError("the floor program did not run");
            return false;
        }
        floor.push_back(secondsSince(started));
        started = std::chrono::steady_clock::now();
        if (!spawnAndWait(words)) {
            state.SkipWithError("the measured process did not run");
            return false;
        }
        measured.push_back(secondsSince(started));
        state.SetIterationTime(measured.back());
        return true;
    }
    void report(benchmark::State& state) const
    {
        const double floorMedian = median(floor);
        state.counters["floor_ms"] = floorMedian * 1000;
        state.counters["x_floor"] = floorMedian > 0 ? median(measured) / floorMedian : 0;
    }
};

// A process that only starts: the floor every other process figure is given against.
void BM_StartFloor(benchmark::State& state)
{
    for (auto _ : state) {
        if (!spawnAndWait({LUNAVY_START_FLOOR})) {
            state.SkipWithError("the floor program did not run");
            break;
        }
    }
}
BENCHMARK(BM_StartFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The libraries' share: what loading the runner's shared objects costs a
// process that does nothing else.
void BM_StartWithTheLibraries(benchmark::State& state)
{
    FloorPairs pairs;
    for (auto _ : state) {
        if (!pairs.runPair(state, {LUNAVY_START_LOADED})) {
            break;
        }
    }
    pairs.report(state);
}
BENCHMARK(BM_StartWithTheLibraries)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ExecToMain(benchmark::State& state)
{
    FloorPairs pairs;
    for (auto _ : state) {
        if (!pairs.runPair(state, {LUNAVY_RUNNER, "--help"})) {
            break;
        }
    }
    pairs.report(state);
}
BENCHMARK(BM_ExecToMain)->Unit(benchmark::kMillisecond)->UseManualTime();

// The launch inside a runner process of its own (cold: its fonts and pictures
// are loaded for the first time), as the runner reports it with --verbose; ms.
double launchInOwnProcess(const std::string& home)
{
    const std::string report = tempFolder("lunavy-bench-report") + "/stderr.txt";
    double ms = -1;
    if (spawnAndWait({LUNAVY_RUNNER, "--home", home, "--script", quitScript(), "--verbose"}, report)) {
        std::ifstream in(report);
        const std::string marker = "launched to the first screen in ";
        std::string line;
        while (std::getline(in, line)) {
            const auto at = line.find(marker);
            if (at != std::string::npos) {
                ms = std::stod(line.substr(at + marker.size()));
            }
        }
    }
    std::filesystem::remove_all(std::filesystem::path(report).parent_path());
    return ms;
}

// The whole process; the counter `own_launch_ms` is the launch inside such a
// process (the median of five verbose runs beside the timed ones).
void BM_RunnerQuitScript(benchmark::State& state)
{
    const bool loggedIn = state.range(0) == 1;
    FloorPairs pairs;
    for (auto _ : state) {
        std::string home = loggedIn ? loggedInHome() : tempFolder("lunavy-bench-first");
        if (!pairs.runPair(state, {LUNAVY_RUNNER, "--home", home, "--script", quitScript()})) {
            break;
        }
        if (!loggedIn) {
            std::filesystem::remove_all(home);
        }
    }
    pairs.report(state);
    std::vector<double> launches;
    for (int run = 0; run < bench_support::sized(5, 1); ++run) {
        std::string home = loggedIn ? loggedInHome() : tempFolder("lunavy-bench-first");
        launches.push_back(launchInOwnProcess(home));
        if (!loggedIn) {
            std::filesystem::remove_all(home);
        }
    }
    std::sort(launches.begin(), launches.end());
    state.counters["own_launch_ms"] = launches[launches.size() / 2];
    state.SetLabel(loggedIn ? "logged in" : "first run");
}
BENCHMARK(BM_RunnerQuitScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// The runner's start (the process is in `main`) up to the application idle,
// on the system clock as the application runs; the counter `app_ms` is the
// application's own part, from its launch to the first screen laid out
// (without the stand-in service and the demo chat partner set up before it).
void BM_LaunchToFirstScreen(benchmark::State& state)
{
    const bool loggedIn = state.range(0) == 1;
    double appSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string home = loggedIn ? loggedInHome() : tempFolder("lunavy-bench-first");
        platform::RunLoop::main().reset();
        ui::resetUiState();
        runner::RunnerOptions options;
        options.home = home;
        std::ostringstream out;
        state.ResumeTiming();
        {
            runner::Runner app(options, out);
            if (!app.start()) {
                state.SkipWithError("the runner did not start");
                break;
            }
            app.settle();
            state.PauseTiming();
            appSeconds += app.launchSeconds();
        }
        platform::RunLoop::main().reset();
        ui::resetUiState();
        if (!loggedIn) {
            std::filesystem::remove_all(home);
        }
        state.ResumeTiming();
    }
    state.counters["app_ms"] = state.iterations() ? appSeconds * 1000 / static_cast<double>(state.iterations()) : 0;
    state.SetLabel(loggedIn ? "logged in" : "first run");
}
BENCHMARK(BM_LaunchToFirstScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Voluntary context switches of every thread of this process so far.
long long voluntarySwitches()
{
    long long total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) {
        return -1;
    }
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                total += std::stoll(line.substr(line.find(':') + 1));
            }
        }
    }
    closedir(tasks);
    return total;
}

void BM_IdleRunnerWakeups(benchmark::State& state)
{
    auto& loop = platform::RunLoop::main();
    loop.reset();
    ui::resetUiState();
    runner::RunnerOptions options;
    options.home = loggedInHome();
    std::ostringstream out;
    runner::Runner app(options, out);
    if (!app.start()) {
        state.SkipWithError("the runner did not start");
        return;
    }
    double perSecond = 0;
    const double idle = bench_support::sized(2.0, 0.2);
    for (auto _ : state) {
        loop.runFor(idle);  // two seconds without a request
        const long long before = voluntarySwitches();
        const auto started = std::chrono::steady_clock::now();
        loop.runFor(idle);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        perSecond = static_cast<double>(voluntarySwitches() - before) / seconds;
    }
    state.counters["wakeups_per_second"] = perSecond;
    loop.reset();
    ui::resetUiState();
}
BENCHMARK(BM_IdleRunnerWakeups)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
