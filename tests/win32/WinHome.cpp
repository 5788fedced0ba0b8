// A private temporary folder for one test of the Windows layer, with a fresh application object and its real main window.
#include "tests/win32/WinHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "net/Sockets.h"
#include "resources/resource.h"
#include "settings/Version.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/FreshApp.h"
#include "base/WideText.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WholeFile.h"

#include <dlgs.h>  // after windows.h, which it needs

namespace {

// Runs the real main window and its dialogs on the test's own thread. A modal box keeps its opener
// from returning, so a thread timer, fired by the box's own message loop, calls PollModal, which
// hands the box to the action WithModal left in watch, or fails the test when watch is null. A
// quit message met while pumping goes to quitCode, which PostedQuit hands out and clears. Timers,
// windows and queue belong to one thread, so these helpers must be called from it.
constexpr UINT POLL_MS = 5;
constexpr UINT GUARD_MS = 100;
constexpr DWORD MODAL_DEADLINE_MS = 10000;

std::optional<int> quitCode;

void HandleWaiting() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Taking WM_QUIT off the queue would lose its code, so it is kept here; the loop goes on,
        // and messages behind it are handled too.
        if (message.message == WM_QUIT) {
            quitCode = static_cast<int>(message.wParam);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

struct ModalWatch {
    const std::function<void(HWND)>& act;
    DWORD started;
    bool acted = false;
};
ModalWatch* watch = nullptr;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    // Dialogs and message boxes share the system class #32770. A dialog that has brought up a
    // modal box is normally disabled meanwhile, so the box on top is the one found.
    if (!IsWindowVisible(window) || !IsWindowEnabled(window) || ClassOf(window) != L"#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// What a box says: its caption and the texts of its static controls.
std::string BoxWords(HWND box) {
    std::wstring words = L"\"" + WindowText(box) + L"\"";
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == L"Static" && GetWindowTextLengthW(child) > 0) words += L": " + WindowText(child);
    return ToUtf8(words.c_str());
}

// A box is closed the way Escape closes it, with the answer the box itself gives to Cancel: a number
// handed to EndDialog means what that box makes of it (2, IDCANCEL, is the certificate box's "Always
// trust", which would store the certificate in the prefix's settings for the tests that follow).
void Cancel(HWND box) {
    SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDCANCEL)));
}

// A box that no test waits for would wait for a click that never comes: the test fails with its words
// and the box is closed, so that the run goes on.
void CALLBACK PollModal(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    if (!watch) {
        ADD_FAILURE() << "a box came up that the test did not wait for: " << BoxWords(dialog);
        Cancel(dialog);
        return;
    }
    if (!watch->acted) {
        // Set before the call: act may run a message loop itself, where this timer fires again and
        // would otherwise start act a second time.
        watch->acted = true;
        watch->act(dialog);
    } else if (GetTickCount() - watch->started > MODAL_DEADLINE_MS) {
        ADD_FAILURE() << "a modal box stayed open";
        Cancel(dialog);
    }
}

}  // namespace

WinHome::WinHome() : WorkFolder("pelorin-win32-") {
    MakeFreshApp();
    hMainWnd = nullptr;
    HandleWaiting();
    quitCode.reset();
}

WinHome::~WinHome() {
    if (window && IsWindow(window)) DestroyWindow(window);
    // The socket is asked of telnet and closed before Detach; the queue is emptied after that, to
    // take what the destroyed window has posted.
    if (pApp->connection.telnet.Socket() != NO_SOCKET) CloseSocket(pApp->connection.telnet.Socket());
    pApp->connection.telnet.Detach();
    HandleWaiting();
    quitCode.reset();
    hMainWnd = nullptr;
}

HWND WinHome::Start(const std::string& commandLine) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    GetVersionString(versionString);
    winui::PrepareMainClass(instance);
    pApp->Init();
    pApp->commandLine = commandLine;
    EXPECT_EQ(winui::CreateMainWindow(instance, SW_SHOWNORMAL), 1);
    window = winui::ToHwnd(hMainWnd);
    return window;
}

