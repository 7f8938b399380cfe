#include "app/core/score_comparison.h"

#include <algorithm>
#include <cstdio>

#include "app/core/score_list.h"

namespace tarvok {
std::string ScoreText(const std::optional<std::uint32_t>& value) { return value ? std::to_string(*value) : "-"; }

std::string DecimalText(double value, int digits, char decimalSeparator, bool sign)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, sign ? "%+.*f" : "%.*f", digits, value);
    std::string text = buffer;
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

std::vector<ComparedScore> CompareScores(const BenchResults& a, const BenchResults& b, char decimalSeparator)
{
    const std::vector<NamedScore> first = ScoresOf(a);
    const std::vector<NamedScore> second = ScoresOf(b);
    std::vector<ComparedScore> rows;
    for (std::size_t i = 0; i < first.size(); ++i) {
        ComparedScore row;
        row.name = first[i].name;
        row.groupTotal = first[i].groupTotal;
        row.a = first[i].value;
        row.b = second[i].value;
        row.aText = ScoreText(row.a);
        row.bText = ScoreText(row.b);
        row.changeText = "-";
        row.percentText = "-";
        if (row.a && row.b) {
            row.change = static_cast<double>(*row.b) - static_cast<double>(*row.a);
            row.changeText = DecimalText(*row.change, 0, decimalSeparator, true);
            if (*row.a != 0) row.percentText = DecimalText(100 * *row.change / *row.a, 1, decimalSeparator, true) + " %";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tarvok
