#pragma once
#include <string>
#include <vector>

namespace tarvok {

// Starts a program from an argument vector (no shell; argv[0] is the program) and does not wait.
// True when the program could be started.
bool RunCommand(const std::vector<std::string>& argv);

// Starts a program from an argument vector at this process's priority, its standard input, output
// and error connected to /dev/null, and blocks until it has ended. Returns the exit status, or -1
// when the program could not be started (or ended by a signal).
int RunAndWait(const std::vector<std::string>& argv);

// Full path of this program's executable.
std::string OwnExecutablePath();

}  // namespace tarvok
