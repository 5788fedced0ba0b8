// The main window and its message table: start-up, keys, characters, timers, socket notices, the
// commands, the usage box and the ways out, driven by messages to the real window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/PelorinApp.h"
#include "settings/Version.h"
#include "tests/support/Loopback.h"
#include "tests/win32/WinHome.h"
#include "tests/win32/WinSession.h"

namespace {

constexpr LPARAM ALT_HELD = LPARAM{1} << 29;
constexpr WPARAM VK_X = 'X';

// A keystroke as the message loop delivers it: the key-down, then the character it makes.
void Type(HWND window, WPARAM unit, WPARAM key = VK_X) {
    SendMessageW(window, WM_KEYDOWN, key, 1);
    SendMessageW(window, WM_CHAR, unit, 1);
}

bool ScreenShows(const std::string& text) {
    return std::string(pApp->editor.screen, sizeof pApp->editor.screen).find(text) != std::string::npos;
}

TEST(WinMainWindow, StartsWithItsClassTitleMenuAndHandles) {
    WinHome home;
    HWND window = home.Start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(pApp->hwnd, winui::ToHandle(window));
    EXPECT_EQ(winui::hInst, GetModuleHandleW(nullptr));
    EXPECT_EQ(WindowText(window), L"pelorin");
    EXPECT_EQ(ClassOf(window), L"pelorin-class");
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetClassLongW(window, GCL_STYLE), static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0u);
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICONSM), 0u);
    HMENU menu = GetMenu(window);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_TRUE(Greyed(window, CMD_COPY));
    EXPECT_FALSE(PostedQuit().has_value());
}

TEST(WinMainWindow, KeyDownsCarryShiftAndCtrlFromTheKeyStateAndAltFromTheMessage) {
    struct Case {
        const char* name;
        UINT message;
        LPARAM lParam;
        bool shift;
        bool ctrl;
        bool acts;  // Insert alone switches insert mode; with a modifier it has no action
    };
    const Case cases[] = {
        {"Insert", WM_KEYDOWN, 1, false, false, true},
        {"Shift+Insert", WM_KEYDOWN, 1, true, false, false},
        {"Ctrl+Insert", WM_KEYDOWN, 1, false, true, false},
        {"Alt+Insert", WM_KEYDOWN, 1 | ALT_HELD, false, false, false},
        {"system key Insert", WM_SYSKEYDOWN, 1, false, false, true},
        {"system key Alt+Insert", WM_SYSKEYDOWN, 1 | ALT_HELD, false, false, false},
    };
    WinHome home;
    HWND window = home.Start();
    for (const Case& c : cases) {
        HoldKeys(c.shift, c.ctrl);
        const int before = pApp->editor.fg_insert;
        SendMessageW(window, c.message, VK_INSERT, c.lParam);
        EXPECT_EQ(pApp->editor.fg_insert != before, c.acts) << c.name;
        EXPECT_EQ(pApp->keyDownHandled, c.acts ? 1 : 0) << c.name;
    }
    HoldKeys(false, false);

    // F4 without Alt is a key like any other, with no action.
    SendMessageW(window, WM_SYSKEYDOWN, VK_INSERT, 1);
    ASSERT_EQ(pApp->keyDownHandled, 1);
    SendMessageW(window, WM_SYSKEYDOWN, VK_F4, 1);
    EXPECT_EQ(pApp->keyDownHandled, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(PostedQuit().has_value());
}

TEST(WinMainWindow, ExitCloseBoxAndAltF4DestroyTheWindowAndQuitWithZero) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"Exit", WM_COMMAND, CMD_EXIT, 0},
        {"close box", WM_SYSCOMMAND, SC_CLOSE, 0},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, 1 | ALT_HELD},
    };
    for (const Case& c : cases) {
        WinHome home;
        HWND window = home.Start();
        SendMessageW(window, c.message, c.wParam, c.lParam);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); })) << c.name;
        EXPECT_EQ(PostedQuit(), 0) << c.name;
    }
}

TEST(WinMainWindow, TimerOneBlinksTheCursor) {
    WinHome home;
    HWND window = home.Start();
    const int phase = pApp->cursorBlinkOn;
    SendMessageW(window, WM_TIMER, TIMER_BLINK, 0);
    EXPECT_NE(pApp->cursorBlinkOn, phase);
    SendMessageW(window, WM_TIMER, TIMER_BLINK, 0);
    EXPECT_EQ(pApp->cursorBlinkOn, phase);
    SendMessageW(window, WM_TIMER, 77, 0);
    EXPECT_EQ(pApp->cursorBlinkOn, phase);
    // The timer that window creation started.
    EXPECT_TRUE(PumpUntil([&] { return pApp->cursorBlinkOn != phase; }, 3000));
}

