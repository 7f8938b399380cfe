#include "platform/processor_topology.h"
#include "platform/processor_classes.h"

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

// An AMD part with full and dense cores: the firmware's highest performance differs a few percent
// between preferred cores and by a third between the two kinds; the kinds become two groups.
TEST(ProcessorTopologyTest, CppcPerformanceGroupsFullAndDenseCores)
{
    TopologyTree amd;
    const int highest[] = {196, 211, 201, 206, 133, 130, 131, 132};
    for (int number = 0; number < 8; ++number) {
        amd.Processor(number, 0, number);
        amd.Write("sys/devices/system/cpu/cpu" + std::to_string(number) + "/acpi_cppc/highest_perf", std::to_string(highest[number]) + "\n");
    }
    std::vector<int> capacities;
    for (const LogicalProcessor& processor : amd.Read({0, 1, 2, 3, 4, 5, 6, 7})) capacities.push_back(processor.capacity);
    // 1024 × 133 ÷ 211
    EXPECT_EQ(capacities, (std::vector<int>{1024, 1024, 1024, 1024, 645, 645, 645, 645}));
}

struct CppcCase {
    const char* name;
    std::vector<std::pair<const char*, std::vector<int>>> files;  // per file name, a value per processor (0: missing)
    bool listsToo;                                                 // the Intel hybrid lists beside them
    std::vector<int> capacities;
};

// Preferred cores of one kind stay one group; the lists outrank the firmware's values; a value
// missing on one processor leaves all equal; the ranking stands in for a missing highest_perf.
TEST(ProcessorTopologyTest, CppcRankingsOnlyWhereNothingElseTellsTheCoresApart)
{
    const std::vector<CppcCase> cases = {
        {"preferred cores of one kind", {{"cpufreq/amd_pstate_prefcore_ranking", {236, 231, 226, 221}}}, false, {1024, 1024, 1024, 1024}},
        {"ranking without highest_perf", {{"cpufreq/amd_pstate_prefcore_ranking", {236, 231, 150, 145}}}, false, {1024, 1024, 651, 651}},
        {"highest_perf before the ranking",
         {{"acpi_cppc/highest_perf", {200, 200, 200, 200}}, {"cpufreq/amd_pstate_prefcore_ranking", {236, 231, 150, 145}}}, false,
         {1024, 1024, 1024, 1024}},
        {"one processor without", {{"acpi_cppc/highest_perf", {200, 200, 0, 120}}}, false, {1024, 1024, 1024, 1024}},
        {"lists outrank", {{"acpi_cppc/highest_perf", {200, 120, 200, 120}}}, true, {1024, 1024, 512, 512}},
    };
    for (const CppcCase& c : cases) {
        TopologyTree tree;
        for (int number = 0; number < 4; ++number) {
            tree.Processor(number, 0, number);
            for (const auto& [file, values] : c.files) {
                if (values[static_cast<std::size_t>(number)] > 0) {
                    tree.Write("sys/devices/system/cpu/cpu" + std::to_string(number) + "/" + file,
                               std::to_string(values[static_cast<std::size_t>(number)]) + "\n");
                }
            }
        }
        if (c.listsToo) {
            tree.Write("sys/devices/cpu_core/cpus", "0-1\n");
            tree.Write("sys/devices/cpu_atom/cpus", "2-3\n");
        }
        std::vector<int> capacities;
        for (const LogicalProcessor& processor : tree.Read({0, 1, 2, 3})) capacities.push_back(processor.capacity);
        EXPECT_EQ(capacities, c.capacities) << c.name;
    }
}

TEST(ProcessorClassesTest, ClassesByCapacityFastestFirstAndTheSlowestBeyondTheLimitCountedWithTheLast)
{
    std::vector<LogicalProcessor> processors;
    // An Intel hybrid numbered as the kernel does: the performance cores' threads first.
    for (int number = 0; number < 6; ++number) processors.push_back({number, 0, number / 2, number < 4 ? 1024 : 512});
    EXPECT_EQ(ClassesOfProcessors(processors, 8), (std::vector<ProcessorClass>{{1024, {0, 1, 2, 3}}, {512, {4, 5}}}));

    std::vector<LogicalProcessor> eachOwn;
    for (int number = 0; number < 5; ++number) eachOwn.push_back({number, 0, number, 1024 - 100 * number});
    EXPECT_EQ(ClassesOfProcessors(eachOwn, 3), (std::vector<ProcessorClass>{{1024, {0}}, {924, {1}}, {824, {2, 3, 4}}}));
    EXPECT_TRUE(ClassesOfProcessors({}, 8).empty());
}

TEST(ProcessorClassesTest, AboveSixteenProcessorsAFewOfEachClassAreRead)
{
    const std::vector<ProcessorClass> small = {{1024, {0, 1, 2, 3, 4, 5, 6, 7}}, {512, {8, 9, 10, 11, 12, 13, 14, 15}}};
    EXPECT_EQ(ProcessorsToRead(small), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    std::vector<int> performance;
    for (int number = 0; number < 16; ++number) performance.push_back(number);
    const std::vector<ProcessorClass> large = {{1024, performance}, {512, {16, 17, 18, 19, 20, 21, 22, 23}}, {300, {24, 25}}};
    EXPECT_EQ(ProcessorsToRead(large), (std::vector<int>{0, 5, 10, 15, 16, 18, 20, 23, 24, 25}));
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
