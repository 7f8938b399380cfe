#pragma once
#include <cstdlib>

namespace tarvok::bench {

// True when a window system is there to open windows on (X11 or Wayland).
inline bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace tarvok::bench
