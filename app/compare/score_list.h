#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/bench_results.h"

namespace tarvok {

// Every score of a record with the name the report gives it, in the report's order: the four
// groups with their parts, then the overall rating (present only with all four totals).
struct NamedScore {
    std::string name;
    bool groupTotal = false;
    std::optional<std::uint32_t> value;
};
std::vector<NamedScore> ScoresOf(const BenchResults& results);

}  // namespace tarvok
