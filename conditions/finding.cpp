/*
 * Translates severities to their German words and back, and ranks findings by the enum's values,
 * so Warning has to stay declared after Hint.
 */
#include "conditions/finding.h"

#include <algorithm>

namespace tarvok {

const char* SeverityName(Severity severity) { return severity == Severity::Warning ? "Warnung" : "Hinweis"; }

bool SeverityFromName(std::string_view name, Severity& severity)
{
    // Searching through SeverityName keeps one spelling for both directions; without a match the
    // caller's severity stays untouched.
    for (const Severity candidate : {Severity::Hint, Severity::Warning}) {
        if (name == SeverityName(candidate)) {
            severity = candidate;
            return true;
        }
    }
    return false;
}

std::string FindingLine(const Finding& finding) { return std::string(SeverityName(finding.severity)) + ": " + finding.text; }

void SortBySeverity(std::vector<Finding>& findings)
{
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.severity > b.severity; });
}

const Finding* MostSerious(std::span<const Finding> findings)
{
    const Finding* most = nullptr;
    for (const Finding& finding : findings) {
        // Strictly greater keeps the earlier of equals: Hint, Warning, Warning yields the second
        // element.
        if (most == nullptr || finding.severity > most->severity) most = &finding;
    }
    return most;
}

}  // namespace tarvok
