#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvok {

// Writes the bytes to the file, replacing it whole or not at all: they go to a new file beside it,
// which is synced to the device and then renamed over the old one, so a full disk or a crash
// leaves the old file (or none), never a part. A replaced file keeps its permissions; a link is
// followed to the file it names. A device or pipe (such as /dev/stdout) is written directly.
// Throws std::runtime_error with a message naming the file when it cannot be written.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// A name the program chose itself in a folder others may write to is taken by something it must
// not touch: a link, a FIFO, a folder, a device, or another user's file. The message says which.
class FileLeftAlone : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What became of a file written with WriteOwnFile.
enum class OwnFileOutcome { Created, Replaced, Unchanged };

// Writes the bytes to a file whose name the program chose itself, in a folder that other users may
// write to: a new file is made under a temporary name (O_EXCL, O_NOFOLLOW) and renamed without
// replacing anything (RENAME_NOREPLACE). A file of this user's that is there already is left as it
// is when it holds the same bytes and otherwise replaced whole. Anything else under the name is
// never opened, written or replaced: FileLeftAlone names what it is. Throws std::runtime_error with a
// message naming the file when it cannot be written.
OwnFileOutcome WriteOwnFile(const std::string& path, std::string_view bytes);

}  // namespace tarvok
