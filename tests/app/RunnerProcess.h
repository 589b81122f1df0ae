#pragma once

// Running the runner as a process: with a script on its standard input, or
// at its prompt under a pseudo-terminal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs a program with `input` on its standard input, in `folder`, with the
// environment changed by `env` (an empty value removes the variable).
inline Outcome runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                          const std::filesystem::path& folder, const std::map<std::string, std::string>& env = {})
{
    const std::filesystem::path in = folder / ".stdin", out = folder / ".stdout", err = folder / ".stderr";
    std::ofstream(in) << input;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) {
            _exit(120);
        }
        int fds[3] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                      open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
        for (int i = 0; i < 3; ++i) {
            dup2(fds[i], i);
            close(fds[i]);
        }
        // The child is never one shard of this executable's tests.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        for (const auto& [name, value] : env) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readFile(out);
    outcome.err = readFile(err);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return outcome;
}

// Only the suppressions built into the program count, not the test runner's file.
inline const std::map<std::string, std::string> kOwnLeakCheck = {{"LSAN_OPTIONS", ""}};

// The runner at its prompt under a pseudo-terminal, started with `args`, as
// a user at a terminal meets it; `withoutLocale` takes the locale out of its
// environment. Only the leak suppressions built into the program count.
struct PromptSession {
    int terminal = -1;
    pid_t pid = -1;
    std::string seen;

    PromptSession(const std::vector<std::string>& args, bool withoutLocale)
    {
        std::vector<char*> argv{const_cast<char*>(LUNAVY_RUNNER_PATH)};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        pid = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (pid == 0) {
            unsetenv("LSAN_OPTIONS");
            if (withoutLocale) {
                for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE"}) {
                    unsetenv(name);
                }
            }
            execv(LUNAVY_RUNNER_PATH, argv.data());
            _exit(127);
        }
    }
    ~PromptSession()
    {
        if (terminal >= 0) {
            close(terminal);
        }
    }
    bool started() const { return pid > 0; }

    // Reads until `text` shows after `from` (or the program ends); false after 60 s.
    bool readUntil(const std::string& text, size_t from)
    {
        for (int turn = 0; turn < 600; ++turn) {
            if (seen.find(text, from) != std::string::npos) {
                return true;
            }
            pollfd p{terminal, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buffer[4096];
                ssize_t n = read(terminal, buffer, sizeof buffer);
                if (n <= 0) {
                    return seen.find(text, from) != std::string::npos;
                }
                seen.append(buffer, static_cast<size_t>(n));
            }
        }
        return false;
    }
    void send(const std::string& typed)
    {
        EXPECT_EQ(write(terminal, typed.data(), typed.size()), ssize_t(typed.size()));
    }
    // Sends one line and waits for the next prompt; what came back.
    std::string step(const std::string& line)
    {
        const size_t mark = seen.size();
        send(line + "\r");
        EXPECT_TRUE(readUntil("lunavy> ", mark + line.size() + 1)) << seen;
        return seen.substr(mark);
    }
    // Reads to the end of the output; whether the program ended well.
    bool finish()
    {
        readUntil("\n\n\n", seen.size());
        int status = 0;
        waitpid(pid, &status, 0);
        close(terminal);
        terminal = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

}  // namespace testing_support
