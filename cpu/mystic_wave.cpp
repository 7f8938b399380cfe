#include "cpu/mystic_wave.h"

#include <cmath>

namespace tarvok {

// Kept out of line: inlined into the frame's loop, the compiler would take the row's sine out of the
// inner loop and share it between the points of a row.
[[gnu::noinline]] float WaveHeight(double u, double v, float phase)
{
#ifdef TARVOK_WAVE_HEIGHT_PROBE
    if (WaveHeightProbe != nullptr) WaveHeightProbe(u, v);
#endif
    const double squareSum = u * u + v * v;
    return static_cast<float>(0.6 * (std::sin(u / 4 + phase) + std::sin(v / 4 - phase)) +
                              10 * std::sin(std::sqrt(squareSum / 4) - phase) / std::sqrt(squareSum / 2 + 15));
}

void ComputeWaveHeights(std::int32_t n, float phase) { ComputeWaveHeightRows(n, phase, WaveHeights, -(n / 2), n / 2 + 2); }

void ComputeWaveHeightRows(std::int32_t n, float phase, WaveHeightGrid& heights, int fromRow, int toRow)
{
    // Every point is evaluated on its own, row by row: how long this takes for a grid of n is what
    // the demo measures, so no term is shared between points even where rows or columns repeat it.
    const int half = n / 2;
    for (int r = fromRow; r < toRow; ++r) {
        for (int k = -half; k <= half + 1; ++k) {
            const float height = WaveHeight(static_cast<double>(r * 100) / n, static_cast<double>(k * 100) / n, phase);
            heights.At(r, k) = static_cast<float>(static_cast<double>(height) * n / 100);
        }
    }
}

void ComputeWaveNormals(std::int32_t n) { ComputeWaveNormalRows(n, WaveHeights, WaveNormals, -(n / 2), n / 2 + 1); }

void ComputeWaveNormalRows(std::int32_t n, const WaveHeightGrid& heights, WaveNormalGrid& normals, int fromRow, int toRow)
{
    const int half = n / 2;
    for (int r = fromRow; r < toRow; ++r) {
        const auto x = static_cast<float>(r);
        for (int k = -half; k <= half; ++k) {
            const auto z = static_cast<float>(k);
            const Vector3f face = FaceNormal({x, heights.At(r, k), z}, {x + 1, heights.At(r + 1, k), z},
                                             {x, heights.At(r, k + 1), z + 1});
            normals.At(r, k) = {-face.x, -face.y, -face.z};
        }
    }
}

void ComputeWaveFrame(std::int32_t n, float phase)
{
    ComputeWaveHeights(n, phase);
    ComputeWaveNormals(n);
}

void ComputeWaveFrameIn(WaveGrids& grids, std::int32_t n, float phase)
{
    const int half = n / 2;
    ComputeWaveHeightRows(n, phase, grids.heights, -half, half + 2);
    ComputeWaveNormalRows(n, grids.heights, grids.normals, -half, half + 1);
}

}  // namespace tarvok
