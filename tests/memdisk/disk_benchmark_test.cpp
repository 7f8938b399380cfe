/*
 * Runs the disk benchmark on real files in a temporary folder while a fake clock supplies the
 * durations, so that rates and scores come out as exact numbers. DiskDriver installs the clock and
 * an InjectingDiskIo for the length of a run; that factory wraps the file it creates in an
 * InjectingFile, which passes calls on, counts them in a FileLog and spoils the one chosen in
 * Faults. The tests then compare the record, the calls the host received, the log and the folder,
 * which must hold no file however the run ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/fault_flags.h"
#include "fake_tick_source.h"
#include "memdisk/disk_benchmark.h"
#include "memdisk/disk_figures.h"
#include "memdisk/disk_space.h"
#include "platform/disk_io.h"
#include "platform/memory_status.h"
#include "platform/stop_request.h"
#include "recording_host.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using testing::FakeTickSource;
using testing::RecordingHost;

// Faults to inject into the real files of the disk test.
struct Faults {
    // Zero leaves a fault off: the counters are raised before they are compared, so no call has
    // the number 0.
    int createError = 0;        // creating fails with this errno
    int failAppendAt = 0;       // this append (1-based) fails with appendError
    int appendError = ENOSPC;
    int throwAtAppend = 0;      // this append throws
    int corruptBlockRead = 0;   // this block read (1-based) comes back with one byte changed
    int shortBlockRead = 0;     // this block read ends early
};

// What the test file saw.
struct FileLog {
    // Stays empty when no file was made.
    std::string path;
    int appends = 0;
    int blockReads = 0;
    std::vector<std::uint64_t> accessOffsets;
    std::uintmax_t sizeWhenReadingStarted = 0;
    // A count of names is 0 or more, so -1 means that no file was made.
    std::ptrdiff_t namesInFolder = -1;  // just after the file was made
};

// Owns the real file but only refers to the faults and the log, which live in the InjectingDiskIo;
// that object must outlive the file. A fault changed while the file is open takes effect at its
// next call.
class InjectingFile final : public TestFile {
public:
    InjectingFile(std::unique_ptr<TestFile> inner, const Faults& faults, FileLog& log)
        : inner_(std::move(inner)), faults_(faults), log_(log)
    {
    }
    IoOutcome Append(std::span<const std::uint8_t> block) override
    {
        ++log_.appends;
        if (log_.appends == faults_.throwAtAppend) throw std::runtime_error("injected");
        if (log_.appends == faults_.failAppendAt) {
            // Half the block really reaches the file, and the outcome carries those bytes together
            // with the error, as on a volume that fills up in the middle of a write.
            const IoOutcome partial = inner_->Append(block.first(block.size() / 2));
            return {partial.bytes, faults_.appendError};
        }
        return inner_->Append(block);
    }
    IoOutcome ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override
    {
        // Taken once, before a read of either kind is counted, so it is the size that the writes
        // alone left.
        if (log_.blockReads == 0 && log_.accessOffsets.empty()) log_.sizeWhenReadingStarted = fs::file_size(log_.path);
        // The size tells the two kinds of read apart: the access phase asks for one aligned unit,
        // the read phase for a whole block. Access reads are logged but never spoiled.
        if (into.size() == kDirectIoAlignment) {
            log_.accessOffsets.push_back(offset);
            return inner_->ReadAt(offset, into);
        }
        ++log_.blockReads;
        // The inner file sees only the first half of the buffer, so the outcome reports too few
        // bytes and the rest of the buffer keeps its old contents.
        if (log_.blockReads == faults_.shortBlockRead) return inner_->ReadAt(offset, into.first(into.size() / 2));
        IoOutcome outcome = inner_->ReadAt(offset, into);
        // Flipping one bit changes the byte whatever its value. It happens after the read, in
        // memory, so the file itself stays right; in a 10 MiB block it hits byte 3495253.
        if (log_.blockReads == faults_.corruptBlockRead) into[into.size() / 3] ^= 0x01;
        return outcome;
    }
    void DropCachedPages() override { inner_->DropCachedPages(); }
    bool UsesDirectIo() const override { return inner_->UsesDirectIo(); }
    const std::string& Path() const override { return inner_->Path(); }

private:
    std::unique_ptr<TestFile> inner_;
    const Faults& faults_;
    FileLog& log_;
};

class InjectingDiskIo final : public DiskIo {
public:
    explicit InjectingDiskIo(bool directIo) : system_(directIo) {}
    TestFileCreation CreateTestFile(const std::string& folder) override
    {
        // Returns before the real factory is asked, so nothing appears on the drive and the log
        // keeps its empty path.
        if (faults.createError != 0) return {nullptr, faults.createError};
        TestFileCreation creation = system_.CreateTestFile(folder);
        if (creation.file) {
            // Path and folder are read while the real file is still in place; the wrapping below
            // moves it away and puts the wrapper into the same pointer.
            log.path = creation.file->Path();
            log.namesInFolder = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
            creation.file = std::make_unique<InjectingFile>(std::move(creation.file), faults, log);
        }
        return creation;
    }
    // Fixed figures, so that the tests do not hang on the room the scratch drive has.
    std::optional<VolumeSpace> SpaceOf(const std::string& /*folder*/) override { return space; }
    // Neither the faults nor the log is reset by a run. A test that runs several times must clear
    // them itself if it counts calls from 1 again.
    Faults faults;
    FileLog log;
    // 1 TiB free is far more than the 40 MiB file and the 1 GiB reserve, so the check for room
    // passes unless a test lowers it.
    std::optional<VolumeSpace> space = VolumeSpace{std::uint64_t{1} << 40, std::uint64_t{1} << 41};

