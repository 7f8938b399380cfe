#include "cpu/cpu_benchmark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>

#include "common/fault_flags.h"
#include "cpu/cpu_scores.h"
#include "cpu/fractal.h"
#include "cpu/quicksort.h"
#include "cpu/zip_workload.h"
#include "cpu_test_files.h"
#include "fake_tick_source.h"
#include "cpu/mp3_workload.h"
#include "platform/processor_affinity.h"
#include "recording_host.h"
#include "scoped_environment.h"
#include "scripted_speed_reference.h"
#include "sys_tree.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using testing::FakeTickSource;
using testing::RecordingHost;
using testing::TempFolder;

const std::string kShow = std::string("show ") + kCpuProgressCaption;
const std::string kStability = std::string("caption ") + kCpuStabilityCaption;
const std::string kWarning = std::string("message ") + kCpuFaultWarning;

bool HasTv9Entry(const TempFolder& folder)
{
    const auto names = folder.Names();
    return std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.rfind("tv9", 0) == 0; });
}

class CpuBenchmarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.WorkFolder = folder.Path().string();
        CpuFaultFlag = true;  // left over from an earlier run: the test clears it
    }
    void TearDown() override { CpuFaultFlag = false; }

    // Stand-ins that set fixed scores and note the order they run in.
    CpuWorkloads StandIns()
    {
        CpuWorkloads w;
        w.quicksort = [this](BenchResults& r) {
            order.push_back("quicksort");
            // The data files are unpacked in the work folder, the pause is over, the flag clear.
            EXPECT_TRUE(fs::is_regular_file("tv9/gogo.exe"));
            EXPECT_TRUE(fs::is_regular_file("tv9.tc"));
            EXPECT_EQ(ticks.Slept() - sleptBefore, 2000u);
            EXPECT_FALSE(CpuFaultFlag);
            r.QuicksortScore = 100;
        };
        w.zip = [this](BenchResults& r) {
            order.push_back("zip");
            r.ZipScore = 200;
        };
        w.image = [this](BenchResults& r, Host&, const Options& o) {
            order.push_back("image " + o.TestPicture);
            r.ImageFilterScores = {1, 2, 3, 4};
            r.ImageScore = 300;
        };
        w.fractal = [this](BenchResults& r) {
            order.push_back("fractal");
            ticks.Advance(3100);
            r.FractalScore = 400;
        };
        w.mysticWave = [this](BenchResults& r, Host&) {
            order.push_back("wave");
            r.MysticWaveScore = 500;
        };
        w.mp3 = [this](BenchResults& r) {
            order.push_back("mp3");
            EXPECT_EQ(ticks.Slept() - sleptBefore, 5000u);
            r.Mp3Score = 600;
        };
        return w;
    }

    TempFolder folder{"driver"};
    Options options;
    FakeTickSource ticks{0, 0};
    ScopedTickSource tickScope{ticks};
    RecordingHost host;
    BenchResults results;
    std::vector<std::string> order;
    std::uint64_t sleptBefore = 0;  // the pauses a stand-in sees are counted from here
};

