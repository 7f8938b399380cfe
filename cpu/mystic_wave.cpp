#include "cpu/mystic_wave.h"

#include <cmath>

namespace tarvok {
namespace {

// The pieces of the height formula. WaveHeight and the frame's computation share them, so a frame
// stores exactly what WaveHeight gives for each point.
double RowWave(double u, float phase) { return std::sin(u / 4 + phase); }
double ColumnWave(double v, float phase) { return std::sin(v / 4 - phase); }
double RadialWave(double squareSum, float phase)
{
    return 10 * std::sin(std::sqrt(squareSum / 4) - phase) / std::sqrt(squareSum / 2 + 15);
}
float HeightFrom(double rowWave, double columnWave, double radialWave)
{
    return static_cast<float>(0.6 * (rowWave + columnWave) + radialWave);
}

// u of row r and v of column k: index · 100 / n, so they run over about -50..50 whatever n is.
double WaveCoordinate(int index, std::int32_t n) { return static_cast<double>(index * 100) / n; }

// The frame's terms that depend on one index only, for -h..h + 1; rows and columns have the same
// coordinates.
using WaveLine = CenteredLine<double, -kWaveMaxHalf, kWaveMaxHalf + 1>;
WaveLine ColumnWaves;  // sin(v/4 - phase) of column k
WaveLine Squares;      // v² of column k, which is also u² of row k
// The radial term of the row being stored, by the column's distance from column 0.
CenteredLine<double, 0, kWaveMaxHalf + 1> RadialWaves;

void StoreHeightRow(int row, int half, std::int32_t n, float phase)
{
    const double rowWave = RowWave(WaveCoordinate(row, n), phase);
    for (int k = -half; k <= half + 1; ++k) {
        const float height = HeightFrom(rowWave, ColumnWaves.At(k), RadialWaves.At(k < 0 ? -k : k));
        WaveHeights.At(row, k) = static_cast<float>(static_cast<double>(height) * n / 100);
    }
}

}  // namespace

float WaveHeight(double u, double v, float phase)
{
    return HeightFrom(RowWave(u, phase), ColumnWave(v, phase), RadialWave(u * u + v * v, phase));
}

void ComputeWaveHeights(std::int32_t n, float phase)
{
    const int half = n / 2;
    for (int i = -half; i <= half + 1; ++i) {
        const double coordinate = WaveCoordinate(i, n);
        ColumnWaves.At(i) = ColumnWave(coordinate, phase);
        Squares.At(i) = coordinate * coordinate;
    }
    // (-i)·100/n is exactly -(i·100/n): rows r and -r have the same square, and so have columns k
    // and -k. The radial term, the costly part, is therefore worked out once per pair of distances
    // from the centre and serves up to four points, each with the very value of its own evaluation.
    for (int a = 0; a <= half + 1; ++a) {
        for (int b = 0; b <= half + 1; ++b) RadialWaves.At(b) = RadialWave(Squares.At(a) + Squares.At(b), phase);
        StoreHeightRow(a, half, n, phase);
        if (a != 0 && a <= half) StoreHeightRow(-a, half, n, phase);
    }
}

void ComputeWaveNormals(std::int32_t n)
{
    const int half = n / 2;
    for (int r = -half; r <= half; ++r) {
        const auto x = static_cast<float>(r);
        for (int k = -half; k <= half; ++k) {
            const auto z = static_cast<float>(k);
            const Vector3f face = FaceNormal({x, WaveHeights.At(r, k), z}, {x + 1, WaveHeights.At(r + 1, k), z},
                                             {x, WaveHeights.At(r, k + 1), z + 1});
            WaveNormals.At(r, k) = {-face.x, -face.y, -face.z};
        }
    }
}

void ComputeWaveFrame(std::int32_t n, float phase)
{
    ComputeWaveHeights(n, phase);
    ComputeWaveNormals(n);
}

}  // namespace tarvok
