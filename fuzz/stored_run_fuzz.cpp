// A run waiting in the spool folder (its facts file and its record file), read as the store takes
// it in, and then as the HTML report reads this machine's stored runs: the run to compare with, its
// record, the comparison, the totals over time and the page. The input is the facts file, a zero
// byte, and the record file. Nothing of a stored run may become markup on the page.
#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <string_view>

#include "app/report/chart_bounds.h"
#include "app/report/chart_data.h"
#include "app/report/html_report.h"
#include "app/report/report.h"
#include "app/record/results_json.h"
#include "app/compare/run_history.h"
#include "app/compare/score_comparison.h"
#include "scratch_folder.h"
#include "store/run_spool.h"

namespace {

using namespace tarvok;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "stored run: %s\n", what.c_str());
    std::abort();
}

// The element names of a page, each as "<name" or "</name".
std::set<std::string> ElementNames(const std::string& page)
{
    std::set<std::string> names;
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        std::size_t end = at + 1;
        if (end < page.size() && (page[end] == '/' || page[end] == '!')) ++end;
        while (end < page.size() && std::isalnum(static_cast<unsigned char>(page[end])) != 0) ++end;
        names.insert(page.substr(at, end - at));
    }
    return names;
}

HtmlReport PageWith(std::vector<std::string> lines, std::string label, std::vector<ComparedScore> rows)
{
    HtmlReport report;
    report.title = "Tarvok – Bericht";
    report.reportLines = std::move(lines);
    report.reportNotes = {"Hinweis"};
    report.comparison = HtmlComparison{std::move(label), "dieser Bericht", std::move(rows)};
    report.comparisonNote = "Verglichen mit dem vorigen gespeicherten Lauf dieses Rechners.";
    report.chartsNote = "Zu diesem Bericht gibt es keine Messreihen.";
    return report;
}

class Fixture {
public:
    Fixture() : folder_("fuzz-spool")
    {
        const SavedRecord example;
        allowedNames_ = ElementNames(HtmlReportText(PageWith(BuildReport(example.results, "CPU", ','), "Lauf 1",
                                                             CompareScores(example.results, example.results, ','))));
    }

    void Spool(std::string_view facts, std::string_view record) const
    {
        testing::WriteBytes(folder_ / "lauf.json", testing::Bytes(std::string(record)));
        testing::WriteBytes(folder_ / "lauf.lauf", testing::Bytes(std::string(facts)));
    }

    const std::string& SpoolFolder() const { return folder_.Path(); }
    const std::set<std::string>& AllowedNames() const { return allowedNames_; }

private:
    testing::ScratchFolder folder_;
    std::set<std::string> allowedNames_;
};

Fixture* fixture = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static Fixture made;
    fixture = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view facts = input.substr(0, split);
    const std::string_view record = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    fixture->Spool(facts, record);
    const std::vector<RunSpool::Waiting> waiting = RunSpool(fixture->SpoolFolder()).Pending();
    if (waiting.empty()) return 0;
    if (waiting.size() != 1) Fail("one pair in the spool folder, " + std::to_string(waiting.size()) + " runs waiting");

    // As the store gives it back: an id of its own, the record as text (UTF-8).
    StoredRun run = waiting.front().run;
    run.id = 1;
    run.recordJson = QString::fromStdString(run.recordJson).toStdString();

    TotalsOverTime({run});
    try {
        const SavedRecord earlier = ResultsFromJson(run.recordJson);
        // Whatever the record holds, a chart draws a bounded number of points and ticks.
        for (const ChartData& chart : SeriesCharts(earlier.results.Series)) {
            const ChartData drawn = DrawableChart(chart);
            double first = 1, last = 2;
            for (const ChartLine& line : drawn.lines) {
                if (line.points.size() > kMostChartPoints) Fail("a chart line of " + std::to_string(line.points.size()) + " points");
                for (const ChartPoint& point : line.points) first = std::min(first, point.x), last = std::max(last, point.x);
            }
            const CountAxisTicks ticks = CountTicks(first, last);
            if ((ticks.last - ticks.first) / ticks.step > kMostAxisTicks) Fail("an axis of too many ticks");
        }
        const std::string page = HtmlReportText(PageWith(BuildReport(earlier.results, earlier.cpuName, ','), RunLabel(run),
                                                         CompareScores(earlier.results, SavedRecord().results, ',')));
        for (const std::string& name : ElementNames(page)) {
            if (!fixture->AllowedNames().contains(name)) Fail("the page holds markup from a stored run: " + name);
        }
    } catch (const RecordFormatError&) {
        // The page then says that the store is not readable; nothing else is made of the run.
    }
    return 0;
}
