#pragma once
#include <filesystem>
#include <string>

namespace tarvok {

// Makes the work folder the process's current folder for the lifetime of the object, creating it
// when it does not exist yet, and puts the previous current folder back at the end (also when the
// test ends with an error). Throws std::runtime_error with a readable message, before anything is
// written, when the folder cannot be created or entered.
class WorkFolderScope {
public:
    explicit WorkFolderScope(const std::string& folder);
    ~WorkFolderScope();
    WorkFolderScope(const WorkFolderScope&) = delete;
    WorkFolderScope& operator=(const WorkFolderScope&) = delete;

    // True while the current folder is still the work folder that was entered; the clean-up
    // deletes by a relative mask only then.
    bool StillInside() const;

    const std::filesystem::path& Folder() const { return entered_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path entered_;
};

}  // namespace tarvok
