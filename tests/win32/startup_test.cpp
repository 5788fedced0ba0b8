// Start-up and services of the Windows layer: the command line's arguments, the message loop with its
// accelerators, the message boxes, the usage box and the settings folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "net/Address.h"
#include "resources/resource.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "base/WideText.h"
#include "tests/win32/WinHome.h"

namespace {

// Drives the winui and plat functions against real windows and boxes on the test's own thread,
// then checks what they showed and returned. A modal call does not return until its box is closed,
// so WithModal takes two functions: one that opens the box, and one that inspects it and must
// close it. What the second reads is kept in captured variables and mostly compared once the call
// is back. The message loop tests post their input before the loop runs and tell by its exit code
// what ended it.
constexpr LPARAM ALT_HELD = LPARAM{1} << 29;

// Alt as GetKeyState reports it to the thread, the way the accelerators look at it.
void HoldAlt(bool held) {
    // SetKeyboardState replaces the thread's whole table of 256 keys, so the present state is read
    // first and the other keys go back as they were.
    BYTE keys[256];
    GetKeyboardState(keys);
    // The high bit of a key's byte means that it is down.
    keys[VK_MENU] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

// Called by the loop under test itself as it dispatches the timer's message, so it can end only a
// loop that still dispatches.
void CALLBACK EndLoop(HWND, UINT, UINT_PTR, DWORD) {
    ADD_FAILURE() << "the message loop did not end in time";
    PostQuitMessage(-1);
}

// The loop under test, ended with the code -1 if nothing else ends it in time.
int RunLoop(HACCEL accelerators) {
    // Without a window SetTimer ignores the id given and returns a new one, which KillTimer needs.
    // A timer left running would go off in a later test's loop.
    UINT_PTR deadline = SetTimer(nullptr, 0, 10000, EndLoop);
    int code = winui::RunMessageLoop(accelerators);
    KillTimer(nullptr, deadline);
    return code;
}

// The program's name ends at its closing quote even with no blank after it, so "pelorin.exe"myhost
// gives myhost. Blanks and tabs before the first argument are dropped, but those further on stay,
// the trailing one too. The expected UTF-8 text is split before its d because a hex escape would
// take that letter as another digit.
TEST(WinCommandLine, ArgumentsFollowTheProgramsNameQuotedOrNot) {
    struct Case {
        const wchar_t* line;
        const char* arguments;
    };
    const Case cases[] = {
        {L"pelorin.exe", ""},
        {L"pelorin.exe myhost 2323 -d:20", "myhost 2323 -d:20"},
        {L"C:\\pelorin\\pelorin.exe   myhost", "myhost"},
        {L"\"C:\\Program Files\\pelorin\\pelorin.exe\" myhost -m:login", "myhost -m:login"},
        {L"\"C:\\Program Files\\pelorin\\pelorin.exe\"", ""},
        {L"\"pelorin.exe\"myhost", "myhost"},
        {L"pelorin.exe\t\"quoted host\"  two  blanks ", "\"quoted host\"  two  blanks "},
    };
    for (const Case& c : cases) EXPECT_EQ(winui::CommandArguments(c.line), c.arguments);
    // In UTF-8, whatever the ANSI code page: letters of none, a character beyond 16 bits.
    EXPECT_EQ(winui::CommandArguments(L"pelorin.exe h\u00f4te \u0141\u00f3d\u017a \U0001F600"),
              "h\xc3\xb4te \xc5\x81\xc3\xb3" "d\xc5\xba \xf0\x9f\x98\x80");
}

// The About box that open() brings up, closed with OK; then the loop is told to end.
void ExpectAboutBox(const std::function<void()>& open, const char* name) {
    std::wstring caption, text;
    bool shown = WithModal(open, [&](HWND box) {
        caption = WindowText(box);
        text = BoxText(box);
        EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr) << name;
        SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        // Comes back as RunLoop's code, which tells this end from the -1 of the deadline.
        PostQuitMessage(7);
    });
    EXPECT_TRUE(shown) << name;
    EXPECT_EQ(caption, L"About pelorin") << name;
    // Found at position 0, so the box's text must begin with this line.
    EXPECT_EQ(text.rfind(L"pelorin -- Screen-scraping text editor and terminal emulator for Morlane.\r\n", 0), 0u)
        << name;
    // Holds the version number, so it changes with each new one; what follows "compiled" is left
    // open.
    EXPECT_NE(text.find(L"\r\nVersion 0.4.5.0, compiled "), std::wstring::npos) << name;
}

TEST(WinMessageLoop, AcceleratorsAndTheAboutCommandShowTheAboutBox) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The low part of lParam is a repeat count of 1; bit 29 says that Alt was down with the
    // character. The menu's command needs neither.
    const Case cases[] = {
        {"Alt+/", WM_SYSCHAR, '/', 1 | ALT_HELD},
        {"Alt+?", WM_SYSCHAR, '?', 1 | ALT_HELD},
        {"About in the Help menu", WM_COMMAND, CMD_ABOUT, 0},
    };
    WinHome home;
    HWND window = home.Start();
    HACCEL accelerators = winui::BuildAccelerators();
    ASSERT_NE(accelerators, nullptr);
    for (const Case& c : cases) {
        int code = 0;
        // The accelerators look at the thread's key state besides the message, so both have to say
        // that Alt is held.
        HoldAlt(c.message == WM_SYSCHAR);
        ExpectAboutBox(
            [&] {
                // Posted rather than sent, as a sent message goes straight to the window procedure
                // and never passes the loop's accelerators.
                PostMessageW(window, c.message, c.wParam, c.lParam);
                code = RunLoop(accelerators);
            },
            c.name);
        // The key state outlasts the case and would otherwise reach the menu command after it.
        HoldAlt(false);
        EXPECT_EQ(code, 7) << c.name;
        EXPECT_TRUE(IsWindow(window)) << c.name;
    }
}

