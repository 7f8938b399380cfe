#include "platform/display_server.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_descriptor.h"

namespace tarvok {
namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The credentials of whoever listens on a local socket; an abstract address starts with a zero byte.
std::optional<pid_t> ListenerOf(const std::string& address)
{
    sockaddr_un where{};
    if (address.empty() || address.size() >= sizeof(where.sun_path)) return std::nullopt;
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, address.data(), address.size());
    // Never blocking: a server too busy to take the connection at once is not waited for at start.
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid()) return std::nullopt;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size() + (address[0] == '\0' ? 0 : 1));
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&where), length) != 0) return std::nullopt;
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(socket.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) return std::nullopt;
    return peer.pid;
}

// "[unix/][host]:display[.screen]": only a local display has a server whose time can be read.
std::optional<pid_t> XServerPid(const std::string& display)
{
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = display.substr(0, colon);
    if (host.rfind("unix/", 0) == 0) host.erase(0, 5);
    if (!host.empty() && host != "unix") return std::nullopt;
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::string path = "/tmp/.X11-unix/X" + number;
    if (const auto pid = ListenerOf(path)) return pid;
    return ListenerOf(std::string(1, '\0') + path);
}

std::optional<pid_t> WaylandServerPid(std::string name)
{
    if (name.empty()) name = "wayland-0";
    if (name[0] != '/') {
        const std::string runtime = Environment("XDG_RUNTIME_DIR");
        if (runtime.empty()) return std::nullopt;
        name = runtime + "/" + name;
    }
    return ListenerOf(name);
}

}  // namespace

std::optional<pid_t> DisplayServerPid(std::string_view platform)
{
    if (platform == "xcb") return XServerPid(Environment("DISPLAY"));
    if (platform.rfind("wayland", 0) == 0) return WaylandServerPid(Environment("WAYLAND_DISPLAY"));
    return std::nullopt;
}

}  // namespace tarvok
