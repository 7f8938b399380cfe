#include "cpu/cpu_benchmark.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "archive/embedded_archive.h"
#include "archive/folder_tree.h"
#include "archive/tcarc.h"
#include "common/fault_flags.h"
#include "common/record_limits.h"
#include "common/speed_reference.h"
#include "cpu/cpu_scores.h"
#include "cpu/fractal.h"
#include "cpu/image_workload.h"
#include "cpu/mp3_workload.h"
#include "cpu/quicksort.h"
#include "cpu/wave_demo.h"
#include "cpu/wave_loop.h"
#include "cpu/work_folder.h"
#include "cpu/zip_workload.h"
#include "memdisk/stability.h"
#include "platform/memory_guard.h"
#include "platform/processor_affinity.h"
#include "platform/processor_classes.h"
#include "platform/system_root.h"
#include "platform/tick_source.h"

namespace tarvok {
namespace {

constexpr std::uint32_t kSettleMs = 2000;       // before the first workload
constexpr std::uint32_t kEncoderPauseMs = 3000;  // before the encoder
constexpr int kCpuWorkloadCount = 6;

void CopyProcessorGroup(const BenchResults& from, BenchResults& to)
{
    to.QuicksortScore = from.QuicksortScore;
    to.ZipScore = from.ZipScore;
    to.ImageFilterScores = from.ImageFilterScores;
    to.ImageScore = from.ImageScore;
    to.FractalScore = from.FractalScore;
    to.MysticWaveScore = from.MysticWaveScore;
    to.Mp3Score = from.Mp3Score;
    to.CpuScore = from.CpuScore;
    to.Series.CpuWorkloadMs = from.Series.CpuWorkloadMs;
    to.Series.WaveFps = from.Series.WaveFps;
    to.Series.WaveGridSize = from.Series.WaveGridSize;
    to.Series.SpeedReferenceCpuUs = from.Series.SpeedReferenceCpuUs;
    to.Series.SpeedReferenceProcessorsUs = from.Series.SpeedReferenceProcessorsUs;
    to.Series.SpeedReferenceProcessorNumbers = from.Series.SpeedReferenceProcessorNumbers;
    to.Series.ProcessorClasses = from.Series.ProcessorClasses;
    to.Series.CpuBoundProcessors = from.Series.CpuBoundProcessors;
    to.Series.ProcessorWaitCpu = from.Series.ProcessorWaitCpu;
    to.Series.QuotaThrottledCpuMs = from.Series.QuotaThrottledCpuMs;
    to.Series.KindReferenceCpuUs = from.Series.KindReferenceCpuUs;
}

// Runs one workload and notes how long it took, set-up included, for the series of the record;
// the speed reference and what the workload waited for a processor are read just outside that time.
template <typename Workload>
void TimeWorkload(BenchResults& run, Workload&& workload)
{
    // The workloads run in the order of their kinds' table, each adding its time to the series.
    const ReferenceKind kind = kCpuWorkloadKinds[run.Series.CpuWorkloadMs.size() % kCpuWorkloadKinds.size()];
    const ReadingsAround into{run.Series.SpeedReferenceCpuUs, run.Series.ProcessorWaitCpu, run.Series.KindReferenceCpuUs, kind,
                              &run.Series.QuotaThrottledCpuMs};
    BetweenReferenceReadings(into, [&] {
        const std::uint32_t start = TickCount();
        workload();
        run.Series.CpuWorkloadMs.push_back(static_cast<double>(TickCount() - start));
    });
}

}  // namespace

void UnpackCpuDataFiles(Host& host)
{
    SaveEmbeddedArchive(kCpuArchiveFile);
    tcarc archive(host);
    archive.SetArchive(kCpuArchiveFile);
    archive.ExtractArchive("");
}

CpuWorkloads StandardCpuWorkloads()
{
    CpuWorkloads workloads;
    workloads.quicksort = RunQuicksortWorkload;
    workloads.zip = [](BenchResults& results) { RunZipWorkload(results); };
    workloads.image = RunImageWorkload;
    workloads.fractal = RunFractalWorkload;
    workloads.mysticWave = [](BenchResults& results, Host&) { RunMysticWaveWorkload(results); };
    workloads.mp3 = RunMp3Workload;
    return workloads;
}

void RunCpuBenchmark(BenchResults& results, Host& host, const Options& options)
{
    RunCpuBenchmarkWith(results, host, options, StandardCpuWorkloads());
}

void RunCpuBenchmarkWith(BenchResults& results, Host& host, const Options& options, const CpuWorkloads& workloads)
{
    // Everything below uses paths relative to the work folder; nothing is written before it is
    // entered.
    const WorkFolderScope workFolder(options.WorkFolder);
    // The fractal's picture is the largest block the test takes: inside a memory limit that would
    // not leave room for it the test does not start, rather than the kernel ending the program
    // halfway through.
    RequireRoomFor("das Bild der Fraktal-Berechnung im Prozessor-Test", kFractalPictureBytes);
    UnpackCpuDataFiles(host);

    host.ShowProgressForm(kCpuProgressCaption);
    // The scores are gathered apart and stored together, so a run that ends with an error never
    // leaves a mix of new workload scores and an old total in the record.
    BenchResults run = results;
    run.MysticWaveScore = 0;
    run.Series.CpuWorkloadMs.clear();
    run.Series.WaveFps.clear();
    run.Series.WaveGridSize.clear();
    run.Series.SpeedReferenceCpuUs.clear();
    run.Series.SpeedReferenceProcessorsUs.clear();
    run.Series.SpeedReferenceProcessorNumbers.clear();
    run.Series.ProcessorWaitCpu.clear();
    run.Series.QuotaThrottledCpuMs.clear();
    run.Series.KindReferenceCpuUs.clear();
    run.Series.CpuBoundProcessors.clear();
    const RootedSystemFiles system(SystemRoot());
    std::vector<int> allowed = AllowedProcessors();
    std::erase_if(allowed, [](int processor) { return processor >= kMostProcessors; });
    run.Series.ProcessorClasses = ReadProcessorClasses(system, allowed, kMostProcessorClasses);
    // Each processor in turn (of every class) before the settling pause, so the first workload
    // starts as before.
    if (SpeedReference* reference = InstalledSpeedReference()) {
        for (const ProcessorReading& reading : reference->ReadOnProcessorsUs(ProcessorsToRead(run.Series.ProcessorClasses))) {
            run.Series.SpeedReferenceProcessorsUs.push_back(reading.us);
            run.Series.SpeedReferenceProcessorNumbers.push_back(reading.processor);
        }
    }
    // On a machine with cores of several speeds the scheduler may put any workload on a slow one:
    // the pause, the workloads, their readings, the encoder's process (which inherits the set) and
    // the process's other threads (a software renderer's helpers that draw the wave demo) all stay
    // on the fastest class, and get their processors back after the encoder.
    std::optional<ProcessBoundToProcessors> onFastest;
    if (run.Series.ProcessorClasses.size() > 1) {
        onFastest.emplace(run.Series.ProcessorClasses.front().processors);
        if (onFastest->Bound()) run.Series.CpuBoundProcessors = run.Series.ProcessorClasses.front().processors;
    }

    SleepMs(kSettleMs);
    CpuFaultFlag = false;
    // The terminal's status line counts the workloads; it hears of each before its clock starts.
    const auto workload = [&host](const std::string& name, int done) {
        host.ShowStepProgress({.what = name, .done = done, .total = kCpuWorkloadCount});
    };
    workload("Quicksort", 0);
    TimeWorkload(run, [&] { workloads.quicksort(run); });
    workload("ZIP", 1);
    TimeWorkload(run, [&] { workloads.zip(run); });
    workload("Bildverarbeitung", 2);
    TimeWorkload(run, [&] { workloads.image(run, host, options); });
    workload("Fraktal-Berechnung", 3);
    TimeWorkload(run, [&] { workloads.fractal(run); });
    workload("Revuze-Dovu-Demo (" + std::to_string(kWaveRunMs / 1000) + " s)", 4);
    TimeWorkload(run, [&] {
        if (workloads.mysticWave) workloads.mysticWave(run, host);
    });
    workload("MP3-Encoding", 5);
    SleepMs(kEncoderPauseMs);
    TimeWorkload(run, [&] { workloads.mp3(run); });
    onFastest.reset();
    run.CpuScore = CpuScoreFor(run);
    CopyProcessorGroup(run, results);

    if (options.CpuStability) {
        host.SetProgressCaption(kCpuStabilityCaption);
        MemoryPatternTest();
        if (CpuFaultFlag) host.ShowMessage(kCpuFaultWarning);
    }

    host.FlushPendingInput();
    host.HideProgressForm();
    // The mask is relative: delete only while still in the folder the files were unpacked into.
    if (!workFolder.StillInside()) {
        throw std::runtime_error("Das Arbeitsverzeichnis " + workFolder.Folder().string() +
                                 " ist nicht mehr das aktuelle Verzeichnis; die Testdateien wurden nicht gelöscht.");
    }
    DeleteFolderTree(kCpuDataMask, host);

    host.ShowScore(ResultButton::Cpu, static_cast<std::int32_t>(results.CpuScore));
    host.RebuildReport(true);
}

}  // namespace tarvok
