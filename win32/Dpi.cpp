// The DPI of a window's display through the newest function Windows has, and frames and fonts for it.
#include "win32/Dpi.h"

#include "base/SystemLibrary.h"

namespace winui {

namespace {

constexpr int EFFECTIVE_DPI = 0;  // MDT_EFFECTIVE_DPI

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : BASE_DPI;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : BASE_DPI;
}

int MonitorDpi(HWND window) {
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpiForMonitor = SystemFunction<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (!getDpiForMonitor ||
        FAILED(getDpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), EFFECTIVE_DPI, &x, &y)) || y == 0)
        return SystemDpi();
    return static_cast<int>(y);
}

}  // namespace

int ScaleForDpi(int pixelsAt96, int dpi) { return MulDiv(pixelsAt96, dpi, BASE_DPI); }

int WindowDpi(HWND window) {
    if (!window) return SystemDpi();
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
    return dpi != 0 ? static_cast<int>(dpi) : MonitorDpi(window);
}

SIZE WindowSizeForDpi(int width, int height, DWORD style, int dpi) {
    using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = SystemFunction<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT r{0, 0, width, height};
    if (!adjustForDpi || !adjustForDpi(&r, style, TRUE, 0, static_cast<UINT>(dpi))) AdjustWindowRectEx(&r, style, TRUE, 0);
    return {r.right - r.left, r.bottom - r.top};
}

// The stock GUI font is made for the system's DPI: a copy of it at this one.
HFONT ControlFontForDpi(int dpi) {
    LOGFONTW face{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    face.lfHeight = MulDiv(face.lfHeight, dpi, SystemDpi());
    return CreateFontIndirectW(&face);
}

}  // namespace winui
