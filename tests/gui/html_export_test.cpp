#include <QFile>
#include <QFileDialog>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/charts/chart_factory.h"
#include "app/charts/html_export.h"
#include "app/compare/machine_ranking.h"
#include "app/report/chart_data.h"
#include "app/report/report.h"
#include "app/report/report_export.h"
#include "app/record/run_record.h"
#include "store/results_store.h"
#include "store/run_keeper.h"
#include "window_fixture.h"

namespace tarvok::gui::testing {
namespace {

const MachineIdentity kMachine{"fenster-test", "00112233aabbccdd", "Linux"};

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string ReadText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

TEST(HtmlExport, ChartsAreDrawnAsInlineSvgWithTheirLines)
{
    QTemporaryDir folder;
    charts::HtmlSource source;
    source.reportLines = {"Gesamt                   800"};
    source.record.results.Series.RadialBlurFps = {30, 31, 29};
    source.record.results.Series.MirrorballFps = {20, 22, 21};
    source.record.results.Series.CpuWorkloadMs = {1200, 900, 1500, 800, 2000, 1100};
    source.store = ParseStoreAddress("", folder.path().toStdString());
    source.machine = kMachine;
    const std::string html = charts::HtmlReportFor(source);

    // The frame rates with a line per scene in its colour, the workloads as bars.
    ASSERT_EQ(Count(html, "<svg"), 2u);
    EXPECT_EQ(Count(html, ">Radial-Blur</text>"), 1u);
    EXPECT_EQ(Count(html, ">Mirrorball</text>"), 1u);
    EXPECT_NE(html.find("stroke=\"#7777ff\""), std::string::npos);  // the report's light blue
    EXPECT_NE(html.find("stroke=\"#00c8ff\""), std::string::npos);
    EXPECT_EQ(Count(html, ">Bildverarbeitung</text>"), 1u);
    EXPECT_EQ(html.find("xmlns"), std::string::npos);
    EXPECT_EQ(html.find("<image"), std::string::npos);
    // Looking for earlier runs made no store.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(source.store->sqlitePath)));
}

TEST(HtmlExport, TheRankingChartNamesEveryMachineOnItsAxis)
{
    // Host names as labs give them are longer than the axis has room for.
    std::vector<StoredRun> runs;
    for (const char digit : {'1', '2', '3', '4', '5'}) {
        StoredRun run;
        run.hostName = std::string("pruefstand-nummer-") + digit + "-im-labor.example.org";
        run.machineHash = std::string(6, digit) + "0000000000";
        run.timeUtc = "2026-12-01T10:00:00Z";
        run.cpuScore = static_cast<std::uint32_t>(1000 * (digit - '0'));
        run.revisions = "cpu=2";  // this program's processor test
        runs.push_back(run);
    }
    const MachineRanking ranking = RankMachines(runs, RankedTotal::Cpu, "1111110000000000");
    // As tall as the HTML report makes it: 24 pixels a machine and 60 for the title, axis and legend.
    const std::string svg = charts::ChartSvg(RankingChart(ranking), QSize(800, 60 + 24 * 5));

    EXPECT_EQ(svg.find(">…</text>"), std::string::npos);
    for (const char* hash : {"(111111)", "(222222)", "(333333)", "(444444)", "(555555)"}) {
        const std::size_t at = svg.find(hash);
        ASSERT_NE(at, std::string::npos) << hash;
        // The label stands whole in its text element: the start of the host name before the hash.
        const std::size_t text = svg.rfind("<text", at);
        EXPECT_NE(svg.substr(text, at - text).find(">pruefstand-nummer-"), std::string::npos) << svg.substr(text, at - text + 8);
    }
}

// The flagged run of a repeated measurement: its findings, the group's spreads and its runs.
TEST(HtmlExport, ARunOfARepeatedMeasurementShowsItsFindingsItsSpreadsAndItsRunsAroundTheMedian)
{
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    const Finding slowed{"speed-reference", Severity::Warning,
                         "Der Prozessor lief während des Tests nicht gleich schnell (die Referenz schwankte um 37 %): Die "
                         "RAM-Punkte sind unsicher. Betroffen: Durchsatz."};
    const Finding busy{"busy", Severity::Warning, "Andere Programme belegen 40 % der Prozessorzeit."};
    SavedRecord flagged;
    {
        ResultsStore store(location);
        const std::uint32_t scores[] = {2600, 2648, 2800};
        for (int i = 0; i < 3; ++i) {
            SavedRecord record{{}, "Fake CPU", i == 1 ? ConditionsByTest{{"ram", {busy, slowed}}} : ConditionsByTest{}};
            record.results.RamScore = scores[i];
            record.results.Series.SpeedReferenceRamUs = {1000, 1370, 1000, 1000};
            StoredRun run = StoredRunOf(record, "ram", kMachine, "2026-12-13T08:0" + std::to_string(i) + ":00Z");
            run.repeatGroup = "gruppe";
            store.Insert(run);
            if (i == 1) flagged = record;
        }
    }
    charts::HtmlSource source;
    source.reportLines = {"RAM                      2648"};
    source.record = flagged;
    source.store = location;
    source.machine = kMachine;
    source.storedId = 2;
    const std::string html = charts::HtmlReportFor(source);

    EXPECT_NE(html.find("<h2>Messbedingungen</h2>\n<ul>\n<li>RAM: Warnung: Andere Programme belegen 40 % der Prozessorzeit.</li>\n"
                        "<li>RAM: Warnung: Der Prozessor lief während des Tests nicht gleich schnell (die Referenz schwankte um "
                        "37 %): Die RAM-Punkte sind unsicher. Betroffen: Durchsatz.</li>\n</ul>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<p>Lauf 2 gehört zu einer wiederholten Messung aus 3 Läufen (Lauf 1 bis 3).</p>"), std::string::npos);
    EXPECT_NE(html.find("<tr><td>RAM</td><td>2.648 ± 3,9 %</td></tr>"), std::string::npos) << html;
    EXPECT_NE(html.find("Von der Geschwindigkeits-Referenz markiert: Lauf 2."), std::string::npos);
    EXPECT_EQ(Count(html, "<figure aria-label=\"Wiederholte Messung: Durchgänge um den Median\">"), 1u);
    EXPECT_EQ(Count(html, "<figure aria-label=\"Geschwindigkeits-Referenz vor und nach jedem Test\">"), 1u);
    // The comparison passes over the runs of the same measurement.
    EXPECT_NE(html.find("Auf diesem Rechner ist kein früherer Lauf gespeichert."), std::string::npos);
}

using HtmlSaveTest = WindowFixture;

TEST_F(HtmlSaveTest, TheSaveDialogsHtmlFilterWritesThePageComparedWithTheRunBefore)
{
    QTemporaryDir folder;
    const StoreLocation location = ParseStoreAddress("", folder.path().toStdString());
    RunKeeper keeper(location);
    window->KeepRunsIn(&keeper, kMachine);
    window->show();
    Button("GradientButton2000X3")->click();  // RAM 900, kept as run 1
    Button("GradientButton2000X4")->click();  // disk 600, kept as run 2
    results.Series.DiskWriteMBs = {100, 120, 130};

    auto* dialog = Child<QFileDialog>("SaveDialog1");
    dialog->selectNameFilter(QString::fromUtf8(kHtmlReportFileFilter));
    emit dialog->filterSelected(QString::fromUtf8(kHtmlReportFileFilter));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("html"));
    const QString path = folder.filePath(QStringLiteral("bericht.html"));
    window->SetSaveFileChooser([&] { return path; });
    BoxAnswerer boxes;
    Button("GradientButton2000X12")->click();
    EXPECT_TRUE(boxes.boxes.empty());

