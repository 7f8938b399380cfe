#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <span>
#include <stdexcept>

#include "platform/file_descriptor.h"
#include "platform/file_for_reading.h"

namespace tarvok {
namespace {

std::runtime_error WriteFailure(const std::string& path, int error)
{
    return std::runtime_error("Die Datei \"" + path + "\" kann nicht geschrieben werden: " + std::strerror(error));
}

std::span<const std::uint8_t> AsBytes(std::string_view bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// The file the bytes end up in: the one a link names (links of links too), else the path itself.
std::string FileBehindLinks(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;  // a link to nothing is replaced by the file
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// A device, a pipe or a socket has no folder to rename in: it is written as it is.
void WriteInPlace(const std::string& path, std::string_view bytes)
{
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (!file.Valid()) throw WriteFailure(path, errno);
    if (!WriteFully(file.Get(), AsBytes(bytes))) throw WriteFailure(path, errno != 0 ? errno : EIO);
    if (close(file.Release()) != 0) throw WriteFailure(path, errno);
}

// The new file beside the target, made with O_EXCL under a name nobody used, so it never takes
// over someone else's file. Its permissions are those of a new file under the umask.
class TemporaryFile {
public:
    TemporaryFile(const std::string& folder, const std::string& name)
    {
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            path_ = folder + "." + name + ".tarvok-" + std::to_string(random() % 1000000000u);
            fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) error_ = errno;
        created_ = fd_ >= 0;
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0) close(fd_);
        if (created_ && !published_) unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Error() const { return error_; }
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // Closes the descriptor; false with errno set when the close reports a failed write.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }
    void Published() { published_ = true; }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;  // errno of a failed creation
    bool created_ = false;
    bool published_ = false;
};

// What a name that is no regular file holds, as a message says it.
FileLeftAlone LeftAlone(const std::string& path, const std::string& why)
{
    return FileLeftAlone("\"" + path + "\" übergangen, nicht angefasst: " + why);
}

// Whether the regular file open as fd holds exactly the bytes.
bool HoldsBytes(int fd, const struct stat& seen, std::string_view bytes)
{
    if (static_cast<std::uint64_t>(seen.st_size) != bytes.size()) return false;
    std::string held(bytes.size(), '\0');
    std::size_t got = 0;
    while (got < held.size()) {
        const ssize_t n = read(fd, held.data() + got, held.size() - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return held == bytes;
}

// The temporary file's bytes, synced to the device and closed, ready to be renamed.
void FillTemporary(TemporaryFile& temporary, const std::string& path, std::string_view bytes, const struct stat* old)
{
    if (temporary.Fd() < 0) throw WriteFailure(path, temporary.Error());
    if (old != nullptr && fchmod(temporary.Fd(), old->st_mode & 07777) != 0) throw WriteFailure(path, errno);
    if (!WriteFully(temporary.Fd(), AsBytes(bytes))) throw WriteFailure(path, errno != 0 ? errno : ENOSPC);
    if (fsync(temporary.Fd()) != 0) throw WriteFailure(path, errno);
    if (!temporary.Close()) throw WriteFailure(path, errno);
}

void SyncFolder(const std::string& folder)
{
    FileDescriptor folderFd(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Valid()) fsync(folderFd.Get());
}

}  // namespace

OwnFileOutcome WriteOwnFile(const std::string& path, std::string_view bytes)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    // What is under the name is looked at without following a link and without opening it, so a
    // FIFO never blocks and a device is never touched.
    struct stat seen {};
    const bool there = lstat(path.c_str(), &seen) == 0;
    if (!there && errno != ENOENT) throw WriteFailure(path, errno);
    if (there) {
        if (!S_ISREG(seen.st_mode)) throw LeftAlone(path, "dort ist " + FileKindText(seen.st_mode) + ".");
        if (seen.st_uid != geteuid()) {
            throw LeftAlone(path, "die Datei gehört einem anderen Benutzer (UID " + std::to_string(seen.st_uid) + ").");
        }
        // Still the same file when opened (nobody put a link or a FIFO in its place meanwhile).
        FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!file.Valid() || fstat(file.Get(), &opened) != 0 || opened.st_ino != seen.st_ino || opened.st_dev != seen.st_dev) {
            throw LeftAlone(path, "die Datei wurde beim Schreiben von außen ausgetauscht.");
        }
        if (HoldsBytes(file.Get(), opened, bytes)) return OwnFileOutcome::Unchanged;
    }

    TemporaryFile temporary(folder, name);
    FillTemporary(temporary, path, bytes, there ? &seen : nullptr);
    if (there) {
        // This user's own file: in a folder with the sticky bit nobody else can put anything in
        // its place, and rename replaces a name, never writes through it.
        if (rename(temporary.Path().c_str(), path.c_str()) != 0) throw WriteFailure(path, errno);
    } else if (renameat2(AT_FDCWD, temporary.Path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) throw LeftAlone(path, "die Datei ist beim Schreiben von außen angelegt worden.");
        // A file system without RENAME_NOREPLACE: a hard link fails just the same on a taken name.
        if (errno != EINVAL || link(temporary.Path().c_str(), path.c_str()) != 0) {
            if (errno == EEXIST) throw LeftAlone(path, "die Datei ist beim Schreiben von außen angelegt worden.");
            throw WriteFailure(path, errno);
        }
        unlink(temporary.Path().c_str());
    }
    temporary.Published();
    SyncFolder(folder);
    return there ? OwnFileOutcome::Replaced : OwnFileOutcome::Created;
}

void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    const std::string target = FileBehindLinks(path);
    struct stat old {};
    const bool replacing = stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        WriteInPlace(target, bytes);
        return;
    }

    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    TemporaryFile temporary(folder, name);
    FillTemporary(temporary, path, bytes, replacing ? &old : nullptr);
    if (rename(temporary.Path().c_str(), target.c_str()) != 0) throw WriteFailure(path, errno);
    temporary.Published();
    // The rename itself reaches the device with the folder.
    SyncFolder(folder);
}

}  // namespace tarvok
