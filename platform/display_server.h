#pragma once
#include <sys/types.h>

#include <optional>
#include <string_view>

namespace tarvok {

// The display server this program's windows and pictures go through (an X server, a Wayland
// compositor). While a workload shows pictures the server draws them, on a machine with few
// processors beside the workload: that is the program's own doing and the same in every run, so
// the wait readings keep the server's running time apart from other programs'.

// The process listening on the display socket that the given Qt platform ("xcb", "wayland")
// connects to, as DISPLAY or WAYLAND_DISPLAY name it; nothing for a display over the network,
// any other platform ("offscreen") or a socket that cannot be reached. It connects once and hangs
// up at once, before any request.
std::optional<pid_t> DisplayServerPid(std::string_view platform);

}  // namespace tarvok
