#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "platform/file_descriptor.h"

namespace tarvok {

// A file named by the user or found below the system root, opened for reading without ever
// waiting: open() with O_NONBLOCK (a FIFO with no writer would otherwise hold open() for good, a
// device may wait for its hardware), then fstat on what was opened, and anything but a regular
// file is closed again unread. The kernel's files in /proc and /sys are regular files, so they
// read as before; a FIFO, a device, a socket or a folder is named instead.
class FileForReading {
public:
    explicit FileForReading(const std::string& path);

    // Opened, and a regular file.
    bool Opened() const { return file_.Valid(); }
    int Get() const { return file_.Get(); }
    // The errno of a failed open or fstat; 0 when it opened or when it was passed over as special.
    int Error() const { return error_; }
    // What was there instead of a regular file ("eine FIFO (benannte Pipe)", "eine Gerätedatei",
    // "ein Socket", "ein Ordner"); empty for a regular file or one that could not be opened.
    const std::string& SpecialKind() const { return specialKind_; }
    // Why the file could not be read, in the user's words: the special kind or the system's reason.
    std::string Why() const;

private:
    FileDescriptor file_;
    int error_ = 0;
    std::string specialKind_;
};

// What a file of the kind names when it is not a regular file (a FIFO, a link, a folder, a
// socket, a device).
std::string FileKindText(unsigned mode);

// The whole text of a regular file, read through FileForReading; nothing when it cannot be opened,
// is special, fails to read or holds more than maxBytes. Files in /proc and /sys report a size of 0
// or 4096 whatever they hold, so it reads to the end.
struct WholeFileText {
    std::optional<std::string> text;
    int error = 0;            // errno of a failed open or read
    std::string specialKind;  // as FileForReading::SpecialKind
    bool tooLarge = false;
};
WholeFileText ReadWholeFileText(const std::string& path, std::size_t maxBytes);

}  // namespace tarvok
