/*
 * Checks a thread-scaling result by recomputing what can be derived from its rates and comparing
 * that with the stored figures. CheckCoreScaling runs three stages whose order matters:
 * CheckMachine establishes the thread steps, CheckCurves uses them to check each curve, and
 * CheckTotals then rebuilds the points from the first step of the curves. The later stages take
 * first elements and divide by thread counts without testing again. The first mismatch ends the
 * check with a RecordFormatError from Refuse.
 */
#include "app/record/cores_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "app/record/record_values.h"
#include "app/record/results_json.h"
#include "common/record_limits.h"
#include "cpu/cores_figures.h"
#include "cpu/cores_workloads.h"

namespace tarvok {
namespace {

[[noreturn]] void Refuse(const std::string& field, const std::string& what)
{
    throw RecordFormatError("Feld \"Cores." + field + "\": " + what);
}

std::string Number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The record holds its figures as JSON numbers, which give back the same double; a little room
// all the same for a writer that rounds the last digit.
bool Follows(double stored, double computed)
{
    // The room is absolute up to a computed value of 1 and relative above it: 1e-9 for 0.5, but
    // 1e-6 for 1000. A NaN on either side compares false and so counts as not following.
    return std::abs(stored - computed) <= 1e-9 * std::max(1.0, std::abs(computed));
}

void CheckCount(int value, int least, int most, const std::string& field)
{
    if (value < least || value > most) Refuse(field, std::to_string(value) + " ist keine Anzahl von " + std::to_string(least) + " bis " + std::to_string(most));
}

void CheckRange(double value, double least, double most, const std::string& field)
{
    // The test is written as a negated "inside" so that NaN, which fails both comparisons, is
    // refused too.
    if (!(value >= least && value <= most)) Refuse(field, Number(value) + " misst kein Lauf (möglich sind " + Number(least) + " bis " + Number(most) + ")");
}

void CheckMachine(const CoreScaling& scaling)
{
    // The number of processors comes first because the counts below, the thread steps included,
    // use it as their upper bound.
    CheckCount(scaling.processors, 1, kMostProcessors, "Processors");
    CheckCount(scaling.cores, 1, scaling.processors, "Cores");
    CheckCount(scaling.secondThreadsFrom, 0, scaling.processors, "SecondThreadsFrom");
    CheckCount(scaling.slowerCoresFrom, 0, scaling.processors, "SlowerCoresFrom");
    const std::vector<int>& counts = scaling.threadCounts;
    if (counts.empty() || counts.size() > kMostCoreSteps) {
        Refuse("ThreadCounts", "1 bis " + std::to_string(kMostCoreSteps) + " Stufen erwartet, nicht " + std::to_string(counts.size()));
    }
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const std::string at = "ThreadCounts[" + std::to_string(i) + "]";
        CheckCount(counts[i], 1, scaling.processors, at);
        // Strictly rising steps also rule out duplicates and make counts.back() the largest one,
        // which the quota check below relies on.
        if (i > 0 && counts[i] <= counts[i - 1]) Refuse(at, "die Thread-Stufen steigen nicht an");
    }
    // Zero stands for no quota and skips the block; a negative value enters it and fails the
    // range.
    if (scaling.quotaProcessors != 0) {
        CheckRange(scaling.quotaProcessors, 0.001, kMostProcessors, "QuotaProcessors");
        // The steps go up to the processors the quota allows, rounded up.
        if (counts.back() > static_cast<int>(std::ceil(scaling.quotaProcessors - 1e-6))) {
            // A quota of 2.5 processors allows steps up to 3 threads. Taking off 1e-6 before
            // rounding up keeps a quota stored as 4.0000001 at 4 instead of 5.
            Refuse("ThreadCounts", "Stufen über die " + Number(scaling.quotaProcessors) + " Prozessoren des Kontingents hinaus");
        }
    }
}

const ScalingFormula* FormulaOf(const std::string& workload)
{
    const std::vector<ScalingFormula>& formulas = ScalingFormulas();
    const auto found = std::ranges::find_if(formulas, [&](const ScalingFormula& formula) { return workload == formula.name; });
    return found == formulas.end() ? nullptr : &*found;
}

// Checks one step against the rate of its curve's first step. With a first rate of 100, a rate of
// 360 at 4 threads has to carry a speed-up of 3.6 and an efficiency of 0.9.
void CheckStep(const CoreStepFigures& step, double single, int threads, const std::string& at)
{
    if (step.threads != threads) Refuse(at + ".Threads", std::to_string(step.threads) + " statt der Stufe " + std::to_string(threads));
    CheckRange(step.unitsPerSecond, 0, kMostUnitsPerSecond, at + ".UnitsPerSecond");
    // A first rate of 0 would divide by zero; the speed-up expected is then 0.
    const double speedUp = single > 0 ? step.unitsPerSecond / single : 0;
    if (!Follows(step.speedUp, speedUp)) {
        Refuse(at + ".SpeedUp", Number(step.speedUp) + " folgt nicht aus den Raten (nach den Formeln des Programms " + Number(speedUp) + ")");
    }
    CheckRange(step.speedUp, 0, kMostSpeedUpPerThread * threads, at + ".SpeedUp");
    // The divisor is at least 1, since CheckMachine has bounded the thread counts from below.
    if (!Follows(step.efficiency, step.speedUp / threads)) {
        Refuse(at + ".Efficiency", Number(step.efficiency) + " folgt nicht aus Speed-up und Threads (" + Number(step.speedUp / threads) + ")");
    }
    // Exactly -1 marks a share that was not read, as CoresFromJson sets it for an absent key;
    // other negative values are refused.
    if (step.waitShare != -1) CheckRange(step.waitShare, 0, 1, at + ".WaitShare");
    if (step.throttledShare != -1) CheckRange(step.throttledShare, 0, 1, at + ".ThrottledShare");
    CheckRange(step.referenceBeforeUs, 0, kMostReferenceUs, at + ".ReferenceBeforeUs");
    CheckRange(step.referenceAfterUs, 0, kMostReferenceUs, at + ".ReferenceAfterUs");
    if (step.disturbed != (step.waitShare >= kDisturbedWaitShare)) {
        Refuse(at + ".Disturbed", "folgt nicht aus WaitShare (gestört ab " + Number(kDisturbedWaitShare * 100) + " % Wartezeit)");
    }
}

void CheckCurves(const CoreScaling& scaling)
{
    if (scaling.curves.size() > kMostCoreCurves) Refuse("Curves", "mehr als " + std::to_string(kMostCoreCurves) + " Kurven");
    for (std::size_t c = 0; c < scaling.curves.size(); ++c) {
        const CoreCurve& curve = scaling.curves[c];
        const std::string at = "Curves[" + std::to_string(c) + "]";
        // Length and characters are tested before the lookup, because the message for an unknown
        // workload quotes the name.
        if (curve.workload.size() > kMostCoreWorkloadBytes || HasHiddenCharacters(curve.workload)) {
            Refuse(at + ".Workload", "kein Name eines Teiltests (zu lang, Steuerzeichen oder unsichtbare Formatzeichen)");
        }
        const ScalingFormula* formula = FormulaOf(curve.workload);
        if (formula == nullptr) Refuse(at + ".Workload", "\"" + curve.workload + "\" ist kein Teiltest des Mehrkern-Tests");
        if (curve.model == CoreModel::Shared && !formula->shared) Refuse(at + ".Model", curve.workload + " hat keine geteilte Form");
        // Equal lengths make the index into threadCounts below valid. As CheckMachine has refused
        // an empty list of counts, they also guarantee the first step read next.
        if (curve.steps.size() != scaling.threadCounts.size()) Refuse(at + ".Steps", "eine Stufe je Eintrag in ThreadCounts erwartet");
        const double single = curve.steps.front().unitsPerSecond;
        for (std::size_t s = 0; s < curve.steps.size(); ++s) {
            CheckStep(curve.steps[s], single, scaling.threadCounts[s], at + ".Steps[" + std::to_string(s) + "]");
        }
    }
}

// The totals from the copies curves, one per workload in the test's order, as the test makes them.
void CheckTotals(const CoreScaling& scaling)
{
    const std::vector<ScalingFormula>& formulas = ScalingFormulas();
    std::vector<std::uint32_t> singleScores;
    std::vector<std::uint32_t> weights;
    for (const CoreCurve& curve : scaling.curves) {
        if (curve.model != CoreModel::Copies) continue;
        // The index counts the copies curves seen so far, so shared curves may stand between them
        // without shifting the expected order.
        const std::size_t index = singleScores.size();
        // The bound is tested first, so a surplus copies curve is refused before formulas[index]
        // is read.
        if (index >= formulas.size() || curve.workload != formulas[index].name) {
            Refuse("Curves", "die Kurven der Kopien folgen nicht den Teiltests des Prozessor-Tests in ihrer Reihenfolge");
        }
        singleScores.push_back(formulas[index].score(curve.steps.front().unitsPerSecond));
        weights.push_back(formulas[index].weight);
    }
    // The loop catches wrong or surplus curves; this catches missing ones, including an empty list
    // of curves.
    if (singleScores.size() != formulas.size()) Refuse("Curves", "eine Kurve der Kopien je Teiltest des Prozessor-Tests erwartet");
    // The recomputed totals go into a copy, which leaves the stored ones in scaling for the
    // comparisons below.
    CoreScaling computed = scaling;
    ComputeCorePoints(computed, singleScores, weights);
    const auto total = [](const char* field, std::uint32_t stored, std::uint32_t expected) {
        if (stored != expected) {
            Refuse(field, std::to_string(stored) + " folgt nicht aus den Kurven und den Einzel-Thread-Werten (nach den Formeln des Programms " +
                              std::to_string(expected) + ")");
        }
    };
    for (const auto& [field, points] : {std::pair{"SingleThreadPoints", scaling.singleThreadPoints}, {"MultiCorePoints", scaling.multiCorePoints}}) {
        if (points > kMostScore) {
            Refuse(field, std::to_string(points) + " Punkte sind mehr, als ein Lauf erreichen kann (höchstens " + std::to_string(kMostScore) + ")");
        }
    }
    total("SingleThreadPoints", scaling.singleThreadPoints, computed.singleThreadPoints);
    total("MultiCorePoints", scaling.multiCorePoints, computed.multiCorePoints);
    // The ratio is a floating-point figure and gets the small room of Follows, while the points
    // and the lists of steps have to match exactly.
    if (!Follows(scaling.multiToSingle, computed.multiToSingle)) {
        Refuse("MultiToSingle", Number(scaling.multiToSingle) + " folgt nicht aus den Punkten (" + Number(computed.multiToSingle) + ")");
    }
    if (scaling.disturbedSteps != computed.disturbedSteps) Refuse("DisturbedSteps", "folgt nicht aus den gestörten Stufen der Kurven");
    if (scaling.throttledSteps != computed.throttledSteps) Refuse("ThrottledSteps", "folgt nicht aus den vom Kontingent gebremsten Stufen der Kurven");
}

}  // namespace

void CheckCoreScaling(const CoreScaling& scaling)
{
    if (!scaling.measured) return;
    CheckMachine(scaling);
    CheckCurves(scaling);
    CheckTotals(scaling);
}

}  // namespace tarvok
