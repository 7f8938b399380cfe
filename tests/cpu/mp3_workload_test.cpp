/*
 * Runs the encoder workload with small system commands in place of the encoder and checks the
 * score, the wait for the child process and the error texts. A fake clock supplies the time, so
 * the score does not depend on how long a child really takes. A child that cannot start, returns
 * an error code or dies by a signal ends in a runtime_error and leaves Mp3Score as it was.
 */
#include "cpu/mp3_workload.h"

#include <gtest/gtest.h>

#include <fstream>

#include "cpu/work_folder.h"
#include "cpu_test_files.h"
#include "fake_tick_source.h"
#include "platform/priority.h"

namespace tarvok {
namespace {

using testing::FakeTickSource;
using testing::TempFolder;

TEST(Mp3Workload, RunsTheUnpackedEncoderInTestMode)
{
    EXPECT_EQ(StandardEncoderCommand(), (std::vector<std::string>{"tv9/gogo.exe", "-test", "-silent"}));
}

TEST(Mp3Workload, AnEncoderThatCannotStartIsAnErrorNotAScore)
{
    TempFolder folder("noencoder");
    const WorkFolderScope inside(folder.Path().string());
    FakeTickSource ticks(0, 0);
    ScopedTickSource scope(ticks);
    BenchResults results;
    // A value from before, to show that the failed start does not overwrite it.
    results.Mp3Score = 7;
    // There is no tv9/gogo.exe here.
    EXPECT_THROW(RunMp3Workload(results), std::runtime_error);
    EXPECT_EQ(results.Mp3Score, 7u);
}

TEST(Mp3Workload, WaitsForTheEncoderAtTheSamePriority)
{
    TempFolder folder("encoder");
    const WorkFolderScope inside(folder.Path().string());
    FakeTickSource ticks(0, 10160);
    ScopedTickSource scope(ticks);
    BenchResults results;
    // A stand-in that takes a moment and leaves its nice value behind when it is done.
    RunMp3WorkloadWith(results, {"/bin/sh", "-c", "sleep 0.3; nice > nice.txt"});
    // 500 comes from the fake step of 10160 ms, not from the 0.3 s that really pass.
    EXPECT_EQ(results.Mp3Score, 500u);
    std::ifstream written("nice.txt");
    // Nice values lie between -20 and 19, so -100 remains and fails the check if the file is
    // missing because the workload did not wait.
    int nice = -100;
    written >> nice;
    EXPECT_EQ(nice, CurrentProcessNice());
}

TEST(Mp3Workload, AnEncoderThatBreaksOffIsAnError)
{
    FakeTickSource ticks(0, 5);
    ScopedTickSource scope(ticks);
    BenchResults results;
    try {
        RunMp3WorkloadWith(results, {"/bin/false"});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Der MP3-Encoder \"/bin/false\" ist mit dem Fehlercode 1 abgebrochen.");
    }
    EXPECT_EQ(results.Mp3Score, 0u);
}

struct SignalCase {
    // The name as kill takes it, also used as the test name.
    const char* signal;
    const char* message;
};

class Mp3WorkloadSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Mp3WorkloadSignal, AnEncoderEndedByASignalIsReportedAsSuch)
{
    FakeTickSource ticks(0, 5);
    ScopedTickSource scope(ticks);
    BenchResults results;
    try {
        // $$ is the shell's own process number, so the shell ends itself by the signal and has no
        // exit code to return.
        RunMp3WorkloadWith(results, {"/bin/sh", "-c", std::string("kill -") + GetParam().signal + " $$"});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), std::string("Der MP3-Encoder \"/bin/sh\" ") + GetParam().message);
    }
    EXPECT_EQ(results.Mp3Score, 0u);
}

INSTANTIATE_TEST_SUITE_P(Signals, Mp3WorkloadSignal,
                         ::testing::Values(SignalCase{"KILL", "wurde durch Signal 9 (Killed) beendet."},
                                           SignalCase{"TERM", "wurde durch Signal 15 (Terminated) beendet."},
                                           SignalCase{"SEGV", "wurde durch Signal 11 (Segmentation fault) beendet."}),
                         [](const ::testing::TestParamInfo<SignalCase>& param) { return std::string(param.param.signal); });

}  // namespace
}  // namespace tarvok
