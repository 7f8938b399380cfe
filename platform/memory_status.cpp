/*
 * Turns the text of /proc/meminfo into a record of four 32-bit figures. MeminfoBytes picks single
 * values, MemoryStatusFromMeminfo combines them and ClampPair fits each total and its free part
 * into 32 bits. An installed provider replaces the whole path, the clamping included.
 */
#include "platform/memory_status.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace tarvok {
namespace {

std::function<MemoryStatus()>& Provider()
{
    static std::function<MemoryStatus()> provider;
    return provider;
}

constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;

// Clamps total and available to 32 bits so that total - available stays the amount in use.
void ClampPair(std::uint64_t total, std::uint64_t avail, std::uint32_t& total32, std::uint32_t& avail32)
{
    // Keeps the subtraction below from wrapping when more is reported free than there is.
    avail = std::min(avail, total);
    const std::uint64_t used = total - avail;
    const std::uint64_t clampedTotal = std::min(total, kMax32);
    total32 = static_cast<std::uint32_t>(clampedTotal);
    // With 8 GiB in total and 6 GiB free, 2 GiB are in use: the total becomes 4294967295 and the
    // free part 2147483647. Use beyond the clamped total leaves 0 free.
    avail32 = static_cast<std::uint32_t>(clampedTotal - std::min(used, clampedTotal));
}

MemoryStatus KernelMemoryStatus()
{
    std::ifstream in("/proc/meminfo");
    std::stringstream buffer;
    // If the file cannot be opened the text stays empty and all four figures come out as 0.
    buffer << in.rdbuf();
    return MemoryStatusFromMeminfo(buffer.str());
}

}  // namespace

std::uint64_t MeminfoBytes(std::string_view text, std::string_view key)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        // The colon must follow the key directly, so "Active" does not match "Active(anon):". The
        // size test comes first because line[key.size()] has to exist.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
            std::string_view rest = line.substr(key.size() + 1);
            const std::size_t first = rest.find_first_not_of(' ');
            if (first == std::string_view::npos) return 0;
            rest.remove_prefix(first);
            std::uint64_t value = 0;
            // from_chars skips no blanks, hence the trimming above; without digits value stays 0.
            std::from_chars(rest.data(), rest.data() + rest.size(), value);
            const bool kilobytes = rest.find("kB") != std::string_view::npos;
            return kilobytes ? value * 1024u : value;
        }
        pos = end + 1;
    }
    return 0;
}

MemoryStatus MemoryStatusFromMeminfo(std::string_view meminfo)
{
    const std::uint64_t total = MeminfoBytes(meminfo, "MemTotal");
    std::uint64_t avail = MeminfoBytes(meminfo, "MemAvailable");
    // A missing key also reads as 0, so a text without MemAvailable falls back to MemFree.
    if (avail == 0) avail = MeminfoBytes(meminfo, "MemFree");
    const std::uint64_t swapTotal = MeminfoBytes(meminfo, "SwapTotal");
    const std::uint64_t swapFree = MeminfoBytes(meminfo, "SwapFree");

    MemoryStatus status;
    ClampPair(total, avail, status.dwTotalPhys, status.dwAvailPhys);
    // Each free figure is capped by its own total before adding, so a surplus in one cannot hide
    // use in the other.
    ClampPair(total + swapTotal, std::min(avail, total) + std::min(swapFree, swapTotal), status.dwTotalPageFile,
              status.dwAvailPageFile);
    return status;
}

MemoryStatus ReadMemoryStatus()
{
    if (Provider()) return Provider()();
    return KernelMemoryStatus();
}

void SetMemoryStatusProvider(std::function<MemoryStatus()> provider) { Provider() = std::move(provider); }

}  // namespace tarvok
