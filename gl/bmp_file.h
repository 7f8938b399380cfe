#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvok {

// A picture read from a BMP file: red, green, blue triplets, rows bottom-up without fill bytes
// (width × height × 3 bytes).
struct BmpPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

// Reads an uncompressed 24-bit bottom-up BMP file. On failure shows one box with the caption
// "BMP Unit" ("Error opening \"" + path, "Error reading palette" or "Error reading bitmap data")
// and returns nothing. Files of another form (bit count, compression, top-down rows, header or
// pixel data shorter than declared, sizes beyond 32 bits) are refused with the bitmap-data box.
std::optional<BmpPicture> LoadBmpFile(const std::string& path);

}  // namespace tarvok
