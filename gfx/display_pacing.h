#pragma once
#include <cstdint>
#include <span>

namespace tarvok {

// A display holds a scene's frames (V-Sync by the driver, vblank_mode, __GL_SYNC_TO_VBLANK, a
// compositor) when the scene's frame rate is within 2 % of the refresh rate or of a whole fraction
// of it (the refresh rate ÷ k) and at least three of four frame times lie within 5 % (at least
// 0.25 ms) of k refresh intervals. A steady scene may run at such a rate by chance; its frame
// times then spread wider than a display's interval allows.
inline constexpr double kHeldRateTolerance = 0.02;
inline constexpr double kBunchTolerance = 0.05;
inline constexpr double kBunchToleranceLeastMs = 0.25;
inline constexpr double kBunchedShareHeld = 0.75;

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
