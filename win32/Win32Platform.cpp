// The platform seam on Win32: repaints, timers, message boxes, the quit, debug output, the settings
// folder, the file version and socket notifications.
#include "win32/Win32.h"

#include <shlobj.h>
#include <winver.h>

#include "settings/Version.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int PATH_CHARS = 260;
// FD_WRITE comes after a send that failed with WSAEWOULDBLOCK, once the socket takes bytes again: it is
// asked for from the start, with the others.
constexpr long SOCKET_EVENTS = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

// The window each watched socket notifies, so that the watch can be taken back.
std::map<int, HWND>& Watched() {
    static std::map<int, HWND> watched;
    return watched;
}

SIZE minimumClient{0, 0};  // the smallest client area the logic allows

// Full screen: the window without its frame and menu over the whole monitor; what it was before.
struct FullScreen {
    bool on = false;
    LONG style = 0;
    HMENU menu = nullptr;
    WINDOWPLACEMENT placement{};
} fullScreen;

// The size of the main window in its normal state, with its frame and menu bar, around a client area.
SIZE WindowSizeFor(int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, winui::WINDOW_STYLE, TRUE, 0);
    return {r.right - r.left, r.bottom - r.top};
}

UINT BoxFlags(plat::BoxStyle style) {
    switch (style) {
    case plat::BOX_USAGE: return MB_ICONERROR | MB_OK;
    case plat::BOX_INTERNAL_ERROR: return MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON1;
    case plat::BOX_ABOUT: return MB_OK;
    case plat::BOX_CONFIRM: return MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1;
    case plat::BOX_ERROR: return MB_ICONERROR | MB_OK;
    }
    return MB_OK;
}

}  // namespace

namespace plat {

void RequestRepaint(WindowHandle w) { InvalidateRect(winui::ToHwnd(w), nullptr, FALSE); }

void PaintNow(WindowHandle w) {
    InvalidateRect(winui::ToHwnd(w), nullptr, FALSE);
    UpdateWindow(winui::ToHwnd(w));
}

void SetTitle(WindowHandle w, const std::string& title) { SetWindowTextA(winui::ToHwnd(w), title.c_str()); }

void StartTimer(WindowHandle w, int id, int periodMs) {
    SetTimer(winui::ToHwnd(w), static_cast<UINT_PTR>(id), static_cast<UINT>(periodMs), nullptr);
}

void StopTimer(WindowHandle w, int id) { KillTimer(winui::ToHwnd(w), static_cast<UINT_PTR>(id)); }

int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption, BoxStyle style) {
    int answer = MessageBoxA(winui::ToHwnd(owner), text.c_str(), caption.c_str(), BoxFlags(style));
    return answer == IDCANCEL ? BOX_CANCEL : BOX_OK;
}

ClientArea GetClientArea(WindowHandle w) {
    HWND window = winui::ToHwnd(w);
    RECT r{};
    if (!GetClientRect(window, &r)) return {0, 0, false};
    const int height = std::max(0, static_cast<int>(r.bottom - r.top) - winui::FindBarHeight());
    return {r.right - r.left, height, fullScreen.on || IsZoomed(window) != 0};
}

