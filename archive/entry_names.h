#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarvok {

// Turns an archive entry name ("tv9\regenbogen.bmp", parts separated by "\" or "/") into a path
// relative to the target folder with "/" as separator ("tv9/regenbogen.bmp"). Empty and "." parts
// are dropped. Returns nothing for a name that could leave the target folder or is no name at all:
// an absolute name, a ".." part, a zero byte, or no part left.
std::optional<std::string> EntryRelativePath(std::string_view name);

}  // namespace tarvok
