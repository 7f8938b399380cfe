/*
 * Times a fixed integer sort and turns the elapsed milliseconds into a score. Both entry points
 * hand their sort to one template, which restores the unsorted values before each pass and checks
 * the order after it, so copying and checking count in the measured time. A wrong order only
 * raises the shared CpuFaultFlag; the score is still set.
 */
#include "cpu/quicksort.h"

#include "common/elapsed.h"
#include "common/fault_flags.h"
#include "common/random.h"
#include "cpu/cpu_scores.h"

namespace tarvok {
namespace {

// Every pair is checked on every pass, the check does not stop at the first fault.
bool IsAscending(const QuicksortData& values)
{
    bool ordered = true;
    for (int i = 0; i + 1 < kQuicksortValues; ++i) {
        if (values[static_cast<std::size_t>(i)] > values[static_cast<std::size_t>(i) + 1]) ordered = false;
    }
    return ordered;
}

template <typename Sort>
void TimeSorts(BenchResults& results, Sort sort)
{
    const QuicksortData source = BuildQuicksortSource();
    QuicksortData work{};
    const std::uint32_t start = TickCount();
    for (std::uint32_t pass = 0; pass < kQuicksortRepeats; ++pass) {
        // Without this copy every pass after the first would sort values already in order.
        work = source;
        sort(work.data(), 0, kQuicksortValues - 1);
        if (!IsAscending(work)) CpuFaultFlag = true;
    }
    results.QuicksortScore = QuicksortScoreFor(ElapsedMs(start));
}

}  // namespace

void QuickSortRange(std::int32_t* values, int first, int last)
{
    int i = first;
    int j = last;
    const std::int32_t pivot = values[(first + last) / 2];
    do {
        while (values[i] < pivot) ++i;
        while (values[j] > pivot) --j;
        // Equality must enter too: when both scans stop on one element, only the steps below move
        // them apart and end the loop.
        if (i <= j) {
            const std::int32_t swapped = values[i];
            values[i] = values[j];
            values[j] = swapped;
            ++i;
            --j;
        }
    } while (i <= j);
    // The scans have crossed, so an element left between them is already in place: 3, 2, 1 ends
    // with j = 0 and i = 2, and neither call is made.
    if (first < j) QuickSortRange(values, first, j);
    if (i < last) QuickSortRange(values, i, last);
}

QuicksortData BuildQuicksortSource()
{
    QuicksortData source{};
    RandomSeed = 1300;
    for (std::int32_t& value : source) value = static_cast<std::int32_t>(RandomBelow(2000000)) - 1000000;
    return source;
}

void RunQuicksortWorkload(BenchResults& results)
{
    // A lambda rather than the function pointer, so the timed loop calls the sort directly.
    TimeSorts(results, [](std::int32_t* values, int first, int last) { QuickSortRange(values, first, last); });
}

void RunQuicksortWorkloadWith(BenchResults& results, SortRangeFunction sort) { TimeSorts(results, sort); }

}  // namespace tarvok
