// The extractor on the per-entry form, whose entries and blocks are read straight from the file.
// The whole-archive form has its own target.
#include <cstddef>
#include <cstdint>

#include "archive/archive_format.h"
#include "extract_cage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static tarvok::fuzzing::ExtractCage cage;
    if (size > 0 && data[0] == tarvok::WholeArchiveZlib) return -1;  // not for this corpus
    cage.Unpack({data, size});
    return 0;
}
