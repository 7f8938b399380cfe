/*
 * Runs the sampler on a made-up /sys tree and checks its thread, its timing and the hand-over of
 * its samples. The first test finds the sampling thread from outside, by the nice values under
 * /proc/self/task, and changes the clock file while sampling goes on, so that the first and last
 * samples must differ. The second gives an interval far longer than the test and measures how long
 * Stop takes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/priority.h"
#include "platform/system_files.h"
#include "sensors/sensor_sampler.h"
#include "sys_tree.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;

// The nice values of this process's threads, as the kernel shows them to anyone.
std::vector<int> ThreadNiceValues()
{
    std::vector<int> values;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The fields after the command's closing parenthesis; nice is the 19th field of the line.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        // Counting starts at 3 because the process id and the command were cut off with the
        // parenthesis; the command may itself hold spaces and parentheses, hence the search from
        // the end.
        for (int i = 3; i <= 19 && fields >> field; ++i) {
            if (i == 19) values.push_back(std::stoi(field));
        }
    }
    return values;
}

TEST(SensorSampler, SamplesOnItsOwnThreadBelowTheTestsPriorityUntilStopped)
{
    const testing::SysTree tree;
    tree.Clock(0, 2000000);
    const RootedSystemFiles files(tree.Root());
    const SensorMap map = FindSensors(files);
    // Nice values end at 19: a test running at nice 16 expects 19, not 21.
    const int below = std::min(19, CurrentThreadNice() + 5);
    SensorSampler sampler(files, map, SensorSampler::Clock::now(), 20ms);

    std::vector<int> nice;
    // The thread need not show its nice value at once, so this polls up to 200 times 5 ms, about a
    // second.
    for (int wait = 0; wait < 200 && std::count(nice.begin(), nice.end(), below) == 0; ++wait) {
        std::this_thread::sleep_for(5ms);
        nice = ThreadNiceValues();
    }
    EXPECT_EQ(std::count(nice.begin(), nice.end(), below), 1) << "one thread five steps below the test's";
    std::this_thread::sleep_for(300ms);
    // The wait after this change spans about ten intervals of 20 ms, enough for the last sample to
    // see 1000 MHz.
    tree.Clock(0, 1000000);
    std::this_thread::sleep_for(200ms);
    const std::vector<SensorSample> samples = sampler.Stop();

    ASSERT_GE(samples.size(), 3u);
    for (std::size_t i = 1; i < samples.size(); ++i) EXPECT_GT(samples[i].timeS, samples[i - 1].timeS);
    // 15 ms leaves some slack below the interval of 20 ms.
    EXPECT_GE(samples.front().timeS, 0.015) << "the first an interval after the start";
    EXPECT_EQ(samples.front().clocksMHz, std::vector<double>{2000});
    EXPECT_EQ(samples.back().clocksMHz, std::vector<double>{1000});
    EXPECT_TRUE(sampler.Stop().empty()) << "the samples are handed over once";
}

TEST(SensorSampler, AStopDoesNotWaitForTheNextInterval)
{
    const testing::SysTree tree;
    tree.Clock(0, 2000000);
    const RootedSystemFiles files(tree.Root());
    const SensorMap map = FindSensors(files);
    SensorSampler sampler(files, map, SensorSampler::Clock::now(), 60s);
    std::this_thread::sleep_for(50ms);
    const auto stopAsked = SensorSampler::Clock::now();
    // No sample is due before 60 s, so an early stop has nothing to hand over.
    EXPECT_TRUE(sampler.Stop().empty());
    EXPECT_LT(SensorSampler::Clock::now() - stopAsked, 5s);
}

}  // namespace
}  // namespace tarvok