TEST(WinMainWindow, SocketNoticesReachTheSessionOnlyForItsOwnSocket) {
    constexpr int SESSION = 0x1234;
    struct Case {
        const char* name;
        int sessionSocket;
        WPARAM noticeSocket;
        LPARAM notice;
        int connectedBefore;
        int connectedAfter;
    };
    const Case cases[] = {
        {"connect", SESSION, SESSION, SN_CONNECT, 0, 1},
        {"connect failed", SESSION, SESSION, MAKELPARAM(SN_CONNECT, WSAECONNREFUSED), 0, 0},
        {"close", SESSION, SESSION, SN_CLOSE, 1, 0},
        {"connect of another socket", SESSION, SESSION + 4, SN_CONNECT, 0, 0},
        {"close of another socket", SESSION, SESSION + 4, SN_CLOSE, 1, 1},
        {"error of another socket", SESSION, SESSION + 4, MAKELPARAM(SN_READ, WSAECONNRESET), 1, 1},
        {"connect with no session socket", NO_SOCKET, static_cast<WPARAM>(NO_SOCKET), SN_CONNECT, 0, 0},
    };
    WinHome home;
    HWND window = home.Start();
    for (const Case& c : cases) {
        pApp->connection.AttachSocket(c.sessionSocket);
        pApp->connection.connected = c.connectedBefore;
        EXPECT_EQ(SendMessageW(window, winui::WM_SOCKET_EVENT, c.noticeSocket, c.notice), 0) << c.name;
        EXPECT_EQ(pApp->connection.connected, c.connectedAfter) << c.name;
    }
    pApp->connection.telnet.Detach();
}

TEST(WinMainWindow, RejectedCommandLineShowsTheUsageBoxThenQuitsWithOne) {
    WinHome home;
    std::wstring caption, text;
    HWND owner = nullptr;
    bool shown = WithModal([&] { home.Start("myhost -x"); },
                           [&](HWND box) {
                               caption = WindowText(box);
                               text = BoxText(box);
                               owner = GetWindow(box, GW_OWNER);
                               EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
                               SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                           });
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, L"pelorin command line error");
    EXPECT_NE(text.find(L"\r\nUsage: pelorin [-s] [host [port]] [-d:dbglevel] [-m:macname] [-l:logfile]\r\n"),
              std::wstring::npos);
    EXPECT_EQ(owner, home.window);
    EXPECT_EQ(PostedQuit(), 1);
}

