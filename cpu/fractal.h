#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "common/bench_results.h"
#include "common/picture.h"

namespace tarvok {

// One 4096 x 4096 Julia-set picture kept in 16 x 16 tiles of 256 x 256 pixels (24 bits), indexed
// [tile row][tile column]. Cell (a, b) of the picture lives in tile [a / 256][b / 256] at pixel
// x = a % 256, y = b % 256 (y counted from the tile's top row). The tiles are made by whichever
// test needs them first and stay until the main window closes; the graphics test turns them into
// the textures of its floor.
constexpr int kFractalSide = 4096;
constexpr int kFractalTileSide = 256;
constexpr int kFractalTilesPerSide = kFractalSide / kFractalTileSide;
// The whole picture's tiles in 24-bit colour: 48 MB.
constexpr std::uint64_t kFractalPictureBytes = std::uint64_t{kFractalSide} * kFractalSide * 3;
constexpr int kFractalLimit = 127;       // escape steps of a point that never escapes
constexpr int kFractalColourFrom = 31;   // points that need fewer steps keep the background

// Colour of a cell as red, green, blue.
struct FractalColour {
    std::uint8_t red, green, blue;
    bool operator==(const FractalColour&) const = default;
};

using FractalTileTable = std::array<std::array<Picture, kFractalTilesPerSide>, kFractalTilesPerSide>;

inline FractalTileTable FractalTiles;
inline bool FractalTilesReady = false;

// Makes the 256 tiles, each filled with the background colour red 0x10, green 0x10, blue 0x20.
// The caller sets FractalTilesReady afterwards.
void CreateFractalTiles();

// The same for a table of its own (a thread's copy of the picture).
void CreateFractalTilesIn(FractalTileTable& tiles);

// Writes the fractal picture into the existing tiles (std::logic_error when they were not
// created). Computes the half a = 0..2047 and fills the other half through the point mirror.
void ComputeFractal();

// Columns fromA..toA - 1 of the left half and their mirrored cells into the given tiles, as
// ComputeFractal does them: threads that share one picture each take their own columns.
void ComputeFractalColumns(FractalTileTable& tiles, int fromA, int toA);

// The Mehrkern test's unit of fractal work: 16 columns of the left half with their mirrored
// columns; 128 of them make the picture.
constexpr int kFractalBandColumns = 16;
constexpr int kFractalBands = kFractalSide / 2 / kFractalBandColumns;

// Releases the tiles and clears FractalTilesReady.
void FreeFractalTiles();

// Escape steps of cell (a, b): the Julia set of -0.48 - 0.625i in 32-bit floats, each step
// evaluated at extended precision, until a component exceeds +4000 or 127 steps are made.
int FractalEscapeSteps(int a, int b);

FractalColour FractalCellColour(int a, int b);

// The fractal workload: creates the tiles when missing (untimed), times ComputeFractal and sets
// FractalScore.
void RunFractalWorkload(BenchResults& results);

}  // namespace tarvok
