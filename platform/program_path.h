#pragma once
#include <optional>
#include <string>

namespace tarvok {

// The full path of the executable file of this name in the folders of PATH (empty entries, which
// would mean the current folder, are skipped); a name with "/" is checked as it stands.
std::optional<std::string> FindProgramInPath(const std::string& program);

}  // namespace tarvok
