#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvok {

// The kernel's information files (/proc, /sys) and the free space of a folder, as the check of
// the measuring conditions reads them. Tests put fixed contents in its place.
class SystemFiles {
public:
    virtual ~SystemFiles() = default;

    // The text of a small regular file; nothing when it is missing, cannot be read or is a FIFO,
    // a device or a socket (never waited on).
    virtual std::optional<std::string> Read(const std::string& path) const = 0;
    // What stands under the path instead of a regular file or a folder: a FIFO, a device or a
    // socket ("eine FIFO (benannte Pipe)"), which Read passes over unread; empty otherwise.
    virtual std::string SpecialKind(const std::string& /*path*/) const { return {}; }
    // The names in a folder without "." and "..", sorted; empty when it cannot be read.
    virtual std::vector<std::string> List(const std::string& folder) const = 0;
};

// The running system's files below a root folder: "/" for the kernel's own, a scratch folder
// holding a copy of the tree in tests.
class RootedSystemFiles final : public SystemFiles {
public:
    explicit RootedSystemFiles(std::string root = "/");

    std::optional<std::string> Read(const std::string& path) const override;
    std::string SpecialKind(const std::string& path) const override;
    std::vector<std::string> List(const std::string& folder) const override;

private:
    std::string Rooted(const std::string& path) const;

    std::string root_;
};

}  // namespace tarvok
