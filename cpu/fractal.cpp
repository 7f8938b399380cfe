#include "cpu/fractal.h"

#include <algorithm>
#include <stdexcept>

#include "common/elapsed.h"
#include "cpu/cpu_scores.h"

namespace tarvok {
namespace {

constexpr int kHalf = kFractalSide / 2;
constexpr int kLast = kFractalSide - 1;

// 2 x round(n x part / whole), where whole is odd, so the quotient is never halfway between two
// integers and plain integer rounding is exact.
inline std::uint8_t Shade(int n, int part, int whole)
{
    return static_cast<std::uint8_t>(2 * ((2 * n * part + whole) / (2 * whole)));
}

inline std::uint8_t* CellPixel(FractalTileTable& tiles, int a, int b)
{
    Picture& tile = tiles[static_cast<std::size_t>(a / kFractalTileSide)][static_cast<std::size_t>(b / kFractalTileSide)];
    return tile.ScanLine(b % kFractalTileSide) + static_cast<std::size_t>(a % kFractalTileSide) * 3;
}

inline void WriteCell(std::uint8_t* pixel, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
}

// Every coloured cell of columns fromA..toA - 1 of the left half and its point-mirrored cell, in
// the order the whole picture is computed; cell(a, b) gives the pixel a colour is written to.
template <typename Cell>
inline void ComputeColumns(int fromA, int toA, Cell&& cell)
{
    for (int a = fromA; a < toA; ++a) {
        for (int b = 0; b < kFractalSide; ++b) {
            const int n = FractalEscapeSteps(a, b);
            if (n < kFractalColourFrom) continue;
            const std::uint8_t rising = Shade(n, b, kLast);
            const std::uint8_t falling = Shade(n, kLast - b, kLast);
            WriteCell(cell(a, b), rising, Shade(n, kHalf - 1 - a, kHalf - 1), falling);
            // The point-mirrored cell carries the same steps with the colours turned and no green.
            WriteCell(cell(kLast - a, kLast - b), falling, 0, rising);
        }
    }
}

bool IsTile(const Picture& tile)
{
    return tile.Width() == kFractalTileSide && tile.Height() == kFractalTileSide && tile.BitsPerPixel() == 24;
}

bool TilesExist(const FractalTileTable& tiles)
{
    for (const auto& row : tiles) {
        for (const Picture& tile : row) {
            if (!IsTile(tile)) return false;
        }
    }
    return true;
}

}  // namespace

int FractalEscapeSteps(int a, int b)
{
    // Each value is stored as a 32-bit float; each step is evaluated in extended precision.
    float zr = static_cast<float>(static_cast<long double>(a - kHalf) / 1400);
    float zi = static_cast<float>(static_cast<long double>(b - kHalf) / 1800);
    int n = 0;
    do {
        ++n;
        const float t = zr;
        zr = static_cast<float>(static_cast<long double>(zr) * zr - static_cast<long double>(zi) * zi - 0.48L);
        zi = static_cast<float>(2.0L * t * zi - 0.625L);
    } while (!(zr > 4000.0f || zi > 4000.0f || n == kFractalLimit));
    return n;
}

void CreateFractalTiles() { CreateFractalTilesIn(FractalTiles); }

void CreateFractalTilesIn(FractalTileTable& tiles)
{
    for (auto& row : tiles) {
        for (Picture& tile : row) {
            tile = Picture(kFractalTileSide, kFractalTileSide, 24);
            tile.Fill(0x10, 0x10, 0x20);
        }
    }
}

void ComputeFractal() { ComputeFractalColumns(FractalTiles, 0, kHalf); }

void ComputeFractalColumns(FractalTileTable& tiles, int fromA, int toA)
{
    if (!TilesExist(tiles)) throw std::logic_error("fractal tiles not created");
    if (fromA < 0 || toA > kHalf || fromA > toA) throw std::out_of_range("fractal columns outside the left half");
    ComputeColumns(fromA, toA, [&tiles](int a, int b) { return CellPixel(tiles, a, b); });
}

void FreeFractalTiles()
{
    for (auto& row : FractalTiles) {
        for (Picture& tile : row) tile = Picture();
    }
    FractalTilesReady = false;
}

FractalColour FractalCellColour(int a, int b)
{
    if (a < 0 || a > kLast || b < 0 || b > kLast) throw std::out_of_range("fractal cell outside the picture");
    if (!IsTile(FractalTiles[static_cast<std::size_t>(a / kFractalTileSide)][static_cast<std::size_t>(b / kFractalTileSide)])) {
        throw std::logic_error("fractal tiles not created");
    }
    const std::uint8_t* pixel = CellPixel(FractalTiles, a, b);
    return FractalColour{pixel[2], pixel[1], pixel[0]};
}

void RunFractalWorkload(BenchResults& results)
{
    if (!FractalTilesReady) {
        CreateFractalTiles();
        FractalTilesReady = true;
    }
    const std::uint32_t start = TickCount();
    ComputeFractal();
    results.FractalScore = FractalScoreFor(ElapsedMs(start));
}

}  // namespace tarvok
