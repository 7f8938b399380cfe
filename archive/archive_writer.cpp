/*
 * Builds archives in memory in the two forms the extractor reads. Both write an entry as a type
 * byte, a length-prefixed name and, for files, the content, with numbers in little-endian order.
 * WriteWholeArchive collects one plain list and packs it in a single pass, while
 * WritePerEntryArchive cuts each file into blocks and packs them one by one. Limits are checked
 * before the field they protect is written, and a violation throws, so a caller gets a complete
 * archive or none.
 */
#include "archive/archive_writer.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "archive/zlib_buffer.h"

namespace tarvok {
namespace {

// Any type other than 0 marks a file in the whole-archive list.
constexpr std::uint8_t WholeListFileType = 1;

void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    // Lowest byte first: 0x1234 in 2 bytes gives 34 12. Higher bytes are dropped silently, so
    // callers bound the value beforehand.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void AppendName(std::vector<std::uint8_t>& out, const std::string& name)
{
    if (name.empty() || name.size() > MaxEntryNameLength)
        throw std::invalid_argument("entry name must have 1 to 99 bytes: \"" + name + "\"");
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

std::vector<std::uint8_t> StoredLzrwBlock(std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> block;
    block.reserve(data.size() + 1);
    block.push_back(LzrwStoredBlockFlag);
    block.insert(block.end(), data.begin(), data.end());
    return block;
}

}  // namespace

std::vector<std::uint8_t> WriteWholeArchive(std::span<const ArchiveItem> items)
{
    std::vector<std::uint8_t> list;
    for (const ArchiveItem& item : items) {
        list.push_back(item.folder ? std::uint8_t{DirectoryEntry} : WholeListFileType);
        AppendName(list, item.name);
        if (item.folder) continue;
        if (item.content.size() > UINT32_MAX) throw std::invalid_argument("file too large: \"" + item.name + "\"");
        AppendLittleEndian(list, item.content.size(), 4);
        list.insert(list.end(), item.content.begin(), item.content.end());
    }
    // The form byte stays outside the zlib stream, because the extractor reads it before it
    // inflates the rest.
    std::vector<std::uint8_t> archive{WholeArchiveZlib};
    const std::vector<std::uint8_t> packed = DeflateBuffer(list);
    archive.insert(archive.end(), packed.begin(), packed.end());
    return archive;
}

std::vector<std::uint8_t> WritePerEntryArchive(std::span<const ArchiveItem> items, ArchiveEntryType fileType,
                                               std::size_t blockSize)
{
    if (fileType != LzrwFileEntry && fileType != ZlibFileEntry)
        throw std::invalid_argument("per-entry files are stored in LZRW1-KH or zlib blocks");
    // Zero has to be refused here, since the block count below divides by it.
    if (blockSize == 0 || blockSize > MaxDecodedBlockLength)
        throw std::invalid_argument("block size must be 1 to 28672 bytes");

    std::vector<std::uint8_t> archive;
    for (const ArchiveItem& item : items) {
        archive.push_back(item.folder ? DirectoryEntry : fileType);
        AppendName(archive, item.name);
        if (item.folder) continue;
        // Rounds up: 57,345 bytes in blocks of 28,672 make 3 blocks, the last holding 1 byte. An
        // empty file gets a count of 0 and no blocks.
        const std::size_t blocks = (item.content.size() + blockSize - 1) / blockSize;
        if (blocks > UINT16_MAX) throw std::invalid_argument("file has too many blocks: \"" + item.name + "\"");
        AppendLittleEndian(archive, blocks, 2);
        const std::span<const std::uint8_t> content(item.content);
        for (std::size_t at = 0; at < content.size(); at += blockSize) {
            const auto data = content.subspan(at, std::min(blockSize, content.size() - at));
            const std::vector<std::uint8_t> block =
                fileType == ZlibFileEntry ? DeflateBuffer(data) : StoredLzrwBlock(data);
            // Packing can lengthen a block: a stored one is one byte longer than its data, and
            // zlib adds its own framing to bytes that do not shrink.
            if (block.size() > MaxStoredBlockLength)
                throw std::invalid_argument("block too long after packing: \"" + item.name + "\"");
            AppendLittleEndian(archive, block.size(), 2);
            archive.insert(archive.end(), block.begin(), block.end());
        }
    }
    return archive;
}

}  // namespace tarvok