TEST(WinMessageLoop, CharacterWithoutAltIsTypedNotAnAccelerator) {
    WinHome home;
    HWND window = home.Start();
    HACCEL accelerators = winui::BuildAccelerators();
    PostMessageW(window, WM_CHAR, '/', 1);
    // The quit is handed out only once the posted messages are used up, so the character is
    // handled before the loop ends with 3.
    PostQuitMessage(3);
    // Should a box come up after all, it is closed at once, and the test fails on shown instead of
    // hanging.
    bool shown = WithModal([&] { EXPECT_EQ(RunLoop(accelerators), 3); },
                           [](HWND box) { EndDialog(box, IDOK); });
    EXPECT_FALSE(shown);
    EXPECT_EQ(pApp->keyDownHandled, 1);  // looked up as a typed character
}

TEST(WinMessageBoxes, ButtonsDefaultsIconsOwnerAndAnswers) {
    struct Case {
        const char* name;
        plat::BoxStyle style;
        bool cancel;   // has a Cancel button
        bool icon;
        int press;
        int answer;
    };
    // The internal error stands here twice, since it alone has two buttons to press.
    const Case cases[] = {
        {"usage", plat::BOX_USAGE, false, true, IDOK, plat::BOX_OK},
        {"internal error, OK", plat::BOX_INTERNAL_ERROR, true, true, IDOK, plat::BOX_OK},
        {"internal error, Cancel", plat::BOX_INTERNAL_ERROR, true, true, IDCANCEL, plat::BOX_CANCEL},
        {"About", plat::BOX_ABOUT, false, false, IDOK, plat::BOX_OK},
        {"information", plat::BOX_INFORMATION, false, true, IDOK, plat::BOX_OK},
    };
    WinHome home;
    HWND window = home.Start();
    // Each style is shown with the main window as owner and again with none, ten boxes in all.
    for (HWND owner : {window, HWND{nullptr}}) {
        for (const Case& c : cases) {
            std::wstring caption, text;
            int answer = -1;
            bool shown = WithModal(
                [&] { answer = plat::ShowMessageBox(winui::ToHandle(owner), "first\r\nsecond", "the caption", c.style); },
                [&](HWND box) {
                    caption = WindowText(box);
                    text = BoxText(box);
                    EXPECT_EQ(GetWindow(box, GW_OWNER), owner) << c.name;
                    EXPECT_EQ(GetDlgItem(box, IDCANCEL) != nullptr, c.cancel) << c.name;
                    // The reply carries the default button's id in its low word and a flag in its
                    // high word.
                    EXPECT_EQ(LOWORD(SendMessageW(box, DM_GETDEFID, 0, 0)), IDOK) << c.name;
                    bool hasIcon = false;
                    // The message text is a Static control too, but has no icon to return, so all
                    // the children are asked.
                    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                        hasIcon |= ClassOf(child) == L"Static" && SendMessageW(child, STM_GETICON, 0, 0) != 0;
                    EXPECT_EQ(hasIcon, c.icon) << c.name;
                    SendMessageW(GetDlgItem(box, c.press), BM_CLICK, 0, 0);
                });
            EXPECT_TRUE(shown) << c.name;
            EXPECT_EQ(caption, L"the caption") << c.name;
            EXPECT_EQ(text, L"first\r\nsecond") << c.name;
            EXPECT_EQ(answer, c.answer) << c.name;
        }
    }
}

