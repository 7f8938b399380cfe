/*
 * Compares the typed name with each option by edit distance and keeps the closest within a limit
 * set by the option's length. Only the typed name is put in small letters, so the list has to be
 * in small letters already.
 */
#include "app/cli/option_suggestion.h"

#include <algorithm>
#include <cctype>

namespace tarvok {
namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Edit distance with swaps of neighbours (optimal string alignment).
std::size_t Distance(const std::string& a, const std::string& b)
{
    // d[i][j] is the distance between the first i characters of a and the first j of b.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // "--histroy" becomes "--history" in one step here instead of two changes.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// A text of dashes alone gives 0, since npos is capped to the size.
std::size_t Letters(const std::string& option) { return option.size() - std::min(option.find_first_not_of('-'), option.size()); }

}  // namespace

std::string NearestOption(const std::string& typed, const std::vector<std::string>& options)
{
    const std::string name = Lower(typed.substr(0, typed.find('=')));
    std::string nearest;
    std::size_t best = 0;
    for (const std::string& option : options) {
        const std::size_t distance = Distance(name, option);
        const std::size_t allowed = Letters(option) <= 4 ? 1 : 2;
        // On a tie the option earlier in the list stays.
        if (distance > allowed || (!nearest.empty() && distance >= best)) continue;
        nearest = option;
        best = distance;
    }
    return nearest;
}

}  // namespace tarvok