TEST_F(CpuBenchmarkTest, RunsTheWorkloadsInOrderAndShowsTheWeightedTotal)
{
    const fs::path before = fs::current_path();
    options.TestPicture = "Orion-Nebel";
    results.RamScore = 1234;
    RunCpuBenchmarkWith(results, host, options, StandIns());

    EXPECT_EQ(order, (std::vector<std::string>{"quicksort", "zip", "image Orion-Nebel", "fractal", "wave", "mp3"}));
    EXPECT_EQ(results.CpuScore, 405u);
    EXPECT_EQ(results.ImageFilterScores, (std::array<std::uint32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(results.RamScore, 1234u);
    // Each workload's time goes into the series, the encoder's pause not counted.
    EXPECT_EQ(results.Series.CpuWorkloadMs, (std::vector<double>{0, 0, 0, 3100, 0, 0}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{kShow, "flush", "hide", "score 0 405", "report page"}));
    // The terminal's status line counts the six workloads.
    EXPECT_EQ(host.steps, (std::vector<StepProgress>{{"Quicksort", 0, 6}, {"ZIP", 1, 6}, {"Bildverarbeitung", 2, 6},
                                                     {"Fraktal-Berechnung", 3, 6}, {"Revuze-Dovu-Demo (20 s)", 4, 6},
                                                     {"MP3-Encoding", 5, 6}}));
    EXPECT_FALSE(CpuFaultFlag);
    EXPECT_FALSE(HasTv9Entry(folder));
    EXPECT_EQ(fs::current_path(), before);
}

// Each processor is read once before the settling pause, each workload between two readings; the
// readings take time on the clock, and none of it is counted in a workload's time or score.
TEST_F(CpuBenchmarkTest, TheSpeedReferenceIsReadAroundEachWorkloadAndOnEachProcessorFirst)
{
    std::vector<double> script;
    for (int i = 1; i <= 12; ++i) script.push_back(1000 + i);
    testing::ScriptedSpeedReference reference(script, {900, 950});
    std::vector<std::string> readAfter;
    reference.onRead = [&] {
        ticks.Advance(7);
        readAfter.push_back(order.empty() ? "slept " + std::to_string(ticks.Slept()) : order.back());
    };
    const ScopedSpeedReference reading(reference);
    RunCpuBenchmarkWith(results, host, options, StandIns());

    EXPECT_EQ(results.Series.SpeedReferenceCpuUs, script);
    EXPECT_EQ(results.Series.SpeedReferenceProcessorsUs, (std::vector<double>{900, 950}));
    EXPECT_EQ(reference.ProcessorRounds(), 1u);
    EXPECT_EQ(readAfter, (std::vector<std::string>{"slept 0", "slept 2000", "quicksort", "quicksort", "zip", "zip",
                                                   "image Regenbogen", "image Regenbogen", "fractal", "fractal", "wave",
                                                   "wave", "mp3"}));
    EXPECT_EQ(results.Series.CpuWorkloadMs, (std::vector<double>{0, 0, 0, 3100, 0, 0}));
    EXPECT_EQ(results.CpuScore, 405u);
}

// What each workload waited for a processor is read just outside its clock, beside the reference:
// the time the readings take is counted in no workload's time or score.
TEST_F(CpuBenchmarkTest, WhatEachWorkloadWaitedForAProcessorIsReadOutsideItsClock)
{
    testing::ScriptedSpeedReference reference({1000});
    for (std::uint64_t j = 0; j < 12; ++j) reference.waits.push_back({.runNs = j * 10'000'000, .waitNs = j * j * 1'000'000});
    for (int j = 0; j < 12; ++j) reference.kindReadings.push_back(500 + j);
    std::vector<std::string> waitReadAfter;
    reference.onWaitRead = [&](const std::vector<pid_t>&) {
        ticks.Advance(13);
        waitReadAfter.push_back(order.empty() ? "none" : order.back());
    };
    const ScopedSpeedReference reading(reference);
    RunCpuBenchmarkWith(results, host, options, StandIns());

    EXPECT_EQ(waitReadAfter, (std::vector<std::string>{"none", "quicksort", "quicksort", "zip", "zip", "image Regenbogen",
                                                       "image Regenbogen", "fractal", "fractal", "wave", "wave", "mp3"}));
    std::vector<double> expected;
    for (double k = 0; k < 6; ++k) expected.insert(expected.end(), {10, 4 * k + 1, 0, 0, 0, 0, 0});
    EXPECT_EQ(results.Series.ProcessorWaitCpu, expected);
    // A reference of each workload's kind before and after it: a sort, a compression around ZIP and
    // the image filters, floating point around the fractal and the wave demo, and a compression
    // around the encoder.
    using enum ReferenceKind;
    EXPECT_EQ(reference.kindsRead, (std::vector<ReferenceKind>{Sort, Sort, Compression, Compression, Compression, Compression,
                                                               FloatingPoint, FloatingPoint, FloatingPoint, FloatingPoint,
                                                               Compression, Compression}));
    EXPECT_EQ(results.Series.KindReferenceCpuUs, reference.kindReadings);
    EXPECT_EQ(results.Series.CpuWorkloadMs, (std::vector<double>{0, 0, 0, 3100, 0, 0}));
    EXPECT_EQ(results.CpuScore, 405u);
}

// A hybrid machine of two processors, cpu1 its performance core: the reading on each processor
// visits both, then the pause, every workload, their readings and the encoder's process stay on
// cpu1, and the thread has both processors back afterwards. The record names the classes.
TEST_F(CpuBenchmarkTest, OnAHybridMachineTheWorkloadsRunOnTheFastestClass)
{
    const std::vector<int> allowed = AllowedProcessors();
    if (allowed != std::vector<int>{0, 1}) GTEST_SKIP() << "needs a process allowed on processors 0 and 1 exactly";
    const testing::SysTree tree;
    tree.Write("/sys/devices/cpu_core/cpus", "1");
    tree.Write("/sys/devices/cpu_atom/cpus", "0");
    const testing::ScopedEnvironment root("TARVOK_SYS_ROOT", tree.Root());
    testing::ScriptedSpeedReference reference({1000}, {1800, 1000});
    std::vector<std::vector<int>> readOn;
    reference.onRead = [&] { readOn.push_back(AllowedProcessors()); };
    const ScopedSpeedReference reading(reference);

    std::vector<std::vector<int>> ranOn;
    CpuWorkloads w = StandIns();
    const auto noted = [&ranOn](auto workload) {
        return [&ranOn, workload](auto&... arguments) {
            ranOn.push_back(AllowedProcessors());
            workload(arguments...);
        };
    };
    w.quicksort = noted(w.quicksort);
    w.zip = noted(w.zip);
    w.image = noted(w.image);
    w.fractal = noted(w.fractal);
    w.mysticWave = noted(w.mysticWave);
    // The encoder's stand-in is a program that ends well only where the kernel lets it run on cpu1
    // alone: what it inherits from the thread that starts it.
    w.mp3 = [&ranOn](BenchResults& r) {
        ranOn.push_back(AllowedProcessors());
        RunMp3WorkloadWith(r, {"/usr/bin/grep", "-qE", "^Cpus_allowed_list:[[:space:]]+1$", "/proc/self/status"});
    };
    RunCpuBenchmarkWith(results, host, options, w);

    EXPECT_EQ(ranOn, std::vector<std::vector<int>>(6, std::vector<int>{1}));
    EXPECT_GT(results.Mp3Score, 0u);
    ASSERT_EQ(readOn.size(), 13u);
    EXPECT_EQ(readOn.front(), allowed);
    EXPECT_EQ(readOn.back(), std::vector<int>{1});
    EXPECT_EQ(AllowedProcessors(), allowed);
    EXPECT_EQ(reference.processorsAsked, allowed);
    EXPECT_EQ(results.Series.ProcessorClasses, (std::vector<ProcessorClass>{{1024, {1}}, {512, {0}}}));
    EXPECT_EQ(results.Series.CpuBoundProcessors, std::vector<int>{1});
    EXPECT_EQ(results.Series.SpeedReferenceProcessorsUs, (std::vector<double>{1800, 1000}));
    EXPECT_EQ(results.Series.SpeedReferenceProcessorNumbers, (std::vector<double>{0, 1}));
}

// On a machine of one kind of core nothing is bound.
TEST_F(CpuBenchmarkTest, OnAMachineOfOneClassNothingIsBound)
{
    const std::vector<int> allowed = AllowedProcessors();
    const testing::SysTree tree;
    const testing::ScopedEnvironment root("TARVOK_SYS_ROOT", tree.Root());
    std::vector<std::vector<int>> ranOn;
    CpuWorkloads w = StandIns();
    w.zip = [&ranOn](BenchResults&) { ranOn.push_back(AllowedProcessors()); };
    RunCpuBenchmarkWith(results, host, options, w);
    EXPECT_EQ(ranOn, std::vector<std::vector<int>>{allowed});
    EXPECT_EQ(results.Series.ProcessorClasses, (std::vector<ProcessorClass>{{1024, allowed}}));
    EXPECT_TRUE(results.Series.CpuBoundProcessors.empty());
}

TEST_F(CpuBenchmarkTest, WithoutTheWaveDemoItsScoreIsZero)
{
    results.MysticWaveScore = 777;  // from an earlier run
    CpuWorkloads w = StandIns();
    w.mysticWave = nullptr;
    RunCpuBenchmarkWith(results, host, options, w);
    EXPECT_EQ(results.MysticWaveScore, 0u);
    EXPECT_EQ(results.CpuScore, 305u);  // (1000 + 3000 + 4500 + 4000 + 18000) div 100
    EXPECT_EQ(order, (std::vector<std::string>{"quicksort", "zip", "image Regenbogen", "fractal", "mp3"}));
}

// Sorts, then puts the last two values out of order.
void FaultySort(std::int32_t* values, int first, int last)
{
    QuickSortRange(values, first, last);
    std::swap(values[last], values[last - 1]);
}

struct FaultCase {
    const char* fault;  // "none", "sort" or "zip"
    bool stabilityChecked;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.fault << (c.stabilityChecked ? ", checked" : ", unchecked"); }

class CpuFaultTest : public CpuBenchmarkTest, public ::testing::WithParamInterface<FaultCase> {};

// The ZIP comparison runs for real, and so does the sort's order check when the case puts a fault
// into the sort.
TEST_P(CpuFaultTest, WarnsOnlyWhenTheStabilityTestIsChecked)
{
    const FaultCase& c = GetParam();
    CpuWorkloads w = StandIns();
    const std::string fault = c.fault;
    if (fault == "sort") w.quicksort = [](BenchResults& r) { RunQuicksortWorkloadWith(r, FaultySort); };
    w.zip = [this, fault](BenchResults& r) {
        ticks.SetStep(2500);  // five cycles
        int cycles = 0;
        RunZipWorkloadWith(r, [&](std::span<const std::uint8_t> block) {
            std::vector<std::uint8_t> out = ZipCycle(block);
            if (fault == "zip" && ++cycles == 2) out[100] ^= 0x40;
            return out;
        });
        ticks.SetStep(0);
    };
    options.CpuStability = c.stabilityChecked;
    RunCpuBenchmarkWith(results, host, options, w);

    EXPECT_EQ(CpuFaultFlag, std::string(c.fault) != "none");
    const bool warned = std::find(host.calls.begin(), host.calls.end(), kWarning) != host.calls.end();
    EXPECT_EQ(warned, c.stabilityChecked && std::string(c.fault) != "none");
    std::vector<std::string> expected = {kShow};
    if (c.stabilityChecked) expected.push_back(kStability);
    if (warned) expected.push_back(kWarning);
    expected.insert(expected.end(), {"flush", "hide"});
    EXPECT_EQ(std::vector<std::string>(host.calls.begin(), host.calls.end() - 2), expected);
    EXPECT_EQ(host.messages.size(), warned ? 1u : 0u);
    EXPECT_EQ(results.ZipScore, 0u);  // 5 cycles
    EXPECT_EQ(results.QuicksortScore, fault == "sort" ? 238000u : 100u);  // the clock stood still: 5 ms
    EXPECT_FALSE(HasTv9Entry(folder));
}

INSTANTIATE_TEST_SUITE_P(Cases, CpuFaultTest,
                         ::testing::Values(FaultCase{"none", false}, FaultCase{"none", true}, FaultCase{"sort", false},
                                           FaultCase{"sort", true}, FaultCase{"zip", false}, FaultCase{"zip", true}),
                         [](const ::testing::TestParamInfo<FaultCase>& param) {
                             return std::string(param.param.fault) + (param.param.stabilityChecked ? "_checked" : "_unchecked");
                         });

TEST_F(CpuBenchmarkTest, AWorkFolderThatCannotBeUsedEndsTheTestBeforeAnythingIsWritten)
{
    std::ofstream(folder.Path() / "plain.file") << "x";
    const fs::path before = fs::current_path();
    const auto namesBefore = TempFolder::NamesOf(before);
    results.CpuScore = 42;
    options.WorkFolder = (folder.Path() / "plain.file" / "temp").string();
    EXPECT_THROW(RunCpuBenchmarkWith(results, host, options, StandIns()), std::runtime_error);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(results.CpuScore, 42u);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(TempFolder::NamesOf(before), namesBefore);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"plain.file"});
}

