#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Runner.h"

namespace {

// The character set of the terminal, from the environment, so that line
// editing at the prompt reads Chinese and other multibyte text; UTF-8 when
// the environment names none (or one that is not UTF-8). Only the character
// type: numbers in commands are always read with a dot.
void useTerminalCharacters()
{
    const char* set = std::setlocale(LC_CTYPE, "");
    if (!set || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

}  // namespace

// The runner: the application in this process, headless, against the built-in
// stand-in of the service unless told otherwise, driven by script commands
// from a file, from a pipe, or typed at a prompt.
int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    useTerminalCharacters();
    std::string error;
    auto line = runner::parseCommandLine(argc, argv, &error);
    if (!line) {
        std::cerr << "lunavy: " << error << "\n" << runner::usage();
        return 2;
    }
    if (line->help) {
        std::cout << runner::usage();
        return 0;
    }
    if (line->version) {
        std::cout << runner::versionText();
        return 0;
    }
    const runner::RunnerOptions& options = line->options;
    std::ifstream file;
    if (!options.script.empty() && options.script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(options.script, ec) || (file.open(options.script), !file)) {
            std::cerr << "lunavy: cannot read the script " << options.script << "\n";
            return 2;
        }
    }

    runner::Runner app(options, std::cout, std::cerr);
    if (!app.start()) {
        return 1;
    }
    if (file.is_open()) {
        return app.runScript(file) ? 0 : 1;
    }
    if (options.script == "-" || !isatty(STDIN_FILENO)) {
        return app.runScript(std::cin) ? 0 : 1;
    }
    return app.interactive();
}
