/*
 * Decides whether two totals really differ and writes the answer as German text. AddVerdicts goes
 * over the total rows and asks TotalVerdicts::On, which gathers each side's repeated values and
 * one value per other session from the stored runs; JudgeDifference then weighs these with Welch's
 * test and the session spread. The runs are handed over once, newest first, and shared by every
 * call, as are the conditions read from their records. VerdictRuns picks the runs to hand over. A
 * total that cannot be compared gets empty text.
 */
#include "app/compare/difference_verdict.h"

#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <exception>
#include <numeric>

#include "app/record/measured_tests.h"
#include "app/compare/repeat_spread.h"
#include "app/findings/machine_baseline.h"
#include "app/findings/speed_reference_findings.h"
#include "app/findings/two_speeds.h"

namespace tarvok {
namespace {

constexpr std::size_t kSessionRunsLookedAt = 200;
// Two states use up two means, so three sessions leave SessionLimit at least one degree of
// freedom.
constexpr std::size_t kLeastSessions = 3;

double Mean(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size()); }

// Needs two values or more, since it divides by one less than their count.
double SampleVariance(const std::vector<double>& values)
{
    const double mean = Mean(values);
    double sum = 0;
    for (const double value : values) sum += (value - mean) * (value - mean);
    return sum / static_cast<double>(values.size() - 1);
}

// Welch's t-test, two-sided: the probability of a difference of the means at least this large
// when there is none.
double WelchP(const std::vector<double>& a, const std::vector<double>& b)
{
    const double na = static_cast<double>(a.size()), nb = static_cast<double>(b.size());
    const double va = SampleVariance(a) / na, vb = SampleVariance(b) / nb;
    const double difference = Mean(b) - Mean(a);
    // Without any spread t would be a division by zero, so equal means give 1 and different ones
    // 0.
    if (va + vb == 0) return difference == 0 ? 1.0 : 0.0;
    const double t = difference / std::sqrt(va + vb);
    // The Welch-Satterthwaite degrees of freedom, which need not be whole. For 100, 102 against
    // 110, 112 both va and vb are 1, t is 7.07, the freedom 2 and p about 0.019.
    const double freedom = (va + vb) * (va + vb) / (va * va / (na - 1) + vb * vb / (nb - 1));
    const boost::math::students_t distribution(freedom);
    return std::min(1.0, 2 * boost::math::cdf(boost::math::complement(distribution, std::fabs(t))));
}

// The largest relative difference between two sessions that 95 % of pairs stay within: the
// t quantile of the sessions' relative standard deviation, times √2 for a difference of two. On a
// machine with two speeds each session is measured against the mean of its own state: the spread
// that matters is the one within a state, and the gap between the states is said beside the verdict.
double SessionLimit(const std::vector<double>& sessions, const std::optional<TwoSpeeds>& speeds)
{
    std::vector<double> states[2];
    // Without a split every session falls into the first list and the second stays empty.
    for (const double session : sessions) states[speeds && speeds->Slow(session) ? 1 : 0].push_back(session);
    double squares = 0;
    std::size_t groups = 0;
    for (const std::vector<double>& state : states) {
        if (state.empty()) continue;
        const double mean = Mean(state);
        // Deviations are relative to the state's own mean, so both states can be pooled into one
        // sum.
        for (const double session : state) squares += (session / mean - 1) * (session / mean - 1);
        ++groups;
    }
    // Each state's mean costs one degree of freedom.
    const double freedom = static_cast<double>(sessions.size() - groups);
    const boost::math::students_t distribution(freedom);
    // The upper 2.5 % tail makes the limit two-sided. Sessions of 980, 1000 and 1020 in one state
    // give a deviation of 0.02 and a quantile of 4.30, so the limit is about 0.122: a 10 %
    // difference stays within it, 15 % does not.
    return boost::math::quantile(boost::math::complement(distribution, 0.025)) * std::sqrt(squares / freedom) * std::sqrt(2.0);
}

// "; dieser Rechner rechnet zeitweise langsamer (Sitzungen bei etwa 2686 und 4507), gewertet wird
// die Streuung in jedem Zustand; A lief im schnellen, B im langsamen": a run in the slow state is
// neither called a fault of its own nor hidden.
std::string StatesNote(const TwoSpeeds& speeds, double a, double b)
{
    const auto state = [&](double value) { return std::string(speeds.Slow(value) ? "langsamen" : "schnellen"); };
    const std::string where = speeds.Slow(a) == speeds.Slow(b) ? "A und B liefen im " + state(a) + " Zustand"
                                                               : "A lief im " + state(a) + ", B im " + state(b) + " Zustand";
    return "; dieser Rechner rechnet zeitweise langsamer (Sitzungen bei etwa " + std::to_string(std::lround(speeds.slowMedian)) + " und " +
           std::to_string(std::lround(speeds.fastMedian)) + "), gewertet wird die Streuung in jedem Zustand; " + where;
}

std::string Percent(double fraction, char separator) { return DecimalText(100 * fraction, 1, separator, false) + " %"; }

}  // namespace

