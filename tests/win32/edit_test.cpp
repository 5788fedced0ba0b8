// Select, copy, paste and find in the Windows window: the mouse messages, the clipboard, the Edit
// menu's accelerators and the find field, with a host on loopback that must receive nothing but pastes.
#include <gtest/gtest.h>

#include <string>

#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/win32/WinHome.h"
#include "tests/win32/WinSession.h"

namespace {

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

class WinEdit : public WinSession {
protected:
    void SetUp() override {
        WinSession::SetUp();
        if (HasFatalFailure()) return;
        accelerators = winui::BuildAccelerators();
        std::string lines;
        for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + " alpha beta\r\n";
        ASSERT_TRUE(SendAllBytes(peer, lines + "> "));
        ASSERT_TRUE(PumpUntil([] { return pApp->store.termLineCount >= 32; }));
    }
    void Press(WPARAM key, bool shift, bool ctrl) { PressKey(window, accelerators, key, shift, ctrl); }

    // The centre of a cell of the screen, in client pixels.
    int X(int col) const {
        return pApp->geometry.leftMarginPx + col * pApp->geometry.charWidth + pApp->geometry.charWidth / 2;
    }
    int Y(int row) const {
        return pApp->geometry.topMargin + row * pApp->geometry.lineHeight + pApp->geometry.lineHeight / 2;
    }

    HACCEL accelerators = nullptr;
};

// A drag selects; Ctrl+Shift+C and Ctrl+Insert copy it, and the Copy item is offered while it lasts.
TEST_F(WinEdit, ADragSelectsAndTheCopyKeysCopyIt) {
    EXPECT_TRUE(Greyed(window, CMD_COPY));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, Point(X(8), Y(22)));
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, Point(X(12), Y(22)));
    SendMessageW(window, WM_LBUTTONUP, 0, Point(X(12), Y(22)));
    EXPECT_FALSE(Greyed(window, CMD_COPY));
    for (bool ctrlInsert : {false, true}) {
        plat::SetClipboardText("before", false);
        if (ctrlInsert) Press(VK_INSERT, false, true);
        else Press('C', true, true);
        EXPECT_EQ(plat::GetClipboardText(false), "alpha") << (ctrlInsert ? "Ctrl+Insert" : "Ctrl+Shift+C");
    }
    // A double click takes a word, a quick third click the whole line.
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(X(16), Y(21)));
    SendMessageW(window, WM_LBUTTONUP, 0, Point(X(16), Y(21)));
    Press('C', true, true);
    EXPECT_EQ(plat::GetClipboardText(false), "beta");
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, Point(X(16), Y(21)));
    SendMessageW(window, WM_LBUTTONUP, 0, Point(X(16), Y(21)));
    Press('C', true, true);
    EXPECT_EQ(plat::GetClipboardText(false), "line 29 alpha beta");
    EXPECT_EQ(ReadBytes(peer, 1, 300), "");
}

// Ctrl+Shift+V, Shift+Insert and the middle button paste the clipboard; Ctrl+C without Shift is still
// the interrupt.
TEST_F(WinEdit, PasteKeysAndTheMiddleButtonPasteTheClipboard) {
    pApp->settings.confirmPaste = false;  // the line end would ask first: the keys are the matter here
    plat::SetClipboardText("echo \xc4\x8d" "one\r\n", false);
    Press('V', true, true);
    EXPECT_EQ(ReadBytes(peer, 10, 300), "echo one\r");
    Press(VK_INSERT, true, false);
    EXPECT_EQ(ReadBytes(peer, 10, 300), "echo one\r");
    SendMessageW(window, WM_MBUTTONUP, 0, Point(X(3), Y(3)));
    EXPECT_EQ(ReadBytes(peer, 10, 300), "echo one\r");
    HoldKeys(false, true);
    PostMessageW(window, WM_KEYDOWN, 'C', 1);
    PostMessageW(window, WM_CHAR, 3, 1);
    PostQuitMessage(0);
    winui::RunMessageLoop(accelerators);
    HoldKeys(false, false);
    EXPECT_EQ(ReadBytes(peer, 1, 300), "\x03");
}

// Ctrl+Shift+F opens the field under the status row, where the keys go; a typed text finds the line,
// Enter the next older, Escape closes the field and leaves the line under the cursor.
TEST_F(WinEdit, TheFindFieldTakesTheKeysAndFindsTheLine) {
    RECT before{};
    GetClientRect(window, &before);
    const int gridRows = pApp->geometry.lineHeight;
    Press('F', true, true);
    HWND field = winui::FindField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(IsWindowVisible(field));
    EXPECT_EQ(GetFocus(), field);
    RECT at{};
    GetWindowRect(field, &at);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&at), 2);
    EXPECT_GT(at.top, pApp->geometry.topMargin + 24 * pApp->geometry.lineHeight +
                              pApp->geometry.lineHeight);  // under the status row
    EXPECT_LE(pApp->geometry.lineHeight, gridRows);  // the grid fits the room the field leaves
    for (char c : std::string("line 2")) SendMessageW(field, WM_CHAR, static_cast<WPARAM>(c), 1);
    EXPECT_EQ(std::string(pApp->editor.editLine.text, 7), "line 29");
    Press(VK_RETURN, false, false);
    EXPECT_EQ(std::string(pApp->editor.editLine.text, 7), "line 28");
    Press(VK_HOME, false, false);  // the field's own key, not the line's
    EXPECT_EQ(std::string(pApp->editor.editLine.text, 7), "line 28");
    Press(VK_ESCAPE, false, false);
    EXPECT_FALSE(IsWindowVisible(field));
    EXPECT_EQ(GetFocus(), window);
    EXPECT_EQ(std::string(pApp->editor.editLine.text, 7), "line 28");
    EXPECT_EQ(ReadBytes(peer, 1, 300), "");
    // Enter in the window sends the found line.
    SendMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageW(window, WM_CHAR, '\r', 1);
    EXPECT_EQ(ReadBytes(peer, 30, 300), "line 28 alpha beta\r");
}

}  // namespace
