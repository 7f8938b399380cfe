#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/compare/score_comparison.h"
#include "conditions/finding.h"
#include "store/stored_run.h"

namespace tarvok {

// The verdicts on a difference between two totals, as every comparison writes them.
inline constexpr const char* kFasterForSure = "gesichert schneller (95 %)";
inline constexpr const char* kSlowerForSure = "gesichert langsamer (95 %)";
inline constexpr const char* kWithinSpread = "im Rahmen der Streuung";
inline constexpr const char* kSpreadUnknown = "Streuung unbekannt";

// What a verdict on one total is drawn from: the values of each side (a run, or every run of its
// repeated measurement) and the session-to-session spread of the machine, one value per session
// (a repeated measurement counts once, by its median) from its stored runs of the same procedure,
// the compared runs left out. Runs the speed reference flagged are named and left out of all three.
struct VerdictInput {
    std::vector<double> a;
    std::vector<double> b;
    std::vector<double> sessions;
    std::vector<std::string> flagged;  // "Lauf 12"
};

struct Verdict {
    enum class Kind { Faster, Slower, WithinSpread, Unknown };
    Kind kind = Kind::Unknown;
    // Welch's t-test on the two sides' own values, when both sides have two values or more: the
    // two-sided probability of a difference at least this large without a real one.
    std::optional<double> welchP;
    // The session-to-session spread, when at least three sessions are known: the relative
    // difference b ÷ a − 1 and the largest one that 95 % of pairs of sessions stay within.
    std::optional<double> relativeDifference;
    std::optional<double> sessionLimit;
    std::size_t sessionCount = 0;
    std::string text;  // the verdict, which spread decided, and the flagged runs left out
};

// A difference is sure only when it exceeds both the sides' own spread (Welch's t-test, with two
// values or more on each side) and the machine's spread between sessions (at least three); when
// only one of the two is known it decides alone, and with neither the spread is unknown. Higher
// totals are faster. When the sessions show a machine with two speeds (SplitIntoSpeeds), the
// spread between sessions is the one within each state, and the verdict says so and in which
// state each side ran.
Verdict JudgeDifference(const VerdictInput& input, char decimalSeparator = ',');

// Whether a stored run belongs to the measurement of own: own itself, or a run of its repeated
// measurement that counts as a run of its machine beside it (CountsAsRunOf: a run taken in by
// --import that names the same group never joins a group measured here).
bool OfSameMeasurement(const StoredRun& run, const StoredRun& own);

// Verdicts on the totals of runs of one machine, from its stored runs (newest first). Each side of
// a comparison is its run with the rest of its repeated measurement; the sessions are the
// machine's other runs that measured the total with the same procedure (the newest 200 runs),
// counted by CountsAsRunOf: runs taken in by --import never stand for the runs measured here.
class TotalVerdicts {
public:
    TotalVerdicts(std::vector<StoredRun> machineRuns, char decimalSeparator);

    // The verdict on one score group's total (0 processor … 3 disk, 4 the overall rating) of run b
    // against run a; bValue stands for b when b is not stored. Empty when either did not measure
    // the total or their procedures differ.
    std::string On(const StoredRun& a, const std::optional<StoredRun>& b, std::optional<double> bValue, std::size_t group);
    // The same where either side may be a value that is not a stored run (a record file): such a
    // side is its value alone, whatever run id it names, and the verdict is the same one the
    // row shows. At least one side is a stored run; its machine's sessions are the spread.
    std::string On(const std::optional<StoredRun>& a, std::optional<double> aValue, const std::optional<StoredRun>& b,
                   std::optional<double> bValue, std::size_t group);

private:
    bool Flagged(const StoredRun& run, std::size_t group);

    std::vector<StoredRun> runs_;
    char decimalSeparator_;
    std::map<std::int64_t, ConditionsByTest> conditions_;  // of each run read so far, by id
};

// The stored runs a verdict on run b against run a draws on: the machine's runs when both are of
// one machine and came the same way (CountsAsRunOf); else only the runs of their own repeated
// measurements, as one machine's spread between sessions says nothing of another's.
std::vector<StoredRun> VerdictRuns(const std::vector<StoredRun>& all, const StoredRun& a, const StoredRun& b);

// Writes the verdict of each group total that both sides measured into its row's note, where no
// note stands yet: aByGroup holds the run each group's A value comes from (a group without one gets
// none), b the B run, or nothing when it is not stored and the row's B value stands for it.
void AddVerdicts(std::vector<ComparedScore>& rows, TotalVerdicts& verdicts, const std::vector<std::optional<StoredRun>>& aByGroup,
                 const std::optional<StoredRun>& b);

// The same for two compared sides each of which is a stored run or not (a record file): a side
// that is not stored is judged by the row's own value of it.
void AddVerdicts(std::vector<ComparedScore>& rows, TotalVerdicts& verdicts, const std::optional<StoredRun>& a, const std::optional<StoredRun>& b);

}  // namespace tarvok
