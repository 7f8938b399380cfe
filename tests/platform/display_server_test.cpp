/*
 * Checks that the process behind a display is found from the environment variables, for Wayland
 * and for X. The Wayland test plays the compositor itself by listening on a socket in a scratch
 * folder, so the pid it expects is its own. The X tests try values of DISPLAY that must give
 * nothing, then look for the session's real server. ScopedVariable changes the environment, which
 * the whole process shares, and restores it at the end of the scope.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "platform/display_server.h"
#include "platform/file_descriptor.h"
#include "scratch_folder.h"

namespace tarvok {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        // The value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        // An unset variable differs from an empty one, so a variable that was absent is unset
        // again.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Makes a socket of this process listen on a path, as a compositor's does.
void Listen(const FileDescriptor& socket, const std::string& path)
{
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // The structure starts zeroed and its last byte is left alone, so the path stays terminated; a
    // longer path would be cut.
    std::strncpy(where.sun_path, path.c_str(), sizeof(where.sun_path) - 1);
    EXPECT_EQ(::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&where), sizeof(where)), 0);
    EXPECT_EQ(::listen(socket.Get(), 4), 0);
}

TEST(DisplayServer, TheWaylandCompositorIsWhoeverListensOnItsSocket)
{
    const testing::ScratchFolder runtime("display-server");
    const FileDescriptor compositor(::socket(AF_UNIX, SOCK_STREAM, 0));
    Listen(compositor, runtime / "wayland-7");
    const ScopedVariable folder("XDG_RUNTIME_DIR", runtime.Path());

    const ScopedVariable byName("WAYLAND_DISPLAY", "wayland-7");
    EXPECT_EQ(DisplayServerPid("wayland"), ::getpid());
    EXPECT_EQ(DisplayServerPid("wayland-egl"), ::getpid());
    // These objects stack: each saves the value the one before it set, and destruction in reverse
    // order ends at the original.
    const ScopedVariable byPath("WAYLAND_DISPLAY", runtime / "wayland-7");
    EXPECT_EQ(DisplayServerPid("wayland"), ::getpid());
    const ScopedVariable nobody("WAYLAND_DISPLAY", "wayland-8");
    EXPECT_EQ(DisplayServerPid("wayland"), std::nullopt);
    EXPECT_EQ(DisplayServerPid("offscreen"), std::nullopt);
}

TEST(DisplayServer, AnXServerOverTheNetworkOrWithoutANumberIsNotRead)
{
    // The first two name a host, the next three have no display number and the last has no colon.
    for (const char* display : {"example.org:0", "192.0.2.1:10.0", "", ":", ":x", "unix"}) {
        const ScopedVariable variable("DISPLAY", display);
        EXPECT_EQ(DisplayServerPid("xcb"), std::nullopt) << display;
    }
}

// The tests run under Xvfb: its process is the one found.
TEST(DisplayServer, TheXServerOfThisSessionIsFound)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    const std::optional<pid_t> server = DisplayServerPid("xcb");
    ASSERT_TRUE(server.has_value()) << display;
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(*server) + "/comm"), name);
    EXPECT_TRUE(name.rfind("X", 0) == 0) << "the process listening on " << display << " is " << name;
}

}  // namespace
}  // namespace tarvok
