/*
 * Creates folders and files with rights for their owner alone, and turns failures into German
 * text. OpenOwnFolder puts what it opened through DistrustOf and returns a descriptor;
 * WriteNewFile works relative to such a descriptor instead of a path. The folder functions throw
 * PrivateFileError, while WriteNewFile reports through errno, which ErrorText can put into words.
 */
#include "store/private_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "platform/file_descriptor.h"

namespace tarvok {
namespace {

std::string Octal(mode_t mode)
{
    // Four octal digits and the terminator fit: 0100664 & 07777 gives "0664".
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

std::string ErrorText(int error)
{
    switch (error) {
    case ENOSPC: return "Kein Platz auf dem Datenträger";
    case EDQUOT: return "Das Speicherkontingent des Benutzers ist erschöpft";
    case EFBIG: return "Die Datei wird zu groß für das Dateisystem";
    case EROFS: return "Das Dateisystem ist schreibgeschützt";
    case EACCES:
    case EPERM: return "Keine Berechtigung";
    case ENOENT: return "Nicht vorhanden";
    case EEXIST: return "Ist schon vorhanden";
    case ELOOP: return "Ist ein symbolischer Verweis";
    case EIO: return "Ein-/Ausgabefehler des Datenträgers";
    case ENOTDIR: return "Ein Teil des Pfads ist kein Ordner";
    case EISDIR: return "Ist ein Ordner";
    default: return std::strerror(error);
    }
}

// The link test comes first because a link seen by lstat would otherwise be reported as the wrong
// kind; the first reason found is the one returned.
std::string DistrustOf(const struct stat& seen, bool folder)
{
    if (S_ISLNK(seen.st_mode)) return "ist ein symbolischer Verweis";
    if (folder && !S_ISDIR(seen.st_mode)) return "ist kein Ordner";
    if (!folder && !S_ISREG(seen.st_mode)) return "ist keine gewöhnliche Datei";
    if (seen.st_uid != ::geteuid()) return "gehört einem anderen Benutzer (uid " + std::to_string(seen.st_uid) + ")";
    // Mode 0775 & 0022 leaves 0020 and is refused; 0755 leaves 0 and passes, so others may still
    // read.
    if ((seen.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "ist für Gruppe oder andere beschreibbar (Rechte " + Octal(seen.st_mode) + ")";
    }
    return {};
}

void MakeFolders(const std::string& folder)
{
    // The missing folders from the top down; "a/b/c" with "a" there makes "a/b", then "a/b/c".
    std::vector<std::string> missing;
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat seen {};
    while (!path.empty() && ::stat(path.c_str(), &seen) != 0 && errno == ENOENT) {
        missing.push_back(path);
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0) break;
        path.resize(slash);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted because another process may have made the folder since stat looked.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            throw PrivateFileError("Der Ordner " + *it + " lässt sich nicht anlegen: " + ErrorText(errno));
        }
    }
}

int OpenOwnFolder(const std::string& folder, const std::string& what)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat seen {};
    if (!fd.Valid()) {
        const int error = errno;
        if ((error == ELOOP || error == ENOTDIR) && ::lstat(folder.c_str(), &seen) == 0) {
            throw PrivateFileError(what + " " + folder + " wird nicht benutzt: sie " + DistrustOf(seen, true) + ".");
        }
        throw PrivateFileError(what + " " + folder + " lässt sich nicht öffnen: " + ErrorText(error));
    }
    // Asks about the open descriptor, so the answer holds for the folder actually opened even if
    // the path is renamed meanwhile.
    if (::fstat(fd.Get(), &seen) != 0) throw PrivateFileError(what + " " + folder + " lässt sich nicht prüfen: " + ErrorText(errno));
    const std::string why = DistrustOf(seen, true);
    if (!why.empty()) throw PrivateFileError(what + " " + folder + " wird nicht benutzt: sie " + why + ".");
    return fd.Release();
}

int WriteNewFile(int folderFd, const std::string& name, const std::string& bytes)
{
    FileDescriptor fd(::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // With O_EXCL a name already taken ends here with EEXIST, before the unlinkat below could
    // remove a file this call did not create.
    if (!fd.Valid()) return -1;
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // A write that stops short without an error still means the disk took no more.
    errno = ENOSPC;
    if (::flock(fd.Get(), LOCK_EX) != 0 || !WriteFully(fd.Get(), data) || ::fsync(fd.Get()) != 0) {
        // unlinkat may change errno, so the first cause is put back for the caller.
        const int error = errno;
        ::unlinkat(folderFd, name.c_str(), 0);
        errno = error;
        return -1;
    }
    // Closing the descriptor here would drop the lock, so the caller takes it over open.
    return fd.Release();
}

}  // namespace tarvok
