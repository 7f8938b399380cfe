#include "cpu/heap_reserve.h"

#include <malloc.h>

#include <climits>

namespace tarvok {

HeapReserve::HeapReserve(std::size_t bytes) { mallopt(M_TOP_PAD, bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes)); }

// 0 is the C library's own setting.
HeapReserve::~HeapReserve() { mallopt(M_TOP_PAD, 0); }

}  // namespace tarvok
