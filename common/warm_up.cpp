/*
 * Judges from two activity marks whether the process was mostly idle between them, and ends such
 * idleness by running the reference kernel on every allowed processor at once.
 */
#include "common/warm_up.h"

#include <cstdint>
#include <thread>
#include <vector>

#include "common/speed_reference.h"
#include "platform/cpu_clock.h"
#include "platform/processor_affinity.h"

namespace tarvok {
namespace {

void BusyUntil(std::chrono::steady_clock::time_point end)
{
    // The clock is checked only between kernel runs, so the last run may overshoot the end.
    while (std::chrono::steady_clock::now() < end) {
        const std::uint64_t result = RunReferenceKernel();
        asm volatile("" : : "r"(result));
    }
}

constexpr double kShortestPauseMs = 250;
constexpr double kBusiestPauseShare = 0.5;

}  // namespace

ActivityMark MarkActivity()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return {std::chrono::duration<double, std::milli>(sinceStart).count(), ProcessProcessorMs()};
}

bool PausedBetween(const ActivityMark& earlier, const ActivityMark& later)
{
    const double wallMs = later.wallMs - earlier.wallMs;
    if (wallMs < kShortestPauseMs) return false;
    // Over 1000 ms, 400 ms of processor time is a pause, 500 ms is not.
    return later.processorMs - earlier.processorMs < kBusiestPauseShare * wallMs;
}

void WarmUpProcessors(std::chrono::milliseconds busy)
{
    if (busy.count() <= 0) return;
    const auto end = std::chrono::steady_clock::now() + busy;
    // Destroying the vector joins the threads, so the function returns only once all have finished
    // warming up.
    std::vector<std::jthread> threads;
    for (const int processor : AllowedProcessors()) {
        threads.emplace_back([processor, end] {
            const PinnedToProcessor pinned(processor);
            BusyUntil(end);
        });
    }
    // Without the kernel's list of processors, at least the calling thread's own comes to speed.
    if (threads.empty()) BusyUntil(end);
}

}  // namespace tarvok
