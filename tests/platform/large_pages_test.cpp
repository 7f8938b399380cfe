/*
 * Maps anonymous memory, advises large pages on it and checks that the state looked up by address
 * follows the mapping: found but unadvised, then advised, then not found after unmapping.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <filesystem>

#include "platform/large_pages.h"

namespace tarvok {
namespace {

bool KernelHasLargePages() { return std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"); }

TEST(LargePages, AdviceShowsOnTheMappingThatHoldsTheAddress)
{
    if (!KernelHasLargePages()) GTEST_SKIP() << "kernel without transparent huge pages";
    constexpr std::size_t kBytes = 2 * kLargePageBytes;
    void* region = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    // An address in the middle, so the lookup has to match a range and not just the mapping's
    // start.
    const auto* inside = static_cast<const char*>(region) + kBytes / 2;

    const LargePageState before = LargePageStateAt(inside);
    EXPECT_TRUE(before.found);
    EXPECT_FALSE(before.advised);
    ASSERT_TRUE(AdviseLargePages(region, kBytes));
    EXPECT_TRUE(LargePageStateAt(inside).advised);
    munmap(region, kBytes);
    EXPECT_FALSE(LargePageStateAt(inside).found);
}

}  // namespace
}  // namespace tarvok
