// The DPI of the display a window is on, and lengths, frames and fonts made for it.
#pragma once

#include <windows.h>

namespace winui {

constexpr int BASE_DPI = 96;  // the DPI at which a length of the layer is given

// A length of pixelsAt96 pixels at 96 DPI on a display of dpi, rounded to the nearest pixel.
int ScaleForDpi(int pixelsAt96, int dpi);
// The DPI of the display the window is on: GetDpiForWindow where Windows has it (10, version 1607), else
// the effective DPI of the window's monitor (8.1), else the system's; the system's for no window.
int WindowDpi(HWND window);
// The size of a window of the style, with a menu bar, around a client area of width x height, with
// the frame Windows gives it at dpi (AdjustWindowRectExForDpi, where Windows has it).
SIZE WindowSizeForDpi(int width, int height, DWORD style, int dpi);
// The font of dialogs and controls, made for dpi; the caller deletes it.
HFONT ControlFontForDpi(int dpi);

}  // namespace winui
