#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvok {

// An archive that does not follow the format; the message says where and why.
class EArchiveFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ArchiveEntryInfo {
    std::uint8_t type = 0;  // as stored: 0 = folder
    std::string name;
    std::uint64_t size = 0;  // decoded bytes of a file
    std::size_t blocks = 0;  // per-entry form only
};

struct ArchiveListing {
    bool wholeArchive = false;
    std::vector<ArchiveEntryInfo> entries;
};

// Reads an archive held in memory and checks all of it the way the extractor would meet it:
// entry types, name lengths and safety, block lengths, and every block's decoding.
// Throws EArchiveFormat, or EDecompressionError for a bad zlib stream.
ArchiveListing ListArchive(std::span<const std::uint8_t> archive);

}  // namespace tarvok