private:
    SystemDiskIo system_;
};

constexpr std::uint32_t kMiB = 1048576;

class DiskDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three flags are shared by the whole process, so they are cleared before and after
        // each test; a fault left over from one test would otherwise suppress the warning in
        // another.
        CpuFaultFlag = RamFaultFlag = DiskFaultFlag = false;
        // mkdtemp replaces the six X in place, so it needs a writable string, and the folder's
        // name is known only after the call.
        std::string pattern = (fs::temp_directory_path() / "tarvok-disk-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        options.DiskVolume = folder;
        options.Precision = 3;
        results.PhysMemMB = 20;  // four blocks of 10 MiB, the median is the second fastest
        SetMemoryStatusProvider([] { return MemoryStatus{1000000000u, 400000000u, 2000000000u, 1400000000u}; });
    }
    // GoogleTest calls this after a failed assertion as well, so the provider, the flags and the
    // folder do not outlast a failing test.
    void TearDown() override
    {
        SetMemoryStatusProvider({});
        CpuFaultFlag = RamFaultFlag = DiskFaultFlag = false;
        fs::remove_all(folder);
    }

    bool FolderIsEmpty() const { return fs::is_empty(folder); }

    // The clock and the file access are replaced just for this call, also when it ends with an
    // exception. Tests that need another clock, host or file access call RunDiskBenchmark
    // themselves.
    void Run()
    {
        ScopedTickSource scopedTicks(ticks);
        ScopedDiskIo scopedIo(diskIo);
        RunDiskBenchmark(results, host, options);
    }

    std::string folder;
    // Each reading moves the clock on by 100 ms, so a block timed by two readings takes 100 ms: 10
    // MB in 0.1 s, recorded as a rate of 100000.
    FakeTickSource ticks{0, 100};
    InjectingDiskIo diskIo{true};
    BenchResults results;
    RecordingHost host;
    Options options;
};

// Builds the host's log of a complete run. Four blocks give 2 + 8 + 2 + 8 + 3 = 23 entries with
// the read phase and 15 without it.
std::vector<std::string> ExpectedCalls(int blocks, bool readPhase, const std::string& score)
{
    std::vector<std::string> calls = {"show HDD-Schreiben...", "flush"};
    for (int block = 1; block <= blocks; ++block) {
        calls.push_back("caption HDD-Schreiben (" + std::to_string(block * 10) + " MB)");
        calls.push_back("flush");
    }
    calls.push_back("caption HDD-Zugriffszeit...");
    calls.push_back("flush");
    // With readPhase false the condition fails before the first block, so the access phase is
    // followed directly by the score.
    for (int block = 1; readPhase && block <= blocks; ++block) {
        calls.push_back("caption HDD-Lesen (" + std::to_string(block * 10) + " MB)");
        calls.push_back("flush");
    }
    calls.push_back("score 3 " + score);
    calls.push_back("report page");
    calls.push_back("hide");
    return calls;
}

