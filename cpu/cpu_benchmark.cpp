#include "cpu/cpu_benchmark.h"

#include <stdexcept>

#include "archive/embedded_archive.h"
#include "archive/folder_tree.h"
#include "archive/tcarc.h"
#include "common/fault_flags.h"
#include "cpu/cpu_scores.h"
#include "cpu/fractal.h"
#include "cpu/image_workload.h"
#include "cpu/mp3_workload.h"
#include "cpu/quicksort.h"
#include "cpu/wave_demo.h"
#include "cpu/work_folder.h"
#include "cpu/zip_workload.h"
#include "memdisk/stability.h"
#include "platform/tick_source.h"

namespace tarvok {
namespace {

constexpr std::uint32_t kSettleMs = 2000;       // before the first workload
constexpr std::uint32_t kEncoderPauseMs = 3000;  // before the encoder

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
    UnpackCpuDataFiles(host);

    host.ShowProgressForm(kCpuProgressCaption);
    SleepMs(kSettleMs);
    CpuFaultFlag = false;

    // The scores are gathered apart and stored together, so a run that ends with an error never
    // leaves a mix of new workload scores and an old total in the record.
    BenchResults run = results;
    run.MysticWaveScore = 0;
    workloads.quicksort(run);
    workloads.zip(run);
    workloads.image(run, host, options);
    workloads.fractal(run);
    if (workloads.mysticWave) workloads.mysticWave(run, host);
    SleepMs(kEncoderPauseMs);
    workloads.mp3(run);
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
