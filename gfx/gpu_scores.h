#pragma once
#include <cstdint>
#include <string>

#include "common/bench_results.h"

namespace tarvok {

inline constexpr std::uint32_t kRadialBlurSceneMs = 15000;
inline constexpr std::uint32_t kMirrorballSceneMs = 22000;

// frames × 5.5 and frames ÷ 5.58, each to the nearest integer with ties to the even neighbour.
std::uint32_t RadialBlurScoreFor(std::uint32_t frames);
std::uint32_t MirrorballScoreFor(std::uint32_t frames);
// The mean of the two, truncated.
std::uint32_t GpuScoreFor(std::uint32_t radialBlurScore, std::uint32_t mirrorballScore);

// A mirrorball rate (frames per whole second of the scene) above 50 and below 120 may be a
// display's refresh rate: only then is the V-Sync check made.
bool NeedsVSyncCheck(std::uint32_t mirrorballFrames);

// The V-Sync check's empty frames: at most 1000 ms and at most 1001 frames; fewer than 120 frames
// in that time mean the swaps wait for the display.
inline constexpr std::uint32_t kEmptyFrameRunMs = 1000;
inline constexpr std::uint32_t kEmptyFrameRunMostFrames = 1001;
inline constexpr std::uint32_t kVSyncFewestFrames = 120;

// Files the run's three scores under the mode they were measured in: the standard mode when the
// caption equals kStandardModeCaption exactly, otherwise the current mode with its caption. The
// other triple keeps what it held.
void FileModeScores(BenchResults& results, const std::string& currentModeCaption);

}  // namespace tarvok
