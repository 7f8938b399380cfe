#pragma once
#include <chrono>
#include <cstdint>

#include "common/picture.h"

namespace tarvok::bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Plain references for the processor test's work, each timed with the steady clock: what the
// same machine does with the same data outside the program's own code.

// std::sort on a fresh copy of the Quicksort values, 500,000 times: milliseconds.
double StdSortMs();

// zlib's compress2 and uncompress on the ZIP sample for the given time: cycles.
std::uint32_t CompressCycles(double ms);

// The image filters' work without display and pauses: one high-pass pass, 100 cross-fades and
// 500 level stretches on the picture: milliseconds.
double ImageFiltersMs(const Picture& source);

// The fractal's escape loop in double precision over the computed half: milliseconds; steps gets
// the sum of all step counts.
double DoubleFractalMs(long long& steps);
int DoubleEscapeSteps(int a, int b);

// A 320 x 240 picture of pseudo-random bytes (seed 1300).
Picture NoisePicture();

}  // namespace tarvok::bench
