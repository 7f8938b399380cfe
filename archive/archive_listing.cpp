/*
 * Lists an archive's entries with their decoded sizes, without writing any file. ListArchive looks
 * at the first byte and picks one of two readers: one inflates everything and walks the plain
 * list, the other walks the entries and decodes each block. Both read through a Cursor and share
 * TakeTypeAndName, so truncated input and bad names end in EArchiveFormat with an offset. In the
 * whole-archive form that offset counts within the inflated list.
 */
#include "archive/archive_listing.h"

#include <algorithm>
#include <array>

#include "archive/archive_format.h"
#include "archive/entry_names.h"
#include "archive/lzrw1kh.h"
#include "archive/zlib_buffer.h"

namespace tarvok {
namespace {

// Reads fields off a byte span, refusing to run past its end.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool AtEnd() const { return at_ >= bytes_.size(); }
    std::size_t Offset() const { return at_; }

    std::span<const std::uint8_t> Take(std::size_t count, const char* what)
    {
        // Compares with the bytes left instead of adding count to the offset, since a huge count
        // could overflow the sum. The subtraction can't wrap because at_ never passes the end.
        if (bytes_.size() - at_ < count)
            throw EArchiveFormat("cut off in " + std::string(what) + " at offset " + std::to_string(at_));
        const auto taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }

    std::uint64_t TakeLittleEndian(std::size_t count, const char* what)
    {
        std::uint64_t value = 0;
        const auto bytes = Take(count, what);
        // Goes from the last byte to the first, so the bytes 34 12 (hex) give 0x1234.
        for (std::size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
        return value;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

ArchiveEntryInfo TakeTypeAndName(Cursor& cursor)
{
    ArchiveEntryInfo entry;
    const std::size_t start = cursor.Offset();
    entry.type = cursor.Take(1, "an entry type")[0];
    const std::size_t length = cursor.Take(1, "a name length")[0];
    if (length > MaxEntryNameLength)
        throw EArchiveFormat("name of " + std::to_string(length) + " bytes at offset " + std::to_string(start));
    const auto name = cursor.Take(length, "a name");
    entry.name.assign(name.begin(), name.end());
    // Checked here so that both archive forms refuse such a name before the entry is added to a
    // listing.
    if (!EntryRelativePath(entry.name))
        throw EArchiveFormat("unsafe or empty name \"" + entry.name + "\" at offset " + std::to_string(start));
    return entry;
}

std::vector<ArchiveEntryInfo> ListWholeArchive(std::span<const std::uint8_t> packed)
{
    const std::vector<std::uint8_t> list =
        InflateBuffer(packed, std::max(3 * packed.size(), WholeArchiveInflateEstimate));
    std::vector<ArchiveEntryInfo> entries;
    Cursor cursor(list);
    while (!cursor.AtEnd()) {
        ArchiveEntryInfo entry = TakeTypeAndName(cursor);
        if (entry.type != DirectoryEntry) {
            entry.size = cursor.TakeLittleEndian(4, "a file size");
            // The content is only stepped over, but Take still proves that it is all there; a size
            // larger than the rest of the list throws.
            cursor.Take(entry.size, "file content");
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ArchiveEntryInfo> ListPerEntryArchive(std::span<const std::uint8_t> archive)
{
    const TLZR codec;
    // One buffer serves all LZRW blocks; each block overwrites the last, as only the decoded
    // length is needed.
    std::array<std::uint8_t, MaxDecodedBlockLength> decoded{};
    std::vector<ArchiveEntryInfo> entries;
    Cursor cursor(archive);
    while (!cursor.AtEnd()) {
        const std::size_t start = cursor.Offset();
        ArchiveEntryInfo entry = TakeTypeAndName(cursor);
        // The whole-archive marker is refused too: it counts only as the first byte, which
        // ListArchive has already dealt with.
        if (entry.type > ZlibFileEntry)
            throw EArchiveFormat("unknown entry type " + std::to_string(entry.type) + " at offset " +
                                 std::to_string(start));
        if (entry.type != DirectoryEntry) {
            entry.blocks = cursor.TakeLittleEndian(2, "a block count");
            for (std::size_t b = 0; b < entry.blocks; ++b) {
                const std::size_t blockStart = cursor.Offset();
                const std::size_t stored = cursor.TakeLittleEndian(2, "a block length");
                if (stored > MaxStoredBlockLength)
                    throw EArchiveFormat("block of " + std::to_string(stored) + " bytes at offset " +
                                         std::to_string(blockStart));
                const auto block = cursor.Take(stored, "block data");
                std::size_t length = 0;
                if (entry.type == LzrwFileEntry) {
                    // A file's size isn't stored in this form, so each block has to be decoded to
                    // learn its length. Two blocks decoding to 28672 and 1000 bytes make an entry
                    // of 29672. An entry with no blocks keeps size 0.
                    const auto result = codec.DecompressBlock(block, decoded);
                    if (!result)
                        throw EArchiveFormat("malformed LZRW1-KH block at offset " + std::to_string(blockStart));
                    length = *result;
                } else {
                    const auto inflated = InflateBlock(block, MaxDecodedBlockLength);
                    if (!inflated)
                        throw EArchiveFormat("zlib block decodes to more than 28672 bytes at offset " +
                                             std::to_string(blockStart));
                    length = inflated->size();
                }
                entry.size += length;
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

ArchiveListing ListArchive(std::span<const std::uint8_t> archive)
{
    ArchiveListing listing;
    // The emptiness check must come before the first byte is read. An empty archive goes to the
    // per-entry reader, whose loop doesn't run, and yields an empty listing.
    if (!archive.empty() && archive[0] == WholeArchiveZlib) {
        listing.wholeArchive = true;
        // The marker byte isn't part of the zlib stream and is cut off.
        listing.entries = ListWholeArchive(archive.subspan(1));
    } else {
        listing.entries = ListPerEntryArchive(archive);
    }
    return listing;
}

}  // namespace tarvok
