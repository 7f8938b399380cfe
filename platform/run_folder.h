#pragma once
#include <string>
#include <vector>

#include "platform/file_descriptor.h"

namespace tarvok {

// The lock file inside a run folder; the run that made the folder holds a lock on it (flock) for
// as long as it lives, and the file names the run's process id for whoever looks.
inline constexpr const char* kRunFolderLockName = ".tarvok-lauf.lock";

// A private folder of one run below a temporary folder, "tarvok-XXXXXX" (mkdtemp, owner-only),
// for the processor test's data files (the encoder program, the pictures). The lock file inside
// is locked before it gets its name, so no later start ever sees a run folder of a living run
// unlocked. When the run ends, an empty folder is removed; one a failed test left files in stays
// for the user to see, without its lock file, and is never removed by a later start. A run that
// is killed leaves it locked by nobody: RemoveAbandonedRunFolders removes it at the next start.
class RunFolder {
public:
    explicit RunFolder(const std::string& parent);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    FileDescriptor lock_;
};

// Removes the run folders below the parent whose run is gone: folders named "tarvok-XXXXXX" that
// are real folders (not links) of this user, holding a lock file of this user that nobody holds
// locked. Everything in them goes without following a link. Folders of another user, of a living
// run, or without the lock file (the user's own work folder, one a failed test left for the user,
// one of an older version) are left alone. Returns the paths removed.
std::vector<std::string> RemoveAbandonedRunFolders(const std::string& parent);

}  // namespace tarvok
