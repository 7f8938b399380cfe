#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/cli/cli_request.h"
#include "app/cli/cli_run.h"
#include "common/bench_results.h"
#include "store/store_location.h"

namespace tarvok {

// The store the terminal uses: --db, else TARVOK_DB, else the SQLite file in the data folder.
// Throws StoreAddressError.
StoreLocation CliStoreLocation(const CliRequest& request, const CliEnvironment& environment);

// tarvok --history: the stored runs newest first, read without creating or changing anything.
// Exit status 0, or 2 when the store is not there or not readable.
int RunHistory(const CliRequest& request, CliEnvironment& environment);

// tarvok --compare A B: every score of two runs side by side with difference and percentage. A and
// B are ids from the history or --json files. Exit status 0, or 2 when one cannot be read.
int RunCompare(const CliRequest& request, CliEnvironment& environment);

// tarvok --ranking [--test T]: one line per machine of the store with its best total, this machine
// marked and the others in percent of it. Exit status 0, or 2 when the store is not readable.
int RunRanking(const CliRequest& request, CliEnvironment& environment);

// Of repeated runs, the one the record and report come from: the median by the sum of the four
// group totals (of an even number, the lower of the two middle ones).
std::size_t MedianRunIndex(const std::vector<BenchResults>& runs);

// The summary of repeated runs: per score the median and the spread ((max - min) ÷ median), with
// every score that spreads more than 5 % flagged.
std::vector<std::string> RepeatSummary(const std::vector<BenchResults>& runs, std::size_t chosen, char decimalSeparator);

}  // namespace tarvok