Verdict JudgeDifference(const VerdictInput& input, char separator)
{
    Verdict verdict;
    std::string flagged;
    for (const std::string& run : input.flagged) flagged += (flagged.empty() ? "" : ", ") + run;
    const std::string flaggedNote = flagged.empty() ? "" : "; markiert und nicht gewertet: " + flagged;
    // Flagged runs can empty a side; leaving here keeps Median from an empty list and the kind at
    // Unknown.
    if (input.a.empty() || input.b.empty()) {
        verdict.text = std::string(kSpreadUnknown) + " – nur markierte Läufe" + flaggedNote;
        return verdict;
    }
    // The medians set the direction and the relative difference, while Welch's test compares the
    // means.
    const double a = Median(input.a), b = Median(input.b);
    std::optional<bool> welchSure, sessionSure;
    if (input.a.size() >= 2 && input.b.size() >= 2) {
        verdict.welchP = WelchP(input.a, input.b);
        welchSure = *verdict.welchP < 0.05;
    }
    verdict.sessionCount = input.sessions.size();
    const std::optional<TwoSpeeds> speeds = SplitIntoSpeeds(input.sessions);
    const std::string statesNote = speeds && a > 0 ? StatesNote(*speeds, a, b) : "";
    // The relative difference divides by a, so a total of 0 leaves this test unknown rather than
    // passed.
    if (input.sessions.size() >= kLeastSessions && a > 0) {
        verdict.relativeDifference = b / a - 1;
        verdict.sessionLimit = SessionLimit(input.sessions, speeds);
        sessionSure = std::fabs(*verdict.relativeDifference) > *verdict.sessionLimit;
    }
    const std::string welch = verdict.welchP ? "Welch-Test der Wiederholungen (p = " + DecimalText(*verdict.welchP, 3, separator, false) + ")" : "";
    const std::string session = verdict.sessionLimit ? "Streuung zwischen " + std::to_string(verdict.sessionCount) +
                                                            " Sitzungen dieses Rechners (" + Percent(std::fabs(*verdict.relativeDifference), separator) +
                                                            " gegen bis " + Percent(*verdict.sessionLimit, separator) + ")"
                                                      : "";
    if (!welchSure && !sessionSure) {
        verdict.text = std::string(kSpreadUnknown) + " – zu wenige Wiederholungen und gespeicherte Sitzungen" + flaggedNote + statesNote;
        return verdict;
    }
    // A test that could not be made does not object; the case where neither could has already
    // returned.
    const bool sure = welchSure.value_or(true) && sessionSure.value_or(true);
    std::string decided;
    if (sure) {
        decided = welchSure && sessionSure ? "beide: " + welch + " und " + session : welchSure ? welch : session;
        verdict.kind = b > a ? Verdict::Kind::Faster : Verdict::Kind::Slower;
    } else {
        verdict.kind = Verdict::Kind::WithinSpread;
        // Names only the tests that said no. An empty optional compares unequal to false, so a
        // test that was not made is not named as deciding.
        decided = welchSure == false && sessionSure == false ? "beide: " + welch + " und " + session : welchSure == false ? welch : session;
    }
    verdict.text = std::string(verdict.kind == Verdict::Kind::Faster   ? kFasterForSure
                               : verdict.kind == Verdict::Kind::Slower ? kSlowerForSure
                                                                       : kWithinSpread) +
                   " – entschieden von " + decided + flaggedNote + statesNote;
    return verdict;
}