// Whether the mapper gave the control a font whose characters are all as wide (TMPF_FIXED_PITCH, despite
// its name, marks a variable pitch), and how large its text is drawn in it.
struct Shown {
    bool fixed = false;
    SIZE text{};
};

// Measures the text as one drawing in the control's own font, without painting. No word wrap is
// asked for, so the width is that of the longest line and the height that of all the lines.
Shown ShownIn(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    Shown shown;
    // The metrics describe the font really selected, not the one asked for; the bit has to be
    // clear for a fixed pitch.
    shown.fixed = GetTextMetricsW(dc, &metrics) && !(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);
    const std::wstring text = WindowText(control);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    shown.text = {r.right - r.left, r.bottom - r.top};
    // A font must not stay selected in a device context that is given back.
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return shown;
}

RECT InClient(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    // The two corners of the rectangle are mapped as two points, from the screen to the dialog's
    // client area.
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The usage, rejected or asked for, in a dialog of its own: its columns in the fixed font, every line
// whole (the text's control as large as the text drawn in its font, inside the box, OK under it), the
// box within the screen, the icon of the style.
TEST(WinUsageBox, TheUsageStandsWholeInTheFixedFont) {
    struct Case {
        const char* name;
        plat::BoxStyle style;
        WORD icon;
    };
    const Case cases[] = {{"usage", plat::BOX_USAGE, 32513}, {"help", plat::BOX_INFORMATION, 32516}};
    WinHome home;
    HWND window = home.Start();
    // Built like the text of a rejected port: the complaint, an empty line, then the usage.
    const std::string usage = std::string(PORT_RANGE_TEXT) + "\r\n\r\n" + UsageText(pApp->settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = WithModal([&] { plat::ShowMessageBox(winui::ToHandle(window), usage, "pelorin", c.style); },
                               [&](HWND box) {
                                   HWND text = GetDlgItem(box, IDC_USAGE_TEXT);
                                   ASSERT_NE(text, nullptr);
                                   EXPECT_EQ(ToUtf8(WindowText(text).c_str()), usage);
                                   const Shown in = ShownIn(text);
                                   EXPECT_TRUE(in.fixed);
                                   const RECT place = InClient(box, text);
                                   // The control may be larger than its text but not smaller, or
                                   // lines would be cut off.
                                   EXPECT_GE(place.right - place.left, in.text.cx);
                                   EXPECT_GE(place.bottom - place.top, in.text.cy);
                                   RECT client;
                                   GetClientRect(box, &client);
                                   EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= client.right);
                                   const RECT ok = InClient(box, GetDlgItem(box, IDOK));
                                   EXPECT_GE(ok.top, place.bottom);
                                   EXPECT_LE(ok.bottom, client.bottom);
                                   EXPECT_EQ(LOWORD(SendMessageW(box, DM_GETDEFID, 0, 0)), IDOK);
                                   // System icons are shared, so loading the same one again gives
                                   // the same handle and the two can be compared.
                                   EXPECT_EQ(reinterpret_cast<HICON>(SendDlgItemMessageW(box, IDC_USAGE_ICON, STM_GETICON, 0, 0)),
                                             LoadIconW(nullptr, MAKEINTRESOURCEW(c.icon)));
                                   MONITORINFO monitor{};
                                   monitor.cbSize = sizeof monitor;
                                   GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
                                   RECT frame;
                                   GetWindowRect(box, &frame);
                                   // The work area leaves out the taskbar, so the box may not lie
                                   // under it.
                                   EXPECT_TRUE(frame.left >= monitor.rcWork.left && frame.top >= monitor.rcWork.top &&
                                               frame.right <= monitor.rcWork.right && frame.bottom <= monitor.rcWork.bottom);
                                   PostMessageW(box, WM_COMMAND, IDCANCEL, 0);  // Escape closes it too
                               });
        EXPECT_TRUE(shown);
    }
}

TEST(WinServices, SettingsFileIsInTheUsersApplicationDataFolder) {
    const std::string folder = plat::AppDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    // Compared as paths, so that the kind of slash between the parts makes no difference.
    EXPECT_EQ(std::filesystem::path(pApp->settings.GetSettingsPath()), std::filesystem::path(folder) / "pelorin.ini");
}

}  // namespace
