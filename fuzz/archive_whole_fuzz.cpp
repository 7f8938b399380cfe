// The extractor on the whole-archive form. An input that starts with the form's own byte is taken
// as an archive file as it is; any other input is the entry list, which is packed into a valid zlib
// stream first, so that the walk over the list is reached past zlib's checksum. The list is stored
// without compression: the stream is only the way in, and packing it costs nothing then.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/archive_format.h"
#include "extract_cage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static tarvok::fuzzing::ExtractCage cage;
    const std::span<const std::uint8_t> input(data, size);
    if (!input.empty() && input[0] == tarvok::WholeArchiveZlib) {
        cage.Unpack(input);
        return 0;
    }
    std::vector<std::uint8_t> archive(1 + compressBound(static_cast<uLong>(size)));
    archive[0] = tarvok::WholeArchiveZlib;
    uLongf packedSize = static_cast<uLongf>(archive.size() - 1);
    if (compress2(archive.data() + 1, &packedSize, data, static_cast<uLong>(size), Z_NO_COMPRESSION) != Z_OK) std::abort();
    archive.resize(1 + packedSize);
    cage.Unpack(archive);
    return 0;
}
