#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvok {

// A raster picture laid out like a device-independent bitmap: 8, 24 or 32 bits per pixel, rows
// bottom-up in one block (the bottom row at the lowest address), each row padded to a multiple of
// 4 bytes; 24-bit pixels are blue, green, red, 32-bit pixels blue, green, red and a fourth byte.
// 8-bit pixels are indices into a palette of 256 entries (0x00RRGGBB).
class Picture {
public:
    Picture() = default;
    Picture(int width, int height, int bitsPerPixel);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Bytes per row, padded to a multiple of 4.
    std::size_t RowBytes() const { return RowBytesFor(width_, bitsPerPixel_); }
    static std::size_t RowBytesFor(int width, int bitsPerPixel);

    // Start of the pixel block: the bottom row. Null for an empty picture.
    std::uint8_t* Bits() { return pixels_.empty() ? nullptr : pixels_.data(); }
    const std::uint8_t* Bits() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    std::size_t SizeBytes() const { return pixels_.size(); }

    // Row y, where y = 0 is the top row.
    std::uint8_t* ScanLine(int y) { return pixels_.data() + RowOffset(y); }
    const std::uint8_t* ScanLine(int y) const { return pixels_.data() + RowOffset(y); }

    // New sizes keep the top-left part of the picture; new area is black.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }

    // Converts the pixels to another depth. 8 to 24/32 looks colours up in the palette, 24 and 32
    // convert into each other (the fourth byte becomes 0). Nothing converts to 8 bits.
    void SetBitsPerPixel(int bitsPerPixel);

    std::array<std::uint32_t, 256>& Palette() { return palette_; }
    const std::array<std::uint32_t, 256>& Palette() const { return palette_; }

    // Fills every pixel of a 24- or 32-bit picture with one colour given as red, green, blue.
    void Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

private:
    std::size_t RowOffset(int y) const { return static_cast<std::size_t>(height_ - 1 - y) * RowBytes(); }

    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 24;
    std::vector<std::uint8_t> pixels_;
    std::array<std::uint32_t, 256> palette_{};
};

}  // namespace tarvok
