#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/findings/two_speeds.h"
#include "common/bench_results.h"
#include "common/measurement_series.h"
#include "conditions/finding.h"
#include "store/stored_run.h"

namespace tarvok {

// This machine's own baseline: the references of each workload's kind, as its earlier runs read
// them, so that a slow state of the machine that lasts a whole test is seen too (a comparison of
// the readings before and after a workload cannot see it).

// A kind reference more than this share slower than the machine's baseline marks its workload.
inline constexpr double kBaselineTolerance = 0.15;
// Fewer earlier runs than this, and the baseline is still being learnt.
inline constexpr std::size_t kBaselineRuns = 3;

inline constexpr const char* kBaselineLearningKind = "machine-baseline-learning";

// The one rule for which stored runs stand for a machine wherever its runs are gathered for a
// spread, a baseline or a repeated measurement: those that name the machine and came the same way
// as the runs they are counted with, measured here (imported false) or taken in by --import. A
// record from outside may name any machine, this one too, so a run taken in never counts among
// the runs measured here, nor one measured here among those taken in.
bool CountsAsRunOf(const StoredRun& run, const std::string& machineHash, bool imported = false);

// Whether an earlier stored run counts for the baseline of a test ("cpu", "ram", "gpu"): one of
// this machine's runs measured here (CountsAsRunOf) of the same program version. The one place
// that says what "the same revision" is.
bool CountsForBaseline(std::string_view test, const StoredRun& earlier, const std::string& machineHash,
                       const std::string& programVersion);

// The records of the earlier runs that count for a test's baseline, newest first, at most the
// newest 20; records that cannot be read are left out, and so are runs in which a workload of the
// test waited for other programs or was held by a control group's quota.
std::vector<BenchResults> BaselineRuns(std::string_view test, const std::vector<StoredRun>& runs, const std::string& machineHash,
                                       const std::string& programVersion);

// A sub-score more than this share below the machine's baseline is slower than usual; one within
// kUsualScoreTolerance of it is as usual.
inline constexpr double kSlowerScoreTolerance = 0.15;
inline constexpr double kUsualScoreTolerance = 0.10;
// A machine with two speeds (SplitIntoSpeeds) in its earlier sub-scores of a workload.
inline constexpr const char* kTwoStatesKind = "machine-two-states";

// Per workload of the test, whether its sub-score now lies within 10 % of the median of this
// machine's earlier runs (of the state it belongs to on a machine with two speeds); empty with fewer
// than three earlier runs of the same kind-reference revision.
std::vector<bool> ScoresAsUsual(std::string_view test, const BenchResults& now, const std::vector<BenchResults>& earlier);

// For each workload of the test whose kind reference (the faster of its readings before and
// after) is more than 15 % slower than the median of the earlier runs' (of an even count the
// slower middle one) and whose sub-score lies more than 15 % below theirs, a warning naming it
// ("ZIP lief langsamer als sonst auf diesem Rechner"); a sub-score not known on either side leaves
// the kind reference to decide alone. On a machine with two speeds a note per workload that says so
// ("Dieser Rechner rechnet zeitweise langsamer: …"), and the run is measured against the earlier
// runs of its own state: a run in the slow state is neither called slower than usual nor is its
// state left unsaid. With fewer than three earlier runs that read the kind references of the same
// revision a hint that the baseline is still being learnt. Nothing without kind readings.
std::vector<Finding> BaselineFindings(std::string_view test, const BenchResults& now, const std::vector<BenchResults>& earlier);

// This machine's two speeds as its stored runs show them: for each workload of the processor,
// graphics and RAM tests whose sub-scores in the runs its baseline rests on (BaselineRuns, of the
// newest run's kind-reference revision, at least three) fall into two speeds, a line that says so
// ("Dieser Rechner rechnet zeitweise langsamer: Quicksort lag in 7 seiner letzten 12 Läufe bei etwa
// 2686 Punkten, in den anderen bei etwa 4507."), and by run id the workloads each of those runs
// ran in the slow state. Nothing for a machine with one speed.
struct MachineSpeeds {
    std::vector<std::string> lines;
    std::map<std::int64_t, std::vector<std::string>> slowWorkloads;

    // The workloads the run ran in the slow state ("Quicksort, ZIP"); empty for none.
    std::string SlowWorkloadsOf(std::int64_t id) const;
};
MachineSpeeds MachineSpeedsOf(const std::vector<StoredRun>& runs, const std::string& machineHash, const std::string& programVersion);

// What the readings beside a test's workloads say once it has ended: the speed reference's findings
// and, given this machine's earlier runs (nullptr: no store to learn from), its baseline's.
std::vector<Finding> FindingsAfterTest(std::string_view test, const BenchResults& now, const std::vector<BenchResults>* earlier);

}  // namespace tarvok
