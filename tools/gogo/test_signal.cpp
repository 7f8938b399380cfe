#include "test_signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace gogo {
namespace {

constexpr double ChordSeconds = 2.0;

// Semitones above A3 (220 Hz) of four voices per chord: I - vi - IV - V in C major.
constexpr std::array<std::array<int, 4>, 4> Progression{{
    {3, 7, 10, 15},   // C E G C
    {0, 3, 7, 12},    // A C E A
    {-4, 0, 3, 8},    // F A C F
    {-2, 2, 5, 10},   // G B D G
}};

double NoteFrequency(int semitones) { return 220.0 * std::pow(2.0, semitones / 12.0); }

// The voices' frequencies, worked out once rather than for every sample.
const std::array<std::array<double, 4>, 4>& ProgressionFrequencies()
{
    static const auto frequencies = [] {
        std::array<std::array<double, 4>, 4> table{};
        for (std::size_t chord = 0; chord < Progression.size(); ++chord)
            for (std::size_t voice = 0; voice < 4; ++voice) table[chord][voice] = NoteFrequency(Progression[chord][voice]);
        return table;
    }();
    return frequencies;
}

// A soft tone: fundamental and three quieter harmonics.
double Tone(double phase)
{
    return std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase) + 0.05 * std::sin(5 * phase);
}

}  // namespace

TestSignal::TestSignal(int seconds) : totalFrames_(static_cast<long>(seconds) * SampleRate) {}

long TestSignal::Render(std::span<std::int16_t> interleaved)
{
    const long frames = std::min<long>(static_cast<long>(interleaved.size() / Channels), totalFrames_ - position_);
    constexpr double twoPi = 2 * std::numbers::pi;
    const auto& frequencies = ProgressionFrequencies();
    for (long i = 0; i < frames; ++i, ++position_) {
        const double t = static_cast<double>(position_) / SampleRate;
        const auto chord = static_cast<std::size_t>(t / ChordSeconds) % Progression.size();
        const double inChord = std::fmod(t, ChordSeconds);
        // Each chord swells in and fades out, so the changes do not click.
        const double envelope = std::min(1.0, inChord / 0.08) * std::exp(-1.2 * inChord);

        const double vibrato = 0.003 * std::sin(twoPi * 5.0 * t);

        double left = 0;
        double right = 0;
        for (std::size_t voice = 0; voice < 4; ++voice) {
            const double sample = Tone(twoPi * frequencies[chord][voice] * (1 + vibrato) * inChord);
            const double pan = 0.2 + 0.2 * static_cast<double>(voice);  // voices spread across the stereo field
            left += (1 - pan) * sample;
            right += pan * sample;
        }
        noiseSeed_ = noiseSeed_ * 134775813u + 1u;
        const double noise = (static_cast<double>(noiseSeed_ >> 8) / 16777216.0 - 0.5) * 0.02;
        interleaved[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>(std::lround(6000 * envelope * left + 3000 * noise));
        interleaved[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(std::lround(6000 * envelope * right + 3000 * noise));
    }
    return frames;
}

}  // namespace gogo
