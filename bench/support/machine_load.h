#pragma once
#include <fstream>
#include <string>

namespace tarvok::bench {

// The load averages over 1, 5 and 15 minutes as /proc/loadavg gives them, to print beside a
// figure: this machine is shared, and a figure taken under load is not one to compare.
inline std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one.empty() ? std::string("unknown") : one + " " + five + " " + fifteen;
}

}  // namespace tarvok::bench
