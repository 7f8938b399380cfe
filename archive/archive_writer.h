#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_format.h"

namespace tarvok {

// One entry to pack: a folder, or a file with its content. Names are archive paths with "\" as
// separator.
struct ArchiveItem {
    std::string name;
    bool folder = false;
    std::vector<std::uint8_t> content;
};

// The whole-archive form: the byte 3, then one zlib stream of the entry list.
// Throws std::invalid_argument for a name or file the format cannot hold.
std::vector<std::uint8_t> WriteWholeArchive(std::span<const ArchiveItem> items);

// The per-entry form with files cut into blocks of at most blockSize decoded bytes (1 to 28,672),
// each block one zlib stream (ZlibFileEntry) or one stored LZRW1-KH block (LzrwFileEntry).
// Throws std::invalid_argument for a name, file or block size the format cannot hold.
std::vector<std::uint8_t> WritePerEntryArchive(std::span<const ArchiveItem> items, ArchiveEntryType fileType,
                                               std::size_t blockSize = MaxDecodedBlockLength);

}  // namespace tarvok
