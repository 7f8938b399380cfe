#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/cli/cli_request.h"
#include "app/cli/cli_run.h"
#include "app/compare/repeat_spread.h"
#include "common/bench_results.h"
#include "store/store_location.h"

namespace tarvok {

// The store the terminal uses: --db, else TARVOK_DB, else the SQLite file in the data folder.
// Throws StoreAddressError.
StoreLocation CliStoreLocation(const CliRequest& request, const CliEnvironment& environment);

// tarvok --history: the stored runs newest first, read without creating or changing anything;
// long host names are cut to keep the columns, and imported runs end in "importiert".
// Exit status 0, or 2 when the store is not there or not readable.
int RunHistory(const CliRequest& request, CliEnvironment& environment);

// tarvok --compare A B: every score of two runs side by side with difference and percentage. A and
// B are ids from the history or --json files. Exit status 0, or 2 when one cannot be read.
int RunCompare(const CliRequest& request, CliEnvironment& environment);

// tarvok --ranking [--test T]: one line per machine of the store with its best total, this machine
// marked and the others in percent of it. Exit status 0, or 2 when the store is not readable.
int RunRanking(const CliRequest& request, CliEnvironment& environment);

// The summary of repeated runs: per score the median and the spread ((max - min) ÷ median), with
// every score that spreads more than 5 % flagged.
std::vector<std::string> RepeatSummary(const std::vector<BenchResults>& runs, std::size_t chosen, char decimalSeparator);

// --repeat auto: at least three runs, and more while a total's relative standard deviation is
// above 3 %, up to the cap.
inline constexpr std::size_t kAutoRepeatLeast = 3;
inline constexpr double kAutoRepeatTargetPercent = 3.0;
bool NeedsAnotherRun(const std::vector<BenchResults>& runs, int cap);

// The summary of --repeat auto: how many runs and why it stopped, per total its median, its
// relative standard deviation and whether it reached 3 %.
std::vector<std::string> AutoRepeatSummary(const std::vector<BenchResults>& runs, std::size_t chosen, int cap,
                                           char decimalSeparator);

// Which runs the speed reference flagged (numbered from 1), and that none of them is the median
// run while another is; one line.
std::string FlaggedRunsLine(const std::vector<bool>& flagged);

}  // namespace tarvok
