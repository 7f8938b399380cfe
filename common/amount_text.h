#pragma once
#include <cstdint>
#include <string>

namespace tarvok {

// A number of bytes as the user reads it: "512 MB" below one GiB, "3,9 GB" from there on.
std::string AmountText(std::uint64_t bytes);

// A number of bytes in whole MB (MiB) whatever its size: "600 MB", "4096 MB".
std::string MegabytesText(std::uint64_t bytes);

// A number of processors of a control group's quota, to two decimals without trailing zeros:
// "0,5 Prozessoren", "1 Prozessor", "2,25 Prozessoren".
std::string ProcessorsText(double processors, char decimalSeparator = ',');

}  // namespace tarvok
