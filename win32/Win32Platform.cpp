// The platform seam on Win32: repaints, timers, message boxes, the quit, debug output, the settings
// folder, the file version and socket notifications.
#include "win32/Win32.h"

#include <shlobj.h>
#include <winver.h>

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

UINT BoxFlags(plat::BoxStyle style) {
    switch (style) {
    case plat::BOX_USAGE: return MB_ICONERROR | MB_OK;
    case plat::BOX_INTERNAL_ERROR: return MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON1;
    case plat::BOX_ABOUT: return MB_OK;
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

void PostQuit(int exitCode) { PostQuitMessage(exitCode); }

void ExitProcess(int exitCode) { std::exit(exitCode); }

void DebugOutput(const std::string& text) { OutputDebugStringA(text.c_str()); }

void Beep() { MessageBeep(MB_OK); }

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

void UnwatchSocket(int fd) {
    auto found = Watched().find(fd);
    if (found == Watched().end()) return;
    WSAAsyncSelect(static_cast<SOCKET>(fd), found->second, 0, 0);
    Watched().erase(found);
}

}  // namespace plat
