#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvok {

// A display holds a scene's frames (V-Sync by the driver, vblank_mode, __GL_SYNC_TO_VBLANK, a
// compositor) when the scene's frame rate is within 2 % of the refresh rate or of a whole fraction
// of it (the refresh rate ÷ k) and at least three of four frame times lie within 5 % of one refresh
// interval (at least 0.25 ms) of k intervals. The tolerance does not grow with k: a held frame
// ends at a refresh, however many it waited for, while at a few frames per second the fractions of
// the refresh rate lie so close together that free frames would match one (a scene at 0.4 frames
// per second matched 60 Hz ÷ 162). A steady scene may still run at such a rate by chance; its
// frame times then spread wider than a display allows. Fewer than 20 frame times judge nothing.
inline constexpr double kHeldRateTolerance = 0.02;
inline constexpr double kBunchTolerance = 0.05;
inline constexpr double kBunchToleranceLeastMs = 0.25;
inline constexpr double kBunchedShareHeld = 0.75;
inline constexpr std::size_t kFewestFrameTimes = 20;

struct FramePacing {
    double framesPerSecond = 0;  // over the frames noted
    double heldAtHz = 0;         // the refresh rate ÷ k the frames were held at; 0 when they were not
    double bunchedShare = 0;     // the share of frame times within the tolerance of k intervals
    bool operator==(const FramePacing&) const = default;
};

// Judges the frames of one scene from the end of each frame in microseconds since the scene's
// start and the screen's refresh rate in Hz (0 when unknown: then nothing is held). The frame
// times are the differences of consecutive ends; the first frame, which waits for the scene's
// start, is left out.
FramePacing JudgeFramePacing(std::span<const std::uint32_t> frameEndsUs, double refreshHz);

}  // namespace tarvok
