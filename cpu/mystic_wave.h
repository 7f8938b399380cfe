#pragma once
#include <cmath>
#include <cstdint>

#include "common/work_buffers.h"

namespace tarvok {

// The rippling surface of the wave demo: a square height grid recomputed from a formula in every
// frame and one normal per grid point, in the static grids WaveHeights and WaveNormals. The grid is
// N x N cells, N from 50 to 1000 in steps of 5; a frame of size N uses rows and columns -h..h + 1
// of the heights and -h..h of the normals, h = N / 2.
inline constexpr std::int32_t kWaveStartSize = 50;
inline constexpr std::int32_t kWaveSizeStep = 5;
inline constexpr std::int32_t kWaveMaxSize = 1000;
inline constexpr int kWaveMaxHalf = kWaveMaxSize / 2;
static_assert(kWaveMaxHalf == kWaveGridHalf, "the largest frame fills the static grids");

// 0.6 (sin(u/4 + phase) + sin(v/4 - phase)) + 10 sin(sqrt((u² + v²)/4) - phase) / sqrt((u² + v²)/2 + 15),
// angles in radians, evaluated in double precision and rounded to a float.
float WaveHeight(double u, double v, float phase);

#ifdef TARVOK_WAVE_HEIGHT_PROBE
// Only in the test program that counts the demo's work: called with u and v by every evaluation.
inline void (*WaveHeightProbe)(double u, double v) = nullptr;
#endif

// Unit vector of (p0 - p2) x (p1 - p2), all in floats: every component is multiplied by the float
// 1 / |n|. Inline, so the normals' loop keeps the points in registers.
inline Vector3f FaceNormal(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2)
{
    const Vector3f a{p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
    const Vector3f b{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
    const Vector3f n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const float factor = 1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x * factor, n.y * factor, n.z * factor};
}

// One frame's computation for grid size n (a multiple of 5 from 50 to 1000) and phase, one
// WaveHeight per point in row order:
// WaveHeights[r][k] = WaveHeight(r·100/n, k·100/n, phase) · n / 100 for r, k in -h..h + 1, then
// WaveNormals[r][k] = -FaceNormal((r, H[r][k], k), (r + 1, H[r + 1][k], k), (r, H[r][k + 1], k + 1))
// for r, k in -h..h. The stored normals point upward.
void ComputeWaveHeights(std::int32_t n, float phase);
void ComputeWaveNormals(std::int32_t n);
void ComputeWaveFrame(std::int32_t n, float phase);

// The same computation on grids of a thread's own (the processor test uses the static ones), and
// in bands of rows for threads that share one grid: heights rows fromRow..toRow - 1 (all of them
// are -h..h + 1), normals rows fromRow..toRow - 1 (all of them are -h..h) once every height row
// they read is done.
struct WaveGrids {
    WaveHeightGrid heights;
    WaveNormalGrid normals;
};
void ComputeWaveHeightRows(std::int32_t n, float phase, WaveHeightGrid& heights, int fromRow, int toRow);
void ComputeWaveNormalRows(std::int32_t n, const WaveHeightGrid& heights, WaveNormalGrid& normals, int fromRow, int toRow);
void ComputeWaveFrameIn(WaveGrids& grids, std::int32_t n, float phase);

}  // namespace tarvok
