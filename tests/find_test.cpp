// Finding a line in the history: every stored line and column, the case rule, the next older and newer
// match, not found, lines recycled meanwhile, and a state exactly as the keys to the match leave it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

void HostWrites(const std::string& text) {
    for (char c : text) fake::App().editor.OnHostChar(static_cast<unsigned char>(c));
    fake::App().editor.RefreshScreen();
}

// What the keys can change.
struct State {
    std::string screen, editLine, topLine;
    int editRow, editCol, leftMargin, cobl;
    bool operator==(const State&) const = default;
};

State Snapshot() {
    return {std::string(fake::App().editor.screen, sizeof fake::App().editor.screen),
            std::string(reinterpret_cast<const char*>(&fake::App().editor.editLine),
                        sizeof fake::App().editor.editLine),
            std::string(reinterpret_cast<const char*>(fake::App().editor.topLine), sizeof fake::App().editor.topLine),
            fake::App().editor.editRow,
            fake::App().editor.editCol,
            fake::App().editor.leftMargin,
            fake::App().editor.fg_cobl};
}

std::string EditText() { return std::string(fake::App().editor.editLine.text, LN_EDITCOLS); }

// The history, oldest first: the banner, "line 1" to "line 60", among them a long line with a word past
// column 80 and a line of a long run of one character, then a prompt on the bottom line.
void Start() {
    fake::App().Init();
    fake::App().OnCreate(fake::MainWindow());
    for (int i = 1; i <= 60; ++i) {
        std::string line = "line " + std::to_string(i) + (i % 10 == 0 ? " MiXeD case" : " plain");
        if (i == 21) line += std::string(90, ' ') + "needle";
        if (i == 31) line += " " + std::string(50, 'x') + "ab";
        HostWrites(line + "\r\n");
    }
    HostWrites("> ");
}

class FindTest : public testing::Test {
protected:
    void SetUp() override {
        Start();
        fake::App().OnCommand(CMD_FIND);
    }
    TestHome home;
};

TEST_F(FindTest, EveryStoredLineAndColumnIsLookedIn) {
    struct Case {
        const char* text;
        std::string line;  // how the found line begins
        int col;
    };
    const Case cases[] = {
        {"plain", "line 59 plain", 8},
        {"line 60", "line 60 MiXeD", 0},  // the newest stored line
        {"pelorin ", "pelorin ", 0},  // the oldest: the banner
        {"needle", "line 21 plain", 13 + 90},  // past column 80
        {"xxxab", "line 31 plain", 13 + 1 + 47},  // across a run of one character
        {"mixed", "line 60 MiXeD", 8},  // no capital: case is ignored
        {"LINE 5", "line 59", -1},  // a capital: case counts, and nothing has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fake::App().OnFindText(c.text);
        if (c.col < 0) {
            EXPECT_EQ(fake::Rec().findStatus, "Not found");
            continue;
        }
        EXPECT_EQ(fake::Rec().findStatus, "");
        EXPECT_EQ(EditText().substr(0, c.line.size()), c.line);
        EXPECT_EQ(fake::App().editor.editCol, c.col);
        EXPECT_EQ(fake::App().editor.fg_cobl, 0);
    }
}

// Enter goes to the next older match, Shift+Enter to the next newer one; past the last, not found and
// no movement.
TEST_F(FindTest, EnterAndShiftEnterStepThroughTheMatches) {
    fake::App().OnFindText("MiXeD");
    EXPECT_EQ(EditText().substr(0, 7), "line 60");
    fake::App().OnFindNext(true);
    EXPECT_EQ(EditText().substr(0, 7), "line 50");
    fake::App().OnFindNext(true);
    EXPECT_EQ(EditText().substr(0, 7), "line 40");
    fake::App().OnFindNext(false);
    EXPECT_EQ(EditText().substr(0, 7), "line 50");
    for (int i = 0; i < 5; ++i) fake::App().OnFindNext(true);  // 40, 30, 20, 10, then none older
    EXPECT_EQ(EditText().substr(0, 7), "line 10");
    EXPECT_EQ(fake::Rec().findStatus, "Not found");
    const State before = Snapshot();
    fake::App().OnFindText("no such text");
    EXPECT_TRUE(Snapshot() == before);
    // Escape leaves the found line under the cursor; the next Enter in the window sends it.
    fake::App().OnFindClose();
    EXPECT_FALSE(fake::Rec().findShown);
    EXPECT_EQ(EditText().substr(0, 7), "line 10");
}

// A found line is reached exactly as Up presses to it and Right presses to the match would reach it.
TEST(Find, TheStateIsThatOfTheKeysToTheMatch) {
    State found, pressed;
    {
        TestHome home;
        Start();
        fake::App().OnCommand(CMD_FIND);
        fake::App().OnFindText("needle");
        found = Snapshot();
    }
    {
        TestHome home;
        Start();
        for (int i = 0; i < 40; ++i) fake::App().OnKeyDown(0, 0, 0, VK_UP);  // the bottom line to line 21
        while (fake::App().editor.editCol < 103) fake::App().OnKeyDown(0, 0, 0, VK_RIGHT);
        pressed = Snapshot();
    }
    EXPECT_TRUE(found == pressed);
    EXPECT_EQ(found.editCol, 103);
    EXPECT_GT(found.leftMargin, 0);
}

// Lines recycled while the field is open: what is gone is not found, and nothing breaks.
TEST(Find, LinesRecycledWhileTheFieldIsOpen) {
    TestHome home;
    home.WriteSettings("[Options]\nNTextblocks=5\n");
    Start();
    fake::App().OnCommand(CMD_FIND);
    fake::App().OnFindText("line 2 ");
    EXPECT_EQ(EditText().substr(0, 7), "line 2 ");
    for (int i = 0; i < 3000; ++i) HostWrites("filler " + std::to_string(i) + " of some length\r\n");
    fake::App().OnFindNext(true);  // the found line is gone, and so is everything older
    EXPECT_EQ(fake::Rec().findStatus, "Not found");
    fake::App().OnFindText("line 3 ");
    EXPECT_EQ(fake::Rec().findStatus, "Not found");
    fake::App().OnFindNext(false);  // newer than the line that went: the fillers
    fake::App().OnFindText("filler 2999 ");
    EXPECT_EQ(fake::Rec().findStatus, "Not found");  // the field opened before it came
}

}  // namespace
