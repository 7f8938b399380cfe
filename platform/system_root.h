#pragma once
#include <string>

namespace tarvok {

// The folder below which the kernel's files (/proc, /sys) are read: "/" unless the environment
// variable TARVOK_SYS_ROOT names another, for tests and for examining a copy of another machine's
// files. The conditions check and the sensors read through the same root.
std::string SystemRoot();

}  // namespace tarvok
