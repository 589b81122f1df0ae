#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include <utility>

#include "app/ScriptParser.h"
#include "platform/core/FolderLock.h"

namespace standin {
class StandinService;
class DemoChat;
}

namespace runner {

struct RunnerOptions {
    std::string home;           // the sandbox folder; empty: ~/.lunavy
    std::string service;        // HOST:PORT of a running service; empty: the built-in stand-in
    double screenWidth = 375;
    double screenHeight = 667;
    std::string script;         // a script file, "-" for standard input, empty: interactive or none
    std::string snapshots;      // where relative snapshot names go; empty: ./snapshots
    std::string failureDump;    // a file that receives the view tree when a step fails
    bool verbose = false;
    // Time moves only when the script waits (tests); the application itself
    // runs on the system clock.
    bool manualClock = false;
    // How long `expect` and the steps that look for a control wait for it to
    // show (replies and animations run meanwhile), in real seconds.
    double findTimeout = 5.0;
    // How long a step's settle (and the login of --login) waits, in real
    // seconds, for the work under way to end; 0: the find timeout on the
    // system clock, and on the manual clock a generous bound (a minute),
    // since only work that ends of itself is waited for there and a loaded
    // machine may take long to end it.
    double settleTimeout = 0;
    // PHONE:PASSWORD: before the launch, log in as that member through the
    // service's login request (and the chat login that follows it), as a
    // member who used the application on this phone before; empty: no login.
    std::string login;
    // wifi, cellular or none: the device's network at the launch, as the
    // `network` command switches it later; empty: the phone's own (Wi-Fi).
    // none does not go with login, whose requests need the network: a
    // member who used the application before and starts it offline is a
    // run on the home an earlier run with login left.
    std::string network;
};

// What the command line asks for.
struct CommandLine {
    RunnerOptions options;
    bool help = false;
    bool version = false;
};

// Parses the command line ("--name value" or "--name=value"); answers nothing
// and sets `error` for a bad one.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string* error);
// The older form: nothing for --help too (then `help` is set).
std::optional<RunnerOptions> parseOptions(int argc, char** argv, std::string* error, bool* help);
const char* usage();
const char* versionText();

// Runs the application headless and drives it with script commands.
class Runner {
public:
    // Messages go to `out`, failures to `err` (the same stream when not given).
    Runner(RunnerOptions options, std::ostream& out);
    Runner(RunnerOptions options, std::ostream& out, std::ostream& err);
    ~Runner();

    // Sets up the sandbox, the service (built-in or redirected), the demo chat
    // partner, then launches the application. False (after one line on the
    // error stream saying why) when something is missing. The first screen's
    // loads are left running: the first command but `quit` settles first.
    bool start();
    // Executes one command; false when it failed (an `expect` that did not hold,
    // a control that could not be found or tapped). `quit` sets finished().
    bool execute(const ScriptCommand& command);
    // Runs a whole script: false (after printing why) at the first failure.
    bool runScript(std::istream& script);
    // The login of --login before the launch; false (after one line on the
    // error stream) when the service refused or did not answer.
    bool loginBeforeLaunch();
    // The chat login that follows an accepted login (with the push binding
    // when `withPush`), run until the application is told of it.
    void chatLogin(const std::string& pomar, const std::string& userName, bool withPush);
    // Reads commands from a terminal with line editing and history, while
    // the application keeps running. Answers the exit status.
    int interactive();

    bool finished() const { return finished_; }
    int servicePort() const;
    // The demo chat partner's side of the chat (tests look at what reached it);
    // none before start().
    const standin::DemoChat* demoChat() const { return demoChat_.get(); }
    // Seconds from the application's launch to its first screen laid out, as
    // start() measured them: the stand-in service and the demo chat partner,
    // set up before, are not counted; the replies the screen waits for neither.
    double launchSeconds() const { return launchSeconds_; }

    // Runs the application until nothing is posted, no transfer, no chat
    // work and no work on the global queue is in flight (nor begun and ended
    // since the last look), no chat answer is scheduled and no timer or
    // animation comes due within a few milliseconds. On the manual clock only
    // the transfers, the chat work and the global queue's work are waited
    // for: what is scheduled comes when a `wait` moves time.
    // False when its bound (RunnerOptions::settleTimeout) ran out first:
    // that is said, with what was still under way, with --verbose and in the
    // failure dump of a later failed step.
    // `after` names what was settled after, for that note.
    bool settle(const std::string& after = "");
    // What `expect` looks for, looked at once: the text on a visible view (in
    // full or in part), or in a hint shown or waiting its turn.
    static bool isShown(const std::string& text);

private:
    friend class Step;

    // Lets running screen transitions and animations end before a step acts.
    void waitUntilCalm();
    // The bound of settle() in real seconds (see RunnerOptions::settleTimeout).
    double settleBound() const;
    // The bound of the waits for the login of --login: the settle's on the
    // manual clock, half a minute on the system clock.
    double loginBound() const;
    // The parts of start(): the home's lock (false, said on the error
    // stream, when another program holds it); the chat service and its
    // demo members, and the phone's camera movie and share apps.
    bool lockHome();
    void setUpChat(const std::string& resources);
    void setUpPhone(const std::string& resources);
    bool fail(const ScriptCommand& command, const std::string& why, bool withDump = true);
    std::string snapshotPath(const std::string& name) const;

    RunnerOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    // One program at a time on a home: held from the start, before anything
    // is written there, until everything below has ended (declared first, it
    // is let go last).
    platform::files::FolderLock homeLock_;
    std::unique_ptr<standin::StandinService> service_;
    std::unique_ptr<standin::DemoChat> demoChat_;
    std::atomic<bool> finished_{false};
    // start() was called: the runner's end ends the application.
    bool started_ = false;
    // Launched, and not run until idle since.
    bool launchUnsettled_ = false;
    // Each settle that ran out, and what it still waited for.
    std::vector<std::string> settleRunOuts_;
    size_t settleRunOutsTold_ = 0;  // those a failed step's message named
    double launchSeconds_ = 0;
    // The --login member (number, name) whose chat login follows the launch.
    std::optional<std::pair<std::string, std::string>> loggedInMember_;
};

// The file in the home whose lock the running program holds (its process
// number in it): a second program on the home ends at start.
inline constexpr const char* kHomeLockFile = ".lunavy.lock";

// The demo chat partner's member number (its IM account derives from it).
inline constexpr const char* kDemoPartnerPomar = "100002";
// A member whose friend request from the demo account is still pending.
inline constexpr const char* kDemoPendingBuddyPomar = "100004";

}  // namespace runner
