#pragma once
#include <string>
#include <string_view>

namespace tarvok {

// Writes the bytes to the file, replacing it whole or not at all: they go to a new file beside it,
// which is synced to the device and then renamed over the old one, so a full disk or a crash
// leaves the old file (or none), never a part. A replaced file keeps its permissions; a link is
// followed to the file it names. A device or pipe (such as /dev/stdout) is written directly.
// Throws std::runtime_error with a message naming the file when it cannot be written.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tarvok
