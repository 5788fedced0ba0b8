// The Windows window's scroll bar: the window's own standard vertical bar (what screen readers know),
// following the view; its messages move the view; hidden and shown at once, and the window sized
// around the client area with it.
#include <gtest/gtest.h>

#include <string>

#include "shell/PelorinApp.h"
#include "tests/win32/WinHome.h"

namespace {

void Lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
    text += "> ";
    pApp->editor.OnHostData(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
}

SCROLLINFO Bar(HWND window) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, SB_VERT, &info);
    return info;
}

bool HasBar(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0; }

// The bar once the paints have told it where the view stands.
bool Shows(HWND window, int lines, int top) {
    return PumpUntil([&] {
        const SCROLLINFO info = Bar(window);
        return HasBar(window) && info.nMin == 0 && info.nMax == lines - 1 && info.nPage == SCR_ROWS && info.nPos == top;
    });
}

void Scroll(HWND window, int request) { SendMessageW(window, WM_VSCROLL, MAKEWPARAM(request, 0), 0); }

TEST(WinScrollBar, TheWindowsOwnBarFollowsTheViewAndItsMessagesMoveIt) {
    WinHome home;
    HWND window = home.Start();
    ASSERT_TRUE(HasBar(window));
    SCROLLBARINFO standard{};
    standard.cbSize = sizeof standard;
    ASSERT_TRUE(GetScrollBarInfo(window, OBJID_VSCROLL, &standard));
    EXPECT_EQ(standard.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    Lines(200);
    const int lines = pApp->store.termLineCount;
    const int last = lines - SCR_ROWS;
    ASSERT_TRUE(Shows(window, lines, last)) << Bar(window).nMax << " " << Bar(window).nPos;

    Scroll(window, SB_PAGEUP);  // the track above the thumb: Page Up
    EXPECT_EQ(pApp->editor.topplace(), last - 23);
    EXPECT_TRUE(Shows(window, lines, last - 23));
    Scroll(window, SB_LINEUP);
    EXPECT_TRUE(Shows(window, lines, last - 24));
    Scroll(window, SB_LINEDOWN);
    EXPECT_TRUE(Shows(window, lines, last - 23));
    Scroll(window, SB_PAGEDOWN);
    EXPECT_TRUE(Shows(window, lines, last));
    Scroll(window, SB_TOP);
    EXPECT_TRUE(Shows(window, lines, 0));
    EXPECT_EQ(pApp->editor.cursorRow, SCR_ROWS - 1);  // the cursor kept its row
    EXPECT_EQ(pApp->store.lineplace(pApp->editor.editLine.number, MODE_TERM), SCR_ROWS - 1);
    Scroll(window, SB_ENDSCROLL);
    EXPECT_TRUE(Shows(window, lines, 0));
    Scroll(window, SB_BOTTOM);
    EXPECT_TRUE(Shows(window, lines, last));
    EXPECT_EQ(pApp->editor.fg_cobl, 1);
    // Keys move the bar too.
    SendMessageW(window, WM_COMMAND, CMD_OLDEST_LINE, 0);
    EXPECT_TRUE(Shows(window, lines, 0));
}

// The client area is the screen's without the bar: the window sized for a client area adds the bar.
// (The setting's ScrollBar=0 takes the same way at start-up, through the same seam call; the core's
// tests read it from the file, which the tests here share with each other.)
TEST(WinScrollBar, HiddenAndShownAtOnceAndTheWindowSizedWithIt) {
    WinHome home;
    HWND window = home.Start();
    const auto clientWidth = [&] {
        RECT r{};
        GetClientRect(window, &r);
        return static_cast<int>(r.right);
    };
    pApp->ShowScrollBar(false);
    EXPECT_FALSE(HasBar(window));
    plat::SizeClientArea(winui::ToHandle(window), 700, 500);
    EXPECT_EQ(clientWidth(), 700);
    pApp->ShowScrollBar(true);
    EXPECT_TRUE(HasBar(window));
    EXPECT_LT(clientWidth(), 700);
    plat::SizeClientArea(winui::ToHandle(window), 700, 500);
    EXPECT_EQ(clientWidth(), 700);
    pApp->ShowScrollBar(false);
    EXPECT_FALSE(HasBar(window));
    EXPECT_GT(clientWidth(), 700);
}

}  // namespace
