// The platform seam on Win32: repaints, timers, message boxes, the quit, debug output, the settings
// folder, the file version and socket notifications.
#include "win32/Win32.h"
#include "win32/Dpi.h"
#include "base/SystemLibrary.h"
#include "base/WideText.h"

#include <shlobj.h>
#include <winver.h>

#include "settings/Version.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>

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

// The size of the main window in its normal state, with its frame, menu bar and scroll bar, around a
// client area, at the DPI of its display.
SIZE WindowSizeFor(HWND window, int width, int height) {
    const int dpi = winui::WindowDpi(window);
    SIZE size = winui::WindowSizeForDpi(width, height, winui::WINDOW_STYLE, dpi);
    size.cx += winui::ScrollBarWidth(window, dpi);
    return size;
}

// The work area of the window's monitor: the screen but the taskbar.
RECT WorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return monitor.rcWork;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

UINT BoxFlags(plat::BoxStyle style) {
    switch (style) {
    case plat::BOX_INTERNAL_ERROR: return MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON1;
    case plat::BOX_ABOUT: return MB_OK;
    case plat::BOX_CONFIRM: return MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1;
    case plat::BOX_ERROR: return MB_ICONERROR | MB_OK;
    case plat::BOX_USAGE:
    case plat::BOX_INFORMATION: break;  // a box of their own, for the fixed font
    }
    return MB_OK;
}

}  // namespace

namespace plat {

void RequestRepaint(WindowHandle w) { winui::PaceRepaint(winui::ToHwnd(w)); }

void PaintNow(WindowHandle w) {
    InvalidateRect(winui::ToHwnd(w), nullptr, FALSE);
    UpdateWindow(winui::ToHwnd(w));
}

void SetTitle(WindowHandle w, const std::string& title) { SetWindowTextW(winui::ToHwnd(w), ToUtf16(title).c_str()); }

void StartTimer(WindowHandle w, int id, int periodMs) {
    SetTimer(winui::ToHwnd(w), static_cast<UINT_PTR>(id), static_cast<UINT>(periodMs), nullptr);
}

void StopTimer(WindowHandle w, int id) { KillTimer(winui::ToHwnd(w), static_cast<UINT_PTR>(id)); }

int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption, BoxStyle style) {
    if (style == BOX_USAGE || style == BOX_INFORMATION) {
        winui::ShowUsageBox(winui::ToHwnd(owner), text, caption, style == BOX_USAGE);
        return BOX_OK;
    }
    int answer = MessageBoxW(winui::ToHwnd(owner), ToUtf16(text).c_str(), ToUtf16(caption).c_str(),
                             BoxFlags(style));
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
    const RECT work = WorkArea(window);
    const SIZE frame = WindowSizeFor(window, width, height);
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

void DebugOutput(const std::string& text) { OutputDebugStringW(ToUtf16(text).c_str()); }

void Beep() { MessageBeep(MB_OK); }

std::int64_t NowMs() { return static_cast<std::int64_t>(GetTickCount64()); }

// Windows has no primary selection: the clipboard serves for both, and a selection made with the mouse
// is not put on it until it is copied.
void SetClipboardText(const std::string& text, bool primary) {
    if (primary || !OpenClipboard(hMainWnd ? winui::ToHwnd(hMainWnd) : nullptr)) return;
    EmptyClipboard();
    const std::wstring units = ToUtf16(text);
    const SIZE_T size = (units.size() + 1) * sizeof(wchar_t);  // with the terminator
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory) {
        std::memcpy(GlobalLock(memory), units.c_str(), size);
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
        text = ToUtf8(units);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void ShowFindField(WindowHandle w, bool shown) { winui::ShowFindBar(winui::ToHwnd(w), shown); }

void SetFindStatus(WindowHandle, const std::string& text) { winui::SetFindBarStatus(text); }

// A program of the GUI subsystem has no terminal of its own.
bool PrintToTerminal(const std::string&, bool) { return false; }

// SHELL32 is taken from System32 as the program runs: imported, it would load before the DLL search is
// limited, and bring in DLLs that a folder beside the program could supply.
std::string AppDataFolder() {
    using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    static const auto getFolderPath = winui::SystemFunction<GetFolderPath>(L"shell32.dll", "SHGetFolderPathW");
    wchar_t path[PATH_CHARS];
    if (!getFolderPath || FAILED(getFolderPath(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return ToUtf8(path);
}

// From the VERSIONINFO resource of the running program, read as a resource of its own module: a
// VS_VERSIONINFO block whose value, after the key "VS_VERSION_INFO" and its padding to 32 bits, is the
// fixed file-version record.
bool ReadFileVersion(int version[4]) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));  // RT_VERSION
    const DWORD size = found ? SizeofResource(nullptr, found) : 0;
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* block = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    constexpr std::size_t VALUE_AT = 40;  // 3 words, 16 characters of key, 2 bytes of padding
    if (!block || size < VALUE_AT + sizeof(VS_FIXEDFILEINFO)) return false;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, block + VALUE_AT, sizeof info);
    if (std::wmemcmp(reinterpret_cast<const wchar_t*>(block + 6), L"VS_VERSION_INFO", 16) != 0 ||
        info.dwSignature != VS_FFI_SIGNATURE)
        return false;
    version[0] = HIWORD(info.dwFileVersionMS);
    version[1] = LOWORD(info.dwFileVersionMS);
    version[2] = HIWORD(info.dwFileVersionLS);
    version[3] = LOWORD(info.dwFileVersionLS);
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
    winui::ForgetReads(static_cast<SOCKET>(fd));
    auto found = Watched().find(fd);
    if (found == Watched().end()) return;
    WSAAsyncSelect(static_cast<SOCKET>(fd), found->second, 0, 0);
    Watched().erase(found);
}

}  // namespace plat

namespace winui {

void WatchReads(SOCKET socket, bool on) {
    auto found = Watched().find(static_cast<int>(socket));
    if (found == Watched().end()) return;
    WSAAsyncSelect(socket, found->second, WM_SOCKET_EVENT, on ? SOCKET_EVENTS : SOCKET_EVENTS & ~FD_READ);
}

void KeepMinimumSize(HWND window, MINMAXINFO* limits) {
    if (minimumClient.cx <= 0 || fullScreen.on) return;
    const SIZE size = WindowSizeFor(window, minimumClient.cx, minimumClient.cy);
    limits->ptMinTrackSize.x = size.cx;
    limits->ptMinTrackSize.y = size.cy;
}

void MoveToDpi(HWND window, const RECT& suggested) {
    if (fullScreen.on) return;
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace winui
