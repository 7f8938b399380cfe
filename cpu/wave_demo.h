#pragma once
#include <cstdint>

#include "common/bench_results.h"
#include "cpu/wave_loop.h"

namespace tarvok {

// The spark texture among the unpacked data files, found without regard to letter case.
inline constexpr const char* kWaveTextureFile = "tv9/spark2.bmp";

// The scene in the open GL window: texture coordinates from the normals (sphere mapping), the
// spark texture loaded and bound, and the colour that tints it.
void SetUpWaveScene();

// Clears the frame and places the surface 10 units in front of the eye, tilted about the x axis by
// 80 - 10 cos(GlMillis / 5000) degrees: a slow nod between 70 and 90.
void BeginWaveFrame();

// Sends the computed surface of size n, one GL_QUADS primitive per cell.
void DrawWaveSurface(std::int32_t n);

// The frame of the real demo: BeginWaveFrame, ComputeWaveFrame, then DrawWaveSurface and
// PresentFrame.
WaveFrame GlWaveFrame();

// The processor test's wave demo: a full-screen 1024 x 768 window at 16 bits per pixel, 20 seconds
// of frames, and MysticWaveScore from the grid size reached. The data files must be unpacked in
// the current folder. Returns the size reached.
std::int32_t RunMysticWaveWorkload(BenchResults& results);

}  // namespace tarvok
