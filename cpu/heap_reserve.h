#pragma once
#include <cstddef>

namespace tarvok {

// While it lives, the C library keeps at least `bytes` of freed memory at the top of the heap
// instead of handing it back to the kernel. A timed loop that allocates and frees the same blocks
// (zlib's state in every ZIP cycle) then measures its own work: without it, each cycle would
// shrink and regrow the heap and fault the pages in again, which costs several times the
// compression itself and varies with whatever the process allocated before.
class HeapReserve {
public:
    explicit HeapReserve(std::size_t bytes);
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;
};

}  // namespace tarvok
