// The image workload shown by the main window and by the terminal front end, in turns inside one
// process, so that both meet the machine in the same state: the window's run goes through its
// "Prozessor" button and its own progress window, the terminal's through the terminal host and
// the progress window it puts up. Every other workload of the processor test is left out.
//
//   tarvok_image_hosts_bench [--rounds N]      (needs a display; Xvfb will do)
//
// Per round both sub-scores and what one picture costs to draw in each window, then the medians
// and terminal / window.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/terminal_host.h"
#include "app/gui/gui_main.h"
#include "app/gui/main_window.h"
#include "app/gui/terminal_windows.h"
#include "bench/support/display.h"
#include "bench/support/machine_load.h"
#include "bench/support/median.h"
#include "common/bench_results.h"
#include "cpu/cpu_benchmark.h"
#include "cpu/image_workload.h"

namespace {

using tarvok::BenchResults;
using tarvok::bench::Median;
using Scores = std::array<double, 5>;  // the four filters and the image score

constexpr const char* kNames[] = {"blur frames", "high-pass", "cross-fade", "brightening", "image"};

Scores ScoresOf(const BenchResults& results)
{
    Scores scores{};
    for (std::size_t i = 0; i < results.ImageFilterScores.size(); ++i) scores[i] = results.ImageFilterScores[i];
    scores[4] = static_cast<double>(results.ImageScore);
    return scores;
}

tarvok::CpuWorkloads ImageOnly()
{
    tarvok::CpuWorkloads workloads;
    workloads.quicksort = [](BenchResults&) {};
    workloads.zip = [](BenchResults&) {};
    workloads.image = tarvok::RunImageWorkload;
    workloads.fractal = [](BenchResults&) {};
    workloads.mp3 = [](BenchResults&) {};
    return workloads;
}

// Microseconds for one picture drawn through a host's progress window, over 300 pictures.
double DrawMicros(tarvok::Host& host)
{
    tarvok::Picture picture(320, 240, 24);
    for (std::size_t i = 0; i < picture.SizeBytes(); ++i) picture.Bits()[i] = static_cast<std::uint8_t>(i * 7 / 5);
    host.ShowProgressForm(tarvok::kCpuProgressCaption);
    // A window that is put up again draws nothing until the window system has shown it.
    const auto shown = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(200)) QApplication::processEvents();
    constexpr int kPictures = 300;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPictures; ++i) host.ShowPicture(picture);
    const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    host.HideProgressForm();
    return micros / kPictures;
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 6;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    if (!tarvok::bench::HaveDisplay()) {
        std::fprintf(stderr, "%s needs a display (xvfb-run will do)\n", argv[0]);
        return 2;
    }

    QApplication application(argc, argv);
    tarvok::gui::SetUpApplicationLook();

    std::string folder = (std::filesystem::temp_directory_path() / "tarvok-image-hosts-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return 1;

    const tarvok::CpuWorkloads workloads = ImageOnly();
    const tarvok::TestDriver driver = [&workloads](BenchResults& results, tarvok::Host& host, const tarvok::Options& options) {
        tarvok::RunCpuBenchmarkWith(results, host, options, workloads);
    };

    // The window as the program starts it (start-up raises the priorities for both hosts).
    BenchResults windowRecord;
    tarvok::gui::MainWindow window(windowRecord, tarvok::TestDrivers{driver, {}, {}, {}, {}});
    window.FormCreate();
    window.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::fromStdString(folder));
    window.show();
    QApplication::processEvents();
    auto* start = window.findChild<QAbstractButton*>(QStringLiteral("GradientButton2000X1"));

    // The terminal front end's host with its progress window; what it prints is not wanted here.
    std::ostringstream printed;
    const auto progress = tarvok::gui::MakeTerminalProgressWindow();
    tarvok::TerminalHost terminal(printed, [] { QApplication::processEvents(); }, progress.get());
    tarvok::Options terminalOptions;
    terminalOptions.WorkFolder = folder;

    std::printf("The image workload in the window and on the terminal, %d rounds in turns (load %s)\n", rounds,
                tarvok::bench::LoadAverage().c_str());
    std::vector<Scores> inWindow;
    std::vector<Scores> onTerminal;
    std::vector<double> drawWindow;
    std::vector<double> drawTerminal;
    for (int round = 1; round <= rounds; ++round) {
        // Who goes first changes every round, so neither always follows the other.
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0) {
                windowRecord = BenchResults();
                start->click();
                inWindow.push_back(ScoresOf(windowRecord));
            } else {
                BenchResults record;
                driver(record, terminal, terminalOptions);
                onTerminal.push_back(ScoresOf(record));
            }
        }
        drawWindow.push_back(DrawMicros(window));
        drawTerminal.push_back(DrawMicros(terminal));
        const Scores& w = inWindow.back();
        const Scores& t = onTerminal.back();
        std::printf("  round %d (%s first): window %.0f (%.0f/%.0f/%.0f/%.0f)  terminal %.0f (%.0f/%.0f/%.0f/%.0f)  "
                    "one picture drawn: window %.0f us, terminal %.0f us\n", round,
                    round % 2 == 0 ? "window" : "terminal", w[4], w[0], w[1], w[2], w[3], t[4], t[0], t[1], t[2], t[3],
                    drawWindow.back(), drawTerminal.back());
    }
    std::filesystem::remove_all(folder);

    std::printf("\n  %-12s %9s %9s %10s\n", "sub-score", "window", "terminal", "terminal/window");
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        std::vector<double> w, t;
        for (const Scores& s : inWindow) w.push_back(s[i]);
        for (const Scores& s : onTerminal) t.push_back(s[i]);
        const double mw = Median(w), mt = Median(t);
        std::printf("  %-12s %9.0f %9.0f %10.3f\n", kNames[i], mw, mt, mw > 0 ? mt / mw : 0.0);
    }
    std::printf("  %-12s %9.0f %9.0f %10.3f   (microseconds per picture drawn)\n", "drawing", Median(drawWindow),
                Median(drawTerminal), Median(drawTerminal) / Median(drawWindow));
    std::printf("  medians over %d rounds\n", rounds);
    return 0;
}
