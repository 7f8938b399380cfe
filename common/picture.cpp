/*
 * Creates, resizes, converts and fills raster pictures held as one block of padded rows. Resizing
 * and depth conversion build a second picture, copy into it row by row and move it over the old
 * one. A throw while building therefore leaves the old picture unchanged, and after the move row
 * pointers taken earlier no longer hold.
 */
#include "common/picture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tarvok {
namespace {

void CheckDepth(int bitsPerPixel)
{
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) throw std::invalid_argument("unsupported pixel format");
}

void CheckSize(int width, int height)
{
    if (width < 0 || height < 0) throw std::invalid_argument("negative picture size");
}

}  // namespace

std::size_t Picture::RowBytesFor(int width, int bitsPerPixel)
{
    // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which makes 4 units or 16
    // bytes, the last one padding.
    const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel);
    return ((bits + 31) / 32) * 4;
}

Picture::Picture(int width, int height, int bitsPerPixel) : width_(width), height_(height), bitsPerPixel_(bitsPerPixel)
{
    // Both checks must precede the allocation, because a negative size cast to std::size_t would
    // turn into a huge one.
    CheckDepth(bitsPerPixel);
    CheckSize(width, height);
    pixels_.assign(RowBytes() * static_cast<std::size_t>(height), 0);
}

void Picture::SetSize(int width, int height)
{
    CheckSize(width, height);
    if (width == width_ && height == height_) return;
    Picture resized(width, height, bitsPerPixel_);
    resized.palette_ = palette_;
    const int rows = std::min(height, height_);
    const std::size_t bytes = std::min(resized.RowBytes(), RowBytes());
    // Counts only the bytes of pixels present in both pictures. Copying whole rows would carry old
    // padding into new pixels when the picture grows wider.
    const std::size_t used = std::min(bytes, static_cast<std::size_t>(std::min(width, width_)) * static_cast<std::size_t>(bitsPerPixel_) / 8);
    for (int y = 0; y < rows; ++y) std::memcpy(resized.ScanLine(y), ScanLine(y), used);
    *this = std::move(resized);
}

void Picture::SetBitsPerPixel(int bitsPerPixel)
{
    CheckDepth(bitsPerPixel);
    if (bitsPerPixel == bitsPerPixel_) return;
    if (bitsPerPixel == 8) throw std::invalid_argument("no conversion to 8 bits per pixel");
    Picture converted(width_, height_, bitsPerPixel);
    converted.palette_ = palette_;
    const int fromBytes = bitsPerPixel_ / 8;
    const int toBytes = bitsPerPixel / 8;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* from = ScanLine(y);
        std::uint8_t* to = converted.ScanLine(y);
        for (int x = 0; x < width_; ++x) {
            std::uint8_t blue, green, red;
            if (fromBytes == 1) {
                // Palette entries hold red in the higher bits: 0x00FF8000 splits into red FF,
                // green 80 and blue 00, stored below as 00 80 FF.
                const std::uint32_t colour = palette_[from[x]];
                red = static_cast<std::uint8_t>(colour >> 16);
                green = static_cast<std::uint8_t>(colour >> 8);
                blue = static_cast<std::uint8_t>(colour);
            } else {
                blue = from[x * fromBytes];
                green = from[x * fromBytes + 1];
                red = from[x * fromBytes + 2];
            }
            // Only three bytes are written; at 32 bits the fourth keeps the zero from the
            // constructor, so a fourth byte in the source is not carried over.
            to[x * toBytes] = blue;
            to[x * toBytes + 1] = green;
            to[x * toBytes + 2] = red;
        }
    }
    *this = std::move(converted);
}

void Picture::Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // An 8-bit pixel is a single palette index, so three colour bytes would run into its
    // neighbours.
    if (bitsPerPixel_ == 8) throw std::invalid_argument("Fill needs a 24- or 32-bit picture");
    const int step = bitsPerPixel_ / 8;
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = ScanLine(y);
        for (int x = 0; x < width_; ++x) {
            row[x * step] = blue;
            row[x * step + 1] = green;
            row[x * step + 2] = red;
        }
    }
}

}  // namespace tarvok
