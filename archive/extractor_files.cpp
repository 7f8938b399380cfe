/*
 * Wraps the POSIX calls behind unpacking: one archive descriptor for reading, one output
 * descriptor for writing, and two path checks. A descriptor of -1 means closed, and opening either
 * one first closes its predecessor. Results pass through Record, which sets the pending flag but
 * does not clear it, so an early error survives later successes until it is taken or cleared.
 */
#include "archive/extractor_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_descriptor.h"

namespace tarvok {
ExtractorFiles::~ExtractorFiles()
{
    CloseOutput();
    CloseArchive();
}

bool ExtractorFiles::TakePendingError()
{
    const bool pending = pendingError_;
    pendingError_ = false;
    return pending;
}

bool ExtractorFiles::Record(bool ok)
{
    if (!ok) pendingError_ = true;
    return ok;
}

bool ExtractorFiles::OpenArchive(const std::string& path)
{
    CloseArchive();
    archive_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // A folder also opens with O_RDONLY, so the type is checked; the size serves as the end mark
    // only for a regular file.
    if (archive_ >= 0 && (::fstat(archive_, &status) != 0 || !S_ISREG(status.st_mode))) CloseArchive();
    if (archive_ < 0) return Record(false);
    size_ = static_cast<std::uint64_t>(status.st_size);
    position_ = 0;
    return true;
}

bool ExtractorFiles::ReadArchive(std::span<std::uint8_t> into)
{
    if (archive_ < 0) return Record(false);
    const bool ok = ReadFully(archive_, into);
    // After a failed read the position jumps to the end, so ArchiveAtEnd turns true and a loop
    // that polls it stops.
    position_ = ok ? position_ + into.size() : size_;
    return Record(ok);
}

void ExtractorFiles::CloseArchive()
{
    if (archive_ >= 0) ::close(archive_);
    archive_ = -1;
    size_ = 0;
    position_ = 0;
}

bool ExtractorFiles::CreateFolder(const std::string& path)
{
    return Record(::mkdir(path.c_str(), 0777) == 0);
}

bool ExtractorFiles::CreateOutput(const std::string& path, bool executable)
{
    CloseOutput();
    const mode_t mode = executable ? 0777 : 0666;  // narrowed by the umask
    output_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (output_ < 0) return Record(false);
    struct stat status {};
    // For example, an existing file with mode 0644 has the read bits 0444; shifted by two they
    // become 0111, and the new mode is 0755.
    if (executable && ::fstat(output_, &status) == 0) {
        // A file that existed keeps its old mode; make sure it can be run.
        const mode_t readable = status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
        ::fchmod(output_, (status.st_mode & 07777) | (readable >> 2));
    }
    return true;
}

bool ExtractorFiles::WriteOutput(std::span<const std::uint8_t> bytes)
{
    if (output_ < 0) return Record(false);
    return Record(WriteFully(output_, bytes));
}

bool ExtractorFiles::CloseOutput()
{
    // Nothing open counts as success, so the destructor and CreateOutput can call this at any
    // time.
    if (output_ < 0) return true;
    const bool ok = ::close(output_) == 0;
    // Forgotten even if close failed, so the same descriptor number is not closed twice.
    output_ = -1;
    return Record(ok);
}

bool PathMeetsLink(const std::string& base, const std::string& relative)
{
    std::string path = base;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        // "out/" with "tv9/a.bmp" checks "out/tv9", then "out/tv9/a.bmp". The base is joined as it
        // stands, so it must be empty or end in "/". A part that does not exist counts as no link.
        path += relative.substr(start, end - start);
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) return true;
        path += '/';
        start = end + 1;
    }
    return false;
}

bool IsRealFolder(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace tarvok