TEST_F(DiskDriver, SoundRunScoresReportsAndLeavesNoFile)
{
    DiskFaultFlag = true;  // cleared after the access phase
    Run();
    EXPECT_EQ(results.DiskDrive, folder);
    EXPECT_EQ(results.DiskWriteRate, 100000u);  // every block took 100 ms
    EXPECT_EQ(results.DiskWriteScore, 714u);
    EXPECT_EQ(results.DiskAccessTime, 625u);  // 100 ms x 1.25 x 5
    EXPECT_EQ(results.DiskAccessScore, 2240u);
    EXPECT_EQ(results.DiskReadRate, 100000u);
    EXPECT_EQ(results.DiskReadScore, 714u);
    EXPECT_EQ(results.DiskThroughput, 100000u);
    EXPECT_EQ(results.DiskThroughputScore, 714u);
    // Midway between the 714 for throughput and the 2240 for access: (714 + 2240) / 2.
    EXPECT_EQ(results.DiskScore, 1477u);
    EXPECT_EQ(results.MemStatus.dwAvailPhys, 400000000u);
    EXPECT_FALSE(DiskFaultFlag);
    EXPECT_EQ(ticks.Slept(), 5000u);
    EXPECT_EQ(host.calls, ExpectedCalls(4, true, "1477"));
    EXPECT_TRUE(host.messages.empty());

    EXPECT_EQ(diskIo.log.appends, 4);
    EXPECT_EQ(diskIo.log.sizeWhenReadingStarted, 4u * kDiskBlockBytes);
    EXPECT_EQ(diskIo.log.blockReads, 4);
    ASSERT_EQ(diskIo.log.accessOffsets.size(), 200u);
    // An aligned offset below the end of the file also leaves room for the whole aligned read that
    // starts there.
    for (const std::uint64_t offset : diskIo.log.accessOffsets) {
        EXPECT_EQ(offset % kDirectIoAlignment, 0u);
        EXPECT_LT(offset, 40u * kMiB);
    }
    // The temporary folder's file system makes unnamed files: no name in the folder ever.
    EXPECT_EQ(diskIo.log.namesInFolder, 0);
    EXPECT_TRUE(FolderIsEmpty());
}

// A drive where the file would not leave 1 GiB free is not written at all: nothing is shown, no
// file is made, the record stays as it was, and the refusal names the figures.
TEST_F(DiskDriver, ADriveWithoutRoomForTheFileAndTheReserveIsRefusedUntouched)
{
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    results.DiskDrive = "/vorher";
    results.DiskScore = 321;
    // The copy is compared after the refusal; the values set above differ from what a run would
    // write.
    const BenchResults before = results;
    diskIo.space = VolumeSpace{kGiB + 40 * kMiB - 1, 64 * kMiB};  // the 40 MiB file leaves a byte too little
    try {
        Run();
        ADD_FAILURE() << "the test ran";
    } catch (const DiskSpaceShort& refused) {
        // About 1.04 GB are free, which one decimal shows as 1,0, so both figures in the text look
        // alike although a byte is missing.
        EXPECT_EQ(std::string(refused.what()), "Für die Testdatei (40 MB) ist auf " + folder +
                                                   " nicht genug Platz: frei 1,0 GB, es bleiben mindestens 1,0 GB frei.");
    }
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(diskIo.log.path.empty());
    EXPECT_EQ(diskIo.log.appends, 0);
    EXPECT_EQ(results.DiskDrive, before.DiskDrive);
    EXPECT_EQ(results.DiskScore, before.DiskScore);
    EXPECT_TRUE(FolderIsEmpty());

    // With that byte the file fits and the test runs.
    diskIo.space->userFreeBytes += 1;
    Run();
    EXPECT_EQ(diskIo.log.appends, 4);
    EXPECT_EQ(results.DiskScore, 1477u);
}

// The terminal's status line hears of every block before its caption, and of the 200 accesses.
TEST_F(DiskDriver, StepsCountTheBlocksAndTheAccesses)
{
    Run();
    std::vector<StepProgress> expected;
    // The count is of finished blocks, so each phase goes from 0 to 3 of 4 and 4 of 4 is not
    // reported. The accesses give a single step before the first of them.
    for (int block = 0; block < 4; ++block) expected.push_back({.done = block, .total = 4});
    expected.push_back({.done = 0, .total = 200});
    for (int block = 0; block < 4; ++block) expected.push_back({.done = block, .total = 4});
    EXPECT_EQ(host.steps, expected);
    EXPECT_EQ(host.calls, ExpectedCalls(4, true, "1477"));
}

