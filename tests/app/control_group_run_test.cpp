// The real program in a real control group made by the test below the test's own groups: half a
// processor of quota, and a memory limit too small for the RAM stability block. Needs root and a
// control group file system it may write (cgroup v1's cpu and memory hierarchies, or the unified
// one with both controllers); skipped otherwise, with the reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/control_group.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    out.flush();
    return out.good();
}

// One group made for the test in the hierarchy that carries a controller, below the group this
// test program is in; removed again when the test ends.
class TestGroup {
public:
    // Empty Folder() with the reason in Why() when it cannot be made.
    explicit TestGroup(const std::string& controller)
    {
        if (geteuid() != 0) {
            why_ = "nur als root kann der Test eine Kontrollgruppe anlegen";
            return;
        }
        const std::vector<CgroupMembership> groups = ParseCgroupMemberships(FileText("/proc/self/cgroup"));
        const std::vector<CgroupMount> mounts = ParseCgroupMounts(FileText("/proc/self/mountinfo"));
        for (const CgroupMount& mount : mounts) {
            const bool carries = mount.unified ? FileText(mount.mountPoint + "/cgroup.controllers").find(controller) != std::string::npos
                                               : std::ranges::find(mount.controllers, controller) != mount.controllers.end();
            if (!carries) continue;
            const auto own = std::ranges::find_if(groups, [&](const CgroupMembership& group) {
                return mount.unified ? group.controllers.empty() : std::ranges::find(group.controllers, controller) != group.controllers.end();
            });
            if (own == groups.end() || own->path.rfind(mount.root, 0) != 0) continue;
            const std::string parent = mount.mountPoint + (mount.root == "/" ? own->path : own->path.substr(mount.root.size()));
            if (mount.unified && !WriteFile(parent + "/cgroup.subtree_control", "+" + controller)) {
                why_ = "der Controller " + controller + " lässt sich in " + parent + " nicht für Untergruppen einschalten";
                return;
            }
            const std::string folder = (fs::path(parent) / ("tarvok-test-" + std::to_string(getpid()) + "-" + controller)).lexically_normal().string();
            std::error_code ec;
            if (!fs::create_directory(folder, ec)) {
                why_ = "die Kontrollgruppe " + folder + " lässt sich nicht anlegen: " + ec.message();
                return;
            }
            folder_ = folder;
            unified_ = mount.unified;
            return;
        }
        why_ = "kein beschreibbares Kontrollgruppen-Dateisystem mit dem Controller " + controller;
    }
    ~TestGroup()
    {
        if (!folder_.empty()) ::rmdir(folder_.c_str());
    }
    TestGroup(const TestGroup&) = delete;
    TestGroup& operator=(const TestGroup&) = delete;

    const std::string& Folder() const { return folder_; }
    const std::string& Why() const { return why_; }
    bool Unified() const { return unified_; }
    // Writes a file of the group; false (and the reason noted) when the kernel refuses it.
    bool Set(const std::string& name, const std::string& value)
    {
        if (WriteFile(folder_ + "/" + name, value)) return true;
        why_ = "die Kontrollgruppe nimmt " + name + " = " + value + " nicht an";
        return false;
    }

private:
    std::string folder_;
    std::string why_;
    bool unified_ = false;
};

using testing::ProgramEnd;

// Runs the real program with the arguments, moved into the groups before exec; its standard
// output and error together.
ProgramEnd RunInGroups(const std::vector<std::string>& arguments, const std::vector<const TestGroup*>& groups, const std::string& home)
{
    std::vector<std::string> procs;
    for (const TestGroup* group : groups) procs.push_back(group->Folder() + "/cgroup.procs");
    testing::ProgramRun run;
    run.arguments = arguments;
    run.environment = {"PATH=/usr/bin:/bin", "HOME=" + home, "XDG_DATA_HOME=" + home, "LC_ALL=C.UTF-8"};
    run.outputToo = true;
    run.waitMs = 120000;
    // "0" moves the writing process itself.
    run.inChild = [&procs] {
        for (const std::string& path : procs) {
            const int file = open(path.c_str(), O_WRONLY);
            if (file < 0 || write(file, "0", 1) != 1) return false;
            close(file);
        }
        return true;
    };
    return testing::RunProgram(run);
}

