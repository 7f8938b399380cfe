#include "memdisk/disk_benchmark.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/elapsed.h"
#include "common/fault_flags.h"
#include "common/number_text.h"
#include "common/random.h"
#include "common/work_buffers.h"
#include "memdisk/byte_patterns.h"
#include "memdisk/device_rate.h"
#include "memdisk/disk_figures.h"
#include "memdisk/disk_space.h"
#include "memdisk/stability.h"
#include "platform/disk_io.h"
#include "platform/memory_status.h"
#include "platform/stop_request.h"
#include "platform/volumes.h"

namespace tarvok {
namespace {

// One run of the test. The file lives in `file`, which the caller drops on every way out.
class DiskRun {
public:
    DiskRun(BenchResults& results, Host& host, const Options& options, std::unique_ptr<TestFile>& file)
        : results_(results), host_(host), options_(options), file_(file)
    {
    }

    void Run()
    {
        rates_.fill(0);
        results_.Series.DiskWriteMBs.clear();
        results_.Series.DiskAccessMs.clear();
        results_.Series.DiskReadMBs.clear();
        results_.DiskDrive = options_.DiskVolume;
        if (!CreateFile()) return;
        FillWithSeedPattern(TestBuffer);
        results_.MemStatus = ReadMemoryStatus();
        const float k = DiskCacheFactor(results_.MemStatus);
        const int blocks = DiskBlockCount(results_.PhysMemMB);
        const int median = MedianRateIndex(results_.PhysMemMB);

        if (!WritePhase(blocks)) {
            host_.ShowMessage(kDiskFullMessage);
            return;
        }
        SortDescending(rates_, kRateTableEntries - 1);
        results_.DiskWriteRate = static_cast<std::uint32_t>(rates_[median]);
        results_.DiskWriteScore = DiskRateScore(results_.DiskWriteRate);

        PauseUnlessStopped(kDiskSettleMs);
        host_.ShowStepProgress({.done = 0, .total = kDiskAccesses});
        host_.SetProgressCaption(kDiskAccessCaption);
        host_.FlushPendingInput();
        StopIfRequested();
        results_.DiskAccessTime = DiskAccessTimeFromElapsed(AccessPhase(), k);
        results_.DiskAccessScore = DiskAccessScoreFromTime(results_.DiskAccessTime);

        DiskFaultFlag = false;
        if (options_.Precision > 1) ReadPhase(blocks);
        StopIfRequested();
        // Without the read phase the table still holds the sorted write rates.
        results_.DiskReadRate = static_cast<std::uint32_t>(rates_[median]);
        results_.DiskReadScore = DiskRateScore(results_.DiskReadRate);

        results_.DiskThroughput = (results_.DiskWriteRate + results_.DiskReadRate) / 2u;
        results_.DiskThroughputScore = (results_.DiskWriteScore + results_.DiskReadScore) / 2u;
        results_.DiskScore = (results_.DiskThroughputScore + results_.DiskAccessScore) / 2u;
        results_.DiskDeviceWriteMBs = deviceWriteMBs_;
        results_.DiskDeviceReadMBs = deviceReadMBs_;
        if (options_.DiskStability) {
            MemoryPatternTest();
            if (DiskFaultFlag && !CpuFaultFlag && !RamFaultFlag) host_.ShowMessage(kDiskFaultWarning);
        }
        host_.ShowScore(ResultButton::Disk, static_cast<std::int32_t>(results_.DiskScore));
        host_.RebuildReport(true);
    }

private:
    bool CreateFile()
    {
        const std::string folder = WritableFolderOnVolume(options_.DiskVolume);
        if (folder.empty()) {
            host_.ShowMessage(DiskVolumeNotTestableMessage(options_.DiskVolume));
            return false;
        }
        TestFileCreation creation = CurrentDiskIo().CreateTestFile(folder);
        if (!creation.file) {
            host_.ShowMessage(IsNoSpaceError(creation.error) ? std::string(kDiskFullMessage)
                                                             : DiskFileNotCreatedMessage(options_.DiskVolume, creation.error));
            return false;
        }
        file_ = std::move(creation.file);
        return true;
    }

    // The pause before the access phase, in short steps so that a stop asked for meanwhile ends
    // it; the time slept in all is the same.
    static void PauseUnlessStopped(std::uint32_t ms)
    {
        constexpr std::uint32_t kStep = 100;
        for (std::uint32_t slept = 0; slept < ms; slept += kStep) {
            StopIfRequested();
            SleepMs(std::min(kStep, ms - slept));
        }
    }

    // False when a block could not be written whole.
    bool WritePhase(int blocks)
    {
        DeviceRate device;
        for (int block = 1; block <= blocks; ++block) {
            host_.ShowStepProgress({.done = block - 1, .total = blocks});
            host_.SetProgressCaption(DiskWriteCaption(block));
            host_.FlushPendingInput();
            StopIfRequested();  // between blocks, before the block's time starts
            const TickReading start = TickCountWithMicros();
            const IoOutcome outcome = file_->Append(TestBuffer);
            if (outcome.error != 0 || outcome.bytes != TestBuffer.size()) return false;
            const TickReading end = TickCountWithMicros();
            rates_[static_cast<std::size_t>(block - 1)] = BlockRate(ElapsedMsBetween(start.ms, end.ms));
            device.AddBlock(start, end);
        }
        deviceWriteMBs_ = device.MiBPerSecond();
        results_.Series.DiskWriteMBs = BlockRatesInOrder(blocks);
        return true;
    }

