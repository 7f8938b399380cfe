/*
 * Checks the HTML report page and the preparation of its charts. One example report is turned into
 * a page, which is then examined twice: as raw text for exact markup and escaping, and through an
 * XML reader for structure and for the text a reader gets back. The remaining tests cover the
 * parts below the page: taking an SVG drawing out of its file, choosing the ticks of a count axis,
 * and reducing chart data to what can be drawn.
 */
#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "app/report/chart_bounds.h"
#include "app/report/html_report.h"

namespace tarvok {
namespace {

// An SVG document as Qt's generator starts one: declaration, namespaces, a drawing.
const std::string kSvgDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<svg width=\"800\" height=\"300\"\n xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "version=\"1.2\" baseProfile=\"tiny\">\n<title>Bilder pro Sekunde</title>\n"
    "<g stroke=\"#7777ff\"><polyline fill=\"none\" points=\"1,2 3,4\"/></g>\n</svg>\n";

// Every call builds a fresh report, so a test may change its copy. The texts carry markup
// characters on purpose, in the report lines, the run's name and the note, because each of these
// reaches the page by its own way and has to be escaped there. RAM is a group total with a gain,
// the latency a single score with a loss.
HtmlReport Example()
{
    HtmlReport report;
    report.title = "Tarvok – Bericht";
    report.reportLines = {"CPU: <script>alert('x')</script> & \"Co\"", "", "Gesamt                   800"};
    ComparedScore ram;
    ram.name = "RAM";
    ram.groupTotal = true;
    ram.change = 100;
    ram.aText = "1000";
    ram.bText = "1100";
    ram.changeText = "+100";
    ram.percentText = "+10,0 %";
    ComparedScore latency;
    latency.name = "  Zugriffszeit";
    latency.change = -50;
    latency.aText = "1000";
    latency.bText = "950";
    latency.changeText = "-50";
    latency.percentText = "-5,0 %";
    report.comparison = HtmlComparison{"Lauf 3 (2026-12-15T20:10:05Z, labor<1>)", "dieser Bericht", {ram, latency}};
    report.comparisonNote = "Verglichen mit dem vorigen gespeicherten Lauf dieses Rechners.";
    // The same drawing twice: the page must then hold two svg and two polyline elements.
    report.charts = {{"Bilder pro Sekunde", kSvgDocument}, {"RAM", kSvgDocument}};
    report.reportNotes = {"Das Laufwerk ist schneller (2000 MB/s je Block) & mehr."};
    return report;
}

// The page read as XML: how often each element occurs, the text of <pre> and <title>, the
// attributes of <html>; fails the test when the markup is not well-formed.
struct ReadPage {
    std::map<std::string, int> elements;
    std::string pre;
    std::string title;
    std::string lang;
};

// Walks through the page once and counts each start tag before its text is taken. readElementText
// reads on to the matching end tag and reports an error if it meets a child element, so an
// unescaped tag within the report's text fails the test here.
ReadPage Read(const std::string& html)
{
    ReadPage page;
    QXmlStreamReader xml(QByteArray::fromStdString(html));
    std::string open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            open = xml.name().toString().toStdString();
            ++page.elements[open];
            if (open == "html") page.lang = xml.attributes().value(QStringLiteral("lang")).toString().toStdString();
            if (open == "pre") page.pre = xml.readElementText().toStdString();
            // Only the first title counts: each SVG drawing brings a title of its own, which would
            // otherwise replace the page's.
            if (open == "title" && page.title.empty()) page.title = xml.readElementText().toStdString();
        }
    }
    // atEnd is also true after a parse error, so only this check tells a complete page from one
    // that broke off.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    return page;
}

