#pragma once
#include <array>
#include <cstdint>

#include "common/bench_results.h"

namespace tarvok {

constexpr int kQuicksortValues = 100;
constexpr std::uint32_t kQuicksortRepeats = 500000;

using QuicksortData = std::array<std::int32_t, kQuicksortValues>;

// Sorts values[first..last] (inclusive) ascending in place. Hoare-style: the pivot is the middle
// element taken once, elements equal to it stop both scans and are exchanged, the left part is
// sorted before the right part.
void QuickSortRange(std::int32_t* values, int first, int last);

// The 100 values every run sorts: seed 1300, each RandomBelow(2000000) - 1000000.
QuicksortData BuildQuicksortSource();

// A sort routine with the shape of QuickSortRange, so a test can put in a faulty or counting one.
using SortRangeFunction = void (*)(std::int32_t* values, int first, int last);

// Sorts a fresh copy of the source 500,000 times, checks every result for order (a wrong order
// sets CpuFaultFlag) and sets QuicksortScore from the elapsed time.
void RunQuicksortWorkload(BenchResults& results);
void RunQuicksortWorkloadWith(BenchResults& results, SortRangeFunction sort);

}  // namespace tarvok
