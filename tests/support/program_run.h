#pragma once
// The real program run in a child process by the tests that need a whole process: a drive of its
// own, a control group, a signal. Between fork and exec the child only makes system calls.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_dir.h"

namespace tarvok::testing {

struct ProgramEnd {
    int status = 0;
    std::string errorText;  // what it wrote to standard error (and standard output, when asked)
};

struct ProgramRun {
    std::vector<std::string> arguments;   // after the program's path
    std::vector<std::string> environment;  // the whole environment, "NAME=value"
    bool outputToo = false;                // standard output joins standard error; else it goes nowhere
    int waitMs = 60000;                    // the longest quiet time before the child is killed as hung
    // Runs in the child before exec, system calls only; false ends the child with status 126.
    std::function<bool()> inChild;
    // Hears the text so far each time more came; may signal the child.
    std::function<void(pid_t, const std::string&)> onText;
};

// Runs build/app/tarvok as asked and waits for its end; a child quiet past waitMs is a failure.
inline ProgramEnd RunProgram(const ProgramRun& run)
{
    const std::string program = BinaryDir() + "/app/tarvok";
    std::vector<std::string> args = {program};
    args.insert(args.end(), run.arguments.begin(), run.arguments.end());
    std::vector<std::string> environment = run.environment;
    std::vector<char*> argv, envp;
    for (std::string& arg : args) argv.push_back(arg.data());
    for (std::string& entry : environment) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int errorPipe[2];
    EXPECT_EQ(pipe2(errorPipe, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(run.outputToo ? errorPipe[1] : nothing, 1);
        dup2(errorPipe[1], 2);
        if (run.inChild && !run.inChild()) _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(errorPipe[1]);
    ProgramEnd end;
    for (;;) {
        pollfd readable{errorPipe[0], POLLIN, 0};
        if (poll(&readable, 1, run.waitMs) <= 0) {
            ADD_FAILURE() << "the program did not end within " << run.waitMs / 1000 << " s of quiet:\n" << end.errorText;
            kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t got = read(errorPipe[0], buffer, sizeof buffer);
        if (got <= 0) break;
        end.errorText.append(buffer, static_cast<std::size_t>(got));
        if (run.onText) run.onText(child, end.errorText);
    }
    close(errorPipe[0]);
    waitpid(child, &end.status, 0);
    return end;
}

}  // namespace tarvok::testing
