#include "platform/processor_topology.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/scratch_folder.h"

namespace tarvok {
namespace {

using testing::ScratchFolder;

// A tree like the kernel's under a scratch root: per processor its package and core, optionally
// a capacity, and the hybrid lists.
class TopologyTree {
public:
    void Processor(int number, int package, int core, int capacity = 0)
    {
        const std::string folder = "sys/devices/system/cpu/cpu" + std::to_string(number);
        Write(folder + "/topology/physical_package_id", std::to_string(package) + "\n");
        Write(folder + "/topology/core_id", std::to_string(core) + "\n");
        if (capacity > 0) Write(folder + "/cpu_capacity", std::to_string(capacity) + "\n");
    }
    void Write(const std::string& relative, const std::string& text)
    {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::vector<LogicalProcessor> Read(const std::vector<int>& allowed) const
    {
        const RootedSystemFiles files(root_.Path());
        return ReadProcessorTopology(files, allowed);
    }

private:
    ScratchFolder root_{"topology"};
};

TEST(ProcessorListTest, ReadsTheKernelsRangesAndRefusesMalformedOnes)
{
    EXPECT_EQ(ParseProcessorList("0-3,8,10-11\n"), (std::vector<int>{0, 1, 2, 3, 8, 10, 11}));
    EXPECT_EQ(ParseProcessorList("5"), (std::vector<int>{5}));
    EXPECT_EQ(ParseProcessorList("\n"), std::vector<int>{});
    for (const char* bad : {"0-", "3-1", "a", "1,,2", "1,", "-1"}) EXPECT_FALSE(ParseProcessorList(bad)) << bad;
}

TEST(ProcessorTopologyTest, SecondThreadsShareTheirCore)
{
    TopologyTree tree;
    // Two cores with two threads each, numbered the way most kernels do: 0-1 first threads, 2-3
    // their siblings.
    tree.Processor(0, 0, 0);
    tree.Processor(1, 0, 1);
    tree.Processor(2, 0, 0);
    tree.Processor(3, 0, 1);
    const std::vector<LogicalProcessor> found = tree.Read({0, 1, 2, 3});
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[2], (LogicalProcessor{2, 0, 0, 1024}));
    EXPECT_EQ(found[3], (LogicalProcessor{3, 0, 1, 1024}));
}

TEST(ProcessorTopologyTest, HybridCoresAreToldApartByTheirListsOrCapacity)
{
    TopologyTree intel;
    intel.Processor(0, 0, 0);
    intel.Processor(1, 0, 0);
    intel.Processor(2, 0, 8);
    intel.Write("sys/devices/cpu_core/cpus", "0-1\n");
    intel.Write("sys/devices/cpu_atom/cpus", "2\n");
    const std::vector<LogicalProcessor> lists = intel.Read({0, 1, 2});
    EXPECT_EQ(lists[0].capacity, 1024);
    EXPECT_EQ(lists[2].capacity, 512);

    TopologyTree arm;
    arm.Processor(0, 0, 0, 446);
    arm.Processor(4, 0, 4, 1024);
    const std::vector<LogicalProcessor> capacities = arm.Read({0, 4});
    EXPECT_EQ(capacities[0].capacity, 446);
    EXPECT_EQ(capacities[1].capacity, 1024);
}

TEST(ProcessorTopologyTest, OnlyTheAllowedProcessorsAndUnknownOnesAsCoresOfTheirOwn)
{
    TopologyTree tree;
    for (int number = 0; number < 4; ++number) tree.Processor(number, 0, number % 2);
    // As under taskset -c 1,3 (both threads of core 1), and a processor without topology files.
    const std::vector<LogicalProcessor> found = tree.Read({1, 3, 7});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].core, 1);
    EXPECT_EQ(found[1].core, 1);
    EXPECT_EQ(found[2].package, -1);
    EXPECT_EQ(found[2].core, 7);
}

}  // namespace
}  // namespace tarvok
