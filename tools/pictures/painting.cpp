/*
 * Builds smooth noise by hashing whole-number grid points to fixed values, blending the four
 * around a position and summing ever finer, fainter layers; no state is kept, so equal arguments
 * give equal results.
 */
#include "painting.h"

namespace pictures {
namespace {

double Lattice(std::int64_t x, std::int64_t y, std::uint32_t seed)
{
    auto h = static_cast<std::uint32_t>(x * 374761393 + y * 668265263) ^ (seed * 2246822519u);
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<double>(h & 0xFFFFFF) / 16777216.0;
}

}  // namespace

double ValueNoise(double x, double y, std::uint32_t seed)
{
    // Floor rather than a cast, so -0.3 lies in cell -1 at fraction 0.7 and cells stay even across
    // zero.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iy = static_cast<std::int64_t>(fy);
    const double tx = SmoothStep(0, 1, x - fx);
    const double ty = SmoothStep(0, 1, y - fy);
    const double top = Lattice(ix, iy, seed) * (1 - tx) + Lattice(ix + 1, iy, seed) * tx;
    const double bottom = Lattice(ix, iy + 1, seed) * (1 - tx) + Lattice(ix + 1, iy + 1, seed) * tx;
    return top * (1 - ty) + bottom * ty;
}

double FractalNoise(double x, double y, int octaves, std::uint32_t seed)
{
    double sum = 0;
    double weight = 0.5;
    double total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += weight * ValueNoise(x, y, seed + static_cast<std::uint32_t>(octave));
        total += weight;
        x *= 2.03;
        y *= 2.03;
        weight *= 0.5;
    }
    // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that restores the 0..1 range.
    // Needs at least one octave.
    return sum / total;
}

}  // namespace pictures