TEST_F(CpuBenchmarkTest, AFailingWorkloadEndsTheRunAndKeepsTheOldScores)
{
    const fs::path before = fs::current_path();
    results.QuicksortScore = 11;
    results.CpuScore = 99;
    CpuWorkloads w = StandIns();
    w.image = [](BenchResults&, Host&, const Options&) { throw std::runtime_error("Testbild fehlt"); };
    EXPECT_THROW(RunCpuBenchmarkWith(results, host, options, w), std::runtime_error);
    EXPECT_EQ(results.QuicksortScore, 11u);
    EXPECT_EQ(results.CpuScore, 99u);
    EXPECT_EQ(host.calls, std::vector<std::string>{kShow});  // no score, no report
    EXPECT_EQ(fs::current_path(), before);
    // The data files stay until the next run unpacks over them.
    EXPECT_TRUE(HasTv9Entry(folder));
    sleptBefore = ticks.Slept();
    RunCpuBenchmarkWith(results, host, options, StandIns());
    EXPECT_FALSE(HasTv9Entry(folder));
    EXPECT_EQ(results.CpuScore, 405u);
}

// Real workloads, the real archive and encoder, on a clock that runs ten times as fast as real time,
// so the wave demo's 20 seconds and the other timed loops take a tenth of them; the 2000 ms and
// 3000 ms pauses and the 3000 ms pauses of the image workload are skipped, which no score depends on.
class SkippedPauses final : public TickSource {
public:
    std::uint32_t Now() override
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
        return static_cast<std::uint32_t>(10 * elapsed.count());
    }
    void Sleep(std::uint32_t) override {}

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Counts the pictures without copying them.
class CountingHost final : public RecordingHost {
public:
    void ShowPicture(const Picture&) override { ++picturesShown; }
};

