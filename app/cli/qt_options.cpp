/*
 * Sorts arguments into Qt's and others by looking the bare name up in three tables, one for each
 * way an option takes its value. FirstNonQtOption walks the list with the two other checks and
 * steps over values that stand as arguments of their own.
 */
#include "app/cli/qt_options.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tarvok {
namespace {

// Options with a value, as the next argument or after "=".
constexpr std::array<std::string_view, 12> kWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle", "-session", "-display", "-geometry", "-style", "-stylesheet",
};
// Options with a value after "=" only.
constexpr std::array<std::string_view, 4> kWithValueAfterEquals = {"-qmljsdebugger", "-dialogs", "-fontengine", "-darkmode"};
constexpr std::array<std::string_view, 2> kFlags = {"-reverse", "-widgetcount"};

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The option's name with one dash: Qt reads "--platform" as "-platform".
std::string_view NameOf(std::string_view arg)
{
    // The length check leaves a bare "--" as it is.
    if (arg.size() > 2 && arg.substr(0, 2) == "--") arg.remove_prefix(1);
    return arg.substr(0, arg.find('='));
}

bool HasValueAfterEquals(std::string_view arg) { return arg.find('=') != std::string_view::npos; }

}  // namespace

bool IsQtOption(const std::string& arg)
{
    const std::string_view name = NameOf(arg);
    if (Among(kWithValue, name)) return true;
    // "-darkmode" alone is therefore not taken as Qt's, while "-darkmode=1" is.
    if (Among(kWithValueAfterEquals, name)) return HasValueAfterEquals(arg);
    return Among(kFlags, name) && !HasValueAfterEquals(arg);
}

bool QtOptionTakesNextArgument(const std::string& arg) { return Among(kWithValue, NameOf(arg)) && !HasValueAfterEquals(arg); }

std::string FirstNonQtOption(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsQtOption(arg)) {
            // In "-platform -x --run" the "-x" is a value, so "--run" is returned. If the value is
            // missing at the end of the list, the index runs past it and the loop ends.
            if (QtOptionTakesNextArgument(arg)) ++i;
            continue;
        }
        // A lone "-" and plain words are passed over.
        if (arg.size() > 1 && arg[0] == '-') return arg;
    }
    return {};
}

}  // namespace tarvok
