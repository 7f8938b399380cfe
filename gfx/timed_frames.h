#pragma once
#include <cstdint>

#include "gl/gl_window.h"
#include "platform/tick_source.h"

namespace tarvok {

// A scene's timed loop: draws and presents frames until one ends later than durationMs after the
// start, and counts them all, that last one included. Nothing paces the frames.
template <typename DrawFrame>
std::uint32_t RunTimedFrames(std::uint32_t durationMs, DrawFrame drawFrame)
{
    const std::uint32_t start = TickCount();
    std::uint32_t frames = 0;
    do {
        drawFrame(start);
        PresentFrame();
        ++frames;
    } while (TickCount() - start <= durationMs);
    return frames;
}

}  // namespace tarvok
