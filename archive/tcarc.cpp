#include "archive/tcarc.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "archive/archive_format.h"
#include "archive/entry_names.h"
#include "archive/extractor_files.h"
#include "archive/lzrw1kh.h"
#include "archive/zlib_buffer.h"
#include "common/host.h"

namespace tarvok {
namespace {

bool EndsWithExe(const std::string& path)
{
    static constexpr std::string_view suffix = ".exe";
    return path.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), path.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char s, char p) { return s == std::tolower(static_cast<unsigned char>(p)); });
}

std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// One run of ExtractArchive: the open files, the codec and the fixed block buffer.
class Extraction {
public:
    Extraction(Host& host, std::string base) : host_(host), base_(std::move(base)) {}

    bool Run(const std::string& archiveName)
    {
        files_.ClearPendingError();
        // An archive that cannot be opened is a failure, not an empty success.
        if (!files_.OpenArchive(archiveName)) return false;
        bool first = true;
        while (!files_.ArchiveAtEnd()) {
            std::uint8_t type = DirectoryEntry;
            files_.ReadArchive(std::span(&type, 1));
            if (type == WholeArchiveZlib && first) return ExtractWholeArchive();
            first = false;
            if (!ExtractEntry(type)) return false;
        }
        return true;
    }

private:
    // Maps an entry name into the target folder; nothing when it could leave it.
    std::optional<std::string> TargetPath(std::string_view name) const
    {
        const std::optional<std::string> relative = EntryRelativePath(name);
        if (!relative || PathMeetsLink(base_, *relative)) return std::nullopt;
        return base_ + *relative;
    }

    bool ExtractWholeArchive()
    {
        const std::size_t packedSize = files_.ArchiveSize() - 1;
        std::vector<std::uint8_t> packed;
        try {
            packed.resize(packedSize);
        } catch (const std::bad_alloc&) {
            host_.ShowMessageBox("Fehler", "Zu wenig virtueller Speicher! Vergrößern Sie die Auslagerungs-Datei!");
            return false;
        }
        files_.ReadArchive(packed);
        if (files_.TakePendingError()) return false;

        const std::vector<std::uint8_t> list =
            InflateBuffer(packed, std::max(3 * packedSize, WholeArchiveInflateEstimate));
        packed = {};
        const bool ok = WalkEntryList(list);
        // The walk passes over folders and files it cannot make; nothing of it stays pending.
        files_.ClearPendingError();
        return ok;
    }

    // The inflated list of the whole-archive form: type, name length, name and, for files, a
    // 4-byte size and the content. A folder that already exists is fine here; a file that cannot
    // be written is passed over but makes the extraction a failure. A list that is cut short or
    // a name that could leave the target stops it.
    bool WalkEntryList(std::span<const std::uint8_t> list)
    {
        bool ok = true;
        std::size_t at = 0;
        auto left = [&] { return list.size() - at; };
        while (at < list.size()) {
            if (left() < 2) return false;
            const std::uint8_t type = list[at];
            const std::size_t nameLength = list[at + 1];
            at += 2;
            if (nameLength > MaxEntryNameLength || left() < nameLength) return false;
            const std::string name(reinterpret_cast<const char*>(list.data() + at), nameLength);
            at += nameLength;
            const std::optional<std::string> path = TargetPath(name);
            if (!path) return false;

            if (type == DirectoryEntry) {
                if (!files_.CreateFolder(*path) && !IsRealFolder(*path)) ok = false;
                continue;
            }
            if (left() < 4) return false;
            const std::size_t size = ReadLittleEndian32(list.data() + at);
            at += 4;
            if (left() < size) return false;
            const bool written = files_.CreateOutput(*path, EndsWithExe(*path)) &&
                                 files_.WriteOutput(list.subspan(at, size)) && files_.CloseOutput();
            if (!written) {
                files_.CloseOutput();
                ok = false;
            }
            at += size;
        }
        return ok;
    }

    bool ExtractEntry(std::uint8_t type)
    {
        std::uint8_t nameLength = 0;
        files_.ReadArchive(std::span(&nameLength, 1));
        if (nameLength > MaxEntryNameLength) return false;
        std::array<std::uint8_t, MaxEntryNameLength + 1> name{};
        files_.ReadArchive(std::span(name.data(), nameLength));
        if (files_.TakePendingError()) return false;  // check point
        if (type != DirectoryEntry && type != LzrwFileEntry && type != ZlibFileEntry) return false;

        const std::optional<std::string> path = TargetPath(std::string_view(reinterpret_cast<const char*>(name.data()), nameLength));
        if (!path) return false;
        if (type == DirectoryEntry) {
            // A failure here stays pending and ends the extraction at the next check point.
            files_.CreateFolder(*path);
            return true;
        }

        files_.CreateOutput(*path, EndsWithExe(*path));
        std::array<std::uint8_t, 2> count{};
        if (!files_.ReadArchive(count)) return false;  // an archive cut off here is no success either
        const unsigned blockCount = count[0] | count[1] << 8u;
        for (unsigned block = 0; block < blockCount; ++block) {
            std::array<std::uint8_t, 2> stored{};
            files_.ReadArchive(stored);
            const std::size_t storedLength = stored[0] | stored[1] << 8u;
            if (storedLength > MaxStoredBlockLength) return false;
            files_.ReadArchive(std::span(storedBlock_.data(), storedLength));
            if (files_.TakePendingError()) return false;  // check point

            const std::optional<std::size_t> decoded =
                Decode(type, std::span<const std::uint8_t>(storedBlock_.data(), storedLength));
            if (!decoded) return false;
            files_.WriteOutput(std::span<const std::uint8_t>(decodedBlock_.data(), *decoded));
            if (files_.TakePendingError()) return false;  // check point
        }
        files_.CloseOutput();
        return true;
    }

    // Decodes one block into the block buffer; nothing when it is malformed or too long.
    std::optional<std::size_t> Decode(std::uint8_t type, std::span<const std::uint8_t> block)
    {
        if (type == LzrwFileEntry) return codec_.DecompressBlock(block, decodedBlock_);
        const std::optional<std::vector<std::uint8_t>> inflated = InflateBlock(block, decodedBlock_.size());
        if (!inflated) return std::nullopt;
        std::copy(inflated->begin(), inflated->end(), decodedBlock_.begin());
        return inflated->size();
    }

    Host& host_;
    std::string base_;
    ExtractorFiles files_;
    TLZR codec_;
    std::array<std::uint8_t, MaxStoredBlockLength> storedBlock_{};
    std::array<std::uint8_t, MaxDecodedBlockLength> decodedBlock_{};
};

}  // namespace

tcarc::tcarc(Host& host) : host_(host) {}

void tcarc::SetArchive(const std::string& name) { ArchiveName = name; }

void tcarc::ExtractArchive(const std::string& target)
{
    ExtractOk = true;
    std::string base = target;
    if (!base.empty() && base.back() != '/') base += '/';
    try {
        // The block buffers are large; keep them off the stack.
        auto extraction = std::make_unique<Extraction>(host_, base);
        if (!extraction->Run(ArchiveName)) ExtractOk = false;
    } catch (...) {
        ExtractOk = false;
        throw;
    }
}

}  // namespace tarvok
