/*
 * Works on packed 3-byte pixels, either reordering a buffer in place or reading one pixel of a
 * picture.
 */
#include "gl/pixel_bytes.h"

#include <utility>

#include "common/picture.h"

namespace tarvok {

void SwapRedBlue(std::uint8_t* bytes, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        // Widening before the multiplication keeps large offsets from overflowing 32 bits.
        std::uint8_t* pixel = bytes + static_cast<std::ptrdiff_t>(i) * 3;
        std::swap(pixel[0], pixel[2]);
    }
}

std::uint32_t PixelAt(const Picture& picture, std::int32_t x, std::int32_t y)
{
    if (x >= picture.Width()) x = picture.Width() - 1;
    if (y >= picture.Height()) y = picture.Height() - 1;
    const std::uint8_t* pixel = picture.ScanLine(y) + static_cast<std::ptrdiff_t>(x) * 3;
    // Stored bytes 10, 20, 30 give 30 + 5120 + 655360 = 660510.
    return static_cast<std::uint32_t>(pixel[2]) | (static_cast<std::uint32_t>(pixel[1]) << 8) |
           (static_cast<std::uint32_t>(pixel[0]) << 16);
}

}  // namespace tarvok
