// The extractor on the whole-archive form. An input that starts with the form's own byte is taken
// as an archive file as it is; any other input is the entry list, which is packed into a valid zlib
// stream first, so that the walk over the list is reached past zlib's checksum.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/archive_format.h"
#include "archive/zlib_buffer.h"
#include "extract_cage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static tarvok::fuzzing::ExtractCage cage;
    const std::span<const std::uint8_t> input(data, size);
    if (!input.empty() && input[0] == tarvok::WholeArchiveZlib) {
        cage.Unpack(input);
        return 0;
    }
    std::vector<std::uint8_t> archive{tarvok::WholeArchiveZlib};
    const std::vector<std::uint8_t> packed = tarvok::DeflateBuffer(input);
    archive.insert(archive.end(), packed.begin(), packed.end());
    cage.Unpack(archive);
    return 0;
}
