#pragma once
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvok {

// How much a condition can skew the figures: a hint to keep in mind, or a warning that the
// figures are not those of the machine.
enum class Severity { Hint, Warning };

// One condition found before a test.
struct Finding {
    std::string kind;  // short fixed name for programs reading the record, e.g. "busy"
    Severity severity = Severity::Hint;
    std::string text;  // one German sentence for the user

    bool operator==(const Finding&) const = default;
};

// The findings of each test, by the test's name as --run takes it ("cpu", "gpu", "ram", "disk").
using ConditionsByTest = std::map<std::string, std::vector<Finding>>;

// "Hinweis" or "Warnung".
const char* SeverityName(Severity severity);
// The severity of its name; false for any other word.
bool SeverityFromName(std::string_view name, Severity& severity);

// "Warnung: " followed by the text.
std::string FindingLine(const Finding& finding);

// Warnings before hints, each kept in its order otherwise.
void SortBySeverity(std::vector<Finding>& findings);

// The first of the most serious findings; nullptr for none.
const Finding* MostSerious(std::span<const Finding> findings);

}  // namespace tarvok
