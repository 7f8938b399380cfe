#include "app/gui/work_folder.h"

#include <QDir>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    const std::string folder = temp + "/tarvok-" + UserName();
    if (IsOwnFolder(folder) || (mkdir(folder.c_str(), 0700) == 0 && IsOwnFolder(folder))) return folder;

    std::string pattern = temp + "/tarvok-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) return buffer.data();
    return folder;
}

}  // namespace tarvok::gui
