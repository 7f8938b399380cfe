#include "platform/processor_caches.h"

#include <gtest/gtest.h>

#include "sys_tree.h"

namespace tarvok {

void PrintTo(const ProcessorCache& cache, std::ostream* out)
{
    *out << "L" << cache.level << " " << cache.type << " " << cache.bytes << " bytes, " << cache.sharedBy;
}

namespace {

using testing::SysTree;

constexpr std::uint64_t kKiB = 1u << 10;
constexpr std::uint64_t kMiB = 1u << 20;

void Cache(const SysTree& tree, int cpu, int index, const std::string& level, const std::string& type, const std::string& size,
           const std::string& shared)
{
    const std::string folder = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cache/index" + std::to_string(index);
    if (!level.empty()) tree.Write(folder + "/level", level);
    if (!type.empty()) tree.Write(folder + "/type", type);
    if (!size.empty()) tree.Write(folder + "/size", size);
    if (!shared.empty()) tree.Write(folder + "/shared_cpu_list", shared);
}

// A desktop processor with a stacked cache on one of its two dies: processors 0-1 share 96 MB, 2-3
// share 32 MB; each core has its own L1 and L2.
void StackedCacheDesktop(const SysTree& tree)
{
    for (int cpu = 0; cpu < 4; ++cpu) {
        Cache(tree, cpu, 0, "1", "Data", "32K", std::to_string(cpu));
        Cache(tree, cpu, 1, "1", "Instruction", "32K", std::to_string(cpu));
        Cache(tree, cpu, 2, "2", "Unified", "1024K", std::to_string(cpu));
        Cache(tree, cpu, 3, "3", "Unified", cpu < 2 ? "98304K" : "32768K", cpu < 2 ? "0-1" : "2-3");
    }
    tree.Write("/sys/devices/system/cpu/cpufreq/policy0/scaling_governor", "performance");
}

TEST(ProcessorCaches, EachCacheCountsOnceWhateverSharesIt)
{
    const SysTree tree;
    StackedCacheDesktop(tree);
    const std::vector<ProcessorCache> caches = ReadProcessorCaches(RootedSystemFiles(tree.Root()));

    ASSERT_EQ(caches.size(), 4u * 3u + 2u);  // L1d, L1i and L2 per core; two L3
    EXPECT_EQ(caches[3], (ProcessorCache{3, "Unified", 96 * kMiB, "0-1"}));
    EXPECT_EQ(caches[10], (ProcessorCache{3, "Unified", 32 * kMiB, "2-3"}));
    EXPECT_EQ(caches.back(), (ProcessorCache{2, "Unified", kMiB, "3"}));
    EXPECT_EQ(LargestDataCache(caches), (ProcessorCache{3, "Unified", 96 * kMiB, "0-1"}));
}

TEST(ProcessorCaches, AMachineWithoutCacheFilesHasNone)
{
    const SysTree tree;
    tree.Write("/sys/devices/system/cpu/cpu0/topology/core_id", "0");
    EXPECT_TRUE(ReadProcessorCaches(RootedSystemFiles(tree.Root())).empty());
    EXPECT_FALSE(LargestDataCache({}).has_value());
}

// Files from outside that no kernel writes are passed over, and an instruction cache is never the
// largest that holds data.
TEST(ProcessorCaches, WhatNoKernelWritesIsPassedOver)
{
    const SysTree tree;
    Cache(tree, 0, 0, "1", "Data", "48K", "0");
    Cache(tree, 0, 1, "1", "Instruction", "64M", "0");     // no data
    Cache(tree, 0, 2, "0", "Unified", "64M", "0");         // no level 0
    Cache(tree, 0, 3, "9", "Unified", "64M", "0");         // nor 9
    Cache(tree, 0, 4, "3", "Trace", "64M", "0");           // no such type
    Cache(tree, 0, 5, "3", "Unified", "64 M", "0");        // not a size
    Cache(tree, 0, 6, "3", "Unified", "99999G", "0");      // no processor's
    Cache(tree, 0, 7, "2", "Unified", "", "0");            // no size at all
    Cache(tree, 0, 8, "2", "Unified", "2048K", "0-1\x1b");  // a list with a stray byte: this processor's own
    tree.Write("/sys/devices/system/cpu/cpufreq/cache/index0/level", "3");  // not a processor's folder
    tree.Write("/sys/devices/system/cpu/cpu0/cache/indexX/level", "3");     // not a cache's folder
    const std::vector<ProcessorCache> caches = ReadProcessorCaches(RootedSystemFiles(tree.Root()));

    EXPECT_EQ(caches, (std::vector<ProcessorCache>{{1, "Data", 48 * kKiB, "0"}, {1, "Instruction", 64 * kMiB, "0"}, {2, "Unified", 2 * kMiB, "0"}}));
    EXPECT_EQ(LargestDataCache(caches), (ProcessorCache{2, "Unified", 2 * kMiB, "0"}));
}

TEST(ProcessorCaches, SizesAsTheKernelWritesThem)
{
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
        {"32K", 32 * kKiB},
        {"98304K", 96 * kMiB},
        {"96M", 96 * kMiB},
        {"1G", 1024 * kMiB},
        {"16G", 16384 * kMiB},
        {"17G", std::nullopt},
        {"4096", 4096},
        {" 512K\n", 512 * kKiB},
        {"0K", std::nullopt},
        {"K", std::nullopt},
        {"", std::nullopt},
        {"-1K", std::nullopt},
        {"12X", std::nullopt},
        {"18014398509481985K", std::nullopt},  // wraps to 1 KiB when multiplied blindly
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(CacheSizeOf(text), bytes) << '"' << text << '"';
}

}  // namespace
}  // namespace tarvok
