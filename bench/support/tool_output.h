#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tarvok::bench {

// True when the program is found on PATH.
bool ToolInstalled(const std::string& program);

// Runs a program from an argument vector (no shell) and returns what it printed on standard
// output, or nothing when it could not be run or did not end with status 0.
std::optional<std::string> RunAndCapture(const std::vector<std::string>& argv);

}  // namespace tarvok::bench