    const std::string html = ReadText(path);
    ASSERT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    // The memo's report as it stands, and the run before the window's own stored one.
    EXPECT_NE(html.find("<pre>RAM "), std::string::npos);
    EXPECT_NE(html.find("A: Lauf 1 ("), std::string::npos) << html.substr(0, 3000);
    // The disk test that run 1 did not measure is named so, not set as 0.
    EXPECT_NE(html.find("<tr class=\"summe\"><td>Festplatte</td><td>nicht gemessen</td><td>600</td><td>-</td><td>-</td><td></td></tr>"), std::string::npos);
    // The memory total the report's run only carries from the press before is shown as such.
    EXPECT_NE(html.find("<tr class=\"summe\"><td>RAM</td><td title=\"Lauf 1 ("), std::string::npos);
    EXPECT_NE(html.find("\">900</td><td>übernommen</td><td>-</td><td>-</td><td></td></tr>"), std::string::npos);
    // The disk's block rates and the machine's totals over time.
    EXPECT_EQ(Count(html, "<svg"), 2u);

    // Back to the text file: the text filter writes the report as before.
    dialog->selectNameFilter(QString::fromUtf8(kReportFileFilter));
    emit dialog->filterSelected(QString::fromUtf8(kReportFileFilter));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("txt"));
    Button("GradientButton2000X12")->click();
    const std::string text = ReadText(path);
    EXPECT_EQ(text.rfind("RAM ", 0), 0u);
    EXPECT_EQ(text.find('<'), std::string::npos);
}

}  // namespace
}  // namespace tarvok::gui::testing
