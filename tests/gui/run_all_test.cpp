#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run/run_all.h"
#include "platform/stop_request.h"

namespace tarvok {
namespace {

// Stand-in tests that log their start and set their total as the real ones do.
struct RunAllFixture : ::testing::Test {
    BenchResults results;
    std::vector<std::string> ran;
    std::string selected = "/";
    std::vector<std::string> failures;

    // The steps are given by position: cpu, gpu, ram, disk and last the receiver of error
    // messages. They hold `this`, so they must not be used after the fixture is gone.
    RunAllSteps Steps()
    {
        RunAllSteps steps{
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
            [this](const std::string& message) { failures.push_back(message); },
        };
        return steps;
    }
    // The volume is passed as a function, not as a value, so it can be asked for at the moment it
    // matters.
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
    // Still 5 and not the 100 a run would have set, so the finished test was left alone.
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
    // The memory step changes the volume in mid-run. Asked at the start, the volume would be "/"
    // and match DiskDrive, and the disk test would be skipped.
    steps.ram = [this] {
        ran.push_back("ram");
        results.RamScore = 3;
        selected = "/data";
    };
    RunAllTests(results, false, [this] { return selected; }, steps);
    EXPECT_EQ(ran.back(), "disk");
}

// A test that fails in any of the four places ends itself only: its error is passed on once, its
// total stays as it was, and the tests after it still run.
class RunAllFailure : public RunAllFixture, public ::testing::WithParamInterface<int> {};

TEST_P(RunAllFailure, EndsOnlyTheFailedTest)
{
    const int failing = GetParam();
    // Old totals of 7 everywhere, together with `true` below, make all four tests due and let a
    // leftover total be told from a new one.
    results.CpuScore = results.GpuScore = results.RamScore = results.DiskScore = 7;
    results.DiskDrive = "/";
    RunAllSteps steps = Steps();
    // Pointers to the members let the parameter pick the step to replace and the total to check.
    std::function<void()>* const places[] = {&steps.cpu, &steps.gpu, &steps.ram, &steps.disk};
    std::uint32_t* const totals[] = {&results.CpuScore, &results.GpuScore, &results.RamScore, &results.DiskScore};
    const char* const names[] = {"cpu", "gpu", "ram", "disk"};
    *places[failing] = [this, name = names[failing]] {
        ran.push_back(name);
        throw std::runtime_error(std::string("kaputt: ") + name);
    };
    RunAllTests(results, true, [this] { return selected; }, steps);
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "gpu", "ram", "disk"}));
    EXPECT_EQ(failures, (std::vector<std::string>{std::string("kaputt: ") + names[failing]}));
    const std::uint32_t expected[] = {100, 200, 300, 400};
    // The old 7 must be gone even for the failed test, because a fresh start clears the totals
    // first. With failing = 2 the totals end as 100, 200, 0 and 400.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(*totals[i], i == failing ? 0u : expected[i]) << names[i];
}

// The end of the range is not included, so the values are 0 to 3, one for each place.
INSTANTIATE_TEST_SUITE_P(Places, RunAllFailure, ::testing::Range(0, 4));

TEST_F(RunAllFixture, AStopRequestEndsTheWholeRun)
{
    RunAllSteps steps = Steps();
    // A stop is not treated as a failure: it leaves RunAllTests as an exception, reaches no
    // failure handler, and the disk test does not start.
    steps.ram = [] { throw TestStopped{}; };
    EXPECT_THROW(RunAllTests(results, false, [this] { return selected; }, steps), TestStopped);
    EXPECT_EQ(ran, (std::vector<std::string>{"cpu", "gpu"}));
    EXPECT_TRUE(failures.empty());
}

TEST_F(RunAllFixture, AnErrorWithoutAMessageIsNamedAsUnknown)
{
    RunAllSteps steps = Steps();
    // An int has no what() to pass on, so a fixed text stands in for the message and the run
    // continues.
    steps.cpu = [] { throw 42; };
    RunAllTests(results, false, [this] { return selected; }, steps);
    EXPECT_EQ(failures, (std::vector<std::string>{"Unbekannter Fehler"}));
    EXPECT_EQ(ran, (std::vector<std::string>{"gpu", "ram", "disk"}));
}

}  // namespace
}  // namespace tarvok
