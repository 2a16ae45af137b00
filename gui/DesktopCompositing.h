#pragma once
// Whether the desktop composites windows: only a compositing manager shows a
// window's opacity and per-pixel alpha; without one, windows show opaque.

#include <cstdint>

enum class TDesktopCompositing : std::uint8_t {
    Composited,    // an X desktop whose compositing manager runs
    NotComposited, // an X desktop without one
    Unknown,       // not an X desktop (offscreen, Wayland): taken as composited
};

// Asks the X server whether the screen's compositing manager selection
// (_NET_WM_CM_S<n>) has an owner. One round trip; the answer can change
// while the program runs.
[[nodiscard]] TDesktopCompositing DesktopCompositing();
