// The scroll bar over the history: the main window's own vertical scroll bar (WS_VSCROLL), a standard
// one that screen readers know, set as the logic tells it, and its scrolls handed to the logic.
#include "win32/Win32.h"

#include <algorithm>

#include "base/SystemLibrary.h"
#include "shell/PelorinApp.h"

namespace {

plat::ScrollBarState told{false, 0, 0, 0};  // as the logic last told it

void ShowState(HWND window, const plat::ScrollBarState& state) {
    const bool has = (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0;
    if (!state.shown) {
        if (has) ShowScrollBar(window, SB_VERT, FALSE);
        return;
    }
    if (!has) ShowScrollBar(window, SB_VERT, TRUE);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;  // a store that fits the screen greys the bar out
    info.nMin = 0;
    info.nMax = std::max(0, state.lines - 1);
    info.nPage = static_cast<UINT>(std::max(0, state.page));
    info.nPos = state.top;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

}  // namespace

namespace plat {

void SetScrollBar(WindowHandle w, const ScrollBarState& state) {
    HWND window = winui::ToHwnd(w);
    if (!window) return;
    told = state;
    ShowState(window, state);
}

}  // namespace plat

namespace winui {

// The thumb's place while it is dragged is read whole (the message's word holds only 16 bits); once a
// scroll ends the bar shows where the view went.
void Scrolled(HWND window, int request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    switch (request) {
    case SB_LINEUP: pApp->OnScrollBar(SCROLL_LINE_UP, 0); break;
    case SB_LINEDOWN: pApp->OnScrollBar(SCROLL_LINE_DOWN, 0); break;
    case SB_PAGEUP: pApp->OnScrollBar(SCROLL_PAGE_UP, 0); break;
    case SB_PAGEDOWN: pApp->OnScrollBar(SCROLL_PAGE_DOWN, 0); break;
    case SB_TOP: pApp->OnScrollBar(SCROLL_TOP, 0); break;
    case SB_BOTTOM: pApp->OnScrollBar(SCROLL_BOTTOM, 0); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        if (GetScrollInfo(window, SB_VERT, &info)) pApp->OnScrollBar(SCROLL_TO, info.nTrackPos);
        break;
    case SB_ENDSCROLL: ShowState(window, told); break;
    default: break;
    }
}

// The room the bar takes beside the client area, at the window's DPI; none while it is hidden.
int ScrollBarWidth(HWND window, int dpi) {
    if (!window || !(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL)) return 0;
    using MetricsForDpiFn = int(WINAPI*)(int, UINT);
    static const auto forDpi = SystemFunction<MetricsForDpiFn>(L"user32.dll", "GetSystemMetricsForDpi");
    return forDpi ? forDpi(SM_CXVSCROLL, static_cast<UINT>(dpi)) : GetSystemMetrics(SM_CXVSCROLL);
}

}  // namespace winui