// Without a terminal, the help and the version are boxes of their own, the help's with the information
// icon; both end with 0.
TEST(WinMainWindow, HelpAndVersionAreBoxesAndQuitWithZero) {
    struct Case {
        const char* line;
        const wchar_t* caption;
        const wchar_t* holds;
        bool icon;
    };
    const Case cases[] = {
        {"--help", L"pelorin", L"\r\nSettings are read from Application Data\\pelorin.ini\r\n", true},
        {"-h", L"pelorin", L"\r\nUsage: pelorin [-s] [host [port]]", true},
        {"--version", L"About pelorin", L"Version 0.4.5.0, compiled ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WinHome home;
        std::wstring caption, text;
        HICON icon = nullptr;
        EXPECT_TRUE(WithModal([&] { home.Start(c.line); },
                              [&](HWND box) {
                                  caption = WindowText(box);
                                  text = BoxText(box);
                                  for (HWND child = GetWindow(box, GW_CHILD); child && !icon;
                                       child = GetWindow(child, GW_HWNDNEXT))
                                      icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
                                  SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                              }));
        EXPECT_EQ(caption, c.caption);
        // The help's box shows the system's information icon.
        EXPECT_EQ(icon != nullptr, c.icon);
        if (c.icon) {
            EXPECT_EQ(icon, LoadIconW(nullptr, MAKEINTRESOURCEW(32516)));  // IDI_INFORMATION
        }
        EXPECT_NE(text.find(c.holds), std::wstring::npos);
        EXPECT_EQ(PostedQuit(), 0);
    }
}

// Whole UTF-16 units: letters beyond ASCII make nothing, also those whose low byte is a control
// character or a letter (č would be a carriage return, ă an interrupt, Ł an A, а a 0, 中 a minus).
TEST_F(WinSession, TypedAsciiReachesTheHostAndUnitsAbove127MakeNothing) {
    Type(window, 'x');
    for (WPARAM unit : {0x10D, 0x103, 0x141, 0x161, 0x430, 0x4E2D, 0x20AC, 0xE9, 0x178})  // č ă Ł š а 中 € é Ÿ
        Type(window, unit, VK_OEM_7);
    SendMessageW(window, WM_KEYDOWN, VK_OEM_7, 1);
    SendMessageW(window, WM_CHAR, 0xD83D, 1);  // a surrogate pair
    SendMessageW(window, WM_CHAR, 0xDE61, 1);
    Type(window, 'y', 'Y');
    EXPECT_EQ(ReadBytes(peer, 3, 500), "xy");
}

// A host that stops reading: what the socket does not take waits, and the window's FD_WRITE notices
// send it on, in order, once the host reads again.
TEST_F(WinSession, WhatWaitsForASlowHostGoesOutOnTheWritableNotice) {
    ShrinkSendBuffer(pApp->connection.telnet.Socket(), 4096);
    std::string input;
    for (int i = 0; input.size() < 256 * 1024; ++i) input += std::to_string(i) + ' ';
    for (std::size_t at = 0; at < input.size(); at += 1000)
        ASSERT_TRUE(pApp->sending.SendText(input.data() + at,
                                           static_cast<int>(std::min<std::size_t>(1000, input.size() - at))));
    ASSERT_GT(pApp->connection.telnet.Queued(), 0u) << "the socket took everything: the test proves nothing";
    std::string got;
    EXPECT_TRUE(PumpUntil([&] {
        got += ReadWaiting(peer);
        return got.size() >= input.size();
    }, 20000));
    EXPECT_EQ(got, input);
    EXPECT_EQ(pApp->connection.telnet.Queued(), 0u);
}

// The keys that are commands of their own come through the accelerator table and send the host
// nothing; the wheel goes three lines a notch.
TEST_F(WinSession, CommandKeysAndTheWheelMoveThroughTheHistoryAndTypeNothing) {
    HACCEL accelerators = winui::BuildAccelerators();
    ASSERT_NE(accelerators, nullptr);
    auto press = [&](WPARAM key, bool ctrl) { PressKey(window, accelerators, key, false, ctrl); };
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "  line " + std::to_string(i) + "  \r\n";
    ASSERT_TRUE(SendAllBytes(peer, lines));
    ASSERT_TRUE(PumpUntil([] { return ScreenShows("  line 39"); }));

    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(pApp->editor.fg_cobl, 0);
    EXPECT_EQ(pApp->editor.editRow, SCR_ROWS - 1 - 3);
    press(VK_END, false);
    EXPECT_EQ(pApp->editor.editCol, 9);  // just after "  line 37"
    press(VK_HOME, false);
    EXPECT_EQ(pApp->editor.editCol, 0);
    press(VK_HOME, true);
    EXPECT_EQ(std::string(pApp->editor.editLine.text, 9), "pelorin 0");  // the banner, the oldest line
    press(VK_END, true);
    EXPECT_EQ(pApp->editor.fg_cobl, 1);
    EXPECT_EQ(ReadBytes(peer, 1, 300), "");
}

// The zoom keys step the font size, save it and size the window; F11 is full screen and back; none
// of them sends the host anything.
TEST_F(WinSession, ZoomKeysAndFullScreenTypeNothing) {
    HACCEL accelerators = winui::BuildAccelerators();
    ASSERT_NE(accelerators, nullptr);
    auto press = [&](WPARAM key, bool shift, bool ctrl) { PressKey(window, accelerators, key, shift, ctrl); };
    struct Key {
        const char* name;
        WPARAM key;
        bool shift, ctrl;
        int fontSize;
    };
    const Key keys[] = {
        {"Ctrl+=", VK_OEM_PLUS, false, true, 13},   {"Ctrl+Shift+=", VK_OEM_PLUS, true, true, 14},
        {"Ctrl+numpad +", VK_ADD, false, true, 15}, {"Ctrl+-", VK_OEM_MINUS, false, true, 14},
        {"Ctrl+numpad -", VK_SUBTRACT, false, true, 13}, {"Ctrl+0", '0', false, true, 12},
    };
    for (const Key& k : keys) {
        RECT before{};
        GetClientRect(window, &before);
        press(k.key, k.shift, k.ctrl);
        EXPECT_EQ(pApp->settings.fontSize, k.fontSize) << k.name;
        RECT after{};
        GetClientRect(window, &after);
        EXPECT_NE(after.bottom, before.bottom) << k.name;
    }
    press(VK_F11, false, false);
    EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(GetMenu(window), nullptr);
    press(VK_F11, false, false);
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION);
    EXPECT_NE(GetMenu(window), nullptr);
    EXPECT_EQ(ReadBytes(peer, 1, 300), "");
}

TEST_F(WinSession, HostOutputIsShownAndTheHostsCloseEndsTheConnection) {
    ASSERT_TRUE(SendAllBytes(peer, "MORLANE READY\r\n"));
    EXPECT_TRUE(PumpUntil([] { return ScreenShows("MORLANE READY"); }));
    CloseSocket(peer);
    peer = NO_SOCKET;
    EXPECT_TRUE(PumpUntil([] { return pApp->connection.connected == 0; }));
}

TEST_F(WinSession, DisconnectCommandClosesTheSocket) {
    SendMessageW(window, WM_COMMAND, CMD_DISCONNECT, 0);
    EXPECT_EQ(pApp->connection.connected, 0);
    EXPECT_EQ(pApp->connection.telnet.Socket(), NO_SOCKET);
    ASSERT_TRUE(WaitReadable(peer, 5000));
    char byte;
    EXPECT_EQ(RecvSocket(peer, &byte, 1), 0);
}

}  // namespace
