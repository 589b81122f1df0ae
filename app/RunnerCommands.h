#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace runner {

// One step as it runs: the runner, the command and what acts on the screen
// (defined with the commands).
class Step;

// A runner command: how it is written, what it takes and does, and the
// function that runs it. The table is the one list of the commands: the
// check of a script line, the help and the step that runs come from it.
struct RunnerCommand {
    using Arguments = std::vector<std::string>;

    const char* name;
    // How many arguments it takes, and a check of them once their count is
    // right (empty when well formed; none: any words do).
    size_t least;
    size_t most;
    const char* takes;  // what it takes, for the error message ("takes X Y in points")
    std::string (*check)(const Arguments& arguments);
    // How it is written, as the help and the README's table show it.
    std::vector<const char*> forms;
    const char* help;  // what it does, one line
    // Runs a well-formed step; false when it failed (after saying why).
    bool (*run)(Step& step);
};

// Every command, in the order the help lists them.
const std::vector<RunnerCommand>& runnerCommands();
// The command called `name`, or null.
const RunnerCommand* findRunnerCommand(const std::string& name);
// The commands part of the help: each command's forms and help line.
std::string commandsHelp();
// Switches the device's network as `network KIND` does (wifi, cellular or
// none); false, changing nothing, for another word.
bool switchDeviceNetwork(const std::string& kind);

}  // namespace runner
