/*
 * Switches the process into a work folder and back again through one scope object. The constructor
 * either finishes inside the folder or throws, and an empty previous_ tells the destructor that
 * there is nowhere to return to.
 */
#include "cpu/work_folder.h"

#include <stdexcept>
#include <system_error>

namespace tarvok {
namespace {

[[noreturn]] void RefuseFolder(const std::string& folder, const std::error_code& ec)
{
    std::string text = "Das Arbeitsverzeichnis \"" + folder + "\" kann nicht verwendet werden";
    if (ec) text += " (" + ec.message() + ")";
    throw std::runtime_error(text + ".");
}

}  // namespace

WorkFolderScope::WorkFolderScope(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (folder.empty()) RefuseFolder(folder, std::make_error_code(std::errc::no_such_file_or_directory));
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) RefuseFolder(folder, ec);
    }
    // A current folder that no longer exists cannot be gone back to; the work folder then stays.
    previous_ = fs::current_path(ec);
    if (ec) previous_.clear();
    fs::current_path(folder, ec);
    if (ec) RefuseFolder(folder, ec);
    entered_ = fs::current_path(ec);
    if (ec) {
        // Going back overwrites ec, so the error to report is saved first. The return happens here
        // because the destructor does not run after a throwing constructor.
        const std::error_code entered = ec;
        if (!previous_.empty()) fs::current_path(previous_, ec);
        RefuseFolder(folder, entered);
    }
}

WorkFolderScope::~WorkFolderScope()
{
    if (previous_.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
}

bool WorkFolderScope::StillInside() const
{
    std::error_code ec;
    // Compares the folders themselves, not their spelling; an error counts as no.
    return std::filesystem::equivalent(std::filesystem::current_path(ec), entered_, ec) && !ec;
}

}  // namespace tarvok
