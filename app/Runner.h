#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/ScriptParser.h"

namespace standin {
class StandinService;
}
namespace platform {
class ImDemoPartner;
}

namespace runner {

struct RunnerOptions {
    std::string home;           // the sandbox folder; empty: ~/.lunavy
    std::string service;        // HOST:PORT of a running service; empty: the built-in stand-in
    double screenWidth = 375;
    double screenHeight = 667;
    std::string script;         // a script file, "-" for standard input, empty: interactive or none
    std::string snapshots = ".";
    bool verbose = false;
    // Time moves only when the script waits (tests); the application itself
    // runs on the system clock.
    bool manualClock = false;
    // How long `expect` and the steps that look for a control wait for it to
    // show (replies and animations run meanwhile), in real seconds.
    double findTimeout = 5.0;
};

// Parses the command line; answers nothing and sets `error` for a bad one
// (or `help` for --help).
std::optional<RunnerOptions> parseOptions(int argc, char** argv, std::string* error, bool* help);
const char* usage();

// Runs the application headless and drives it with script commands.
class Runner {
public:
    Runner(RunnerOptions options, std::ostream& out);
    ~Runner();

    // Sets up the sandbox, the service (built-in or redirected), the demo chat
    // partner, then launches the application. False when something is missing.
    bool start();
    // Executes one command; false when it failed (an `expect` that did not hold,
    // a control that could not be found or tapped). `quit` sets finished().
    bool execute(const ScriptCommand& command);
    // Runs a whole script: false (after printing why) at the first failure.
    bool runScript(std::istream& script);
    // Reads commands from a terminal, one a line, with a prompt, while the
    // application keeps running. Answers the exit status.
    int interactive();
    // Runs the application until it is told to stop (no script, no terminal).
    int runForever();

    bool finished() const { return finished_; }
    int servicePort() const;

private:
    void settle();
    bool fail(const ScriptCommand& command, const std::string& why, bool withDump = true);

    RunnerOptions options_;
    std::ostream& out_;
    std::unique_ptr<standin::StandinService> service_;
    std::shared_ptr<platform::ImDemoPartner> partner_;
    std::atomic<bool> finished_{false};
};

// The demo chat partner's member number (its IM account derives from it).
inline constexpr const char* kDemoPartnerPomar = "100002";

}  // namespace runner