// The normal state's size, within the work area; a maximised or full-screen window keeps its own and
// takes this one in its placement for the restore.
void SizeClientArea(WindowHandle w, int width, int height) {
    HWND window = winui::ToHwnd(w);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const SIZE frame = WindowSizeFor(width, height);
    const LONG cx = std::min(frame.cx, work.right - work.left);
    const LONG cy = std::min(frame.cy, work.bottom - work.top);
    if (fullScreen.on || IsZoomed(window)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        WINDOWPLACEMENT& normal = fullScreen.on ? fullScreen.placement : placement;
        if (!fullScreen.on) GetWindowPlacement(window, &placement);
        normal.rcNormalPosition.right = normal.rcNormalPosition.left + cx;
        normal.rcNormalPosition.bottom = normal.rcNormalPosition.top + cy;
        if (!fullScreen.on) SetWindowPlacement(window, &placement);
        return;
    }
    SetWindowPos(window, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetMinimumClientArea(WindowHandle, int width, int height) { minimumClient = {width, height}; }

void ToggleFullScreen(WindowHandle w) {
    HWND window = winui::ToHwnd(w);
    if (fullScreen.on) {
        fullScreen.on = false;
        SetWindowLongW(window, GWL_STYLE, fullScreen.style);
        SetMenu(window, fullScreen.menu);
        SetWindowPlacement(window, &fullScreen.placement);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        return;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    fullScreen.placement.length = sizeof fullScreen.placement;
    if (!GetWindowPlacement(window, &fullScreen.placement) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return;
    fullScreen.on = true;
    fullScreen.style = GetWindowLongW(window, GWL_STYLE);
    fullScreen.menu = GetMenu(window);
    SetMenu(window, nullptr);
    SetWindowLongW(window, GWL_STYLE, fullScreen.style & ~WS_OVERLAPPEDWINDOW);
    const RECT& m = monitor.rcMonitor;
    SetWindowPos(window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

void PostQuit(int exitCode) { PostQuitMessage(exitCode); }

void ExitProcess(int exitCode) { std::exit(exitCode); }

void DebugOutput(const std::string& text) { OutputDebugStringA(text.c_str()); }

void Beep() { MessageBeep(MB_OK); }

std::int64_t NowMs() { return static_cast<std::int64_t>(GetTickCount64()); }

// Windows has no primary selection: the clipboard serves for both, and a selection made with the mouse
// is not put on it until it is copied.
void SetClipboardText(const std::string& text, bool primary) {
    if (primary || !OpenClipboard(hMainWnd ? winui::ToHwnd(hMainWnd) : nullptr)) return;
    EmptyClipboard();
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    HGLOBAL memory = units > 0 ? GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(units) * sizeof(wchar_t)) : nullptr;
    if (memory) {
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, static_cast<wchar_t*>(GlobalLock(memory)), units);
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
}

std::string GetClipboardText(bool) {
    std::string text;
    if (!OpenClipboard(hMainWnd ? winui::ToHwnd(hMainWnd) : nullptr)) return text;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* units = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (units) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, units, -1, nullptr, 0, nullptr, nullptr);
        if (bytes > 1) {
            text.resize(static_cast<std::size_t>(bytes));
            WideCharToMultiByte(CP_UTF8, 0, units, -1, text.data(), bytes, nullptr, nullptr);
            text.resize(static_cast<std::size_t>(bytes) - 1);
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void ShowFindField(WindowHandle w, bool shown) { winui::ShowFindBar(winui::ToHwnd(w), shown); }

void SetFindStatus(WindowHandle, const std::string& text) { winui::SetFindBarStatus(text); }

// A program of the GUI subsystem has no terminal of its own.
bool PrintToTerminal(const std::string&, bool) { return false; }

std::string AppDataFolder() {
    char path[PATH_CHARS];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

// From the VERSIONINFO resource of the running program's file.
bool ReadFileVersion(int version[4]) {
    char path[PATH_CHARS];
    DWORD length = GetModuleFileNameA(nullptr, path, PATH_CHARS);
    if (length == 0 || length >= PATH_CHARS) return false;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return false;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data())) return false;
    void* found = nullptr;
    UINT foundSize = 0;
    if (!VerQueryValueA(block.data(), "\\", &found, &foundSize) || foundSize < sizeof(VS_FIXEDFILEINFO)) return false;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(found);
    version[0] = HIWORD(info->dwFileVersionMS);
    version[1] = LOWORD(info->dwFileVersionMS);
    version[2] = HIWORD(info->dwFileVersionLS);
    version[3] = LOWORD(info->dwFileVersionLS);
    return true;
}

// Windows reports the events themselves, whatever the watch: connect, read, write and close arrive as
// WM_SOCKET_EVENT messages to the window.
int WatchSocket(WindowHandle w, int fd, int) {
    HWND window = winui::ToHwnd(w);
    if (WSAAsyncSelect(static_cast<SOCKET>(fd), window, winui::WM_SOCKET_EVENT, SOCKET_EVENTS) != 0) return 0;
    Watched()[fd] = window;
    return 1;
}

// PostMessage may be called from any thread; a window that is gone takes no message.
void PostLookupDone(WindowHandle w) { PostMessageW(winui::ToHwnd(w), winui::WM_LOOKUP_DONE, 0, 0); }

void UnwatchSocket(int fd) {
    auto found = Watched().find(fd);
    if (found == Watched().end()) return;
    WSAAsyncSelect(static_cast<SOCKET>(fd), found->second, 0, 0);
    Watched().erase(found);
}

}  // namespace plat

namespace winui {

void KeepMinimumSize(HWND, MINMAXINFO* limits) {
    if (minimumClient.cx <= 0 || fullScreen.on) return;
    const SIZE size = WindowSizeFor(minimumClient.cx, minimumClient.cy);
    limits->ptMinTrackSize.x = size.cx;
    limits->ptMinTrackSize.y = size.cy;
}

}  // namespace winui