TEST(CpuBenchmarkEndToEnd, RunsTheWholeTestAndLeavesNoDataFilesBehind)
{
    TempFolder folder("end-to-end");
    SkippedPauses clock;
    ScopedTickSource scope(clock);
    CountingHost host;
    BenchResults results;
    Options options;
    options.WorkFolder = folder.Path().string();
    options.CpuStability = true;
    const fs::path before = fs::current_path();

    RunCpuBenchmark(results, host, options);

    std::cout << "Quicksort " << results.QuicksortScore << ", ZIP " << results.ZipScore << ", image "
              << results.ImageScore << " (" << results.ImageFilterScores[0] << "/" << results.ImageFilterScores[1] << "/"
              << results.ImageFilterScores[2] << "/" << results.ImageFilterScores[3] << "), fractal " << results.FractalScore
              << ", wave " << results.MysticWaveScore << ", MP3 " << results.Mp3Score << ", total " << results.CpuScore << "\n";
    EXPECT_GT(results.QuicksortScore, 0u);
    EXPECT_GT(results.ZipScore, 0u);
    for (std::uint32_t score : results.ImageFilterScores) EXPECT_GT(score, 0u);
    EXPECT_EQ(results.ImageScore, ImageScoreFor(results.ImageFilterScores));
    EXPECT_GT(results.FractalScore, 0u);
    // No GUI application here: the wave demo's window cannot open, and the demo computes its
    // frames for the 20 seconds all the same. From 50 x 50 (8) to 1000 x 1000 (3278).
    EXPECT_GE(results.MysticWaveScore, 8u);
    EXPECT_LE(results.MysticWaveScore, 3278u);
    // The real encoder ran for far longer than 5 ms.
    EXPECT_GT(results.Mp3Score, 0u);
    EXPECT_LT(results.Mp3Score, 50000u);
    EXPECT_EQ(results.CpuScore, CpuScoreFor(results));
    EXPECT_FALSE(CpuFaultFlag);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.calls, (std::vector<std::string>{kShow, "flush", kStability, "flush", "hide",
                                                     "score 0 " + std::to_string(results.CpuScore), "report page"}));
    EXPECT_GT(host.picturesShown, 10);
    EXPECT_TRUE(FractalTilesReady);
    EXPECT_TRUE(folder.Names().empty());
    EXPECT_EQ(fs::current_path(), before);
    FreeFractalTiles();
}

}  // namespace
}  // namespace tarvok
