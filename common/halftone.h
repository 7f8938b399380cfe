#pragma once
#include <array>
#include <cstdint>

#include "common/picture.h"

namespace tarvok {

// The program's halftone palette of 256 colours (0x00RRGGBB): black at index 0, then the 6 × 6 × 6
// colour cube with the levels 0, 51, 102, 153, 204, 255 in blue-major order without black and
// white (indices 1 to 214), then 40 greys between black and white (215 to 254, darkest first),
// and white at index 255.
const std::array<std::uint32_t, 256>& HalftonePalette();

// Index of the palette colour nearest to red, green, blue (the smallest sum of squared
// differences; of equally near colours the lowest index).
std::uint8_t NearestHalftoneIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The picture reduced to 8 bits per pixel on the halftone palette: black becomes index 0, white
// 255, every other colour its nearest palette entry. The source must be 24 or 32 bits per pixel.
Picture ReduceToHalftone(const Picture& picture);

}  // namespace tarvok
