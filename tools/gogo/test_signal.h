#pragma once
#include <cstdint>
#include <span>

namespace gogo {

inline constexpr int SampleRate = 44100;
inline constexpr int Channels = 2;

// A fixed stereo test piece: a slow chord progression of soft harmonic tones with a little
// breath noise, the same on every run and machine.
class TestSignal {
public:
    explicit TestSignal(int seconds);

    long TotalFrames() const { return totalFrames_; }

    // Fills interleaved left/right samples for the next frames; returns how many frames it wrote
    // (0 at the end of the piece).
    long Render(std::span<std::int16_t> interleaved);

private:
    long totalFrames_;
    long position_ = 0;
    std::uint32_t noiseSeed_ = 1300;
};

}  // namespace gogo
