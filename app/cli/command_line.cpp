#include "app/cli/command_line.h"

namespace tarvok {

std::optional<int> MaybeRunCommandLine(int, char**) { return std::nullopt; }

}  // namespace tarvok
