/*
 * Turns a path into a descriptor known to belong to a regular file, or into a reason why there is
 * none, and reads such files whole. The constructor leaves one of three states: a valid file_, an
 * errno in error_, or a text in specialKind_. ReadWholeFileText builds on it and passes the
 * failure states on in its result, so a caller tells the cases apart there.
 */
#include "platform/file_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <utility>

namespace tarvok {

std::string FileKindText(unsigned mode)
{
    // Can only come from an lstat mode: stat and fstat, as the constructor calls them, follow a
    // link and report its target.
    if (S_ISLNK(mode)) return "eine Verknüpfung (symbolischer Link)";
    if (S_ISFIFO(mode)) return "eine FIFO (benannte Pipe)";
    if (S_ISDIR(mode)) return "ein Ordner";
    if (S_ISSOCK(mode)) return "ein Socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "eine Gerätedatei";
    return "keine gewöhnliche Datei";
}

FileForReading::FileForReading(const std::string& path) : file_(-1)
{
    // What is there is looked at first, so a device is never opened at all; what was opened is
    // looked at again, as the name may have been given to something else in between.
    struct stat seen {};
    if (::stat(path.c_str(), &seen) != 0) {
        error_ = errno;
        return;
    }
    if (!S_ISREG(seen.st_mode)) {
        specialKind_ = FileKindText(seen.st_mode);
        return;
    }
    // Held in a local until the last check, so every early return closes it and file_ stays at -1.
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid()) {
        error_ = errno;
        return;
    }
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0) {
        error_ = errno;
        return;
    }
    if (!S_ISREG(opened.st_mode)) {
        specialKind_ = FileKindText(opened.st_mode);
        return;
    }
    file_ = std::move(file);
}

std::string FileForReading::Why() const
{
    // Meaningful only after a failed open: on an opened file error_ is 0 and the text would be
    // strerror's for no error.
    if (!specialKind_.empty()) return "keine gewöhnliche Datei, sondern " + specialKind_;
    return std::strerror(error_);
}

WholeFileText ReadWholeFileText(const std::string& path, std::size_t maxBytes)
{
    WholeFileText result;
    const FileForReading file(path);
    if (!file.Opened()) {
        result.error = file.Error();
        result.specialKind = file.SpecialKind();
        return result;
    }
    std::string text;
    std::array<char, 8192> buffer{};
    // Tested before each read, so a file of exactly maxBytes still gets the read that finds its
    // end. With a limit of 8192, 8192 bytes are returned and 8193 are too large. The text outgrows
    // the limit by one buffer at most.
    while (text.size() <= maxBytes) {
        const ssize_t got = ::read(file.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // What was read so far is dropped: text is set only once the end was reached.
            result.error = errno;
            return result;
        }
        if (got == 0) {
            result.text = std::move(text);
            return result;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    result.tooLarge = true;
    return result;
}

}  // namespace tarvok
