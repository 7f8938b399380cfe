/*
 * Checks that the shared TestBuffer begins on a large-page boundary and that its first and last
 * bytes are both advised for large pages.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "common/work_buffers.h"

namespace tarvok {
namespace {

TEST(WorkBuffers, TestBufferStartsOnALargePage)
{
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(TestBuffer.data()) % kLargePageBytes, 0u);
}

TEST(WorkBuffers, TestBufferIsAdvisedOntoLargePagesFromTheStart)
{
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) GTEST_SKIP() << "kernel without huge pages";
    EXPECT_TRUE(LargePageStateAt(TestBuffer.data()).advised);
    // The last byte; size() alone would point past the buffer.
    EXPECT_TRUE(LargePageStateAt(TestBuffer.data() + TestBuffer.size() - 1).advised);
}

}  // namespace
}  // namespace tarvok
