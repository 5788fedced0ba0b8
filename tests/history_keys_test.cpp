// The wheel and the jump keys leave the state exactly as the same number of Up and Down presses (the
// jumps in one step, with one repaint request); Home and End move within an earlier line.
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
    s.screen.assign(fake::App().editor.screen, sizeof fake::App().editor.screen);
    s.editLine.assign(reinterpret_cast<const char*>(&fake::App().editor.editLine), sizeof fake::App().editor.editLine);
    s.hostLine.assign(reinterpret_cast<const char*>(&fake::App().editor.hostLine), sizeof fake::App().editor.hostLine);
    s.topLine.assign(reinterpret_cast<const char*>(fake::App().editor.topLine), sizeof fake::App().editor.topLine);
    s.cursorRow = fake::App().editor.cursorRow;
    s.cursorCol = fake::App().editor.cursorCol;
    s.editRow = fake::App().editor.editRow;
    s.editCol = fake::App().editor.editCol;
    s.leftMargin = fake::App().editor.leftMargin;
    s.fgCobl = fake::App().editor.fg_cobl;
    s.inputChar = fake::App().editor.inputChar;
    s.keyDownHandled = fake::App().keyDownHandled;
    s.calls = fake::Rec().calls;
    return s;
}

// A started program whose host printed lines of every length, a long one among them, then a prompt.
void Start() {
    fake::App().Init();
    fake::App().commandLine = "";
    fake::App().OnCreate(fake::MainWindow());
    for (int i = 1; i <= 60; ++i) {
        std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 7 % 130), '.');
        for (char c : line + "\r\n") fake::App().editor.OnHostChar(static_cast<unsigned char>(c));
    }
    for (char c : std::string("> ")) fake::App().editor.OnHostChar(static_cast<unsigned char>(c));
    fake::App().editor.RefreshScreen();
    fake::Rec().calls.clear();
}

State After(const std::function<void()>& keys) {
    TestHome home;
    Start();
    keys();
    return Snapshot();
}

void Press(int key, int times) {
    for (int i = 0; i < times; ++i) fake::App().OnKeyDown(0, 0, 0, key);
}

TEST(HistoryKeys, WheelAndJumpsEqualUpAndDownPresses) {
    struct Case {
        const char* what;
        std::function<void()> quick, presses;
        int repaints;  // of a jump in one step; -1: the quick way's seam calls are the presses' own
    };
    const Case cases[] = {
            {"a notch up", [] { fake::App().OnWheel(120); }, [] { Press(VK_UP, 3); }, -1},
            {"a touchpad's small deltas",
             [] {
                 for (int i = 0; i < 4; ++i) fake::App().OnWheel(30);
             },
             [] { Press(VK_UP, 3); }, -1},
            {"a part of a notch", [] { fake::App().OnWheel(119); }, [] {}, -1},
            {"three notches at once", [] { fake::App().OnWheel(360); }, [] { Press(VK_UP, 9); }, -1},
            {"up and back",
             [] {
                 fake::App().OnWheel(240);
                 fake::App().OnWheel(-120);
             },
             [] {
                 Press(VK_UP, 6);
                 Press(VK_DOWN, 3);
             }, -1},
            {"down on the bottom line", [] { fake::App().OnWheel(-120); }, [] { Press(VK_DOWN, 3); }, -1},
            {"to the oldest line", [] { fake::App().OnCommand(CMD_OLDEST_LINE); }, [] { Press(VK_UP, 200); }, 1},
            {"back to the bottom line",
             [] {
                 Press(VK_UP, 40);
                 fake::Rec().calls.clear();
                 fake::App().OnCommand(CMD_BOTTOM_LINE);
             },
             [] {
                 Press(VK_UP, 40);
                 fake::Rec().calls.clear();
                 Press(VK_DOWN, 200);
             }, 1},
            {"the oldest line from the oldest line",
             [] {
                 Press(VK_UP, 200);
                 fake::Rec().calls.clear();
                 fake::App().OnCommand(CMD_OLDEST_LINE);
             },
             [] { Press(VK_UP, 200); }, 0},
            {"the bottom line from the bottom line", [] { fake::App().OnCommand(CMD_BOTTOM_LINE); }, [] {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        State quick = After(c.quick);
        State presses = After(c.presses);
        if (c.repaints >= 0) {
            // The keys' own traces (the last key's byte, its key-down handled) are not the place's.
            EXPECT_EQ(quick.calls, std::vector<std::string>(static_cast<std::size_t>(c.repaints), "RequestRepaint"));
            quick.calls = presses.calls;
            quick.inputChar = presses.inputChar;
            quick.keyDownHandled = presses.keyDownHandled;
        }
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
        fake::App().OnCommand(command);
        const int col = fake::App().editor.editCol;
        fake::App().OnCommand(CMD_BOTTOM_LINE);
        return col;
    };
    // Line 60 is "line 60" and 30 dots: End goes just after its last dot.
    EXPECT_EQ(cursorAfter(1, CMD_LINE_END), 7 + 60 * 7 % 130);
    // Line 55 has 125 dots, 132 columns: the view follows the cursor past column 79, and back.
    Press(VK_UP, 6);
    fake::App().OnCommand(CMD_LINE_END);
    EXPECT_EQ(fake::App().editor.editCol, 7 + 55 * 7 % 130);
    EXPECT_GT(fake::App().editor.leftMargin, 0);
    EXPECT_EQ(fake::App().editor.cursorCol, fake::App().editor.editCol - fake::App().editor.leftMargin);
    fake::App().OnCommand(CMD_LINE_HOME);
    EXPECT_EQ(fake::App().editor.editCol, 0);
    EXPECT_EQ(fake::App().editor.leftMargin, 0);
    fake::App().OnCommand(CMD_BOTTOM_LINE);

    // On the bottom line they leave the cursor where the host's echo put it.
    const int col = fake::App().editor.editCol;
    fake::App().OnCommand(CMD_LINE_HOME);
    fake::App().OnCommand(CMD_LINE_END);
    EXPECT_EQ(fake::App().editor.editCol, col);
    EXPECT_EQ(fake::App().editor.fg_cobl, 1);
}

}  // namespace
