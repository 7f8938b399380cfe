// The BMP reader on any file. A picture it accepts has the size it declares, and its pixels came
// from the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "gl/bmp_file.h"
#include "gl/gl_messages.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const tarvok::testing::ScratchFolder folder("fuzz-bmp");
    static const std::string path = folder / "picture.bmp";
    static const bool quiet = [] {
        tarvok::SetGlMessageSink([](const std::string&, const std::string&, tarvok::BoxIcon) {});
        return true;
    }();
    (void)quiet;

    tarvok::testing::WriteBytes(path, {data, size});
    const std::optional<tarvok::BmpPicture> picture = tarvok::LoadBmpFile(path);
    if (!picture) return 0;
    const auto pixels = static_cast<std::uint64_t>(picture->width) * static_cast<std::uint64_t>(picture->height);
    if (picture->width <= 0 || picture->height <= 0 || picture->rgb.size() != pixels * 3 || picture->rgb.size() > size) {
        std::abort();
    }
    return 0;
}
