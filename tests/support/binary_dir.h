#pragma once
#include <filesystem>
#include <string>

namespace tarvok::testing {

// The build folder, whose tests/ folder holds the running test program. Read from the running
// program rather than compiled in, so a test's object file is the same in every clone and comes
// from the compiler cache.
inline std::string BinaryDir()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
}

}  // namespace tarvok::testing
