#pragma once
#include <sys/stat.h>

#include <stdexcept>
#include <string>

namespace tarvok {

// A folder or file that cannot be used safely, or a write that did not reach the disk; the message
// names the path and the cause in words for the user.
class PrivateFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a file operation failed, in the user's words ("Kein Platz auf dem Datenträger").
std::string ErrorText(int error);

// Why a folder or file as lstat or fstat saw it must not be trusted, as ssh judges its own files:
// a link, not the kind expected, owned by another user, or writable by group or others. Empty when
// it is this user's alone. The text completes "… PATH ".
std::string DistrustOf(const struct stat& seen, bool folder);

// Makes the folder and every missing one above it, each new one owner-only (0700). Folders that
// exist already are left exactly as they are. Throws PrivateFileError.
void MakeFolders(const std::string& folder);

// Opens a folder of the program's own (not through a link) after checking that it is this user's
// alone; the descriptor, or throws PrivateFileError saying why, beginning with the given name for
// the folder ("Die Warteschlange").
int OpenOwnFolder(const std::string& folder, const std::string& what);

// Writes bytes to a new file NAME in the folder: created owner-only without following a link and
// never over an existing one, locked (flock) from the start, written to the end and flushed to the
// disk. Returns the open descriptor, which holds the lock; -1 with errno set when it fails, and
// the file is then removed again.
int WriteNewFile(int folderFd, const std::string& name, const std::string& bytes);

}  // namespace tarvok
