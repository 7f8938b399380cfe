#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_files.h"

namespace tarvok {

// Small readers of the kernel's text files.

// The text without leading and trailing blanks and line ends.
std::string_view Trimmed(std::string_view text);

// The blank-separated words of the text.
std::vector<std::string_view> WordsOf(std::string_view text);

// A whole unsigned decimal number; nothing for anything else.
std::optional<std::uint64_t> UnsignedOf(std::string_view word);

// The file's text trimmed; nothing when it cannot be read or is empty.
std::optional<std::string> ReadTrimmed(const SystemFiles& files, const std::string& path);

// The processor folders /sys/devices/system/cpu/cpuN, N in ascending order of the listing.
std::vector<std::string> ProcessorFolders(const SystemFiles& files);

}  // namespace tarvok
