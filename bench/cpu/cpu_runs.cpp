/*
 * Runs the processor test's workloads next to reference timings and reports how much each score
 * moves, alone and corrected by its reference. Figures, a map from name to number, carries a run's
 * results: a child process fills it in RunProcessorTestOnce and prints it, the parent in
 * RunProcessorTestRuns parses it back, and PrintSpreads looks the names up through kRows.
 * RunPairedSamples fills the same maps without child processes. The two remaining entry points
 * print timings of their own, per processor and around the speed reference's readings. A name must
 * be spelled alike where it is written, listed in kRows and printed.
 */
#include "cpu_runs.h"

#include <QGuiApplication>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/display.h"
#include "bench/support/machine_load.h"
#include "bench/support/median.h"
#include "bench/support/null_host.h"
#include "bench/support/tool_output.h"
#include "common/bench_results.h"
#include "common/speed_reference.h"
#include "cpu/cpu_benchmark.h"
#include "cpu/fractal.h"
#include "cpu/image_workload.h"
#include "cpu/quicksort.h"
#include "cpu/zip_workload.h"
#include "cpu_references.h"
#include "platform/priority.h"
#include "platform/processor_affinity.h"

namespace tarvok::bench {
namespace {

using Figures = std::map<std::string, double>;

// Where the thread ran while the workload did: "0", "1", or "0>1" when it moved.
template <typename Workload>
void OnWhichProcessor(Figures& figures, const std::string& name, Workload&& workload)
{
    // Both processors go into one number, a decimal digit each: started on 0 and ended on 1 gives
    // 1, which %02.0f later prints as 01, and 1 throughout gives 11. Only the two ends are
    // sampled, so a move away and back does not show.
    const int before = sched_getcpu();
    workload();
    const int after = sched_getcpu();
    figures[name + "_cpu"] = before * 10 + after;
}

// One line of the report. score and reference are keys into Figures, not texts for display alone,
// so they have to match the names the runs store.
struct Row {
    const char* label;
    const char* score;
    const char* reference;  // nullptr: none
    bool referenceIsRate;   // the reference counts cycles (more is faster) rather than milliseconds
};

// The processor test's sub-scores, in the order of the report.
constexpr Row kRows[] = {
    {"Quicksort", "quicksort", "quicksort_ref_ms", false},
    {"ZIP", "zip", "zip_ref_cycles", true},
    {"image", "image", "image_ref_ms", false},
    {"  blur frames", "image0", "image_ref_ms", false},
    {"  high-pass", "image1", "image_ref_ms", false},
    {"  cross-fade", "image2", "image_ref_ms", false},
    {"  brightening", "image3", "image_ref_ms", false},
    {"fractal", "fractal", "fractal_ref_ms", false},
    {"Revuze-Dovu", "wave", nullptr, false},
    {"encoder", "mp3", nullptr, false},
    {"total", "cpu", nullptr, false},
};

// (largest - smallest) / median, per cent.
double Spread(const std::vector<double>& values)
{
    const double median = Median(values);
    // A median of 0 occurs when the encoder is skipped and each run scores 0; returning here
    // avoids the division. Example: 90, 100 and 110 give 20 / 100, so 20 per cent.
    if (values.empty() || median == 0) return 0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return (*high - *low) / median * 100;
}

std::vector<double> Column(const std::vector<Figures>& runs, const std::string& name)
{
    std::vector<double> values;
    for (const Figures& run : runs) {
        // Runs without the name are skipped, so the result can be shorter than runs, and its
        // positions need not match theirs.
        if (const auto found = run.find(name); found != run.end()) values.push_back(found->second);
    }
    return values;
}

// The score measured against the reference of its own run: the share of the machine's speed at
// that moment drops out.
std::vector<double> AgainstReference(const std::vector<Figures>& runs, const Row& row)
{
    // Needs a row with a reference, and both names in every run, since at() throws on a missing
    // one.
    const std::vector<double> references = Column(runs, row.reference);
    const double typical = Median(references);
    std::vector<double> values;
    for (const Figures& run : runs) {
        const double score = run.at(row.score);
        const double reference = run.at(row.reference);
        // Scores are higher when faster, so a slow moment is made up for by scaling up. With a
        // typical reference of 100 ms, a score of 1000 beside 110 ms becomes 1000 * 110 / 100 =
        // 1100. For a rate slow means fewer cycles, so the quotient is turned round: 1000 beside
        // 80 cycles, typically 100, becomes 1250.
        values.push_back(row.referenceIsRate ? score * typical / reference : score * reference / typical);
    }
    return values;
}

// The child's "name value" lines; anything else it printed (a message of the test) is passed on.
Figures ParseFigures(const std::string& output)
{
    Figures figures;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        double value = 0;
        // eof() demands that the number ends the line: "zip 812.000" is a figure, while "zip 812
        // done" leaves text over and is printed as a message. If a name comes twice, the later
        // value stands.
        if (fields >> name >> value && fields.eof()) {
            figures[name] = value;
        } else {
            std::printf("    %s\n", line.c_str());
        }
    }
    return figures;
}

// The sub-scores of the workloads that have a reference: Quicksort, ZIP, the image filters and
// their total, the fractal.
void AddWorkloadScores(Figures& figures, const BenchResults& results)
{
    figures["quicksort"] = results.QuicksortScore;
    figures["zip"] = results.ZipScore;
    figures["image"] = results.ImageScore;
    for (std::size_t i = 0; i < results.ImageFilterScores.size(); ++i) {
        // Gives image0, image1 and so on, the names kRows uses for the single filters. The
        // progress lines read image0 to image3, so four entries are expected.
        figures["image" + std::to_string(i)] = results.ImageFilterScores[i];
    }
    figures["fractal"] = results.FractalScore;
}

// Each sub-score's median and spread beside its reference's, and the spread of the sub-score
// measured against the reference of its own run; rows without figures are left out.
void PrintSpreads(const std::vector<Figures>& results)
{
    std::printf("  %-16s %9s %8s   %-26s %8s   %s\n", "sub-score", "median", "spread", "reference (same run)", "spread",
                "sub-score against reference: spread");
    for (const Row& row : kRows) {
        const std::vector<double> scores = Column(results, row.score);
        // This lets the paired samples share the table: they store no wave, mp3 or cpu figure, so
        // those rows drop out.
        if (scores.empty()) continue;
        std::printf("  %-16s %9.0f %7.1f%%", row.label, Median(scores), Spread(scores));
        if (row.reference != nullptr) {
            const std::vector<double> references = Column(results, row.reference);
            std::printf("   %-16s %9.1f %7.1f%%   %7.1f%%", row.reference, Median(references), Spread(references),
                        Spread(AgainstReference(results, row)));
        }
        std::printf("\n");
    }
    std::printf("  spread: (largest - smallest) / median over %zu runs\n", results.size());
}

}  // namespace

