#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace tarvok::testing {

// A scratch folder (made fresh, removed with everything in it at the end) and the listing the
// processor tests check.
class TempFolder : public ScratchFolder {
public:
    explicit TempFolder(const std::string& tag) : ScratchFolder("cpu-" + tag) {}

    std::filesystem::path Path() const { return ScratchFolder::Path(); }

    // Names in the folder, sorted.
    std::vector<std::string> Names() const { return NamesOf(Path()); }
    static std::vector<std::string> NamesOf(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Writes an uncompressed 24-bit bottom-up BMP. rgb holds red, green, blue triplets of the rows from
// the top row down.
inline void WriteBmp(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgbTopDown)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<std::uint8_t> out(54, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    out[26] = 1;
    out[28] = 24;
    put32(34, dataSize);
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
            out.push_back(rgbTopDown[at + 2]);
            out.push_back(rgbTopDown[at + 1]);
            out.push_back(rgbTopDown[at]);
        }
        for (int pad = width * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

}  // namespace tarvok::testing
