#pragma once
#include <string>

namespace tarvok {

// Finds an existing file or folder whose path matches the given one without regard to letter case,
// component by component ("tv9/Regenbogen.bmp" finds "tv9/regenbogen.bmp"). An exact match wins.
// Returns the path unchanged when nothing matches.
std::string ResolvePathIgnoringCase(const std::string& path);

}  // namespace tarvok
