/*
 * Checks how byte counts of memory become whole MiB figures and a score, and when the low-memory
 * warning appears. The figure tests pass a made-up status straight to ComputeMemoryFigures. The
 * warning test instead installs a provider, runs ProbeMachine and reads what the recording host
 * received.
 */
#include <gtest/gtest.h>

#include "app/run/startup.h"
#include "recording_host.h"

namespace tarvok {
namespace {

// Callers set the committed memory as the gap between totalPage and availPage.
MemoryStatus Status(std::uint32_t totalPhys, std::uint32_t totalPage, std::uint32_t availPage)
{
    MemoryStatus status;
    status.dwTotalPhys = totalPhys;
    status.dwAvailPhys = totalPhys / 2;
    status.dwTotalPageFile = totalPage;
    status.dwAvailPageFile = availPage;
    return status;
}

TEST(Startup, PhysicalMemoryIsWholeMiBPlusOne)
{
    EXPECT_EQ(ComputeMemoryFigures(Status(256u << 20, 512u << 20, 512u << 20)).PhysMemMB, 257);
    EXPECT_EQ(ComputeMemoryFigures(Status((256u << 20) - 4096, 512u << 20, 512u << 20)).PhysMemMB, 256);
    // 4095 whole MiB plus one; adding the one to the 32-bit byte count before dividing would wrap
    // to 0.
    EXPECT_EQ(ComputeMemoryFigures(Status(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu)).PhysMemMB, 4096);
}

TEST(Startup, MemoryInUseSubtractsTheStaticBuffers)
{
    // Less committed than the static buffers: clamped to 0.
    EXPECT_EQ(ComputeMemoryFigures(Status(256u << 20, 1000u << 20, (1000u << 20) - 47497307u)).MemInUseAtStartMB, 0);
    // 101 MiB committed less 45.3 MiB of buffers: 55 MiB, truncated.
    EXPECT_EQ(ComputeMemoryFigures(Status(256u << 20, 1000u << 20, 899u << 20)).MemInUseAtStartMB, 55);
}

TEST(Startup, MemorySizeScore)
{
    // PhysMemMB 257 with 54 MiB in use: (406 + 257) / 3 = 221.
    const std::uint32_t committed = (54u << 20) + 47497308u;
    // The 406 is twice the part not in use: 2 * (257 - 54).
    const MemoryFigures figures = ComputeMemoryFigures(Status(256u << 20, 1000u << 20, (1000u << 20) - committed));
    EXPECT_EQ(figures.MemInUseAtStartMB, 54);
    EXPECT_EQ(figures.MemSizeScore, 221);
    // More in use than installed: (0 + 257) / 3.
    const MemoryFigures full = ComputeMemoryFigures(Status(256u << 20, 1000u << 20, 100u << 20));
    // 900 MiB committed less the buffers is far above 257, so the free part counts as 0 instead of
    // going negative.
    EXPECT_EQ(full.MemSizeScore, 257 / 3);
}

TEST(Startup, WarnsBelow120MiB)
{
    for (const auto& [megabytes, warned] : {std::pair{118u, true}, std::pair{119u, false}}) {
        // dwTotalPhys of N MiB gives PhysMemMB N + 1: 119 warns, 120 does not.
        SetMemoryStatusProvider([mb = megabytes] { return Status(mb << 20, 1000u << 20, 1000u << 20); });
        BenchResults results;
        testing::RecordingHost host;
        ProbeMachine(results, host);
        EXPECT_EQ(results.PhysMemMB, static_cast<std::int32_t>(megabytes + 1));
        ASSERT_EQ(host.messages.size(), warned ? 1u : 0u);
        if (warned) {
            EXPECT_EQ(host.calls[0], std::string("box Warnung: ") + kLowMemoryText);
        }
    }
    // An empty function replaces the lambda, so the 119 MiB status does not stay installed after
    // the loop.
    SetMemoryStatusProvider({});
}

}  // namespace
}  // namespace tarvok
