#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace tarvok {

// Before a part of a test takes a large block: whether the block fits in what the control group's
// memory limit still leaves, so that the kernel never ends the program for memory in the middle of
// a test. The host's free memory is /proc/meminfo's and knows nothing of the limit.

// What is kept free of the limit beside the block: the program's own growth while it takes the
// block (the kernel's page tables, the allocator, the threads' stacks) and what the rest of the
// group takes meanwhile.
inline constexpr std::uint64_t kGroupMemoryMargin = std::uint64_t{64} << 20;

// What the limit still leaves now; nothing without a limit (the system root's groups by default).
std::optional<std::uint64_t> MemoryHeadroom();
// Replaces where the headroom comes from; an empty function restores the control groups.
void SetMemoryHeadroomProvider(std::function<std::optional<std::uint64_t>()> provider);

// The block of `bytes` for `what` ("den RAM-Stabilitätstest") does not fit in the headroom less the
// margin: the German sentence that names both sizes, why the part is left out. Nothing when it
// fits or there is no limit.
std::optional<std::string> BlockRefusal(const std::string& what, std::uint64_t bytes);

// Thrown by a part that does not start for want of memory; its message is BlockRefusal's.
class NotEnoughRoom : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws NotEnoughRoom when BlockRefusal names a reason.
void RequireRoomFor(const std::string& what, std::uint64_t bytes);

}  // namespace tarvok
