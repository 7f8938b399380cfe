#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvok {

// The end of each frame of a timed loop in microseconds since the loop's start, in room made
// before the loop, so the loop neither allocates nor locks: it stores the clock reading it takes
// anyway. Frames past the room are not noted; 65,536 frames of a 15 s scene are over 4,000 per
// second, faster than any display refreshes, so the frames noted still show whether a display held
// them.
class FrameEndLog {
public:
    static constexpr std::size_t kFrames = 65536;

    FrameEndLog() : ends_(kFrames) {}

    void Note(std::uint32_t sinceStartUs)
    {
        if (used_ < ends_.size()) ends_[used_++] = sinceStartUs;
    }

    std::span<const std::uint32_t> Ends() const { return {ends_.data(), used_}; }

private:
    std::vector<std::uint32_t> ends_;
    std::size_t used_ = 0;
};

}  // namespace tarvok