TEST(HtmlReport, OnePageWithTheReportTheComparisonAndTheCharts)
{
    const std::string html = HtmlReportText(Example());
    ASSERT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"de\">", 0), 0u);
    EXPECT_NE(html.find("<meta charset=\"utf-8\"/>"), std::string::npos);

    const ReadPage page = Read(html);
    EXPECT_EQ(page.lang, "de");
    EXPECT_EQ(page.title, "Tarvok – Bericht");
    EXPECT_EQ(page.elements.at("head"), 1);
    EXPECT_EQ(page.elements.at("body"), 1);
    // The report's text comes back exactly, its markup characters escaped on the page.
    EXPECT_EQ(page.pre, "CPU: <script>alert('x')</script> & \"Co\"\n\nGesamt                   800");
    EXPECT_NE(html.find("CPU: &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Co&quot;"), std::string::npos);
    // A note of the report follows it as a paragraph of its own.
    EXPECT_NE(html.find("800</pre>\n<p>Das Laufwerk ist schneller (2000 MB/s je Block) &amp; mehr.</p>\n</section>"),
              std::string::npos);
    // A header row and one row per score; the group total bold, the gain and the loss coloured.
    EXPECT_EQ(page.elements.at("tr"), 3);
    EXPECT_NE(html.find("<tr class=\"summe\"><td>RAM</td><td>1000</td><td>1100</td><td class=\"mehr\">+100</td>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"weniger\">-5,0 %</td>"), std::string::npos);
    EXPECT_NE(html.find("A: Lauf 3 (2026-12-15T20:10:05Z, labor&lt;1&gt;)<br/>B: dieser Bericht"), std::string::npos);
    // Each chart inline, with nothing of the SVG file around it.
    EXPECT_EQ(page.elements.at("svg"), 2);
    EXPECT_EQ(page.elements.at("polyline"), 2);
    EXPECT_EQ(html.find("<?xml"), std::string::npos);

    // Self-contained: no script, no address of anything.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // The example's SVG declares two namespaces with such addresses, so this also fails when a
    // chart goes in with them.
    EXPECT_EQ(html.find("http"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("href"), std::string::npos);
    EXPECT_EQ(html.find("url("), std::string::npos);
}

TEST(HtmlReport, MissingPartsAreNamedOrLeftOut)
{
    HtmlReport report = Example();
    report.comparison.reset();
    report.comparisonNote = "Auf diesem Rechner ist kein früherer Lauf gespeichert.";
    report.charts.clear();
    report.chartsNote = "Zu diesem Bericht gibt es keine Messreihen.";
    std::string html = HtmlReportText(report);
    ReadPage page = Read(html);
    // count and not at, which would throw for an element that does not occur.
    EXPECT_EQ(page.elements.count("table"), 0u);
    EXPECT_EQ(page.elements.count("svg"), 0u);
    EXPECT_NE(html.find("<p>Auf diesem Rechner ist kein früherer Lauf gespeichert.</p>"), std::string::npos);
    EXPECT_NE(html.find("<p>Zu diesem Bericht gibt es keine Messreihen.</p>"), std::string::npos);

    // Without a note either, nothing is left to say about the comparison or the charts: their
    // sections go altogether, headings included, and only the report's own section stays.
    report.comparisonNote.clear();
    report.chartsNote.clear();
    html = HtmlReportText(report);
    page = Read(html);
    EXPECT_EQ(page.elements.at("section"), 1);
    EXPECT_EQ(html.find("Vergleich"), std::string::npos);
}

TEST(HtmlReport, InlineSvgKeepsTheDrawingAndDropsTheFileParts)
{
    const std::string inline_ = InlineSvg(kSvgDocument);
    // The namespaces go together with the white space before them, line break included, so one
    // space is left before version.
    EXPECT_EQ(inline_.rfind("<svg width=\"800\" height=\"300\" version=\"1.2\" baseProfile=\"tiny\">", 0), 0u) << inline_;
    EXPECT_NE(inline_.find("<polyline fill=\"none\" points=\"1,2 3,4\"/>"), std::string::npos);
    EXPECT_EQ(inline_.find("xmlns"), std::string::npos);
    // Text without an svg element gives an empty string, not the text itself.
    EXPECT_EQ(InlineSvg("no drawing"), "");
}