TEST(RealControlGroup, HalfAProcessorIsNamedAndTheMehrkernTestStopsAtItsOneProcessor)
{
    TestGroup cpu("cpu");
    if (cpu.Folder().empty()) GTEST_SKIP() << cpu.Why();
    const bool set = cpu.Unified() ? cpu.Set("cpu.max", "50000 100000") : cpu.Set("cpu.cfs_period_us", "100000") && cpu.Set("cpu.cfs_quota_us", "50000");
    if (!set) GTEST_SKIP() << cpu.Why();
    const testing::ScratchFolder home("kontingent");

    const ProgramEnd end = RunInGroups({"--run", "cores", "--precision", "1", "--no-store"}, {&cpu}, home.Path());
    ASSERT_TRUE(WIFEXITED(end.status)) << end.errorText;
    EXPECT_EQ(WEXITSTATUS(end.status), 0) << end.errorText;
    EXPECT_NE(end.errorText.find("Dieser Prozess darf höchstens 0,5 Prozessoren nutzen (Kontingent seiner Kontrollgruppe)"), std::string::npos)
        << end.errorText;
    // The table's numbers follow the locale (C: a point); the step at two threads is not taken.
    EXPECT_NE(end.errorText.find("ein Schritt mit 1 Thread, begrenzt auf 0.5 Prozessoren (Kontingent der Kontrollgruppe)"), std::string::npos)
        << end.errorText;
}

TEST(RealControlGroup, RamStabilityInAGroupTooSmallForItsBlockIsLeftOutWithAMessageAndTheRamResultIsStored)
{
    TestGroup memory("memory");
    if (memory.Folder().empty()) GTEST_SKIP() << memory.Why();
    // 400 MB: the program and its buffers fit, the 512 MB block does not.
    if (!memory.Set(memory.Unified() ? "memory.max" : "memory.limit_in_bytes", std::to_string(400u << 20))) GTEST_SKIP() << memory.Why();
    const testing::ScratchFolder home("speichergrenze");
    const std::string store = home / "laeufe.sqlite";

    const ProgramEnd end = RunInGroups({"--run", "ram", "--precision", "1", "--stability", "ram", "--db", store}, {&memory}, home.Path());
    ASSERT_TRUE(WIFEXITED(end.status)) << "ended by signal " << (WIFSIGNALED(end.status) ? WTERMSIG(end.status) : 0) << ":\n" << end.errorText;
    EXPECT_EQ(WEXITSTATUS(end.status), 0) << "the RAM test has its total; only its stability part was left out:\n" << end.errorText;
    EXPECT_NE(end.errorText.find("Für den RAM-Stabilitätstest (512 MB) lässt die Speichergrenze der Kontrollgruppe nur "), std::string::npos)
        << end.errorText;
    EXPECT_NE(end.errorText.find("Dieser Prozess darf höchstens 400 MB Speicher belegen (Grenze seiner Kontrollgruppe)"), std::string::npos)
        << end.errorText;

    const ProgramEnd history = RunInGroups({"--history", "--db", store}, {}, home.Path());
    EXPECT_EQ(WEXITSTATUS(history.status), 0) << history.errorText;
    // Run 1 of the RAM test alone, with a RAM total and no other.
    EXPECT_TRUE(std::regex_search(history.errorText, std::regex(R"(\n\s*1\s.*\sram\s+0\s+0\s+[1-9][0-9]*\s+0\s)")))
        << "the run with the RAM result is stored:\n" << history.errorText;
}

}  // namespace
}  // namespace tarvok
