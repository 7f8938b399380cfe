#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace tarvok {

// The four figures of the memory status record, in bytes, 32 bits each as the record holds them.
struct MemoryStatus {
    std::uint32_t dwTotalPhys = 0;
    std::uint32_t dwAvailPhys = 0;
    std::uint32_t dwTotalPageFile = 0;
    std::uint32_t dwAvailPageFile = 0;
};

// Reads the memory status through the installed provider (the kernel's figures by default).
MemoryStatus ReadMemoryStatus();

// Replaces the provider; an empty function restores the kernel's figures.
void SetMemoryStatusProvider(std::function<MemoryStatus()> provider);

// Maps the kernel's figures (from the text of /proc/meminfo) to the record. Physical memory is
// MemTotal with MemAvailable free; the commit limit adds the swap space. Figures above 32 bits
// clamp to 0xFFFFFFFF, and a clamped total keeps the amount in use, so "total - available"
// still tells how much is used.
MemoryStatus MemoryStatusFromMeminfo(std::string_view meminfo);

// The value of one "Key:   1234 kB" line of /proc/meminfo in bytes; 0 when the key is missing.
std::uint64_t MeminfoBytes(std::string_view meminfo, std::string_view key);

}  // namespace tarvok
