#include "app/gui/work_folder.h"

#include <QDir>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run_folder.h"

namespace tarvok::gui {
namespace {

std::string UserName()
{
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
    return std::to_string(getuid());
}

// A real folder (not a link) that belongs to this user and that the user can write to.
bool IsOwnFolder(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid() &&
           access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string DefaultWorkFolder()
{
    const std::string temp = QDir::tempPath().toStdString();
    // Folders of runs that were killed before they could clear up.
    RemoveAbandonedRunFolders(temp);
    const std::string folder = temp + "/tarvok-" + UserName();
    if (IsOwnFolder(folder) || (mkdir(folder.c_str(), 0700) == 0 && IsOwnFolder(folder))) return folder;

    // Kept for the whole session, with its lock held, and removed at the next start once this
    // session has ended (it is empty at the end only when no test left files in it).
    static const RunFolder fallback(temp);
    return fallback.Path().empty() ? folder : fallback.Path();
}

}  // namespace tarvok::gui
