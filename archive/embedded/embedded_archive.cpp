#include "archive/embedded_archive.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

// Start and end of the archive bytes, placed by the generated archive_data.cpp.
extern "C" const std::uint8_t tarvok_embedded_archive_begin[];
extern "C" const std::uint8_t tarvok_embedded_archive_end[];

namespace tarvok {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

std::span<const std::uint8_t> EmbeddedArchiveBytes()
{
    return {tarvok_embedded_archive_begin, tarvok_embedded_archive_end};
}

void SaveEmbeddedArchive(const std::string& fileName)
{
    const std::span<const std::uint8_t> bytes = EmbeddedArchiveBytes();
    // A link planted under the archive's name (the work folder may be shared) is not followed, so
    // saving can never overwrite some other file.
    FileDescriptor file(::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        throw std::runtime_error("Datei " + fileName + " kann nicht erstellt werden (" + std::strerror(errno) + ").");
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("Datei " + fileName + " kann nicht geschrieben werden.");
        written += static_cast<std::size_t>(n);
    }
    if (::close(file.release()) != 0) throw std::runtime_error("Datei " + fileName + " kann nicht geschrieben werden.");
}

}  // namespace tarvok