TotalVerdicts::TotalVerdicts(std::vector<StoredRun> machineRuns, char decimalSeparator)
    : runs_(std::move(machineRuns)), decimalSeparator_(decimalSeparator)
{
    // Cutting the end drops the oldest runs, provided the caller passes them newest first.
    if (runs_.size() > kSessionRunsLookedAt) runs_.resize(kSessionRunsLookedAt);
}

bool TotalVerdicts::Flagged(const StoredRun& run, std::size_t group)
{
    // A row that names its flagged tests answers without its record.
    if (run.flagged) return StoredRunFlaggedFor(run, group < kTestNames.size() ? kTestNames[group] : "");
    auto found = conditions_.find(run.id);
    if (found == conditions_.end()) {
        ConditionsByTest conditions;
        // A record that cannot be read leaves empty conditions, and these are kept too, so the
        // parse is not tried again for that id.
        try {
            conditions = ResultsFromJson(run.recordJson).conditions;
        } catch (const std::exception&) {
        }
        found = conditions_.emplace(run.id, std::move(conditions)).first;
    }
    // The findings of the total's own test; for the overall rating, of every test the run measured.
    return FlaggedForTest(found->second, MeasuredTests(run), group < kTestNames.size() ? kTestNames[group] : "");
}

bool OfSameMeasurement(const StoredRun& run, const StoredRun& own)
{
    if (run.id == own.id) return true;
    // An empty group must not match, or single runs without a group would count as repeats of one
    // another.
    return !own.repeatGroup.empty() && run.repeatGroup == own.repeatGroup && CountsAsRunOf(run, own.machineHash, own.imported);
}

std::string TotalVerdicts::On(const StoredRun& a, const std::optional<StoredRun>& b, std::optional<double> bValue, std::size_t group)
{
    return On(a, std::nullopt, b, bValue, group);
}

