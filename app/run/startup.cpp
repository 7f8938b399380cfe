/*
 * Fills the record's memory and clock figures at start-up and warns through the host when memory
 * is low. ProbeMachine reads the status, lets ComputeMemoryFigures derive the numbers without
 * touching the machine, and then commits a block of memory once.
 */
#include "app/run/startup.h"

#include <cstring>
#include <memory>

#include "common/work_buffers.h"
#include "platform/cpu_clock.h"

namespace tarvok {
namespace {

// Commits 52 MiB once so the system has the memory at hand before the first test.
void TouchAndFreeMemory()
{
    constexpr std::size_t kBytes = 54525952;
    auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kBytes);
    std::memset(block.get(), 0, kBytes);
    // Keeps the compiler from dropping the writes together with the block.
    asm volatile("" : : "r"(block.get()) : "memory");
}

}  // namespace

MemoryFigures ComputeMemoryFigures(const MemoryStatus& status)
{
    MemoryFigures figures;
    // The shift drops a partial MiB and the 1 is added back: 128 MiB less a few reserved KiB gives
    // 127 + 1 = 128.
    figures.PhysMemMB = static_cast<std::int32_t>((status.dwTotalPhys >> 20) + 1);
    figures.TotalMemMB = static_cast<std::int32_t>((status.dwTotalPageFile >> 20) + 1);

    const std::int64_t committed = static_cast<std::uint32_t>(status.dwTotalPageFile - status.dwAvailPageFile);
    const auto inUse = static_cast<std::int32_t>((committed - kStaticBufferBytes) / 1048576);
    figures.MemInUseAtStartMB = inUse < 0 ? 0 : inUse;

    // With 1024 MB fitted and 256 in use, this is 2 * 768 = 1536, and the final score (1536 +
    // 1024) / 3 = 853. Free memory thus weighs twice as much as fitted memory.
    std::int32_t score = 2 * (figures.PhysMemMB - figures.MemInUseAtStartMB);
    if (score < 0) score = 0;
    figures.MemSizeScore = (score + figures.PhysMemMB) / 3;
    return figures;
}

void ProbeMachine(BenchResults& results, Host& host)
{
    results.MemStatus = ReadMemoryStatus();
    const MemoryFigures figures = ComputeMemoryFigures(results.MemStatus);
    results.PhysMemMB = figures.PhysMemMB;
    results.TotalMemMB = figures.TotalMemMB;
    results.MemInUseAtStartMB = figures.MemInUseAtStartMB;
    results.MemSizeScore = figures.MemSizeScore;
    results.CpuMHz = MeasureCpuMHz();
    if (results.PhysMemMB < 120) host.ShowMessageBox(kLowMemoryCaption, kLowMemoryText);
    TouchAndFreeMemory();
}

}  // namespace tarvok
