#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/compare/machine_ranking.h"
#include "app/compare/score_comparison.h"

namespace tarvok {

// The comparison of the report's run with an earlier one, A the earlier, B the report's.
struct HtmlComparison {
    std::string aLabel;
    std::string bLabel;
    std::vector<ComparedScore> rows;
};

struct HtmlChart {
    std::string title;
    std::string svg;  // an SVG document, as Qt's SVG generator writes it
};

// The totals of the repeated measurement the report's run belongs to: per total its median with
// the relative standard deviation ("2.648 ± 4,1 %"), and which runs the speed reference flagged.
struct HtmlRepeatGroup {
    std::string caption;
    std::vector<std::pair<std::string, std::string>> totals;  // name, spread
    std::string flaggedNote;
};

// The machines of the store ranked by one total, as a table and as a chart.
struct HtmlRanking {
    MachineRanking ranking;
    std::string svg;
    char decimalSeparator = ',';
};

// Everything the HTML report holds. The notes say why a part is missing; an empty note leaves the
// part out altogether.
struct HtmlReport {
    std::string title;
    std::vector<std::string> reportLines;
    std::vector<std::string> reportNotes;  // sentences that belong to the report, a paragraph each after it
    // The findings on the measuring conditions, a line each ("RAM: Warnung: ..."); none leaves
    // the part out.
    std::vector<std::string> conditionLines;
    // The thread-scaling test beside the report, as the terminal prints it; none leaves it out.
    std::vector<std::string> coresLines;
    // Memory beyond the caches beside the RAM test's figures; empty leaves it out.
    std::string beyondCacheLine;
    std::optional<HtmlRepeatGroup> repeatGroup;
    std::optional<HtmlComparison> comparison;
    std::string comparisonNote;
    std::vector<HtmlRanking> rankings;
    std::vector<HtmlChart> charts;
    std::string chartsNote;
};

// The text without control characters other than tab and line feed and without bytes that are not
// valid UTF-8 or characters XML cannot hold, so it fits a well-formed page.
std::string WithoutControlCharacters(std::string_view utf8);

// Text with &, <, >, " and ' as character references.
std::string HtmlEscape(std::string_view text);

// The <svg> element of an SVG document for use inside HTML: without the XML declaration and
// document type before it and without namespace declarations (HTML gives the element its
// namespace), so the page names no address at all.
std::string InlineSvg(std::string_view svgDocument);

// One self-contained HTML5 page in UTF-8 (German, black like the window): the report in <pre>, the
// comparison as a table, the rankings as tables with their charts, the charts as inline SVG. No
// script, style sheet, font or picture from outside; the markup is also well-formed XML: control
// characters from the record or the store are dropped (WithoutControlCharacters).
std::string HtmlReportText(const HtmlReport& report);

}  // namespace tarvok
