#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/run_all.h"

namespace tarvok {
namespace {

// Stand-in tests that log their start and set their total as the real ones do.
struct RunAllFixture : ::testing::Test {
    BenchResults results;
    std::vector<std::string> ran;
    std::string selected = "/";

    RunAllSteps Steps()
    {
        return {
            [this] {
                ran.push_back("cpu");
                results.CpuScore = 100;
            },
            [this] {
                ran.push_back("gpu");
                results.GpuScore = 200;
            },
            [this] {
                ran.push_back("ram");
                results.RamScore = 300;
            },
            [this] {
                ran.push_back("disk");
                results.DiskScore = 400;
                results.DiskDrive = selected;
            },
        };
    }
    void Run(bool overallShown) { RunAllTests(results, overallShown, [this] { return selected; }, Steps()); }
};

TEST_F(RunAllFixture, RunsEveryMissingTestInOrder)
{
    Run(false);
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "gpu", "ram", "disk"}));
}

TEST_F(RunAllFixture, CompletesAPartialSet)
{
    results.CpuScore = 5;
    results.RamScore = 7;
    Run(false);
    EXPECT_EQ(ran, (std::vector<std::string>{"gpu", "disk"}));
    EXPECT_EQ(results.CpuScore, 5u);
}

TEST_F(RunAllFixture, CompleteSetOnTheSameVolumeRunsNothing)
{
    results.CpuScore = results.GpuScore = results.RamScore = results.DiskScore = 1;
    results.DiskDrive = "/";
    Run(false);
    EXPECT_TRUE(ran.empty());
}

TEST_F(RunAllFixture, AnotherVolumeRunsTheDiskTestAgain)
{
    // Disk tested on one volume, the processor not yet, another volume selected now.
    results.GpuScore = results.RamScore = results.DiskScore = 1;
    results.DiskDrive = "/";
    selected = "/data";
    Run(false);
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "disk"}));
    EXPECT_EQ(results.DiskDrive, "/data");
}

TEST_F(RunAllFixture, AfterAnOverallRatingEverythingRunsAgain)
{
    results.CpuScore = results.GpuScore = results.RamScore = results.DiskScore = 1;
    results.DiskDrive = "/";
    Run(true);
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "gpu", "ram", "disk"}));
}

TEST_F(RunAllFixture, TheVolumeIsAskedAfterTheOtherTests)
{
    results.DiskScore = 1;
    results.DiskDrive = "/";
    RunAllSteps steps = Steps();
    steps.ram = [this] {
        ran.push_back("ram");
        results.RamScore = 3;
        selected = "/data";
    };
    RunAllTests(results, false, [this] { return selected; }, steps);
    EXPECT_EQ(ran.back(), "disk");
}

TEST_F(RunAllFixture, AnErrorEndsTheRun)
{
    RunAllSteps steps = Steps();
    steps.gpu = [] { throw std::runtime_error("kaputt"); };
    EXPECT_THROW(RunAllTests(results, false, [this] { return selected; }, steps), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu"}));
}

}  // namespace
}  // namespace tarvok