std::string TotalVerdicts::On(const std::optional<StoredRun>& a, std::optional<double> aValue, const std::optional<StoredRun>& b,
                              std::optional<double> bValue, std::size_t group)
{
    const auto value = [group](const StoredRun& run) -> std::optional<double> {
        const std::uint32_t totals[] = {run.cpuScore, run.gpuScore, run.ramScore, run.diskScore};
        // A stored score of 0 counts as not measured, so it yields no value and no verdict.
        if (group < kTestNames.size()) return totals[group] != 0 ? std::optional<double>(totals[group]) : std::nullopt;
        return run.overallScore ? std::optional<double>(*run.overallScore) : std::nullopt;
    };
    const auto revisions = [group](const StoredRun& run) {
        std::vector<int> of;
        const std::map<std::string, int> named = RevisionsFromText(run.revisions);
        for (std::size_t test = 0; test < kTestNames.size(); ++test) {
            // A single test's total depends on that test's procedure alone; the overall rating
            // needs the procedures of all tests to agree.
            if (group == kTestNames.size() || test == group) of.push_back(RevisionOf(named, kTestNames[test]));
        }
        return of;
    };
    if (!a && !b) return {};
    // A stored side's own total replaces the value passed in, which matters only for a side that
    // is not stored.
    if (a) aValue = value(*a);
    if (b) bValue = value(*b);
    if (!aValue || !bValue || (a && b && revisions(*b) != revisions(*a))) return {};
    // The stored run whose machine and procedure the other runs are measured against.
    const StoredRun& own = a ? *a : *b;

    VerdictInput input;
    // A stored side: its run and the rest of its repeated measurement; any other side its value.
    const auto side = [&](const std::optional<StoredRun>& of, double shown, std::vector<double>& values) {
        if (!of) {
            values.push_back(shown);
            return;
        }
        for (const StoredRun& run : runs_) {
            // The side's own run is picked up here too, by its id, along with its repeats; it is
            // not added separately.
            if (!OfSameMeasurement(run, *of) || !value(run) || revisions(run) != revisions(own)) continue;
            if (Flagged(run, group)) {
                input.flagged.push_back("Lauf " + std::to_string(run.id));
            } else {
                values.push_back(*value(run));
            }
        }
    };
    side(a, *aValue, input.a);
    side(b, *bValue, input.b);
    // Both compared measurements stay out of the sessions, or the difference in question would
    // widen the spread it is judged by.
    const auto compared = [&](const StoredRun& run) { return (a && OfSameMeasurement(run, *a)) || (b && OfSameMeasurement(run, *b)); };
    // One value per session of the machine both stored sides stand for: a repeated measurement by
    // its median, any other run by its own. Two runs of which one was taken in have no such machine.
    std::map<std::string, std::vector<double>> sessions;
    const bool oneMachine = !a || !b || CountsAsRunOf(*b, a->machineHash, a->imported);
    for (const StoredRun& run : runs_) {
        if (!oneMachine || !CountsAsRunOf(run, own.machineHash, own.imported)) continue;
        // Flagged stands last because it may have to parse the run's record.
        if (compared(run) || !value(run) || revisions(run) != revisions(own) || Flagged(run, group)) continue;
        // An ungrouped run gets a key of its own, such as lauf-12, and is its own session; repeats
        // share their group's key, so 990, 1000 and 1030 later count as one session of 1000.
        sessions[run.repeatGroup.empty() ? "lauf-" + std::to_string(run.id) : run.repeatGroup].push_back(*value(run));
    }
    for (const auto& [session, values] : sessions) input.sessions.push_back(Median(values));
    return JudgeDifference(input, decimalSeparator_).text;
}

std::vector<StoredRun> VerdictRuns(const std::vector<StoredRun>& all, const StoredRun& a, const StoredRun& b)
{
    std::vector<StoredRun> runs;
    const bool oneMachine = CountsAsRunOf(b, a.machineHash, a.imported);
    for (const StoredRun& run : all) {
        // Filtering keeps the order of the runs given, on which TotalVerdicts relies when it cuts
        // the list.
        if (oneMachine ? CountsAsRunOf(run, a.machineHash, a.imported) : OfSameMeasurement(run, a) || OfSameMeasurement(run, b)) {
            runs.push_back(run);
        }
    }
    return runs;
}

void AddVerdicts(std::vector<ComparedScore>& rows, TotalVerdicts& verdicts, const std::vector<std::optional<StoredRun>>& aByGroup,
                 const std::optional<StoredRun>& b)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ComparedScore& row = rows[i];
        const std::size_t group = ScoreGroupOf(i);
        // The group comes from the row's position, so the score rows must still stand in their
        // usual order. The size check has to precede the lookup in aByGroup.
        if (!row.groupTotal || !row.a || !row.b || !row.note.empty() || group >= aByGroup.size() || !aByGroup[group]) continue;
        row.note = verdicts.On(*aByGroup[group], b, static_cast<double>(*row.b), group);
    }
}

void AddVerdicts(std::vector<ComparedScore>& rows, TotalVerdicts& verdicts, const std::optional<StoredRun>& a, const std::optional<StoredRun>& b)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ComparedScore& row = rows[i];
        if (!row.groupTotal || !row.a || !row.b || !row.note.empty()) continue;
        // Both row values are passed along, yet On uses each only where that side has no stored
        // run.
        row.note = verdicts.On(a, static_cast<double>(*row.a), b, static_cast<double>(*row.b), ScoreGroupOf(i));
    }
}

}  // namespace tarvok
