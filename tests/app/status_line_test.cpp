#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/cli/status_line.h"

namespace tarvok {
namespace {

struct StatusCase {
    const char* test;
    const char* caption;
    StepProgress step;
    std::uint64_t elapsedMs;
    const char* expected;
};

StatusLineState StateOf(const StatusCase& c)
{
    StatusLineState state;
    state.test = c.test;
    state.caption = c.caption;
    if (c.step.Counted() || c.step.Timed() || !c.step.what.empty()) state.step = c.step;
    state.stepElapsedMs = c.elapsedMs;
    return state;
}

TEST(StatusLine, TextOfEachKindOfStep)
{
    const StatusCase cases[] = {
        // The first disk block: nothing done yet, so no time left.
        {"Festplatte", "HDD-Schreiben (10 MB)", {.done = 0, .total = 1000}, 0,
         "Festplatte: HDD-Schreiben (10 MB)  [--------------------]  0 %"},
        // 115 of 1000 blocks in 23 s: 885 more at that pace take 177 s.
        {"Festplatte", "HDD-Schreiben (1160 MB)", {.done = 115, .total = 1000}, 23000,
         "Festplatte: HDD-Schreiben (1160 MB)  [##------------------]  11 %  noch 2:57 min"},
        {"Festplatte", "HDD-Lesen (10000 MB)", {.done = 999, .total = 1000}, 99900,
         "Festplatte: HDD-Lesen (10000 MB)  [###################-]  99 %  noch 1 s"},
        {"Festplatte", "HDD-Zugriffszeit...", {.done = 0, .total = 200}, 500,
         "Festplatte: HDD-Zugriffszeit...  [--------------------]  0 %"},
        // The processor's workloads: the second of six after 10 s.
        {"Prozessor", "CPU-Benchmark läuft...", {.what = "ZIP", .done = 1, .total = 6}, 10000,
         "Prozessor: CPU-Benchmark läuft... - ZIP  [###-----------------]  16 %  noch 50 s"},
        // A scene of fixed time, without a progress window.
        {"Grafikkarte", "", {.what = "Radial-Blur", .lengthMs = 15000}, 6000,
         "Grafikkarte: Radial-Blur  [########------------]  40 %  noch 9 s"},
        {"Grafikkarte", "", {.what = "Mirrorball", .lengthMs = 22000}, 23500,
         "Grafikkarte: Mirrorball  [####################]  100 %  noch 0 s"},
        {"RAM", "RAM-Benchmark läuft...", {.what = "Durchsatz", .lengthMs = 5000}, 0,
         "RAM: RAM-Benchmark läuft... - Durchsatz  [--------------------]  0 %  noch 5 s"},
        {"RAM", "RAM-Benchmark läuft...", {.what = "Latenz", .done = 3, .total = 4}, 2999,
         "RAM: RAM-Benchmark läuft... - Latenz  [###############-----]  75 %  noch 1 s"},
        // No known end: the test and the caption only.
        {"RAM", "RAM-Stabilitätstest läuft...", {}, 4000, "RAM: RAM-Stabilitätstest läuft..."},
        {"Festplatte", "", {}, 0, "Festplatte"},
    };
    for (const StatusCase& c : cases) {
        EXPECT_EQ(StatusLineText(StateOf(c), 200), c.expected) << c.caption << " " << c.step.done << "/" << c.step.total;
    }
}

TEST(StatusLine, CutToTheWidthBarFirstThenTheHead)
{
    const StatusCase c{"Festplatte", "HDD-Schreiben (1160 MB)", {.done = 115, .total = 1000}, 23000, ""};
    const std::string full = StatusLineText(StateOf(c), 200);
    // Exactly fitting (one column stays free): as it is.
    EXPECT_EQ(StatusLineText(StateOf(c), static_cast<int>(Utf8Length(full)) + 1), full);
    // One column less: the bar goes, the rest stays whole.
    EXPECT_EQ(StatusLineText(StateOf(c), static_cast<int>(Utf8Length(full))),
              "Festplatte: HDD-Schreiben (1160 MB)  11 %  noch 2:57 min");
    // Narrower: the head gives way, the percentage and time left stay.
    EXPECT_EQ(StatusLineText(StateOf(c), 40), "Festplatte: HDD-Sc  11 %  noch 2:57 min");
    EXPECT_EQ(Utf8Length(StatusLineText(StateOf(c), 40)), 39u);
    // Too narrow even for that: a plain cut.
    EXPECT_EQ(StatusLineText(StateOf(c), 20), "Festplatte: HDD-Sch");

    // Umlauts count as one character and are never cut in half.
    const StatusCase ram{"RAM", "RAM-Stabilitätstest läuft...", {}, 0, ""};
    EXPECT_EQ(StatusLineText(StateOf(ram), 20), "RAM: RAM-Stabilität");
    EXPECT_EQ(StatusLineText(StateOf(ram), 19), "RAM: RAM-Stabilitä");
}

TEST(StatusLine, ColourOnlyAroundTheBarsFilledPart)
{
    const StatusCase c{"Grafikkarte", "", {.what = "Radial-Blur", .lengthMs = 15000}, 6000, ""};
    const std::string coloured = StatusLineText(StateOf(c), 80, true);
    EXPECT_NE(coloured.find("[\033[36m########\033[0m------------]"), std::string::npos) << coloured;
    EXPECT_EQ(std::regex_replace(coloured, std::regex("\033\\[[0-9;]*m"), ""), StatusLineText(StateOf(c), 80));
    // The colour codes take no column: the bar stays at the same width as without them.
    // An empty bar has no colour codes.
    const StatusCase start{"Grafikkarte", "", {.what = "Mirrorball", .lengthMs = 22000}, 0, ""};
    EXPECT_EQ(StatusLineText(StateOf(start), 80, true), StatusLineText(StateOf(start), 80));
    const std::string plain = StatusLineText(StateOf(c), 60);
    EXPECT_EQ(std::regex_replace(StatusLineText(StateOf(c), 60, true), std::regex("\033\\[[0-9;]*m"), ""), plain);
}

}  // namespace
}  // namespace tarvok
