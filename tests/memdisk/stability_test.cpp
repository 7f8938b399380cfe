/*
 * Checks the memory pattern test and the byte patterns below it through what they leave behind:
 * the global fault flags, the shared RandomSeed and the contents of TestBuffer. The flags are
 * process-wide, so a fixture clears them before and after its tests. The byte pattern tests work
 * on small vectors of their own but still move RandomSeed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/fault_flags.h"
#include "common/random.h"
#include "common/work_buffers.h"
#include "memdisk/byte_patterns.h"
#include "memdisk/stability.h"

namespace tarvok {
namespace {

class MemoryPatternTestFixture : public ::testing::Test {
protected:
    void SetUp() override { CpuFaultFlag = RamFaultFlag = DiskFaultFlag = false; }
    void TearDown() override { CpuFaultFlag = RamFaultFlag = DiskFaultFlag = false; }
};

TEST_F(MemoryPatternTestFixture, SoundMemorySetsNoFlagAndLeavesTheSeedPattern)
{
    // Zeroing first keeps a pattern left by an earlier run from passing the checks below.
    TestBuffer.fill(0);
    MemoryPatternTest();
    EXPECT_FALSE(RamFaultFlag);
    EXPECT_FALSE(CpuFaultFlag);
    EXPECT_FALSE(DiskFaultFlag);
    RandomSeed = 1300;
    EXPECT_EQ(TestBuffer[0], RandomBelow(256));
    EXPECT_EQ(TestBuffer[0], 203u);
    // The draw above has moved RandomSeed on, so this passes only because the check starts from
    // the seed again itself.
    EXPECT_TRUE(MatchesSeedPattern(TestBuffer));
}

TEST_F(MemoryPatternTestFixture, SetRamFlagSkipsTheReplayAndLeavesF0)
{
    RamFaultFlag = true;
    MemoryPatternTest();
    EXPECT_TRUE(RamFaultFlag);
    EXPECT_FALSE(CpuFaultFlag);
    EXPECT_TRUE(std::all_of(TestBuffer.begin(), TestBuffer.end(), [](std::uint8_t b) { return b == 0xF0; }));
}

TEST_F(MemoryPatternTestFixture, NeverClearsAFlag)
{
    CpuFaultFlag = true;
    MemoryPatternTest();
    EXPECT_TRUE(CpuFaultFlag);
    EXPECT_FALSE(RamFaultFlag);
}

TEST(BytePatterns, SeedPatternCheckFindsAnyChangedByte)
{
    std::vector<std::uint8_t> bytes(4096);
    FillWithSeedPattern(bytes);
    EXPECT_TRUE(MatchesSeedPattern(bytes));
    for (const std::size_t index : {std::size_t{0}, std::size_t{1234}, bytes.size() - 1}) {
        bytes[index] ^= 0x10;
        EXPECT_FALSE(MatchesSeedPattern(bytes)) << "byte " << index;
        // A second XOR with the same bit restores the byte, so the next index is checked alone.
        bytes[index] ^= 0x10;
    }
}

TEST(BytePatterns, SeedPatternCheckConsumesOneDrawPerByteEvenAfterAMismatch)
{
    std::vector<std::uint8_t> bytes(100, 0);
    MatchesSeedPattern(bytes);
    const std::uint32_t afterCheck = RandomSeed;
    FillWithSeedPattern(bytes);
    EXPECT_EQ(RandomSeed, afterCheck);
}

TEST(BytePatterns, FillAndVerifyLeavesTheValue)
{
    std::vector<std::uint8_t> bytes(1000, 0x55);
    EXPECT_TRUE(FillAndVerify(bytes, 0x0F));
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0x0F; }));
}

}  // namespace
}  // namespace tarvok
