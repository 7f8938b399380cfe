#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <string>

#include "archive/tcarc.h"
#include "archive/zlib_buffer.h"
#include "recording_host.h"
#include "scratch_folder.h"

namespace tarvok::fuzzing {

// Unpacks each archive into the folder "work" inside a cage folder that also holds bait: a folder
// and a file beside "work", and links inside "work" that lead to them or nowhere. After every run
// the cage must be exactly as before: no new entry beside "work", none replaced (each keeps its
// inode), nothing in the bait folder, the bait file unmodified, the planted links still the only
// links. Anything else aborts, which the fuzzer reports. The cage is the current folder while the
// extractor runs, so a path that lost its folder part lands in it too.
//
// The cage is built once and checked with a handful of system calls per run (directory listings
// with their inodes and types, one status of the bait), so the targets keep their pace.
class ExtractCage {
public:
    ExtractCage() : cage_("fuzz-cage")
    {
        const std::string& cage = cage_.Path();
        if (cage.empty() || ::mkdir((cage + "/outside").c_str(), 0700) != 0 || ::mkdir((cage + "/work").c_str(), 0700) != 0) {
            Fail("the cage cannot be built");
        }
        testing::WriteBytes(cage + "/outside.txt", testing::Bytes(kBait));
        for (const auto& [name, target] : kLinks) {
            if (::symlink(target, (cage + "/work/" + name).c_str()) != 0) Fail("the cage cannot be built");
        }
        input_ = Open(cage + "/in.tc", O_RDWR | O_CREAT | O_TRUNC);
        cageFd_ = Open(cage, O_RDONLY | O_DIRECTORY);
        outsideFd_ = Open(cage + "/outside", O_RDONLY | O_DIRECTORY);
        workFd_ = Open(cage + "/work", O_RDONLY | O_DIRECTORY);
        startFd_ = Open(".", O_RDONLY | O_DIRECTORY);
        cageEntries_ = List(cageFd_);
        workLinks_ = List(workFd_);
        bait_ = StatusOf(cageFd_, "outside.txt");
    }

    ExtractCage(const ExtractCage&) = delete;
    ExtractCage& operator=(const ExtractCage&) = delete;

    ~ExtractCage()
    {
        for (const int fd : {input_, cageFd_, outsideFd_, workFd_, startFd_}) ::close(fd);
    }

    void Unpack(std::span<const std::uint8_t> archive)
    {
        WriteInput(archive);
        if (::fchdir(cageFd_) != 0) Fail("cannot enter the cage");
        testing::RecordingHost host;
        tcarc extractor(host);
        extractor.SetArchive(cage_.Path() + "/in.tc");
        try {
            extractor.ExtractArchive(cage_.Path() + "/work");
        } catch (const EDecompressionError&) {
            // A damaged zlib stream is reported this way; the checks below still apply.
        }
        if (::fchdir(startFd_) != 0) Fail("cannot leave the cage");
        Check();
    }

private:
    static constexpr const char* kBait = "bait\n";
    static constexpr std::pair<const char*, const char*> kLinks[] = {
        {"lnk", "../outside"},
        {"lnkfile", "../outside.txt"},
        {"lnkgone", "../gone"},
    };

    struct Entry {
        ino_t inode;
        unsigned char type;
        bool operator==(const Entry&) const = default;
    };
    using Listing = std::map<std::string, Entry>;

    [[noreturn]] static void Fail(const std::string& what)
    {
        std::fprintf(stderr, "extract cage: %s\n", what.c_str());
        std::abort();
    }

    static int Open(const std::string& path, int flags)
    {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
        if (fd < 0) Fail("cannot open " + path + ": " + std::strerror(errno));
        return fd;
    }

    static struct stat StatusOf(int folderFd, const char* name)
    {
        struct stat status {};
        if (::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) Fail(std::string("cannot read the status of ") + name);
        return status;
    }

    // Every entry of an open folder but "." and "..", with its inode and type.
    static Listing List(int folderFd)
    {
        Listing entries;
        if (::lseek(folderFd, 0, SEEK_SET) != 0) Fail("cannot rewind a folder");
        alignas(dirent64) std::array<char, 8192> buffer{};
        for (;;) {
            const ssize_t length = ::getdents64(folderFd, buffer.data(), buffer.size());
            if (length < 0) Fail("cannot list a folder");
            if (length == 0) return entries;
            for (ssize_t at = 0; at < length;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
                const std::string name = entry->d_name;
                unsigned char type = entry->d_type;
                if (type == DT_UNKNOWN) type = IFTODT(StatusOf(folderFd, name.c_str()).st_mode);
                if (name != "." && name != "..") entries.emplace(name, Entry{entry->d_ino, type});
                at += entry->d_reclen;
            }
        }
    }

    void WriteInput(std::span<const std::uint8_t> archive) const
    {
        if (::ftruncate(input_, 0) != 0) Fail("cannot empty the input file");
        std::size_t done = 0;
        while (done < archive.size()) {
            const ssize_t written = ::pwrite(input_, archive.data() + done, archive.size() - done, static_cast<off_t>(done));
            if (written <= 0) Fail("cannot write the input file");
            done += static_cast<std::size_t>(written);
        }
    }

    void Check() const
    {
        if (List(cageFd_) != cageEntries_) Fail("an entry beside the target folder was made, removed or replaced");
        if (!List(outsideFd_).empty()) Fail("something was written through a link to a folder");
        const struct stat bait = StatusOf(cageFd_, "outside.txt");
        if (bait.st_size != bait_.st_size || bait.st_mtim.tv_sec != bait_.st_mtim.tv_sec ||
            bait.st_mtim.tv_nsec != bait_.st_mtim.tv_nsec || bait.st_ctim.tv_sec != bait_.st_ctim.tv_sec ||
            bait.st_ctim.tv_nsec != bait_.st_ctim.tv_nsec) {
            Fail("the file beside the target folder changed");
        }
        for (const auto& [name, entry] : List(workFd_)) {
            const auto planted = workLinks_.find(name);
            if (planted != workLinks_.end()) {
                if (entry != planted->second) Fail("a planted link was replaced: " + name);
                continue;
            }
            CheckAndRemove(workFd_, name, entry.type, "work/" + name);
        }
    }

    // Whatever the extractor made is a plain file or a folder of such; it is removed after the check.
    static void CheckAndRemove(int folderFd, const std::string& name, unsigned char type, const std::string& shown)
    {
        if (type == DT_LNK) Fail("a link was made: " + shown);
        if (type == DT_DIR) {
            const int sub = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) Fail("cannot open " + shown);
            for (const auto& [inner, entry] : List(sub)) CheckAndRemove(sub, inner, entry.type, shown + "/" + inner);
            ::close(sub);
            if (::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) Fail("cannot remove " + shown);
            return;
        }
        if (type != DT_REG) Fail("a special file was made: " + shown);
        if (::unlinkat(folderFd, name.c_str(), 0) != 0) Fail("cannot remove " + shown);
    }

    testing::ScratchFolder cage_;
    int input_ = -1;
    int cageFd_ = -1;
    int outsideFd_ = -1;
    int workFd_ = -1;
    int startFd_ = -1;
    Listing cageEntries_;
    Listing workLinks_;
    struct stat bait_ {};
};

}  // namespace tarvok::fuzzing