TEST_F(DiskDriver, MedianOfUnevenBlocks)
{
    // A clock whose step grows with every block: 100, 200, 300, 400 ms for the four writes.
    class GrowingTicks final : public TickSource {
    public:
        std::uint32_t Now() override
        {
            // Returns the time before the step is added. The readings are 0, 100, 200, 400, 600,
            // 900, 1200, 1600; taken in pairs they differ by 100, 200, 300 and 400.
            const std::uint32_t current = now_;
            now_ += step_;
            if (++reads_ % 2 == 0) step_ += 100;  // each block reads twice
            return current;
        }
        void Sleep(std::uint32_t ms) override { now_ += ms; }

    private:
        std::uint32_t now_ = 0, step_ = 100, reads_ = 0;
    } growing;
    options.Precision = 1;
    // Run() would install the fixture's even clock, so the scopes are set up here.
    ScopedTickSource scopedTicks(growing);
    ScopedDiskIo scopedIo(diskIo);
    RunDiskBenchmark(results, host, options);
    // Rates 100000, 50000, 33333, 25000: the second fastest.
    EXPECT_EQ(results.DiskWriteRate, 50000u);
    // Without a read phase the read rate is taken from the write rate.
    EXPECT_EQ(results.DiskReadRate, 50000u);
    // The series keeps the blocks in the order written, before the table was sorted; the access
    // phase's 200 accesses each have a time of their own.
    EXPECT_EQ(results.Series.DiskWriteMBs, (std::vector<double>{100, 50, 33.333, 25}));
    EXPECT_TRUE(results.Series.DiskReadMBs.empty());  // the fastest setting reads nothing back
    EXPECT_EQ(results.Series.DiskAccessMs.size(), 200u);
}

TEST_F(DiskDriver, DeviceRatesComeFromTheBlocksOwnReadings)
{
    struct Case {
        const char* name;
        std::uint32_t msPerRead;
        int precision;
        double write;
        double read;
        std::uint32_t medianRate;
    };
    const Case cases[] = {
        {"100 ms blocks", 100, 3, 100.0, 100.0, 100000},
        // 2 ms blocks count as 5 ms for the scores; the drive's rates are not held back.
        {"faster than the scores measure", 2, 3, 5000.0, 5000.0, 2000000},
        {"no read phase", 100, 1, 100.0, 0.0, 100000},
    };
    // Device rates use the time as read: 10 MB in 2 ms are 5000 MB/s. The scored rate counts that
    // block as 5 ms, which gives 2000 MB/s, recorded as 2000000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ticks.SetStep(c.msPerRead);
        options.Precision = c.precision;
        Run();
        EXPECT_DOUBLE_EQ(results.DiskDeviceWriteMBs, c.write);
        // All cases share one record, and the last follows a run that stored 5000 here; its 0
        // therefore shows that a run without a read phase resets the value.
        EXPECT_DOUBLE_EQ(results.DiskDeviceReadMBs, c.read);
        EXPECT_EQ(results.DiskWriteRate, c.medianRate);
        EXPECT_EQ(results.DiskReadRate, c.medianRate);
    }
}

TEST_F(DiskDriver, FastPositionSkipsTheReadPhase)
{
    options.Precision = 1;
    diskIo.faults.corruptBlockRead = 1;  // would be found if the file were read back
    // Set beforehand, so that the check below shows the flag is cleared even when nothing is read
    // back.
    DiskFaultFlag = true;
    Run();
    EXPECT_EQ(diskIo.log.blockReads, 0);
    EXPECT_FALSE(DiskFaultFlag);
    EXPECT_EQ(results.DiskReadRate, results.DiskWriteRate);
    EXPECT_EQ(results.DiskReadScore, results.DiskWriteScore);
    EXPECT_EQ(host.calls, ExpectedCalls(4, false, "1477"));
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(DiskDriver, FullVolumeShowsTheMessageChangesNoScoreAndDeletesTheFile)
{
    // Two blocks and half of the third, 25 MiB, are in the file when the run gives up.
    diskIo.faults.failAppendAt = 3;
    // Marks that no run would produce, so any write to these fields shows.
    results.DiskScore = 11;
    results.DiskWriteRate = 12;
    results.DiskAccessTime = 13;
    results.DiskDeviceWriteMBs = 14.5;
    Run();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Festplatte voll!"});
    EXPECT_TRUE(host.scores.empty());
    EXPECT_EQ(host.calls.back(), "hide");
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "report page"), 0);
    EXPECT_EQ(results.DiskScore, 11u);
    EXPECT_EQ(results.DiskWriteRate, 12u);
    EXPECT_EQ(results.DiskAccessTime, 13u);
    EXPECT_EQ(results.DiskDeviceWriteMBs, 14.5);
    // The drive is the exception: it is already set when the volume turns out to be full.
    EXPECT_EQ(results.DiskDrive, folder);
    // The pause belongs to the access phase, which is not reached.
    EXPECT_EQ(ticks.Slept(), 0u);
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(DiskDriver, FileThatCannotBeCreated)
{
    struct Case {
        int error;
        std::string message;
    };
    // A used-up quota is reported like a full disk. Missing permission names the folder and adds
    // the system's text after a carriage return, the line break of these messages.
    const Case cases[] = {
        {ENOSPC, "Festplatte voll!"},
        {EDQUOT, "Festplatte voll!"},
        {EACCES, "Die Testdatei konnte auf \"" + folder + "\" nicht angelegt werden:\rPermission denied"},
    };
    for (const Case& c : cases) {
        // A fresh host, so that the messages compared are those of this run alone.
        host = RecordingHost{};
        diskIo.faults.createError = c.error;
        Run();
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(host.scores.empty());
        EXPECT_EQ(host.calls.back(), "hide");
    }
}