int RunProcessorTestOnce(int argc, char** argv, bool encoder)
{
    // As the program: raised priority; the GL demo needs the GUI application.
    RaiseProcessPriority();
    RaiseThreadPriority();
    std::unique_ptr<QGuiApplication> application;
    // QGuiApplication keeps a reference to argc, which works here because the parameter outlives
    // the application object.
    if (HaveDisplay()) application = std::make_unique<QGuiApplication>(argc, argv);

    std::string folder = (std::filesystem::temp_directory_path() / "tarvok-cpu-runs-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself and creates the folder, so folder
    // holds the real path from here on.
    if (mkdtemp(folder.data()) == nullptr) return 1;
    Options options;
    options.WorkFolder = folder;

    Figures figures;
    CpuWorkloads workloads = StandardCpuWorkloads();
    // The replacements below call the workloads through this copy. Calling them through workloads
    // would make each one call itself without end. The lambdas hold references to standard and
    // figures, so both must live until the benchmark has returned.
    const CpuWorkloads standard = workloads;
    workloads.quicksort = [&](BenchResults& r) {
        OnWhichProcessor(figures, "quicksort", [&] { standard.quicksort(r); });
        // The reference runs inside the replaced workload, so it follows directly, before the
        // benchmark can go on to its next step. It stays outside OnWhichProcessor, whose digits
        // therefore describe the workload alone.
        figures["quicksort_ref_ms"] = StdSortMs();
    };
    workloads.zip = [&](BenchResults& r) {
        OnWhichProcessor(figures, "zip", [&] { standard.zip(r); });
        figures["zip_ref_cycles"] = CompressCycles(2000);
    };
    workloads.image = [&](BenchResults& r, Host& host, const Options& o) {
        OnWhichProcessor(figures, "image", [&] { standard.image(r, host, o); });
        // The picture is loaded while the argument is evaluated, before ImageFiltersMs reads the
        // clock, so loading is not part of the figure.
        figures["image_ref_ms"] = ImageFiltersMs(LoadTestPicture(TestPicturePath(o.TestPicture)));
    };
    workloads.fractal = [&](BenchResults& r) {
        OnWhichProcessor(figures, "fractal", [&] { standard.fractal(r); });
        long long steps = 0;
        figures["fractal_ref_ms"] = DoubleFractalMs(steps);
    };
    if (!application) workloads.mysticWave = nullptr;
    // Replaced by a function that stores 0 rather than left out, so the mp3 figure is still
    // printed and the parent finds it.
    if (!encoder) workloads.mp3 = [](BenchResults& r) { r.Mp3Score = 0; };

    NullHost host;
    BenchResults results;
    RunCpuBenchmarkWith(results, host, options, workloads);
    // remove deletes a folder only when it is empty and throws otherwise, so the workloads' files
    // must be gone by now.
    std::filesystem::remove(folder);

    AddWorkloadScores(figures, results);
    figures["wave"] = results.MysticWaveScore;
    figures["mp3"] = results.Mp3Score;
    figures["cpu"] = results.CpuScore;
    // This is the format ParseFigures reads: one name without spaces, one number, nothing after
    // it.
    for (const auto& [name, value] : figures) std::printf("%s %.3f\n", name.c_str(), value);
    return 0;
}

int RunProcessorTestRuns(const char* self, int runs, bool encoder)
{
    std::printf("The processor test in %d fresh processes, one after another%s%s\n", runs,
                HaveDisplay() ? "" : " (no display: without the Revuze-Dovu demo)", encoder ? "" : " (without the encoder)");
    std::vector<Figures> results;
    for (int run = 1; run <= runs; ++run) {
        // Read before the child starts, so that the child's own work does not count towards the
        // load shown.
        const std::string loadBefore = LoadAverage();
        std::vector<std::string> command = {self, "--one-run"};
        if (!encoder) command.emplace_back("--skip-encoder");
        const auto output = RunAndCapture(command);
        // A failed run adds nothing to results, so medians and spreads cover the successful runs;
        // the exit status is 1 only if none succeeded.
        if (!output) {
            std::printf("  run %d failed\n", run);
            continue;
        }
        const Figures figures = ParseFigures(*output);
        results.push_back(figures);
        // at() throws when a name is missing, so a child that ends successfully must have printed
        // all of these figures, including wave and mp3 when those parts were left out.
        std::printf("  run %d (load %s): Quicksort %.0f [cpu %02.0f]  ZIP %.0f [%02.0f]  image %.0f (%.0f/%.0f/%.0f/%.0f) [%02.0f]  "
                    "fractal %.0f [%02.0f]  Revuze-Dovu %.0f  encoder %.0f\n",
                    run, loadBefore.c_str(), figures.at("quicksort"), figures.at("quicksort_cpu"), figures.at("zip"),
                    figures.at("zip_cpu"), figures.at("image"), figures.at("image0"), figures.at("image1"),
                    figures.at("image2"), figures.at("image3"), figures.at("image_cpu"), figures.at("fractal"),
                    figures.at("fractal_cpu"), figures.at("wave"), figures.at("mp3"));
    }
    if (results.empty()) return 1;
    std::printf("  [cpu ab]: the processor the workload started and ended on\n\n");
    PrintSpreads(results);
    return 0;
}

int RunPairedSamples(int samples)
{
    RaiseProcessPriority();
    RaiseThreadPriority();
    std::printf("Each workload with its reference right after it, %d times in this process (load %s)\n", samples,
                LoadAverage().c_str());
    NullHost host;
    // Made once, so that every sample and its reference filter the same bytes.
    const Picture picture = NoisePicture();
    std::vector<Figures> results;
    for (int sample = 1; sample <= samples; ++sample) {
        Figures figures;
        BenchResults r;
        RunQuicksortWorkload(r);
        figures["quicksort_ref_ms"] = StdSortMs();
        RunZipWorkload(r);
        figures["zip_ref_cycles"] = CompressCycles(2000);
        RunImageFilters(r, host, picture);
        figures["image_ref_ms"] = ImageFiltersMs(picture);
        RunFractalWorkload(r);
        long long steps = 0;
        figures["fractal_ref_ms"] = DoubleFractalMs(steps);
        AddWorkloadScores(figures, r);
        std::printf("  %2d: Quicksort %.0f / std::sort %.0f ms  ZIP %.0f / compress2 %.0f  image %.0f (%.0f/%.0f/%.0f/%.0f) / "
                    "filters %.0f ms  fractal %.0f / double %.0f ms\n",
                    sample, figures["quicksort"], figures["quicksort_ref_ms"], figures["zip"], figures["zip_ref_cycles"],
                    figures["image"], figures["image0"], figures["image1"], figures["image2"], figures["image3"],
                    figures["image_ref_ms"], figures["fractal"], figures["fractal_ref_ms"]);
        // Shows each sample at once even when the output goes to a pipe or file, where it would
        // otherwise sit in the buffer.
        std::fflush(stdout);
        results.push_back(std::move(figures));
    }
    PrintSpreads(results);
    return 0;
}

int RunOnEachProcessor(int rounds)
{
    RaiseProcessPriority();
    RaiseThreadPriority();
    const std::vector<int> allowed = AllowedProcessors();
    if (allowed.empty()) return 1;
    std::printf("Quicksort and std::sort on each processor in turn, %d rounds (load %s): milliseconds\n", rounds,
                LoadAverage().c_str());
    for (int round = 1; round <= rounds; ++round) {
        std::printf("  round %d:", round);
        for (const int processor : allowed) {
            const PinnedToProcessor pinned(processor);
            // Without the pin the time could belong to another processor, so this one is left out
            // of the round. Both timings below are taken while pinned exists; StdSortMs runs
            // inside the printf call.
            if (!pinned.Pinned()) continue;
            BenchResults results;
            const auto start = Clock::now();
            RunQuicksortWorkload(results);
            // Timed here rather than taken from the score, so that both columns are in
            // milliseconds.
            const double quicksort = MsSince(start);
            std::printf("  cpu %d: %4.0f / %4.0f", processor, quicksort, StdSortMs());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}

// Readings more than the finding's 10 % above the fastest of them, per cent.
double ShareAboveTenPerCent(const std::vector<double>& readings)
{
    if (readings.empty()) return 0;
    const double fastest = *std::min_element(readings.begin(), readings.end());
    // For 100, 105, 115 and 130 the limit is 110; two of the four lie above it, which gives 50.
    const auto above = std::count_if(readings.begin(), readings.end(), [fastest](double r) { return r > fastest * 1.1; });
    return 100.0 * static_cast<double>(above) / static_cast<double>(readings.size());
}

int RunSpeedReferenceSamples(int samples)
{
    RaiseProcessPriority();
    RaiseThreadPriority();
    std::vector<double> runs;
    for (int run = 0; run < 100; ++run) {
        const auto start = Clock::now();
        const std::uint64_t result = RunReferenceKernel();
        runs.push_back(MsSince(start) * 1000);
        // Marks the result as used, so the compiler cannot remove the kernel call being timed.
        asm volatile("" : : "r"(result));
    }
    std::printf("Speed reference kernel, 100 runs back to back (load %s): median %.0f us, fastest %.0f us, slowest %.0f us\n",
                LoadAverage().c_str(), Median(runs), *std::min_element(runs.begin(), runs.end()),
                *std::max_element(runs.begin(), runs.end()));

    KernelSpeedReference reference;
    std::vector<double> readings;
    std::vector<double> costs;
    for (int reading = 0; reading < 40; ++reading) {
        const auto start = Clock::now();
        readings.push_back(reference.ReadUs());
        costs.push_back(MsSince(start));
    }
    std::printf("40 readings (the fastest of five runs each): %.1f ms a reading; median %.0f us, fastest %.0f us, slowest "
                "%.0f us, spread %.1f%%, %.0f%% of them more than 10%% above the fastest\n",
                Median(costs), Median(readings), *std::min_element(readings.begin(), readings.end()),
                *std::max_element(readings.begin(), readings.end()), Spread(readings), ShareAboveTenPerCent(readings));

    BenchResults results;
    RunFractalWorkload(results);  // makes the tiles once, outside the samples
    std::printf("The fractal between two readings of the reference, %d times in this process (load %s)\n", samples,
                LoadAverage().c_str());
    // Drops the 40 readings taken above, so that the closing line describes only those taken
    // around the fractal, two per sample.
    readings.clear();
    std::vector<double> fractalMs;
    std::vector<double> againstReference;
    for (int sample = 1; sample <= samples; ++sample) {
        const double before = reference.ReadUs();
        const auto start = Clock::now();
        RunFractalWorkload(results);
        const double ms = MsSince(start);
        const double after = reference.ReadUs();
        readings.insert(readings.end(), {before, after});
        fractalMs.push_back(ms);
        // The mean of both readings stands for the machine's speed during the run: 600 ms between
        // 90 and 110 us gives 6. The mixed units do not matter, because Spread divides by the
        // median.
        againstReference.push_back(ms / ((before + after) / 2));
        std::printf("  %2d: reference %5.0f / %5.0f us   fractal %6.0f ms (FractalScore %u)\n", sample, before, after, ms,
                    results.FractalScore);
    }
    std::printf("  spread ((largest - smallest) / median): reference %.1f%% (%.0f%% of the readings more than 10%% above the "
                "fastest), fractal %.1f%%, fractal against the reference read around it %.1f%%\n",
                Spread(readings), ShareAboveTenPerCent(readings), Spread(fractalMs), Spread(againstReference));
    return 0;
}

}  // namespace tarvok::bench
