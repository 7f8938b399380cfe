/*
 * Assembles the HTML page as one growing string, section by section in reading order, and filters
 * the finished string once at the end. Text from the report structure passes through HtmlEscape
 * where it enters the markup, while chart documents pass through InlineSvg and stay markup.
 * ComparisonSection and RankingSection return fragments that HtmlReportText places inside sections
 * it opens and closes itself. Optional parts are skipped together with their heading when they
 * have no content.
 */
#include "app/report/html_report.h"

#include <regex>

#include "common/utf8_step.h"

namespace tarvok {
namespace {

// Goes into the page unescaped, so it must stay free of < and & for the page to remain well-formed
// XML. The class names summe, mehr, weniger and dieser are the ones the table code below writes.
constexpr const char* kStyle =
    "body{background:#000;color:#7777ff;font-family:\"Liberation Sans\",Arial,sans-serif;font-size:14px;margin:16px}"
    "h1{font-size:20px}h2{font-size:16px;margin-top:24px}"
    "pre{font-family:\"Liberation Mono\",\"Courier New\",monospace;font-size:13px}"
    "table{border-collapse:collapse}th,td{border:1px solid #28286e;padding:1px 8px;text-align:right}"
    "th:first-child,td:first-child{text-align:left;white-space:pre}tr.summe td{font-weight:bold}"
    ".mehr{color:#78dc78}.weniger{color:#ff7878}tr.dieser td{color:#ff00ff}"
    "figure{margin:12px 0}svg{display:block;max-width:100%;height:auto}";

std::string ComparisonSection(const HtmlComparison& comparison)
{
    std::string html = "<p>A: " + HtmlEscape(comparison.aLabel) + "<br/>B: " + HtmlEscape(comparison.bLabel) + "</p>\n";
    html += "<table>\n<thead><tr><th></th><th>A</th><th>B</th><th>Differenz</th><th>Prozent</th><th>Urteil</th></tr></thead>\n<tbody>\n";
    for (const ComparedScore& row : comparison.rows) {
        // A missing change or a change of 0 gets no colour. Otherwise the class tells better from
        // worse, not up from down: a change of -5 where lower is better gives false != true, so
        // "mehr" (green), and +5 in the same row gives true != true, so "weniger" (red).
        const char* trend = !row.change || *row.change == 0      ? ""
                            : (*row.change > 0) != row.lowerIsBetter ? " class=\"mehr\""
                                                                     : " class=\"weniger\"";
        // The title attribute with the run behind value A is written only when aRun has text.
        // HtmlEscape also replaces quotation marks, so the text cannot end the attribute early.
        html += std::string(row.groupTotal ? "<tr class=\"summe\">" : "<tr>") + "<td>" + HtmlEscape(row.name) + "</td><td" +
                (row.aRun.empty() ? std::string() : " title=\"" + HtmlEscape(row.aRun) + "\"") + ">" + HtmlEscape(row.aText) + "</td><td>" + HtmlEscape(row.bText) + "</td><td" + trend + ">" +
                HtmlEscape(row.changeText) + "</td><td" + trend + ">" + HtmlEscape(row.percentText) + "</td><td>" + HtmlEscape(row.note) + "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

std::string RankingSection(const HtmlRanking& entry)
{
    const MachineRanking& ranking = entry.ranking;
    std::string html = "<h3>" + HtmlEscape(RankedTotalCaption(ranking.total)) + "</h3>\n";
    html += "<table>\n<thead><tr><th>Rechner</th><th>Nr.</th><th>Punkte</th><th>Anteil</th><th>Urteil</th></tr></thead>\n<tbody>\n";
    // The place number is simply the position in the list, so the rows must arrive sorted with the
    // best first. Two machines with equal points still get different numbers. A row without a
    // percentage shows "-" as its share.
    for (std::size_t i = 0; i < ranking.rows.size(); ++i) {
        const RankingRow& row = ranking.rows[i];
        const std::string share = row.percentOfThis ? DecimalText(*row.percentOfThis, 1, entry.decimalSeparator, false) + " %" : "-";
        html += std::string(row.thisMachine ? "<tr class=\"dieser\">" : "<tr>") + "<td>" + HtmlEscape(row.label) +
                (row.thisMachine ? " (dieser Rechner)" : "") + (row.imported ? " (importiert)" : "") + "</td><td>" + std::to_string(i + 1) + "</td><td>" +
                std::to_string(row.best) + (row.fromRepeatGroup ? " (Median)" : "") + "</td><td>" + HtmlEscape(share) + "</td><td>" + HtmlEscape(row.verdict) + "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
    if (!entry.svg.empty()) {
        html += "<figure aria-label=\"Rangliste " + HtmlEscape(RankedTotalCaption(ranking.total)) + "\">\n" + InlineSvg(entry.svg) + "\n</figure>\n";
    }
    return html;
}

}  // namespace

std::string WithoutControlCharacters(std::string_view utf8)
{
    std::string kept;
    kept.reserve(utf8.size());
    // Steps through the text one UTF-8 sequence at a time and copies the usable ones whole. The
    // position moves on by step.length for dropped sequences too, so the loop relies on NextUtf8
    // giving a length of at least 1.
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Step step = NextUtf8(utf8, at);
        // XML has no place for the code points U+FFFE and U+FFFF either.
        const bool unusable = !step.valid || (IsControlCharacter(step.character) && step.character != '\n' && step.character != '\t') ||
                              step.character == 0xFFFE || step.character == 0xFFFF;
        if (!unusable) kept.append(utf8.substr(at, step.length));
        at += step.length;
    }
    return kept;
}

// Replaces the characters in a single pass, so the & of a reference just written is not escaped
// again. Call it once per text: a second call would turn "&lt;" into "&amp;lt;". Working byte by
// byte is fine for UTF-8, whose multi-byte sequences contain no ASCII bytes.
std::string HtmlEscape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string InlineSvg(std::string_view svgDocument)
{
    // A document without an <svg tag, or whose tag never closes, gives an empty string; the
    // caller's figure element is then written without a picture.
    const std::size_t start = svgDocument.find("<svg");
    if (start == std::string_view::npos) return {};
    const std::size_t tagEnd = svgDocument.find('>', start);
    if (tagEnd == std::string_view::npos) return {};
    // Matches xmlns="..." and prefixed forms such as xmlns:xlink='...' together with the white
    // space before them, so a tag with a width and two declarations keeps just the width. Being
    // static, the expression is compiled once.
    static const std::regex kNamespace(R"(\s+xmlns(:\w+)?\s*=\s*("[^"]*"|'[^']*'))");
    const std::string openTag(svgDocument.substr(start, tagEnd - start));
    // Only the opening tag goes through the expression; the drawing after it, which can be long,
    // is copied unchanged. The second piece starts at the '>' itself, which closes the shortened
    // tag again.
    return std::regex_replace(openTag, kNamespace, "") + std::string(svgDocument.substr(tagEnd));
}

// A section's opening and closing tags sit under the same condition, and empty elements are
// written with a slash, as in <br/>. Both must hold for new parts as well, or the page stops being
// well-formed XML.
std::string HtmlReportText(const HtmlReport& report)
{
    std::string html = "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>" +
                       HtmlEscape(report.title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" +
                       HtmlEscape(report.title) + "</h1>\n";

    html += "<section>\n<h2>Bericht</h2>\n<pre>";
    // The line feed goes before each line but the first, so the block does not end in a blank
    // line.
    for (std::size_t i = 0; i < report.reportLines.size(); ++i) html += (i > 0 ? "\n" : "") + HtmlEscape(report.reportLines[i]);
    html += "</pre>\n";
    for (const std::string& note : report.reportNotes) html += "<p>" + HtmlEscape(note) + "</p>\n";
    html += "</section>\n";

    if (!report.beyondCacheLine.empty()) {
        html += "<section>\n<h2>Speicher jenseits der Caches</h2>\n<p>" + HtmlEscape(report.beyondCacheLine) + "</p>\n</section>\n";
    }

    if (!report.coresLines.empty()) {
        html += "<section>\n<h2>Mehrkern</h2>\n<pre>";
        for (std::size_t i = 0; i < report.coresLines.size(); ++i) html += (i > 0 ? "\n" : "") + HtmlEscape(report.coresLines[i]);
        html += "</pre>\n</section>\n";
    }

    if (!report.conditionLines.empty()) {
        html += "<section>\n<h2>Messbedingungen</h2>\n<ul>\n";
        for (const std::string& line : report.conditionLines) html += "<li>" + HtmlEscape(line) + "</li>\n";
        html += "</ul>\n</section>\n";
    }

    if (report.repeatGroup) {
        const HtmlRepeatGroup& group = *report.repeatGroup;
        html += "<section>\n<h2>Wiederholte Messung</h2>\n<p>" + HtmlEscape(group.caption) + "</p>\n";
        html += "<table>\n<thead><tr><th></th><th>Median ± rel. Std.-Abw.</th></tr></thead>\n<tbody>\n";
        for (const auto& [name, spread] : group.totals) {
            html += "<tr><td>" + HtmlEscape(name) + "</td><td>" + HtmlEscape(spread) + "</td></tr>\n";
        }
        html += "</tbody>\n</table>\n";
        if (!group.flaggedNote.empty()) html += "<p class=\"weniger\">" + HtmlEscape(group.flaggedNote) + "</p>\n";
        html += "</section>\n";
    }

    // Note and table are independent: either alone opens the section, and with both the note comes
    // first. The charts section below follows the same pattern.
    if (report.comparison || !report.comparisonNote.empty()) {
        html += "<section>\n<h2>Vergleich</h2>\n";
        if (!report.comparisonNote.empty()) html += "<p>" + HtmlEscape(report.comparisonNote) + "</p>\n";
        if (report.comparison) html += ComparisonSection(*report.comparison);
        html += "</section>\n";
    }

    if (!report.rankings.empty()) {
        html += "<section>\n<h2>Rangliste</h2>\n<p>Der beste Wert jedes Rechners der Ergebnis-Datenbank; Anteil im Verhältnis zu diesem Rechner.</p>\n";
        for (const HtmlRanking& ranking : report.rankings) html += RankingSection(ranking);
        html += "</section>\n";
    }

    if (!report.charts.empty() || !report.chartsNote.empty()) {
        html += "<section>\n<h2>Diagramme</h2>\n";
        if (!report.chartsNote.empty()) html += "<p>" + HtmlEscape(report.chartsNote) + "</p>\n";
        for (const HtmlChart& chart : report.charts) {
            html += "<figure aria-label=\"" + HtmlEscape(chart.title) + "\">\n" + InlineSvg(chart.svg) + "\n</figure>\n";
        }
        html += "</section>\n";
    }
    // A record, a host name or the store may bring control characters or broken UTF-8 along.
    return WithoutControlCharacters(html + "</body>\n</html>\n");
}

}  // namespace tarvok
