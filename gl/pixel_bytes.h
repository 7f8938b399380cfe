#pragma once
#include <cstdint>

namespace tarvok {

class Picture;

// Exchanges the first and third byte of each of the first `count` 3-byte groups (blue-green-red to
// red-green-blue and back). A count of 0 or less changes nothing.
void SwapRedBlue(std::uint8_t* bytes, std::int32_t count);

// Colour of a 24-bit picture's pixel as red + 256 × green + 65536 × blue; row 0 is the top row.
// Coordinates beyond the last column or row read the last one.
std::uint32_t PixelAt(const Picture& picture, std::int32_t x, std::int32_t y);

}  // namespace tarvok
