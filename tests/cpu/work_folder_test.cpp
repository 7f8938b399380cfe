/*
 * Checks that WorkFolderScope enters a folder, creating it if missing, and returns when the scope
 * ends. The current folder is shared by the whole process, so scopes sit in inner blocks and the
 * effects are checked after those close.
 */
#include "cpu/work_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "cpu_test_files.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

TEST(WorkFolderScope, EntersTheFolderAndGoesBackAfterwards)
{
    TempFolder folder("enter");
    const fs::path before = fs::current_path();
    {
        const WorkFolderScope scope(folder.Path().string());
        EXPECT_TRUE(fs::equivalent(fs::current_path(), folder.Path()));
        EXPECT_TRUE(scope.StillInside());
    }
    EXPECT_EQ(fs::current_path(), before);
}

TEST(WorkFolderScope, CreatesAMissingFolder)
{
    TempFolder folder("create");
    const fs::path target = folder.Path() / "temp" / "tarvok";
    {
        const WorkFolderScope scope(target.string());
        EXPECT_TRUE(fs::equivalent(fs::current_path(), target));
    }
    EXPECT_TRUE(fs::is_directory(target));
}

TEST(WorkFolderScope, RefusesAFolderItCannotUseAndStaysWhereItWas)
{
    TempFolder folder("refuse");
    std::ofstream(folder.Path() / "plain.file") << "x";
    const fs::path before = fs::current_path();
    // A plain file, a path below that file, and an empty path.
    for (const std::string& bad : {(folder.Path() / "plain.file").string(), (folder.Path() / "plain.file" / "below").string(), std::string()}) {
        try {
            const WorkFolderScope scope(bad);
            // Reached only if the constructor did not throw; the failure is non-fatal, so the
            // remaining paths still run.
            ADD_FAILURE() << "entered " << bad;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("Arbeitsverzeichnis \"" + bad + "\""), std::string::npos) << error.what();
        }
        EXPECT_EQ(fs::current_path(), before);
    }
    // The exact listing also proves that no refused path left a folder behind.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"plain.file"});
}

TEST(WorkFolderScope, NoticesWhenTheCurrentFolderWasChangedMeanwhile)
{
    TempFolder folder("moved");
    fs::create_directories(folder.Path() / "other");
    const WorkFolderScope scope(folder.Path().string());
    // Relative to the folder the scope entered, so ".." below leads back into it.
    fs::current_path("other");
    EXPECT_FALSE(scope.StillInside());
    fs::current_path("..");
    EXPECT_TRUE(scope.StillInside());
}

}  // namespace
}  // namespace tarvok
