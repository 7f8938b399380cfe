/*
 * Drives the demo's frames until the time is up, letting the grid grow while the computation stays
 * fast. The callbacks do the work; the loop keeps only size, clock and series.
 */
#include "cpu/wave_loop.h"

#include <algorithm>

#include "common/elapsed.h"
#include "cpu/mystic_wave.h"

namespace tarvok {

std::int32_t RunWaveLoop(const WaveFrame& frame, WaveSeries& series)
{
    std::int32_t size = kWaveStartSize;
    bool grow = false;
    const std::uint32_t start = TickCount();
    std::uint32_t elapsed = 0;
    do {
        const auto phase = static_cast<float>(TickCount() / 500.0);
        frame.begin();
        if (grow) {
            // Growth waits for the next frame, so a fast last frame does not raise the returned
            // size.
            size = std::min(size + kWaveSizeStep, kWaveMaxSize);
            grow = false;
        }
        // Only the computation counts for growing, not sending the surface.
        const std::uint32_t computeStart = TickCount();
        frame.compute(size, phase);
        if (TickCount() - computeStart < kWaveGrowBelowMs) grow = true;
        frame.finish(size);
        elapsed = ElapsedMs(start);
        series.frames.Count(elapsed);
        series.size.Note(elapsed, size);
    } while (elapsed <= kWaveRunMs);
    return size;
}

}  // namespace tarvok
