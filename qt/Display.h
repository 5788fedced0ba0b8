// Whether the Linux program can open a window: a display server it can reach, or a Qt platform given.
#pragma once

namespace qtui {

// True when QT_QPA_PLATFORM names a platform, when WAYLAND_DISPLAY names a Wayland socket that exists,
// or when DISPLAY names an X server that takes a connection.
bool DisplayAvailable();

}  // namespace qtui
