/*
 * Gives the GL test program its one QGuiApplication and its scratch folders. ScratchFolder creates
 * a folder and lists it; after the last test the environment destroys the application and then
 * removes the listed folders.
 */
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "gl_test_support.h"

namespace tarvok::testing {
namespace {

std::vector<std::filesystem::path>& ScratchFolders()
{
    static std::vector<std::filesystem::path> folders;
    return folders;
}

// One GUI application for the whole test program; its arguments must outlive it.
class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QGuiApplication>(argc_, argv_.data()); }
    void TearDown() override
    {
        application_.reset();
        // With an error code remove_all reports failure without throwing, so one stubborn folder
        // does not stop the rest.
        std::error_code ec;
        for (const auto& folder : ScratchFolders()) std::filesystem::remove_all(folder, ec);
    }

private:
    int argc_ = 1;
    char name_[16] = "tarvok_gl_tests";
    std::array<char*, 2> argv_{name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

// Google Test owns environments given to it.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

std::string ScratchFolder()
{
    static int serial = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? info->name() : "x";
    // Parameterised tests have names such as "Case/All"; the slash would create a nested folder,
    // and the process id and serial would then name only its parent.
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tarvok_gl_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + "_" + name);
    std::filesystem::create_directories(folder);
    ScratchFolders().push_back(folder);
    return folder.string();
}

}  // namespace tarvok::testing