TEST_F(DiskDriver, VolumeWithoutAWritableFolderIsNotTested)
{
    // The folder is never made, and the run must not create it either.
    options.DiskVolume = folder + "/missing";
    Run();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Das Laufwerk \"" + folder +
                                                      "/missing\" kann nicht getestet werden:\rAuf ihm gibt es keinen "
                                                      "Ordner, in dem eine Testdatei angelegt werden darf."});
    EXPECT_EQ(diskIo.log.appends, 0);
    EXPECT_TRUE(host.scores.empty());
    EXPECT_EQ(host.calls.back(), "hide");
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(DiskDriver, ErrorOnTheWayDeletesTheFileAndTakesTheProgressDown)
{
    // One whole block is already in the file when the exception comes, so there is something to
    // delete.
    diskIo.faults.throwAtAppend = 2;
    EXPECT_THROW(Run(), std::runtime_error);
    // The progress window goes down although the run is left by an exception.
    EXPECT_EQ(host.calls.back(), "hide");
    EXPECT_TRUE(host.scores.empty());
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(DiskDriver, ReadBackFaultsAndTheWarning)
{
    struct Case {
        const char* name;
        bool stabilityBox;
        bool cpuFault;
        bool ramFault;
        bool shortRead;
        bool warned;
    };
    // The warning needs the box checked and no CPU or RAM fault; the disk fault is recorded in
    // every row, whether or not the user hears of it.
    const Case cases[] = {
        {"box checked", true, false, false, false, true},
        {"short read", true, false, false, true, true},
        {"box clear", false, false, false, false, false},
        {"ram fault suppresses", true, false, true, false, false},
        {"cpu fault suppresses", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost{};
        // Each run reads four blocks. Without a new log the second run would start counting at 5
        // and the fault at read 3 would not occur.
        diskIo.log = FileLog{};
        diskIo.faults = Faults{};
        (c.shortRead ? diskIo.faults.shortBlockRead : diskIo.faults.corruptBlockRead) = 3;
        options.DiskStability = c.stabilityBox;
        CpuFaultFlag = c.cpuFault;
        RamFaultFlag = c.ramFault;
        Run();
        EXPECT_TRUE(DiskFaultFlag);
        // The run sets only its own flag; the two others must come out as they went in.
        EXPECT_EQ(CpuFaultFlag, c.cpuFault);
        EXPECT_EQ(RamFaultFlag, c.ramFault);
        EXPECT_EQ(results.DiskScore, 1477u);  // a fault changes no score
        const std::vector<std::string> warning = {"Warnung!\rDie Festplatte ist defekt oder läuft instabil."};
        EXPECT_EQ(host.messages, c.warned ? warning : std::vector<std::string>{});
        EXPECT_TRUE(FolderIsEmpty());
    }
}

TEST_F(DiskDriver, SoundRunWithTheStabilityBoxWarnsNothing)
{
    options.DiskStability = true;
    Run();
    EXPECT_FALSE(DiskFaultFlag);
    EXPECT_FALSE(CpuFaultFlag);
    EXPECT_FALSE(RamFaultFlag);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DiskDriver, FileSystemWithoutDirectIoWritesThrough)
{
    // A file access of its own, without direct I/O, so Run() with the fixture's diskIo does not
    // fit here.
    InjectingDiskIo buffered(false);
    ScopedTickSource scopedTicks(ticks);
    ScopedDiskIo scopedIo(buffered);
    // The last of the four blocks, so the fault is found only if the file is read back to its end.
    buffered.faults.corruptBlockRead = 4;
    RunDiskBenchmark(results, host, options);
    EXPECT_EQ(results.DiskScore, 1477u);
    EXPECT_EQ(buffered.log.blockReads, 4);
    EXPECT_TRUE(DiskFaultFlag);
    EXPECT_TRUE(FolderIsEmpty());
}

// A host on which the user closes the window (or a signal arrives) while a given caption shows.
class StoppingHost final : public RecordingHost {
public:
    // The caption is recorded first, so the log still holds the one during which the stop came.
    // The request itself ends nothing; the benchmark notices it at its next check and throws
    // TestStopped.
    void SetProgressCaption(const std::string& caption) override
    {
        RecordingHost::SetProgressCaption(caption);
        if (caption == stopAt) RequestStop(SIGINT);
    }
    std::string stopAt;
};

// The real pause of the fake clock, asking for the stop after its first step.
class StoppingTicks final : public TickSource {
public:
    std::uint32_t Now() override { return inner.Now(); }
    // The time passes before the request is made, so the step in which the stop arrives is counted
    // in full by Slept().
    void Sleep(std::uint32_t ms) override
    {
        inner.Sleep(ms);
        if (stopInPause) RequestStop(SIGTERM);
    }
    FakeTickSource inner{0, 100};
    bool stopInPause = false;
};

TEST_F(DiskDriver, StopEndsTheTestBetweenBlocksDeletesTheFileAndLeavesTheRecord)
{
    struct Case {
        const char* name;
        const char* stopAt;  // caption during which the stop is asked for
        bool stopInPause;
        int appends;
        int blockReads;
        std::size_t accesses;
    };
    // A caption comes before the work on its block, and the stop is noticed between the two: at 20
    // MB one block is written, at 30 MB two are read back.
    const Case cases[] = {
        {"second block written", "HDD-Schreiben (20 MB)", false, 1, 0, 0},
        {"pause before the accesses", "", true, 4, 0, 0},
        {"third block read", "HDD-Lesen (30 MB)", false, 4, 2, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request outlives the run it stopped; left standing, it would end the next case too
        // early.
        ClearStopRequest();
        diskIo.log = FileLog{};
        StoppingHost stopping;
        stopping.stopAt = c.stopAt;
        StoppingTicks stoppingTicks;
        stoppingTicks.stopInPause = c.stopInPause;
        // Old values in the record, compared after the stop. Unlike on a full volume, the drive
        // must be the old one as well.
        results.DiskScore = 11;
        results.DiskWriteRate = 12;
        results.DiskDrive = "vorher";
        results.Series.DiskWriteMBs = {1.5};
        const BenchResults before = results;
        {
            ScopedTickSource scopedTicks(stoppingTicks);
            ScopedDiskIo scopedIo(diskIo);
            EXPECT_THROW(RunDiskBenchmark(results, stopping, options), TestStopped);
        }
        EXPECT_EQ(diskIo.log.appends, c.appends);
        EXPECT_EQ(diskIo.log.blockReads, c.blockReads);
        EXPECT_EQ(diskIo.log.accessOffsets.size(), c.accesses);
        // The pause is slept in steps of 100 ms with a check after each, so a stop in the first
        // step leaves 100 instead of 5000. A stop while writing comes before the pause and leaves
        // 0.
        EXPECT_EQ(stoppingTicks.inner.Slept(), c.stopInPause ? 100u : c.accesses != 0 ? 5000u : 0u);
        EXPECT_TRUE(FolderIsEmpty());
        EXPECT_EQ(stopping.calls.back(), "hide");
        EXPECT_TRUE(stopping.scores.empty());
        EXPECT_TRUE(stopping.messages.empty());
        EXPECT_EQ(results.DiskScore, before.DiskScore);
        EXPECT_EQ(results.DiskWriteRate, before.DiskWriteRate);
        EXPECT_EQ(results.DiskDrive, before.DiskDrive);
        EXPECT_EQ(results.Series.DiskWriteMBs, before.Series.DiskWriteMBs);
    }
    // The last case leaves a request behind that would stop the runs of later tests.
    ClearStopRequest();
}

}  // namespace
}  // namespace tarvok
