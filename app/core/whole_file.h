#pragma once
#include <string>
#include <string_view>

namespace tarvok {

// Writes the bytes to the file, replacing it. Throws std::runtime_error with a message naming the
// file when it cannot be written.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tarvok
