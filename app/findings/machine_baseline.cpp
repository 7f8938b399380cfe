#include "app/findings/machine_baseline.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/record/results_json.h"
#include "app/findings/speed_reference_findings.h"

namespace tarvok {
namespace {

constexpr std::size_t kMostBaselineRuns = 20;

// The faster of each workload's two readings; nothing unless every workload has both.
std::optional<std::vector<double>> FasterOfEachPair(const std::vector<double>& readings, std::size_t workloads)
{
    if (workloads == 0 || readings.size() != 2 * workloads) return std::nullopt;
    std::vector<double> faster;
    for (std::size_t w = 0; w < workloads; ++w) faster.push_back(std::min(readings[2 * w], readings[2 * w + 1]));
    if (*std::min_element(faster.begin(), faster.end()) <= 0) return std::nullopt;
    return faster;
}

// The median of the earlier readings; of an even count the slower of the two middle ones. A
// machine that switches between a fast and a slow state reads in two groups, and the mean of the
// middle two would be a time no run took: with half the earlier runs slow, a slow run would be
// named as slower than usual against it.
double UpperMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Percent(double share) { return std::to_string(std::lround(share * 100)) + " %"; }

// Whether the run lists the test among those it ran ("cpu,ram").
bool MeasuredTest(const StoredRun& run, std::string_view test)
{
    std::string_view tests = run.tests;
    while (!tests.empty()) {
        const std::size_t comma = tests.find(',');
        if (tests.substr(0, comma) == test) return true;
        tests = comma == std::string_view::npos ? std::string_view() : tests.substr(comma + 1);
    }
    return false;
}

}  // namespace

bool CountsAsRunOf(const StoredRun& run, const std::string& machineHash, bool imported)
{
    return run.imported == imported && run.machineHash == machineHash;
}

bool CountsForBaseline(std::string_view test, const StoredRun& earlier, const std::string& machineHash,
                       const std::string& programVersion)
{
    return CountsAsRunOf(earlier, machineHash) && earlier.programVersion == programVersion && MeasuredTest(earlier, test);
}

namespace {

// Whether a workload of the test waited for other programs or was held by a quota: the run shows
// what they took, not this machine's usual speed, and a baseline that learnt it would call the
// disturbance a second speed of the machine.
bool DisturbedFromOutside(const ConditionsByTest& conditions, std::string_view test)
{
    const auto found = conditions.find(std::string(test));
    if (found == conditions.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(), [](const Finding& finding) {
        return finding.severity == Severity::Warning && (finding.kind == kProcessorWaitKind || finding.kind == kQuotaThrottledKind);
    });
}

}  // namespace

namespace {

// The runs that count for a test's baseline with their ids, newest first (BaselineRuns).
std::vector<std::pair<std::int64_t, BenchResults>> BaselineRecords(std::string_view test, const std::vector<StoredRun>& runs,
                                                                   const std::string& machineHash, const std::string& programVersion)
{
    std::vector<std::pair<std::int64_t, BenchResults>> kept;
    for (const StoredRun& run : runs) {
        if (kept.size() == kMostBaselineRuns) break;
        if (!CountsForBaseline(test, run, machineHash, programVersion)) continue;
        try {
            SavedRecord record = ResultsFromJson(run.recordJson);
            if (DisturbedFromOutside(record.conditions, test)) continue;
            kept.emplace_back(run.id, std::move(record.results));
        } catch (const RecordFormatError&) {
        }
    }
    return kept;
}

}  // namespace

std::vector<BenchResults> BaselineRuns(std::string_view test, const std::vector<StoredRun>& runs, const std::string& machineHash,
                                       const std::string& programVersion)
{
    std::vector<BenchResults> kept;
    for (auto& [id, results] : BaselineRecords(test, runs, machineHash, programVersion)) kept.push_back(std::move(results));
    return kept;
}

namespace {

// The earlier runs a baseline rests on, with the faster of each workload's kind readings: those of
// the same kind-reference revision with readings of every workload. A record stored again with a
// later test carries the same readings: they count once, and never for the run itself.
struct CountedRun {
    const BenchResults* results;
    std::vector<double> kindUs;
};

std::vector<CountedRun> CountedRuns(const ReferencedTest& known, const MeasurementSeries& series, const std::vector<BenchResults>& earlier)
{
    std::vector<CountedRun> counted;
    const std::size_t workloads = known.workloads.size();
    for (const BenchResults& run : earlier) {
        const std::vector<double>& readings = run.Series.*known.kindReadings;
        if (readings == series.*known.kindReadings || run.Series.KindReferenceRevision != series.KindReferenceRevision) continue;
        bool seen = false;
        for (const BenchResults* other = earlier.data(); other != &run; ++other) seen = seen || other->Series.*known.kindReadings == readings;
        if (seen) continue;
        if (auto faster = FasterOfEachPair(readings, workloads)) counted.push_back({&run, std::move(*faster)});
    }
    return counted;
}

// Where one workload's sub-score now stands among the earlier runs': the runs of its state (all of
// them on a machine with one speed) and the median of their sub-scores.
struct WorkloadState {
    std::vector<const CountedRun*> runs;  // the earlier runs it is measured against
    double score = 0;                     // their median sub-score; 0 when a sub-score is not known
    bool twoStates = false;
    bool slowState = false;
    std::size_t slowRuns = 0;
    double slowScore = 0;
    double fastScore = 0;
};

WorkloadState StateOf(std::uint32_t BenchResults::*subScore, std::uint32_t now, const std::vector<CountedRun>& counted)
{
    WorkloadState state;
    std::vector<std::pair<double, const CountedRun*>> scored;
    for (const CountedRun& run : counted) {
        if (run.results->*subScore > 0) scored.emplace_back(run.results->*subScore, &run);
    }
    // Every earlier run and the run itself must have the sub-score, or the kind reference decides alone.
    if (now == 0 || scored.size() != counted.size() || scored.empty()) {
        for (const CountedRun& run : counted) state.runs.push_back(&run);
        return state;
    }
    std::vector<double> values;
    for (const auto& [score, run] : scored) values.push_back(score);
    std::vector<std::pair<double, const CountedRun*>> group = scored;
    if (const std::optional<TwoSpeeds> speeds = SplitIntoSpeeds(values)) {
        state.twoStates = true;
        state.slowRuns = speeds->slowCount;
        state.slowScore = speeds->slowMedian;
        state.fastScore = speeds->fastMedian;
        state.slowState = speeds->Slow(now);
        std::erase_if(group, [&](const auto& run) { return speeds->Slow(run.first) != state.slowState; });
    }
    std::vector<double> scores;
    for (const auto& [score, run] : group) {
        state.runs.push_back(run);
        scores.push_back(score);
    }
    state.score = MiddleValue(scores);
    return state;
}

std::string Points(double score) { return std::to_string(std::lround(score)); }

}  // namespace

std::vector<bool> ScoresAsUsual(std::string_view test, const BenchResults& now, const std::vector<BenchResults>& earlier)
{
    const ReferencedTest* known = ReferencedTestNamed(test);
    if (known == nullptr) return {};
    const std::vector<CountedRun> counted = CountedRuns(*known, now.Series, earlier);
    if (counted.size() < kBaselineRuns) return {};
    std::vector<bool> asUsual;
    for (std::size_t w = 0; w < known->workloads.size(); ++w) {
        const std::uint32_t score = now.*known->subScores[w];
        const WorkloadState state = StateOf(known->subScores[w], score, counted);
        asUsual.push_back(state.score > 0 && std::abs(score / state.score - 1) <= kUsualScoreTolerance);
    }
    return asUsual;
}

std::vector<Finding> BaselineFindings(std::string_view test, const BenchResults& now, const std::vector<BenchResults>& earlier)
{
    std::vector<Finding> findings;
    const ReferencedTest* known = ReferencedTestNamed(test);
    if (known == nullptr) return findings;
    const std::size_t workloads = known->workloads.size();
    const auto kindNow = FasterOfEachPair(now.Series.*known->kindReadings, workloads);
    if (!kindNow) return findings;

    const std::vector<CountedRun> counted = CountedRuns(*known, now.Series, earlier);
    if (counted.size() < kBaselineRuns) {
        findings.push_back({kBaselineLearningKind, Severity::Hint,
                            "Die Vergleichswerte dieses Rechners werden noch gelernt: Ob die " + std::string(known->points) +
                                " langsamer sind als sonst auf diesem Rechner, sagen die Referenzen gleicher Art erst nach " +
                                std::to_string(kBaselineRuns) + " früheren Läufen dieser Version (bisher " +
                                std::to_string(counted.size()) + ")."});
        return findings;
    }
    for (std::size_t w = 0; w < workloads; ++w) {
        const std::uint32_t score = now.*known->subScores[w];
        const WorkloadState state = StateOf(known->subScores[w], score, counted);
        if (state.twoStates) {
            findings.push_back({kTwoStatesKind, Severity::Hint,
                                "Dieser Rechner rechnet zeitweise langsamer: " + known->workloads[w] + " lag in " +
                                    std::to_string(state.slowRuns) + " seiner " + std::to_string(counted.size()) +
                                    " früheren Läufe bei etwa " + Points(state.slowScore) + " Punkten, in den anderen bei etwa " +
                                    Points(state.fastScore) + ". Dieser Lauf (" + std::to_string(score) + ") gehört zu den " +
                                    (state.slowState ? "langsamen" : "schnellen") + " und wird mit ihnen verglichen."});
        }
        std::vector<double> earlierReadings;
        for (const CountedRun* run : state.runs) earlierReadings.push_back(run->kindUs[w]);
        const double slower = (*kindNow)[w] / UpperMedian(earlierReadings) - 1;
        if (slower <= kBaselineTolerance) continue;
        // The finding says the workload ran slower than usual: so must its sub-score.
        if (state.score > 0 && score >= (1 - kSlowerScoreTolerance) * state.score) continue;
        findings.push_back({kBaselineSlowerKind, Severity::Warning,
                            known->workloads[w] + " lief langsamer als sonst auf diesem Rechner: Die Referenz gleicher Art (" +
                                ReferenceKindName(known->kinds[w]) + ") brauchte " + Percent(slower) +
                                " länger als im Mittel seiner " + std::to_string(state.runs.size()) + " früheren Läufe. Die " +
                                known->points + " sind unsicher."});
    }
    return findings;
}

std::string MachineSpeeds::SlowWorkloadsOf(std::int64_t id) const
{
    const auto slow = slowWorkloads.find(id);
    if (slow == slowWorkloads.end()) return "";
    std::string workloads;
    for (const std::string& workload : slow->second) workloads += (workloads.empty() ? "" : ", ") + workload;
    return workloads;
}

MachineSpeeds MachineSpeedsOf(const std::vector<StoredRun>& runs, const std::string& machineHash, const std::string& programVersion)
{
    MachineSpeeds speeds;
    for (const char* test : {"cpu", "gpu", "ram"}) {
        const ReferencedTest* known = ReferencedTestNamed(test);
        const auto records = BaselineRecords(test, runs, machineHash, programVersion);
        if (known == nullptr || records.empty()) continue;
        std::vector<BenchResults> earlier;
        for (const auto& [id, results] : records) earlier.push_back(results);
        // The runs a baseline would rest on now: those of the newest run's kind-reference revision.
        MeasurementSeries newest;
        newest.KindReferenceRevision = earlier.front().Series.KindReferenceRevision;
        const std::vector<CountedRun> counted = CountedRuns(*known, newest, earlier);
        if (counted.size() < kBaselineRuns) continue;
        for (std::size_t w = 0; w < known->workloads.size(); ++w) {
            std::vector<double> scores;
            for (const CountedRun& run : counted) scores.push_back(run.results->*known->subScores[w]);
            const std::optional<TwoSpeeds> split = SplitIntoSpeeds(scores);
            if (!split) continue;
            speeds.lines.push_back("Dieser Rechner rechnet zeitweise langsamer: " + known->workloads[w] + " lag in " +
                                   std::to_string(split->slowCount) + " seiner letzten " + std::to_string(split->count) +
                                   " Läufe bei etwa " + Points(split->slowMedian) + " Punkten, in den anderen bei etwa " +
                                   Points(split->fastMedian) + ".");
            for (const auto& [id, results] : records) {
                const std::uint32_t score = results.*known->subScores[w];
                if (results.Series.KindReferenceRevision == newest.KindReferenceRevision && score > 0 && split->Slow(score)) {
                    speeds.slowWorkloads[id].push_back(known->workloads[w]);
                }
            }
        }
    }
    return speeds;
}

std::vector<Finding> FindingsAfterTest(std::string_view test, const BenchResults& now, const std::vector<BenchResults>* earlier)
{
    if (earlier == nullptr) return SpeedReferenceFindings(test, now.Series);
    std::vector<Finding> findings = SpeedReferenceFindings(test, now.Series, ScoresAsUsual(test, now, *earlier));
    for (Finding& finding : BaselineFindings(test, now, *earlier)) findings.push_back(std::move(finding));
    return findings;
}

}  // namespace tarvok
