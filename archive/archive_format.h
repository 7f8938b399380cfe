#pragma once
#include <cstddef>
#include <cstdint>

namespace tarvok {

// Entry types of the "tc" archive. 3 is only meaningful as the archive's very first byte, where it
// says that everything after it is one zlib stream holding the entry list.
enum ArchiveEntryType : std::uint8_t {
    DirectoryEntry = 0,
    LzrwFileEntry = 1,
    ZlibFileEntry = 2,
    WholeArchiveZlib = 3,
};

// Limits of the format as the extractor handles it (its fixed name and block buffers).
inline constexpr std::size_t MaxEntryNameLength = 99;
inline constexpr std::size_t MaxStoredBlockLength = 30721;
inline constexpr std::size_t MaxDecodedBlockLength = 28672;

// The whole-archive form is inflated with at least this estimate. The fuzzing build starts small:
// its short inputs then also reach the buffer's growth, and its sanitizer does not poison 100 MB
// of shadow memory for every input.
#ifdef TARVOK_FUZZING_BUILD
inline constexpr std::size_t WholeArchiveInflateEstimate = 4096;
#else
inline constexpr std::size_t WholeArchiveInflateEstimate = 100'000'000;
#endif

// LZRW1-KH block flag of a block that holds its data plainly.
inline constexpr std::uint8_t LzrwStoredBlockFlag = 0x80;

}  // namespace tarvok
