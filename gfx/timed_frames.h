#pragma once
#include <cstdint>

#include "common/measurement_series.h"
#include "gl/gl_window.h"
#include "platform/tick_source.h"

namespace tarvok {

// A scene's timed loop: draws and presents frames until one ends later than durationMs after the
// start, and counts them all, that last one included. Nothing paces the frames. Each frame is also
// counted into its second of the scene, from the clock reading that ends it.
template <typename DrawFrame>
std::uint32_t RunTimedFrames(std::uint32_t durationMs, PerSecondCounter& perSecond, DrawFrame drawFrame)
{
    const std::uint32_t start = TickCount();
    std::uint32_t frames = 0;
    std::uint32_t elapsed = 0;
    do {
        drawFrame(start);
        PresentFrame();
        ++frames;
        elapsed = TickCount() - start;
        perSecond.Count(elapsed);
    } while (elapsed <= durationMs);
    return frames;
}

}  // namespace tarvok
