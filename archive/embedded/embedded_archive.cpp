#include "archive/embedded_archive.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "platform/file_descriptor.h"

// Start and end of the archive bytes, placed by the generated archive_data.cpp.
extern "C" const std::uint8_t tarvok_embedded_archive_begin[];
extern "C" const std::uint8_t tarvok_embedded_archive_end[];

namespace tarvok {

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
    if (!file.Valid()) {
        throw std::runtime_error("Datei " + fileName + " kann nicht erstellt werden (" + std::strerror(errno) + ").");
    }
    if (!WriteFully(file.Get(), bytes) || ::close(file.Release()) != 0)
        throw std::runtime_error("Datei " + fileName + " kann nicht geschrieben werden.");
}

}  // namespace tarvok
