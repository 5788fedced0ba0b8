// The Windows layer's own parts: window handles of the seam, the start-up globals and the main window's functions.
#pragma once

#include <winsock2.h>  // before windows.h, which would otherwise bring in the old Winsock header
#include <windows.h>

#include <string>

#include "base/Platform.h"

namespace winui {

constexpr UINT WM_SOCKET_EVENT = WM_USER + 1;  // socket notifications, from WSAAsyncSelect
constexpr UINT WM_LOOKUP_DONE = WM_USER + 2;   // the name lookup's worker has an answer
constexpr int NAME_CHARS = 100;                // room of the class name and of the window title
// The find field is a child of the main window, which does not paint over it.
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

extern HINSTANCE hInst;                  // the program's instance, stored by CreateMainWindow
extern wchar_t className[NAME_CHARS];    // "pelorin-class"
extern wchar_t windowTitleText[NAME_CHARS];  // string resource 103

// The seam's window handle is the window's HWND itself; plat::Window is never defined.
inline HWND ToHwnd(plat::WindowHandle w) { return reinterpret_cast<HWND>(w); }
inline plat::WindowHandle ToHandle(HWND h) { return reinterpret_cast<plat::WindowHandle>(h); }

// Start-up: the class name and the title into their buffers, then the class registered.
void PrepareMainClass(HINSTANCE instance);
void RegisterMainClass(HINSTANCE instance);
// Creates, shows and paints the main window, sized to hold the terminal; 1 when it exists, else 0.
int CreateMainWindow(HINSTANCE instance, int showState);
// Runs until the quit message and returns its code; each message is offered to the accelerators first.
int RunMessageLoop(HACCEL accelerators);
// The arguments of a whole command line: what follows the program's own name, quoted or not, and the
// blanks after it, in UTF-8.
std::string CommandArguments(const wchar_t* commandLine);

// The menu bar and the accelerator table of the command table, with the commands' ids; a menu's items
// offered or greyed out as the table says now, asked as the menu opens (and before an accelerator of
// one of its items acts).
HMENU BuildMainMenu();
HACCEL BuildAccelerators();
void OfferMenuItems(HMENU menu);

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window's smallest tracking size: that of the client area the logic asked for at least.
void KeepMinimumSize(HWND window, MINMAXINFO* limits);
// The window on a display of another DPI takes the size Windows suggests for it, made from the old
// one; a full-screen window keeps its monitor.
void MoveToDpi(HWND window, const RECT& suggested);
// The scroll bar: a scroll of the bar (WM_VSCROLL's request) to the logic, and the bar's width beside
// the client area at a DPI (0 while it is hidden).
void Scrolled(HWND window, int request);
int ScrollBarWidth(HWND window, int dpi);
// The message table: each message the logic knows to its entry point, the rest to the default handling.
LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The find field under the status row: its height while shown (0 while hidden), the edit control,
// its place at the bottom of the client area, shown or hidden, the word beside it, the colours of its
// label and word (0 for any other control), and the edit's notice of a changed text (false for any
// other notice).
int FindBarHeight();
HWND FindField();
void PlaceFindBar(HWND window);
void ShowFindBar(HWND window, bool shown);
void SetFindBarStatus(const std::string& text);
LRESULT FindBarColours(HDC dc, HWND control);
bool FindFieldChanged(WPARAM wParam, LPARAM lParam);

// Reading and painting at the host's pace. Every notice of the session's socket goes to the pacing:
// FD_READ starts a drain, FD_CLOSE waits for one, the others go to the session. The layer's own timers
// return true and go no further. FD_READ of a watched socket is switched on or off; a socket given up
// ends its drain. While reads wait, the idle main loop resumes them. Repaint requests are paced to
// frames; a paint tells the pacer it ran.
void TakeSocketNotice(HWND window, WPARAM socket, LPARAM notice);
bool TakeTimer(HWND window, WPARAM id);
void WatchReads(SOCKET socket, bool on);
void ForgetReads(SOCKET socket);
bool ReadsWait();
void ResumeReads();
void PaceRepaint(HWND window);
void Painted(HWND window);

// The box of the usage and of the help: text in the fixed font, the error icon or the information icon,
// and OK (also Enter, Escape and the close box).
void ShowUsageBox(HWND owner, const std::string& text, const std::string& caption, bool error);

// The common Open dialog offering path first (UTF-8); after OK, path is the file chosen, which exists.
// False for Cancel and the close box.
bool OpenDialog(HWND owner, std::string& path, const wchar_t* filter, const wchar_t* title);

// A font of the given cell height in the face, or in a fixed-pitch face that exists when the mapper
// would give a proportional one for it.
HFONT MakeFixedFont(int heightPx, const std::string& face);

}  // namespace winui