    // Milliseconds for the 200 accesses. Each reads the aligned block that holds its byte; a
    // position past the end reads nothing, and errors do not stop the phase.
    std::uint32_t AccessPhase()
    {
        file_->DropCachedPages();
        const std::span<std::uint8_t> target = std::span(TestBuffer).first(kDirectIoAlignment);
        RandomSeed = 1300;
        // Each access's end goes into a slot of a fixed table from the steady clock, beside the
        // phase's own tick readings, for the series.
        std::array<std::chrono::steady_clock::time_point, kDiskAccesses + 1> marks;
        const std::uint32_t tick = TickCount();
        marks[0] = std::chrono::steady_clock::now();
        for (int access = 0; access < kDiskAccesses; ++access) {
            const auto position = static_cast<std::uint64_t>(NextDiskAccessPosition(results_.PhysMemMB));
            file_->ReadAt(position - position % kDirectIoAlignment, target);
            marks[static_cast<std::size_t>(access) + 1] = std::chrono::steady_clock::now();
        }
        const std::uint32_t elapsed = ElapsedMs(tick);
        for (std::size_t access = 1; access < marks.size(); ++access) {
            results_.Series.DiskAccessMs.push_back(std::chrono::duration<double, std::milli>(marks[access] - marks[access - 1]).count());
        }
        return elapsed;
    }

    void ReadPhase(int blocks)
    {
        DeviceRate device;
        rates_.fill(0);
        file_->DropCachedPages();
        for (int block = 1; block <= blocks; ++block) {
            host_.ShowStepProgress({.done = block - 1, .total = blocks});
            host_.SetProgressCaption(DiskReadCaption(block));
            host_.FlushPendingInput();
            StopIfRequested();
            const TickReading start = TickCountWithMicros();
            const IoOutcome outcome =
                file_->ReadAt(static_cast<std::uint64_t>(block - 1) * kDiskBlockBytes, TestBuffer);
            const TickReading end = TickCountWithMicros();
            rates_[static_cast<std::size_t>(block - 1)] = BlockRate(ElapsedMsBetween(start.ms, end.ms));
            device.AddBlock(start, end);
            // A block the disk cannot give back is as much a fault as one that comes back changed.
            const bool readWhole = outcome.error == 0 && outcome.bytes == TestBuffer.size();
            if (!MatchesSeedPattern(TestBuffer) || !readWhole) DiskFaultFlag = true;
        }
        results_.Series.DiskReadMBs = BlockRatesInOrder(blocks);
        SortDescending(rates_, kRateTableEntries - 1);
        deviceReadMBs_ = device.MiBPerSecond();
    }

    // The first blocks' rates in MiB/s as the phase measured them, before the table is sorted.
    std::vector<double> BlockRatesInOrder(int blocks) const
    {
        std::vector<double> series;
        for (int block = 0; block < blocks && block < kRateTableEntries; ++block) {
            series.push_back(rates_[static_cast<std::size_t>(block)] / 1000.0);
        }
        return series;
    }

    BenchResults& results_;
    Host& host_;
    const Options& options_;
    std::unique_ptr<TestFile>& file_;
    RateTable rates_{};
    double deviceWriteMBs_ = 0;
    double deviceReadMBs_ = 0;  // stays 0 without the read phase
};

}  // namespace

std::string DiskWriteCaption(int block) { return "HDD-Schreiben (" + IntToText(block * 10) + " MB)"; }

std::string DiskReadCaption(int block) { return "HDD-Lesen (" + IntToText(block * 10) + " MB)"; }

std::string DiskVolumeNotTestableMessage(const std::string& volume)
{
    return "Das Laufwerk \"" + volume + "\" kann nicht getestet werden:\rAuf ihm gibt es keinen Ordner, in dem eine "
           "Testdatei angelegt werden darf.";
}

std::string DiskFileNotCreatedMessage(const std::string& volume, int error)
{
    return "Die Testdatei konnte auf \"" + volume + "\" nicht angelegt werden:\r" + std::strerror(error);
}

void RunDiskBenchmark(BenchResults& results, Host& host, const Options& options)
{
    // A drive without room for the file and the reserve is refused before anything is shown or
    // written, so that the test never fills it.
    if (const std::string folder = WritableFolderOnVolume(options.DiskVolume); !folder.empty()) {
        const std::uint64_t fileBytes = static_cast<std::uint64_t>(DiskBlockCount(results.PhysMemMB)) * kDiskBlockBytes;
        RefuseWithoutRoom(options.DiskVolume, fileBytes, CurrentDiskIo().SpaceOf(folder));
    }
    // A stop signal during the test asks it to end at its next block instead of ending the process.
    const ListeningForStop listening;
    host.ShowProgressForm(kDiskWriteCaption);
    host.FlushPendingInput();
    std::unique_ptr<TestFile> file;
    const BenchResults before = results;
    try {
        DiskRun(results, host, options, file).Run();
    } catch (const TestStopped&) {
        // A stopped test leaves the record as it found it.
        file.reset();
        results = before;
        host.HideProgressForm();
        throw;
    } catch (...) {
        file.reset();
        host.HideProgressForm();
        throw;
    }
    file.reset();  // deletes the test file
    host.HideProgressForm();
}

}  // namespace tarvok