// An axis counting threads or seconds has a few ticks whatever span a record gives it.
TEST(ChartBounds, ACountAxisHasAtMostSixTicksWhateverItsSpan)
{
    struct Case {
        double first;
        double last;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Besides wide spans these are an empty one (5 to 5), a reversed one (7 to -3), ends that are
    // no finite numbers, and one narrower than a single count.
    const Case cases[] = {{1, 2}, {1, 100}, {0, 3600}, {-100000, 100}, {-1e6, 5}, {-1e12, 1}, {-1e15, 1e15}, {5, 5}, {7, -3},
                          {std::nan(""), 10}, {-inf, inf}, {0.25, 0.5}};
    for (const Case& c : cases) {
        const CountAxisTicks ticks = CountTicks(c.first, c.last);
        // ASSERT, as the division below means something only for finite ends in rising order.
        ASSERT_TRUE(std::isfinite(ticks.first) && std::isfinite(ticks.last) && ticks.last > ticks.first) << c.first << ".." << c.last;
        // Threads and seconds are counted whole, so a step below 1 would label places that hold no
        // count.
        EXPECT_GE(ticks.step, 1) << c.first << ".." << c.last;
        EXPECT_LE((ticks.last - ticks.first) / ticks.step, 6) << c.first << ".." << c.last;
    }
    // The steps of ordinary series stay as they were: 1, 2, 5, 10, 20, ... counts.
    EXPECT_EQ(CountTicks(1, 7).step, 1);
    // Step 10 would cut a span of 99 into more than 9 parts, over the limit of 6; 20 makes about
    // 5.
    EXPECT_EQ(CountTicks(1, 100).step, 20);
    // 3600 / 500 is 7.2 and still too many, so the next step, 1000, is taken.
    EXPECT_EQ(CountTicks(0, 3600).step, 1000);
}

TEST(ChartBounds, ALongLineIsThinnedKeepingItsPeaksAndValuesThatCannotBeDrawnGo)
{
    ChartData chart{"Temperatur", "Sekunde", "°C", ChartKind::Lines, {}, {}};
    ChartLine line{"coretemp", {}};
    // The values run from 40 to 46, so the 99 set below is the one peak, and thinning by simply
    // taking every n-th point would most likely lose it.
    for (int i = 0; i < 1000000; ++i) line.points.push_back({static_cast<double>(i), 40.0 + (i % 7)});
    line.points[654321].y = 99;  // one hot second
    line.points[10].y = std::nan("");
    line.points[11].y = std::numeric_limits<double>::infinity();
    // This value and the x below are finite, yet far too large to draw: a test for NaN and
    // infinity alone would let them through.
    line.points[12].y = 1e308;
    line.points[13].x = -1e300;
    // assign replaces all lines, so the long one is put in afterwards. The number of lines must
    // not be below kMostChartLines, or the size check further down cannot hold.
    chart.lines.assign(50, ChartLine{"kurz", {{1, 2}, {2, 3}}});
    chart.lines[0] = line;
    // Both ends of the second span are finite, but its width, 2e308, overflows a double. Only the
    // first span may remain.
    chart.spans = {{"Quicksort", 0, 10}, {"weit", -1e308, 1e308}};
    const ChartData drawn = DrawableChart(chart);
    EXPECT_EQ(drawn.lines.size(), kMostChartLines);
    ASSERT_LE(drawn.lines[0].points.size(), kMostChartPoints);
    // The lower bound keeps the thinning from dropping far more points than the limit asks for.
    EXPECT_GT(drawn.lines[0].points.size(), kMostChartPoints / 2);
    double hottest = 0;
    // Just below the first x, which is 0, so the first point passes the order check too, while the
    // point moved to -1e300 would not.
    double lastX = -1;
    for (const ChartPoint& point : drawn.lines[0].points) {
        ASSERT_TRUE(std::isfinite(point.y) && std::abs(point.y) <= kMostChartValue && std::abs(point.x) <= kMostChartValue);
        EXPECT_GT(point.x, lastX) << "the points keep their order";
        lastX = point.x;
        hottest = std::max(hottest, point.y);
    }
    // Exactly 99 shows both that the hot second was kept and that the 1e308 was not.
    EXPECT_EQ(hottest, 99);
    EXPECT_EQ(drawn.lines[1].points.size(), 2u) << "a short line stays whole";
    ASSERT_EQ(drawn.spans.size(), 1u);

    // A bar keeps its place among the categories: a value that cannot be drawn becomes 0.
    ChartData bars{"Energie", "", "J", ChartKind::Bars, {"A", "B"}, {{"Energie", {{1, std::nan("")}, {2, 5}}}}};
    const ChartData drawnBars = DrawableChart(bars);
    ASSERT_EQ(drawnBars.lines[0].points.size(), 2u);
    EXPECT_EQ(drawnBars.lines[0].points[0].y, 0);
    EXPECT_EQ(drawnBars.lines[0].points[1].y, 5);
}

}  // namespace
}  // namespace tarvok
