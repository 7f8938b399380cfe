#pragma once
#include <cstdint>

#include "common/frame_end_log.h"
#include "common/measurement_series.h"
#include "gl/gl_window.h"
#include "platform/tick_source.h"

namespace tarvok {

// A scene's timed loop: draws and presents frames until one ends later than durationMs after the
// start, and counts them all, that last one included. Nothing paces the frames. Each frame is also
// counted into its second of the scene, and its end noted in microseconds, from the one clock
// reading that ends it.
template <typename DrawFrame>
std::uint32_t RunTimedFrames(std::uint32_t durationMs, PerSecondCounter& perSecond, FrameEndLog& frameEnds, DrawFrame drawFrame)
{
    const TickReading start = TickCountWithMicros();
    std::uint32_t frames = 0;
    std::uint32_t elapsed = 0;
    do {
        drawFrame(start.ms);
        PresentFrame();
        ++frames;
        const TickReading end = TickCountWithMicros();
        elapsed = end.ms - start.ms;
        perSecond.Count(elapsed);
        frameEnds.Note(end.us - start.us);
    } while (elapsed <= durationMs);
    return frames;
}

}  // namespace tarvok
