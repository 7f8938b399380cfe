/*
 * Builds a fixed 256-colour palette once and maps true-colour pictures onto it. ReduceToHalftone
 * searches the whole palette for each pixel through NearestHalftoneIndex, and stores the palette
 * in the result so that its indices can be read back as colours.
 */
#include "common/halftone.h"

#include <stdexcept>

namespace tarvok {
namespace {

constexpr std::uint32_t Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return (red << 16) | (green << 8) | blue;
}

std::array<std::uint32_t, 256> BuildPalette()
{
    std::array<std::uint32_t, 256> palette{};
    std::size_t next = 1;
    for (std::uint32_t blue = 0; blue < 6; ++blue) {
        for (std::uint32_t green = 0; green < 6; ++green) {
            for (std::uint32_t red = 0; red < 6; ++red) {
                const std::uint32_t colour = Rgb(red * 51, green * 51, blue * 51);
                // Skipping black and white leaves 214 of the 216 cube colours, at index 36 * blue
                // + 6 * green + red in levels 0 to 5: pure red is 5, pure blue 180.
                if (colour != 0 && colour != 0xFFFFFF) palette[next++] = colour;
            }
        }
    }
    // Greys in 41 even steps, black and white left out: 6, 12, ... 249.
    for (std::uint32_t step = 1; step <= 40; ++step) {
        // Adding 20 rounds to the nearest level: step 1 gives 275 / 41 = 6, step 40 gives 10220 /
        // 41 = 249.
        const std::uint32_t level = (255 * step + 20) / 41;
        palette[next++] = Rgb(level, level, level);
    }
    palette[255] = 0xFFFFFF;
    return palette;
}

int Channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

}  // namespace

const std::array<std::uint32_t, 256>& HalftonePalette()
{
    static const std::array<std::uint32_t, 256> palette = BuildPalette();
    return palette;
}

std::uint8_t NearestHalftoneIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const auto& palette = HalftonePalette();
    int best = 0;
    int bestDistance = 1 << 30;
    for (int index = 0; index < 256; ++index) {
        const int dr = Channel(palette[static_cast<std::size_t>(index)], 16) - red;
        const int dg = Channel(palette[static_cast<std::size_t>(index)], 8) - green;
        const int db = Channel(palette[static_cast<std::size_t>(index)], 0) - blue;
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie: (3, 3, 3) is 27 away from both
        // black and grey 6, and becomes 0.
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

Picture ReduceToHalftone(const Picture& picture)
{
    const int bytesPerPixel = picture.BitsPerPixel() / 8;
    if (bytesPerPixel != 3 && bytesPerPixel != 4) throw std::invalid_argument("halftone reduction needs 24 or 32 bits per pixel");
    Picture reduced(picture.Width(), picture.Height(), 8);
    reduced.Palette() = HalftonePalette();
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* from = picture.ScanLine(y);
        std::uint8_t* to = reduced.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* pixel = from + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
            // Source pixels hold blue, green, red in that order; a fourth byte is ignored.
            to[x] = NearestHalftoneIndex(pixel[2], pixel[1], pixel[0]);
        }
    }
    return reduced;
}

}  // namespace tarvok
