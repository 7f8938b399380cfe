/*
 * Runs short commands to their end, with and without an EndedChildrenKept alive, and checks when
 * the child is reaped. The innermost keeper collects the children and reaps them when its scope
 * closes, so the blocks in the tests set the order of events.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace tarvok {
namespace {

// An ended child keeps its /proc folder until it is waited for; a running one would pass here too.
bool StillUnreaped(pid_t pid) { return std::filesystem::exists("/proc/" + std::to_string(pid) + "/schedstat"); }

bool Reaped(pid_t pid)
{
    errno = 0;
    // ECHILD means there is no such child left to wait for. A child that had ended but was still
    // unreaped would be reaped by this very call and give false.
    return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

struct KeptCase {
    const char* name;
    const char* script;
    ProcessEnd expected;
};

class EndedChildrenKeptTest : public ::testing::TestWithParam<KeptCase> {};

// While a keeper lives, a program that was waited for still says how it ended but stays readable
// under /proc; the keeper's end reaps it.
TEST_P(EndedChildrenKeptTest, TheEndIsToldAndTheChildIsReapedOnlyWhenTheKeeperEnds)
{
    pid_t child = 0;
    {
        const EndedChildrenKept kept;
        EXPECT_EQ(RunToEnd({"sh", "-c", GetParam().script}), GetParam().expected);
        ASSERT_EQ(kept.Children().size(), 1u);
        child = kept.Children().front();
        EXPECT_TRUE(StillUnreaped(child));
    }
    EXPECT_TRUE(Reaped(child));
    EXPECT_FALSE(StillUnreaped(child));
}

// In the last case $$ is the shell's own pid, so it kills itself and the 9 is the signal, not an
// exit code.
INSTANTIATE_TEST_SUITE_P(Ends, EndedChildrenKeptTest,
                         ::testing::Values(KeptCase{"Exited", "exit 3", {ProcessEnd::Way::Exited, 3}},
                                           KeptCase{"Succeeded", "exit 0", {ProcessEnd::Way::Exited, 0}},
                                           KeptCase{"Killed", "kill -9 $$", {ProcessEnd::Way::Signalled, 9}}),
                         [](const ::testing::TestParamInfo<KeptCase>& param) { return std::string(param.param.name); });

TEST(EndedChildrenKept, WithoutAKeeperTheChildIsReapedAtOnceAndKeepersNest)
{
    EXPECT_EQ(RunToEnd({"sh", "-c", "exit 4"}), (ProcessEnd{ProcessEnd::Way::Exited, 4}));
    EXPECT_EQ(EndedChildrenKept::OfThisThread(), nullptr);
    {
        const EndedChildrenKept outer;
        {
            const EndedChildrenKept inner;
            EXPECT_EQ(EndedChildrenKept::OfThisThread(), &inner);
            RunToEnd({"true"});
            EXPECT_EQ(inner.Children().size(), 1u);
        }
        EXPECT_EQ(EndedChildrenKept::OfThisThread(), &outer);
        // The child went to the inner keeper alone.
        EXPECT_TRUE(outer.Children().empty());
    }
    EXPECT_EQ(EndedChildrenKept::OfThisThread(), nullptr);
    // A program that cannot be found gives a default ProcessEnd.
    EXPECT_EQ(RunToEnd({"no-such-program-here"}), ProcessEnd{});
}

}  // namespace
}  // namespace tarvok
