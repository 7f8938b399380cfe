/*
 * Turns measured rates into the figures shown for the thread-scaling test. ComputeSpeedUps works
 * on one curve and must have run on every copies curve before ComputeCorePoints, which reads the
 * speed-up of each curve's last step. ComputeCorePoints then weighs the scores and sorts the
 * thread counts by the cause of their waiting.
 */
#include "cpu/cores_figures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarvok {

void ComputeSpeedUps(CoreCurve& curve)
{
    if (curve.steps.empty()) return;
    const double single = curve.steps.front().unitsPerSecond;
    for (CoreStepFigures& step : curve.steps) {
        // With 100 units per second on one thread and 360 on four, the speed-up is 3.6 and the
        // efficiency 0.9. A first rate of zero gives zeros instead of a division by zero.
        step.speedUp = single > 0 ? step.unitsPerSecond / single : 0;
        step.efficiency = step.threads > 0 ? step.speedUp / step.threads : 0;
    }
}

void ComputeCorePoints(CoreScaling& scaling, const std::vector<std::uint32_t>& singleScores, const std::vector<std::uint32_t>& weights)
{
    std::vector<const CoreCurve*> copies;
    for (const CoreCurve& curve : scaling.curves) {
        if (curve.model == CoreModel::Copies) copies.push_back(&curve);
    }
    // Curves, scores and weights are matched by position alone, so a difference in number would
    // pair the wrong ones.
    if (copies.size() != weights.size() || singleScores.size() != weights.size()) throw std::invalid_argument("one copies curve, score and weight per workload");
    std::uint64_t single = 0;
    std::uint64_t multi = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double speedUp = copies[i]->steps.empty() ? 0 : copies[i]->steps.back().speedUp;
        single += static_cast<std::uint64_t>(weights[i]) * singleScores[i];
        // A score of 5000 with speed-up 3.6 and weight 40 adds 40 * 18000 = 720000 here and 200000
        // to single. The division by 100 comes after the sum and drops the fraction.
        multi += static_cast<std::uint64_t>(weights[i]) * static_cast<std::uint64_t>(std::llround(singleScores[i] * speedUp));
    }
    scaling.singleThreadPoints = static_cast<std::uint32_t>(single / 100);
    scaling.multiCorePoints = static_cast<std::uint32_t>(multi / 100);
    scaling.multiToSingle = scaling.singleThreadPoints > 0 ? static_cast<double>(scaling.multiCorePoints) / scaling.singleThreadPoints : 0;

    scaling.disturbedSteps.clear();
    scaling.throttledSteps.clear();
    const auto anyStep = [&scaling](int threads, auto&& holds) {
        return std::ranges::any_of(scaling.curves, [&](const CoreCurve& curve) {
            return std::ranges::any_of(curve.steps, [&](const CoreStepFigures& step) { return step.threads == threads && holds(step); });
        });
    };
    for (const int threads : scaling.threadCounts) {
        const auto held = [](const CoreStepFigures& step) { return step.throttledShare >= kDisturbedWaitShare; };
        const auto byOthers = [](const CoreStepFigures& step) {
            // A wait share of 0.25 with 0.18 throttled leaves 0.07, below the limit, so only the
            // quota is named. With 0.35 and 0.15 the thread count enters both lists.
            return step.disturbed && step.waitShare - std::max(0.0, step.throttledShare) >= kDisturbedWaitShare;
        };
        if (anyStep(threads, byOthers)) scaling.disturbedSteps.push_back(threads);
        if (anyStep(threads, held)) scaling.throttledSteps.push_back(threads);
    }
}

}  // namespace tarvok
