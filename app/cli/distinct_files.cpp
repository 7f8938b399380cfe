/*
 * Turns each path into a text identity and throws UsageError at the first pair that match.
 * Identity looks at the file system while CheckDistinctFiles compares, so this only helps if it
 * runs before any of the files is written.
 */
#include "app/cli/distinct_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarvok {
namespace {

namespace fs = std::filesystem;

struct NamedFile {
    std::string name;  // as the message names it: the option, or the store
    std::string path;
};

// An inode number is unique only within its device, so both go into the text.
std::string DeviceAndInode(const struct stat& st) { return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino); }

// What the path stands for; nothing for a device, a pipe or a folder, which are never replaced.
std::optional<std::string> Identity(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return std::nullopt;
        return "Datei " + DeviceAndInode(st);
    }
    // "out.json" and "./out.json" both become the current folder plus "out.json". Looking up the
    // parent then follows links in the folder's own path. The leading words keep the three kinds
    // of identity from matching each other.
    std::error_code ec;
    const fs::path cleaned = fs::absolute(path, ec).lexically_normal();
    if (stat(cleaned.parent_path().c_str(), &st) == 0) return "Name " + DeviceAndInode(st) + "/" + cleaned.filename().string();
    return "Pfad " + cleaned.string();
}

}  // namespace

void CheckDistinctFiles(const CliRequest& request, const std::optional<StoreLocation>& store)
{
    std::vector<NamedFile> files = {
        {"--report-from", request.reportFromPath}, {"--json", request.jsonPath}, {"--report", request.reportPath}, {"--html", request.htmlPath}};
    if (store && store->kind == StoreLocation::Kind::Sqlite) files.push_back({"die Ergebnis-Datenbank", store->sqlitePath});

    // Holds pointers into files, so that vector must not grow from here on.
    std::vector<std::pair<std::string, const NamedFile*>> seen;
    for (const NamedFile& file : files) {
        // Two options left out would otherwise share one identity and be reported as a clash.
        if (file.path.empty()) continue;
        const std::optional<std::string> identity = Identity(file.path);
        if (!identity) continue;
        for (const auto& [earlierIdentity, earlier] : seen) {
            if (earlierIdentity == *identity) {
                throw UsageError(earlier->name + " und " + file.name + " nennen dieselbe Datei: " + file.path);
            }
        }
        seen.emplace_back(*identity, &file);
    }
}

}  // namespace tarvok
