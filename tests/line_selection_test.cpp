// Whole stored lines selected with Shift+Up and Shift+Down from an earlier line, shown highlighted and
// sent again with Ctrl+Shift+Enter, oldest first, each from its input column, paced; the cursor's line
// as edited; the selection clamped when the store recycles its oldest lines.
#include <gtest/gtest.h>

#include <string>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

class LineSelection : public testing::Test {
protected:
    void SetUp() override {
        home.WriteSettings("[Options]\nNTextblocks=5\n");
        theApp.Init();
        theApp.hwnd = fake::MainWindow();
        theApp.hostName = "myhost";
        theApp.hostPort = 23;
        peer.Connect(theApp.telnet, theApp);
        peer.Deliver("> ");
    }
    void TearDown() override { theApp.Disconnect(); }

    // A command typed at the prompt and echoed: its line has its input column at the prompt's end.
    void Command(const std::string& text) {
        for (char c : text) Key(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, c);
        Key(0x0D, '\r');
        peer.Take();
        peer.Deliver(text + "\r\n> ");
    }
    static void Key(int vk, int ch) {
        theApp.OnKeyDown(0, 0, 0, vk);
        theApp.OnChar(0, ch);
    }
    static std::string Selected() {
        LineNumber from, to;
        if (!theApp.SelectedLines(from, to)) return "none";
        char buffer[LN_COLS];
        std::string text = std::string(theApp.editor.TextOfLine(from, buffer), 20);
        return text.substr(0, text.find_last_not_of(' ') + 1) + " .. " + [&] {
            std::string last(theApp.editor.TextOfLine(to, buffer), 20);
            return last.substr(0, last.find_last_not_of(' ') + 1);
        }();
    }
    static int HighlightedRows() {
        int rows = 0;
        for (int row = 0; row < SCR_ROWS; ++row) rows += theApp.CellSelected(row, 0) && theApp.CellSelected(row, SCR_COLS - 1);
        return rows;
    }
    void Answer(const std::string& line) {
        peer.Deliver(line + "\r\n> ");
        fake::Rec().now += 50;
        theApp.OnTimer(theApp.hwnd, TIMER_PACE);
    }

    TestHome home;
    MemoryPeer peer;
};

TEST_F(LineSelection, ShiftArrowsGrowAndShrinkItAndAMoveOfItsOwnEndsIt) {
    Command("one");
    Command("two");
    Command("three");
    theApp.OnCommand(CMD_SELECT_OLDER);  // on the bottom line: nothing
    EXPECT_EQ(Selected(), "none");
    theApp.OnKeyDown(0, 0, 0, VK_UP);
    EXPECT_FALSE(theApp.CommandEnabled(CMD_SEND_LINES));
    struct Step {
        int command;
        const char* selected;
        int rows;
    };
    const Step steps[] = {
        {CMD_SELECT_OLDER, "> two .. > three", 2},
        {CMD_SELECT_OLDER, "> one .. > three", 3},
        {CMD_SELECT_NEWER, "> two .. > three", 2},
        {CMD_SELECT_NEWER, "> three .. > three", 1},
        {CMD_SELECT_NEWER, "none", 0},  // past the last stored line: the bottom line, nothing selected
    };
    for (const Step& s : steps) {
        theApp.OnCommand(s.command);
        SCOPED_TRACE(s.selected);
        EXPECT_EQ(Selected(), s.selected);
        EXPECT_EQ(HighlightedRows(), s.rows);
        EXPECT_EQ(theApp.CommandEnabled(CMD_SEND_LINES), s.rows > 0);
    }
    theApp.OnKeyDown(0, 0, 0, VK_UP);
    theApp.OnCommand(CMD_SELECT_OLDER);
    theApp.editor.editCol = 2;
    Key('X', 'x');  // typing edits the line and keeps the selection
    EXPECT_EQ(Selected(), "> xwo .. > three");
    theApp.OnKeyDown(0, 0, 0, VK_LEFT);  // a move without Shift ends it
    EXPECT_EQ(Selected(), "none");
    EXPECT_EQ(HighlightedRows(), 0);
}

// Up, then Shift+Up twice: three lines, sent oldest first and paced, from the prompt's end of each
// command and from column 0 of a line the host wrote alone; the cursor's line as it was edited.
TEST_F(LineSelection, CtrlShiftEnterSendsThemOldestFirstPacedAndAsEdited) {
    Command("one");
    Command("two");
    peer.Deliver("plain output\r\n> ");
    theApp.OnKeyDown(0, 0, 0, VK_UP);
    theApp.OnCommand(CMD_SELECT_OLDER);
    theApp.OnCommand(CMD_SELECT_OLDER);
    EXPECT_EQ(Selected(), "> one .. > plain output");
    theApp.editor.editCol = 2;
    Key('O', 'O');  // "> one" under the cursor becomes "> One"
    theApp.OnCommand(CMD_SEND_LINES);
    EXPECT_EQ(theApp.editor.fg_cobl, 1);
    EXPECT_EQ(Selected(), "none");
    EXPECT_EQ(peer.Take(), "One\r");
    EXPECT_EQ(fake::Rec().title, "pelorin - myhost:23 - sending 1 of 3");
    Answer("One");
    EXPECT_EQ(peer.Take(), "two\r");
    Answer("two");
    EXPECT_EQ(peer.Take(), "> plain output\r");  // the host's own line: no input column, from column 0
    Answer("> plain output");
    EXPECT_FALSE(theApp.sending.pacer.Active());
}

// The store recycles the block that held the selection's first line while it is held: the selection is
// clamped to the oldest line still stored, and those lines are the ones sent.
TEST_F(LineSelection, ARecycledStartIsClampedToTheOldestStoredLine) {
    for (int i = 0; i < 200; ++i) peer.Deliver("line " + std::to_string(1000 + i) + "\r\n");
    theApp.OnCommand(CMD_OLDEST_LINE);
    LineNumber anchor;
    cpyln(theApp.editor.editLine.number, anchor);
    for (int i = 0; i < 100; ++i) theApp.OnCommand(CMD_SELECT_NEWER);
    LineNumber from, to;
    ASSERT_TRUE(theApp.SelectedLines(from, to));
    EXPECT_EQ(cmpln(from, anchor), 0);
    for (int i = 0; i < 1000 && cmpln(theApp.store.termIndex->first, anchor) <= 0; ++i)
        peer.Deliver("more " + std::to_string(i) + "\r\n");
    ASSERT_GT(cmpln(theApp.store.termIndex->first, anchor), 0) << "the first block was never recycled";
    ASSERT_TRUE(theApp.SelectedLines(from, to));
    EXPECT_EQ(cmpln(from, theApp.store.termIndex->first), 0);
    char buffer[LN_COLS];
    const std::string first(theApp.editor.TextOfLine(from, buffer), 9);
    theApp.settings.pasteMode = PasteMode::None;
    theApp.OnCommand(CMD_SEND_LINES);
    const std::string sent = peer.Take();
    EXPECT_EQ(sent.substr(0, 10), first + "\r");
    EXPECT_EQ(sent.substr(sent.size() - 10), std::string(theApp.editor.TextOfLine(to, buffer), 9) + "\r");
}

}  // namespace
