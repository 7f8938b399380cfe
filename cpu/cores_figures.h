#pragma once
#include <cstdint>
#include <vector>

#include "common/core_scaling.h"

namespace tarvok {

// A step whose threads waited this share of the time they wanted a processor (or more) is named
// as disturbed: its figure shows the other programs as much as the processor.
inline constexpr double kDisturbedWaitShare = 0.10;

// Speed-up and efficiency of every step against the curve's first step (one thread).
void ComputeSpeedUps(CoreCurve& curve);

// The figures of the whole test from the copies curves (one per workload, in the order of
// `weights`, in per cent) and each workload's single-thread score: the processor test's weighting
// over the single-thread scores, over the same times each one's speed-up at the last step
// (rounded to a whole score), and their ratio; the thread counts named as disturbed by other
// programs and those held back by the control group's quota. A step's wait that the quota's hold
// covers (within the disturbed share) is the quota's.
void ComputeCorePoints(CoreScaling& scaling, const std::vector<std::uint32_t>& singleScores, const std::vector<std::uint32_t>& weights);

}  // namespace tarvok
