#pragma once
#include <cstdint>
#include <string>

namespace tarvok {

// A number of bytes as the user reads it: "512 MB" below one GiB, "3,9 GB" from there on.
std::string AmountText(std::uint64_t bytes);

}  // namespace tarvok
