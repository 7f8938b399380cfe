/*
 * Measures library and plain code on the benchmark's own data, so that a workload's figure can be
 * set beside one from the same moment. The timed functions prepare input and buffers before they
 * read the clock, then do a fixed amount of work and return milliseconds; CompressCycles instead
 * fixes the time and counts the work. DoubleFractalMs adds up the counts that DoubleEscapeSteps
 * returns for its points.
 */
#include "cpu_references.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "common/random.h"
#include "cpu/image_filters.h"
#include "cpu/quicksort.h"
#include "cpu/zip_workload.h"

namespace tarvok::bench {

double StdSortMs()
{
    const QuicksortData source = BuildQuicksortSource();
    QuicksortData work{};
    const auto start = Clock::now();
    for (std::uint32_t pass = 0; pass < kQuicksortRepeats; ++pass) {
        work = source;
        std::sort(work.begin(), work.end());
        // The empty asm claims to read the sorted values, so the compiler cannot drop a sort whose
        // result is otherwise unused.
        asm volatile("" : : "r"(work.data()) : "memory");
    }
    return MsSince(start);
}

std::uint32_t CompressCycles(double ms)
{
    // Their own state is made and freed in every cycle, like DeflateBuffer's.
    const std::vector<std::uint8_t> sample = BuildZipSample();
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(sample.size())));
    std::vector<std::uint8_t> unpacked(sample.size());
    std::uint32_t cycles = 0;
    const auto start = Clock::now();
    while (MsSince(start) <= ms) {
        uLongf packedSize = static_cast<uLongf>(packed.size());
        compress2(packed.data(), &packedSize, sample.data(), static_cast<uLong>(sample.size()), 9);
        // uncompress takes the buffer's capacity from this variable and overwrites it with the
        // size written, so it is set anew in every cycle.
        uLongf unpackedSize = static_cast<uLongf>(unpacked.size());
        uncompress(unpacked.data(), &unpackedSize, packed.data(), packedSize);
        ++cycles;
    }
    return cycles;
}

double ImageFiltersMs(const Picture& source)
{
    Picture work(source.Width(), source.Height(), 24);
    Picture blend(source.Width(), source.Height(), 24);
    const auto start = Clock::now();
    HighPassFilter(8, source, work, 0.75, 1.5);
    for (int weight = 0; weight < 100; ++weight) CrossFade(weight, source, work, blend);
    for (int pass = 0; pass < 500; ++pass) LevelStretch(-1, 254, work, work);
    return MsSince(start);
}

int DoubleEscapeSteps(int a, int b)
{
    float zr = static_cast<float>((a - 2048) / 1400.0);
    float zi = static_cast<float>((b - 2048) / 1800.0);
    int n = 0;
    do {
        ++n;
        const float t = zr;
        zr = static_cast<float>(static_cast<double>(zr) * zr - static_cast<double>(zi) * zi - 0.48);
        zi = static_cast<float>(2.0 * t * zi - 0.625);
    } while (!(zr > 4000.0f || zi > 4000.0f || n == 127));
    return n;
}

double DoubleFractalMs(long long& steps)
{
    steps = 0;
    const auto start = Clock::now();
    // a = 0 starts at zr = -2048 / 1400 = -1.46 and a = 2047 just below 0, so this half has
    // negative starting values.
    for (int a = 0; a < 2048; ++a) {
        for (int b = 0; b < 4096; ++b) steps += DoubleEscapeSteps(a, b);
    }
    return MsSince(start);
}

Picture NoisePicture()
{
    Picture picture(320, 240, 24);
    RandomSeed = 1300;
    for (std::size_t i = 0; i < picture.SizeBytes(); ++i) picture.Bits()[i] = static_cast<std::uint8_t>(RandomBelow(256));
    return picture;
}

}  // namespace tarvok::bench
