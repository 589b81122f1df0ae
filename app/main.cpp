#include <unistd.h>

#include <fstream>
#include <iostream>

#include "app/Runner.h"

// The runner: the application in this process, headless, against the built-in
// stand-in of the service unless told otherwise, driven by script commands.
int main(int argc, char** argv)
{
    std::string error;
    bool help = false;
    auto options = runner::parseOptions(argc, argv, &error, &help);
    if (!options) {
        std::cerr << (help ? "" : "lunavy: " + error + "\n") << runner::usage();
        return help ? 0 : 2;
    }
    runner::Runner app(*options, std::cout);
    if (!app.start()) {
        return 1;
    }
    if (!options->script.empty()) {
        bool ok;
        if (options->script == "-") {
            ok = app.runScript(std::cin);
        } else {
            std::ifstream file(options->script);
            if (!file) {
                std::cerr << "lunavy: cannot read " << options->script << "\n";
                return 2;
            }
            ok = app.runScript(file);
        }
        return ok ? 0 : 1;
    }
    if (isatty(STDIN_FILENO)) {
        return app.interactive();
    }
    return app.runForever();
}
