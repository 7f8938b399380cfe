#pragma once
#include <string>
#include <vector>

namespace tarvok {

// The option of the list nearest to a mistyped one, for "Meinten Sie --history?": letters left
// out, added, changed or two swapped count one each, capitals count as small letters, and a dash
// more or less is one too. Empty when none is close: at most one step for names of up to four
// letters, two for longer ones.
std::string NearestOption(const std::string& typed, const std::vector<std::string>& options);

}  // namespace tarvok
