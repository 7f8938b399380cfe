#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/volumes.h"

namespace tarvok {

// Direct I/O needs buffers, sizes and file positions on this boundary.
constexpr std::size_t kDirectIoAlignment = 4096;

// What one read or write moved, and the errno of a failure (0 when there was none).
struct IoOutcome {
    std::size_t bytes = 0;
    int error = 0;
};

// The disk test's file. Where the file system allows it, the file has no name at all (O_TMPFILE),
// so nothing is left of it whichever way the process ends, a kill included. Elsewhere it is
// created exclusively under a fresh name ("tarvok-test-XXXXXX.file"), so it never replaces or
// truncates a file of someone else, locked (flock) for as long as the test runs, and the object
// deletes it (and only it) when it goes.
// Writes and reads go to the device: with direct I/O where the file system allows it, else
// written through with a data sync per block.
class TestFile {
public:
    virtual ~TestFile() = default;

    // Appends a block at the end of the file. With direct I/O the block's address and size are
    // multiples of kDirectIoAlignment. A short write counts as a failure (error ENOSPC when the
    // system gave no reason).
    virtual IoOutcome Append(std::span<const std::uint8_t> block) = 0;

    // Reads up to into.size() bytes at offset; fewer at the end of the file. With direct I/O the
    // offset, address and size are multiples of kDirectIoAlignment.
    virtual IoOutcome ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;

    // Puts what is written on the device and drops the file's pages from the page cache, so the
    // reads that follow are served by the device.
    virtual void DropCachedPages() = 0;

    virtual bool UsesDirectIo() const = 0;
    // The file's name; for a file without one, the /proc/self/fd entry that reaches it.
    virtual const std::string& Path() const = 0;
};

struct TestFileCreation {
    std::unique_ptr<TestFile> file;  // empty when the file could not be created
    int error = 0;                   // errno of the failure
};

// Makes test files; tests install their own to inject faults.
class DiskIo {
public:
    virtual ~DiskIo() = default;
    // Creates a new empty file in the folder under a name that did not exist before.
    virtual TestFileCreation CreateTestFile(const std::string& folder) = 0;
    // The room on the folder's file system, asked before the file is made; the system's figures
    // unless a test gives its own.
    virtual std::optional<VolumeSpace> SpaceOf(const std::string& folder) { return SpaceOfFolder(folder); }
};

// The system's files. Without tryDirectIo every file is written through as on a file system that
// refuses direct I/O; without tryUnnamedFile every file gets a name as on a file system without
// O_TMPFILE. Before a file is made, what earlier tests left in the folder goes
// (RemoveLeftoverTestFiles).
class SystemDiskIo final : public DiskIo {
public:
    explicit SystemDiskIo(bool tryDirectIo = true, bool tryUnnamedFile = true)
        : tryDirectIo_(tryDirectIo), tryUnnamedFile_(tryUnnamedFile)
    {
    }
    TestFileCreation CreateTestFile(const std::string& folder) override;

private:
    bool tryDirectIo_;
    bool tryUnnamedFile_;
};

// Removes the named test files ("tarvok-test-*.file") that tests of processes that no longer run
// left in the folder (a kill, a power cut). Only regular files of this user that nobody holds
// locked go: the file of a test still running is locked by it and stays. Links are not followed.
// Returns how many were removed.
int RemoveLeftoverTestFiles(const std::string& folder);

// The installed DiskIo (the system's by default).
DiskIo& CurrentDiskIo();

// Installs a DiskIo for the lifetime of this object, then puts the previous one back.
class ScopedDiskIo {
public:
    explicit ScopedDiskIo(DiskIo& diskIo);
    ~ScopedDiskIo();
    ScopedDiskIo(const ScopedDiskIo&) = delete;
    ScopedDiskIo& operator=(const ScopedDiskIo&) = delete;

private:
    DiskIo* previous_;
};

// True when the errno says the volume or the user's quota is full.
bool IsNoSpaceError(int error);

}  // namespace tarvok
