// The wheel and the jump keys leave the state exactly as the same number of Up and Down presses; Home
// and End move within an earlier line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Everything the keys can change, with the seam calls they made.
struct State {
    std::string screen, editLine, hostLine, topLine;
    int cursorRow, cursorCol, editRow, editCol, leftMargin, fgCobl, inputChar, keyDownHandled;
    std::vector<std::string> calls;

    bool operator==(const State&) const = default;
};

State Snapshot() {
    State s;
    s.screen.assign(theApp.editor.screen, sizeof theApp.editor.screen);
    s.editLine.assign(reinterpret_cast<const char*>(&theApp.editor.editLine), sizeof theApp.editor.editLine);
    s.hostLine.assign(reinterpret_cast<const char*>(&theApp.editor.hostLine), sizeof theApp.editor.hostLine);
    s.topLine.assign(reinterpret_cast<const char*>(theApp.editor.topLine), sizeof theApp.editor.topLine);
    s.cursorRow = theApp.editor.cursorRow;
    s.cursorCol = theApp.editor.cursorCol;
    s.editRow = theApp.editor.editRow;
    s.editCol = theApp.editor.editCol;
    s.leftMargin = theApp.editor.leftMargin;
    s.fgCobl = theApp.editor.fg_cobl;
    s.inputChar = theApp.editor.inputChar;
    s.keyDownHandled = theApp.keyDownHandled;
    s.calls = fake::Rec().calls;
    return s;
}

// A started program whose host printed lines of every length, a long one among them, then a prompt.
void Start() {
    theApp.Init();
    theApp.commandLine = "";
    theApp.OnCreate(fake::MainWindow());
    for (int i = 1; i <= 60; ++i) {
        std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 7 % 130), '.');
        for (char c : line + "\r\n") theApp.editor.OnHostChar(static_cast<unsigned char>(c));
    }
    for (char c : std::string("> ")) theApp.editor.OnHostChar(static_cast<unsigned char>(c));
    theApp.editor.RefreshScreen();
    fake::Rec().calls.clear();
}

State After(const std::function<void()>& keys) {
    TestHome home;
    Start();
    keys();
    return Snapshot();
}

void Press(int key, int times) {
    for (int i = 0; i < times; ++i) theApp.OnKeyDown(0, 0, 0, key);
}

TEST(HistoryKeys, WheelAndJumpsEqualUpAndDownPresses) {
    struct Case {
        const char* what;
        std::function<void()> quick, presses;
    };
    const Case cases[] = {
        {"a notch up", [] { theApp.OnWheel(120); }, [] { Press(VK_UP, 3); }},
        {"a touchpad's small deltas", [] { for (int i = 0; i < 4; ++i) theApp.OnWheel(30); }, [] { Press(VK_UP, 3); }},
        {"a part of a notch", [] { theApp.OnWheel(119); }, [] {}},
        {"three notches at once", [] { theApp.OnWheel(360); }, [] { Press(VK_UP, 9); }},
        {"up and back", [] { theApp.OnWheel(240); theApp.OnWheel(-120); },
         [] { Press(VK_UP, 6); Press(VK_DOWN, 3); }},
        {"down on the bottom line", [] { theApp.OnWheel(-120); }, [] { Press(VK_DOWN, 3); }},
        {"to the oldest line", [] { theApp.OnCommand(CMD_OLDEST_LINE); }, [] { Press(VK_UP, 200); }},
        {"back to the bottom line", [] { Press(VK_UP, 40); theApp.OnCommand(CMD_BOTTOM_LINE); },
         [] { Press(VK_UP, 40); Press(VK_DOWN, 200); }},
        {"the oldest line from the oldest line", [] { Press(VK_UP, 200); theApp.OnCommand(CMD_OLDEST_LINE); },
         [] { Press(VK_UP, 200); }},
        {"the bottom line from the bottom line", [] { theApp.OnCommand(CMD_BOTTOM_LINE); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const State quick = After(c.quick);
        const State presses = After(c.presses);
        EXPECT_TRUE(quick == presses);
        EXPECT_EQ(quick.calls, presses.calls);
        EXPECT_EQ(quick.editCol, presses.editCol);
        EXPECT_EQ(quick.topLine, presses.topLine);
    }
}

TEST(HistoryKeys, HomeAndEndMoveWithinAnEarlierLine) {
    TestHome home;
    Start();
    const auto cursorAfter = [](int upPresses, int command) {
        Press(VK_UP, upPresses);
        theApp.OnCommand(command);
        const int col = theApp.editor.editCol;
        theApp.OnCommand(CMD_BOTTOM_LINE);
        return col;
    };
    // Line 60 is "line 60" and 30 dots: End goes just after its last dot.
    EXPECT_EQ(cursorAfter(1, CMD_LINE_END), 7 + 60 * 7 % 130);
    // Line 55 has 125 dots, 132 columns: the view follows the cursor past column 79, and back.
    Press(VK_UP, 6);
    theApp.OnCommand(CMD_LINE_END);
    EXPECT_EQ(theApp.editor.editCol, 7 + 55 * 7 % 130);
    EXPECT_GT(theApp.editor.leftMargin, 0);
    EXPECT_EQ(theApp.editor.cursorCol, theApp.editor.editCol - theApp.editor.leftMargin);
    theApp.OnCommand(CMD_LINE_HOME);
    EXPECT_EQ(theApp.editor.editCol, 0);
    EXPECT_EQ(theApp.editor.leftMargin, 0);
    theApp.OnCommand(CMD_BOTTOM_LINE);

    // On the bottom line they leave the cursor where the host's echo put it.
    const int col = theApp.editor.editCol;
    theApp.OnCommand(CMD_LINE_HOME);
    theApp.OnCommand(CMD_LINE_END);
    EXPECT_EQ(theApp.editor.editCol, col);
    EXPECT_EQ(theApp.editor.fg_cobl, 1);
}

}  // namespace