SettingsGuard::SettingsGuard() {
    // A missing file is remembered as such, so that the destructor removes one the test has made
    // instead of writing an empty one back.
    existed = ReadWholeFile(Path(), saved);
    std::error_code ec;
    std::filesystem::remove(Path(), ec);
}

SettingsGuard::~SettingsGuard() {
    std::error_code ec;
    if (existed) {
        WriteWholeFile(Path(), saved);
    } else {
        std::filesystem::remove(Path(), ec);
    }
}

std::string SettingsGuard::Path() const { return (std::filesystem::path(plat::AppDataFolder()) / "pelorin.ini").string(); }

std::string SettingsGuard::Text() const { return ReadWholeFile(Path()); }

bool PumpUntil(const std::function<bool()>& done, int deadlineMs) {
    const DWORD started = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32 ms.
    while (!done() && GetTickCount() - started < static_cast<DWORD>(deadlineMs)) {
        HandleWaiting();
        if (done()) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, POLL_MS, QS_ALLINPUT);
    }
    return done();
}

std::optional<int> PostedQuit() {
    HandleWaiting();
    std::optional<int> code = quitCode;
    quitCode.reset();
    return code;
}

void CloseUnexpectedBoxes() { SetTimer(nullptr, 0, GUARD_MS, PollModal); }

bool WithModal(const std::function<void()>& open, const std::function<void(HWND)>& act) {
    ModalWatch current{act, GetTickCount()};
    // The outer watch is put back at the end, so act may itself call WithModal for a box opened
    // from its own.
    ModalWatch* outer = watch;
    watch = &current;
    UINT_PTR timer = SetTimer(nullptr, 0, POLL_MS, PollModal);
    open();
    KillTimer(nullptr, timer);
    watch = outer;
    return current.acted;
}

void HoldKeys(bool shift, bool ctrl) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
}

void PressKey(HWND window, HACCEL accelerators, WPARAM key, bool shift, bool ctrl) {
    HoldKeys(shift, ctrl);
    PostMessageW(GetFocus() ? GetFocus() : window, WM_KEYDOWN, key, 1);
    // WM_QUIT is handed out only once no posted message is left, so the loop takes the key, with
    // the accelerators, and then returns.
    PostQuitMessage(0);
    winui::RunMessageLoop(accelerators);
    HoldKeys(false, false);
}

bool Greyed(HWND window, UINT command) {
    HMENU bar = GetMenu(window);
    // The window gets the notice of an opening menu for each entry of the bar, so that the state
    // read afterwards is the one a user would see.
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(bar, i)), static_cast<LPARAM>(i));
    return (GetMenuState(bar, command, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

std::wstring WindowText(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring BoxText(HWND box) {
    HWND usage = GetDlgItem(box, IDC_USAGE_TEXT);
    return WindowText(usage ? usage : GetDlgItem(box, 0xFFFF));  // the message box's text
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

DialogFont DialogFontAt(HWND dialog, int dpi) {
    LOGFONTW face{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof face, &face);
    // Eight points at 96 dpi give 8 * 96 / 72 = 10.67, rounded to 11; the minus asks for the
    // height of the characters, not of the cell. The caller owns the font made from it.
    face.lfHeight = -MulDiv(8, dpi, 72);
    HFONT font = CreateFontIndirectW(&face);
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE letters{};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    // There are 52 letters, so cx / 26 is twice the average width, and adding 1 before halving
    // rounds a half up. With cx = 340 that is 13, then 7.
    return {font, (letters.cx / 26 + 1) / 2, static_cast<int>(metrics.tmHeight)};
}

HWND FileNameField(HWND dialog) {
    HWND field = GetDlgItem(dialog, cmb13);
    return field ? field : GetDlgItem(dialog, edt1);
}
