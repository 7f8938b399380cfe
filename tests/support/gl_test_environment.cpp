#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "application_end.h"
#include "gl_test_support.h"

namespace tarvok::testing {
namespace {

std::vector<std::filesystem::path>& ScratchFolders()
{
    static std::vector<std::filesystem::path> folders;
    return folders;
}

// The GUI application, made by the first test that needs one (tests of plain functions start
// faster without it) and kept until the program ends; its arguments must outlive it.
struct GuiApplication {
    int argc = 1;
    char name[16] = "tarvok_gl_tests";
    std::array<char*, 2> argv{name, nullptr};
    std::unique_ptr<QGuiApplication> application;
};

GuiApplication& Gui()
{
    static GuiApplication gui;
    return gui;
}

class CleanUp final : public ::testing::Environment {
public:
    void TearDown() override
    {
        EndApplication(Gui().application);
        std::error_code ec;
        for (const auto& folder : ScratchFolders()) std::filesystem::remove_all(folder, ec);
    }
};

// Google Test owns environments given to it.
[[maybe_unused]] ::testing::Environment* const kCleanUp = ::testing::AddGlobalTestEnvironment(new CleanUp);

}  // namespace

void RequireGuiApplication()
{
    GuiApplication& gui = Gui();
    if (!gui.application) gui.application = std::make_unique<QGuiApplication>(gui.argc, gui.argv.data());
}

std::string ScratchFolder()
{
    static int serial = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? info->name() : "x";
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tarvok_gl_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + "_" + name);
    std::filesystem::create_directories(folder);
    ScratchFolders().push_back(folder);
    return folder.string();
}

}  // namespace tarvok::testing
