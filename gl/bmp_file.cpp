/*
 * Reads a BMP file into tightly packed red, green, blue rows. LoadBmpFile checks the header fields
 * against each other and against the file's length before it reserves memory, then reads row by
 * row and swaps the colour order at the end. A failed check or read goes through Refuse, which
 * shows one box and yields an empty result.
 */
#include "gl/bmp_file.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>

#include "gl/gl_messages.h"
#include "gl/pixel_bytes.h"

namespace tarvok {
namespace {

constexpr const char* kCaption = "BMP Unit";
constexpr std::uint64_t kHeadersSize = 14 + 40;

std::uint32_t U32(const std::array<std::uint8_t, kHeadersSize>& h, std::size_t at)
{
    // The file's numbers are little-endian, and building them from bytes works on any host. The
    // bytes 36 00 00 00 (hex) give 54.
    return static_cast<std::uint32_t>(h[at]) | (static_cast<std::uint32_t>(h[at + 1]) << 8) |
           (static_cast<std::uint32_t>(h[at + 2]) << 16) | (static_cast<std::uint32_t>(h[at + 3]) << 24);
}

std::uint16_t U16(const std::array<std::uint8_t, kHeadersSize>& h, std::size_t at)
{
    return static_cast<std::uint16_t>(h[at] | (h[at + 1] << 8));
}

std::optional<BmpPicture> Refuse(const char* text)
{
    GlMessageBox(kCaption, text);
    return std::nullopt;
}

std::optional<BmpPicture> RefuseData() { return Refuse("Error reading bitmap data"); }

bool ReadBytes(std::ifstream& file, std::uint8_t* to, std::uint64_t count)
{
    // A count of 0 succeeds, which rows without fill bytes rely on.
    file.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(count));
    return static_cast<std::uint64_t>(file.gcount()) == count;
}

}  // namespace

std::optional<BmpPicture> LoadBmpFile(const std::string& path)
{
    std::error_code ec;
    std::ifstream file;
    // A directory can open as a stream on some systems, so only regular files are tried; ec makes
    // a failed test return false instead of throwing.
    if (std::filesystem::is_regular_file(path, ec)) file.open(path, std::ios::binary);
    if (!file.is_open()) return Refuse(("Error opening \"" + path).c_str());

    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(0, std::ios::beg);
    if (end < 0) return RefuseData();
    const auto fileSize = static_cast<std::uint64_t>(end);

    std::array<std::uint8_t, kHeadersSize> header{};
    if (!ReadBytes(file, header.data(), header.size())) return RefuseData();

    const std::uint32_t offBits = U32(header, 10);
    const std::uint32_t infoSize = U32(header, 14);
    const auto width = static_cast<std::int32_t>(U32(header, 18));
    const auto height = static_cast<std::int32_t>(U32(header, 22));
    const std::uint16_t bitCount = U16(header, 28);
    const std::uint32_t compression = U32(header, 30);
    const std::uint32_t sizeImage = U32(header, 34);
    const std::uint32_t coloursUsed = U32(header, 46);

    // Later header versions (V4, V5) only add fields after the 40 bytes read here.
    if (infoSize < 40) return RefuseData();
    // Summed in 64 bits, so large header values cannot wrap past the checks.
    std::uint64_t position = 14 + static_cast<std::uint64_t>(infoSize);
    if (position > fileSize) return RefuseData();

    // The colour table is skipped, never read into memory.
    position += static_cast<std::uint64_t>(coloursUsed) * 4;
    if (position > fileSize) return Refuse("Error reading palette");

    if (bitCount != 24 || compression != 0 || width <= 0 || height <= 0) return RefuseData();
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    // Two positive 32-bit sizes times 3 still fit 64 bits. The limit also keeps w * h at or below
    // 1,431,655,765, which fits the signed 32-bit count given to SwapRedBlue.
    if (w * h * 3 > std::numeric_limits<std::uint32_t>::max()) return RefuseData();

    // Rows in the file are padded to 4 bytes; the declared size must hold them all.
    const std::uint64_t rowBytes = (w * 3 + 3) / 4 * 4;
    const std::uint64_t needed = rowBytes * h;
    // Uncompressed files may leave the image size 0; the padded rows then decide it.
    const std::uint64_t declared = sizeImage != 0 ? sizeImage : needed;
    if (declared < needed) return RefuseData();

    // A writer that leaves a gap before the pixels says so in the file header.
    if (offBits > position && offBits + declared <= fileSize) position = offBits;
    if (position + declared > fileSize) return RefuseData();

    BmpPicture picture;
    picture.width = width;
    picture.height = height;
    // The file is known to hold at least this many bytes by now, so a tiny file declaring huge
    // sizes reserves nothing.
    picture.rgb.resize(w * h * 3);
    file.seekg(static_cast<std::streamoff>(position), std::ios::beg);
    std::array<std::uint8_t, 3> fill{};
    // At most 3, the size of fill: a width of 5 takes 15 bytes, padded to 16, which leaves 1.
    const std::uint64_t fillBytes = rowBytes - w * 3;
    for (std::uint64_t row = 0; row < h; ++row) {
        if (!ReadBytes(file, picture.rgb.data() + row * w * 3, w * 3)) return RefuseData();
        if (!ReadBytes(file, fill.data(), fillBytes)) return RefuseData();
    }
    // BMP stores blue first.
    SwapRedBlue(picture.rgb.data(), static_cast<std::int32_t>(w * h));
    return picture;
}

}  // namespace tarvok
