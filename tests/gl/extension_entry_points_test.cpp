/*
 * Runs FetchEntryPoints against simulated drivers, each described by the set of function names it
 * offers, and checks the message boxes shown and the pointers left in GlWindow. The lookup is a
 * lambda, so the test opens no window itself. One test body serves every row of the table at the
 * end.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gl/extension_entry_points.h"
#include "gl_test_support.h"

namespace tarvok::testing {
namespace {

// Only its address matters: the test compares pointers with null and calls none of them.
void SomeEntryPoint() {}

struct DriverCase {
    const char* name;
    std::set<std::string> offered;
    std::vector<std::string> boxes;
};

class EntryPointTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(EntryPointTest, MissingEntryPointsShowTheirBoxes)
{
    BoxRecorder recorder;
    const auto& offered = GetParam().offered;
    FetchEntryPoints([&offered](const char* name) { return offered.count(name) ? &SomeEntryPoint : GlProc{}; });
    std::vector<std::string> texts;
    for (const Box& box : recorder.boxes) {
        EXPECT_EQ(box.caption, "Fehler");
        EXPECT_EQ(box.icon, BoxIcon::None);
        texts.push_back(box.text);
    }
    // Comparing whole vectors checks number and order too: "None" must report multitexturing
    // before vertex arrays.
    EXPECT_EQ(texts, GetParam().boxes);
    // Each pointer follows its own name. In "NoLockArrays", UnlockArraysProc is still set although
    // the extension is reported as unsupported.
    EXPECT_EQ(GlWindow.ActiveTextureProc != nullptr, offered.count("glActiveTextureARB") == 1);
    EXPECT_EQ(GlWindow.MultiTexCoord2fProc != nullptr, offered.count("glMultiTexCoord2fARB") == 1);
    EXPECT_EQ(GlWindow.LockArraysProc != nullptr, offered.count("glLockArraysEXT") == 1);
    EXPECT_EQ(GlWindow.UnlockArraysProc != nullptr, offered.count("glUnlockArraysEXT") == 1);
}

const std::set<std::string> kAll{"glActiveTextureARB", "glMultiTexCoord2fARB", "glLockArraysEXT", "glUnlockArraysEXT"};

INSTANTIATE_TEST_SUITE_P(
    Drivers, EntryPointTest,
    ::testing::Values(DriverCase{"All", kAll, {}},
                      DriverCase{"None", {}, {"Multitexturing wird nicht unterstützt", "Compiled Vertex Arrays werden nicht unterstützt"}},
                      DriverCase{"NoLockArrays", {"glActiveTextureARB", "glMultiTexCoord2fARB", "glUnlockArraysEXT"},
                                 {"Compiled Vertex Arrays werden nicht unterstützt"}},
                      DriverCase{"NoUnlockArrays", {"glActiveTextureARB", "glMultiTexCoord2fARB", "glLockArraysEXT"},
                                 {"Kann \"glUnlockArraysEXT\" nicht laden"}},
                      DriverCase{"NoMultiTexCoord", {"glActiveTextureARB", "glLockArraysEXT", "glUnlockArraysEXT"},
                                 {"Kann \"glMultiTexCoord2fARB\" nicht laden"}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tarvok::testing
