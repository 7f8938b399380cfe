#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace tarvok {

// The file operations of the extractor. None of them stops the extraction on its own: each failure
// is recorded in a pending-error slot, which the extractor reads and clears at its check points.
// Every operation also returns whether it worked, for the few places that look at once.
class ExtractorFiles {
public:
    ExtractorFiles() = default;
    ExtractorFiles(const ExtractorFiles&) = delete;
    ExtractorFiles& operator=(const ExtractorFiles&) = delete;
    ~ExtractorFiles();

    void ClearPendingError() { pendingError_ = false; }
    // True when an error was pending; the slot is clear afterwards.
    bool TakePendingError();

    bool OpenArchive(const std::string& path);
    // True at the end of the archive, and when no archive is open.
    bool ArchiveAtEnd() const { return archive_ < 0 || position_ >= size_; }
    std::uint64_t ArchiveSize() const { return size_; }
    // Fills the whole span; fewer bytes than asked for is an error.
    bool ReadArchive(std::span<std::uint8_t> into);
    void CloseArchive();

    // A folder that already exists counts as a failure.
    bool CreateFolder(const std::string& path);
    // Creates or truncates a file. A symbolic link in its place is not followed. An executable
    // file gets the execute permission wherever it has read permission.
    bool CreateOutput(const std::string& path, bool executable);
    bool WriteOutput(std::span<const std::uint8_t> bytes);
    bool CloseOutput();

private:
    bool Record(bool ok);

    int archive_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    int output_ = -1;
    bool pendingError_ = false;
};

// True when the path below the target passes through or ends at a symbolic link, so that writing
// there could land outside the target folder. relative uses "/" and has no "." or ".." parts.
bool PathMeetsLink(const std::string& base, const std::string& relative);

// True when the path names an existing folder (not a link to one).
bool IsRealFolder(const std::string& path);

}  // namespace tarvok
