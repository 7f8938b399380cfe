/*
 * Saves a picture as an uncompressed BMP by building the 54-byte header in memory and writing the
 * picture's own pixel bytes after it unchanged, so those must already be 24-bit, bottom-up rows
 * padded to four bytes.
 */
#include <cstdint>
#include <fstream>
#include <vector>

#include "pictures.h"

namespace pictures {
namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    // Lowest byte first on every machine, as BMP wants: 54 in four bytes becomes 36 00 00 00 in
    // hex.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

bool WriteBmp(const tarvok::Picture& picture, const std::string& path)
{
    constexpr std::uint32_t headerSize = 14 + 40;
    const auto imageSize = static_cast<std::uint32_t>(picture.SizeBytes());
    std::vector<std::uint8_t> header;
    // File header.
    header.push_back('B');
    header.push_back('M');
    Put(header, headerSize + imageSize, 4);
    Put(header, 0, 4);  // reserved
    Put(header, headerSize, 4);
    // Info header: bottom-up rows, one plane, 24 bits, no compression, 72 dpi.
    Put(header, 40, 4);
    Put(header, static_cast<std::uint32_t>(picture.Width()), 4);
    Put(header, static_cast<std::uint32_t>(picture.Height()), 4);
    Put(header, 1, 2);
    Put(header, 24, 2);
    Put(header, 0, 4);
    Put(header, imageSize, 4);
    Put(header, 2835, 4);
    Put(header, 2835, 4);
    Put(header, 0, 4);
    Put(header, 0, 4);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    file.write(reinterpret_cast<const char*>(picture.Bits()), static_cast<std::streamsize>(imageSize));
    // Closing flushes what is still buffered, so a full disk shows in the state returned below, as
    // does a failed open.
    file.close();
    return static_cast<bool>(file);
}

}  // namespace pictures
