#pragma once
#include <cstdint>
#include <functional>

#include "common/measurement_series.h"

namespace tarvok {

inline constexpr std::uint32_t kWaveRunMs = 20000;  // the loop ends after the first frame past this
inline constexpr std::uint32_t kWaveGrowBelowMs = 50;  // a computation this quick grows the grid

// The parts of one frame of the wave demo around the loop's own bookkeeping. The demo puts in the
// GL window's calls and the real computation; tests put in stand-ins.
struct WaveFrame {
    std::function<void()> begin;  // clear the frame and place the camera
    std::function<void(std::int32_t size, float phase)> compute;  // heights and normals, the timed part
    std::function<void(std::int32_t size)> finish;  // send the surface and present the frame
};

// What the loop notes along the way, from the clock reading that ends each frame: the frames of
// each second and the grid size at its end.
struct WaveSeries {
    PerSecondCounter frames;
    PerSecondLatest size;
};

// The demo's loop: frames of a grid that starts at 50 and grows by 5 (up to 1000) in the frame after
// one whose computation took under 50 ms, for as long as at most 20,000 ms have passed after a
// frame. The phase is the tick at the frame's start divided by 500. Returns the size reached.
std::int32_t RunWaveLoop(const WaveFrame& frame, WaveSeries& series);

}  // namespace tarvok
