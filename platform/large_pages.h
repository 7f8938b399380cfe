#pragma once
#include <cstddef>

namespace tarvok {

// The size of a transparent huge page on x86-64.
inline constexpr std::size_t kLargePageBytes = 2u << 20;

// Asks the kernel to back a region with large pages where it offers them (madvise with
// MADV_HUGEPAGE). Call it before the region is first touched and let the region start on a
// kLargePageBytes boundary, so that every page of it can be a large one. False when the kernel
// declines; the region then stays on small pages and works as before.
bool AdviseLargePages(void* start, std::size_t bytes);

// How the kernel maps the region that holds an address, from /proc/self/smaps.
struct LargePageState {
    bool found = false;                // the address lies in a mapping
    bool advised = false;              // the mapping carries MADV_HUGEPAGE
    std::size_t largePageBytes = 0;    // bytes of it on large pages now
};
LargePageState LargePageStateAt(const void* address);

}  // namespace tarvok
