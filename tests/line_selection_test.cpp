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
        fake::App().Init();
        fake::App().hwnd = fake::MainWindow();
        fake::App().connection.hostName = "myhost";
        fake::App().connection.hostPort = 23;
        peer.Connect(fake::App().connection);
        peer.Deliver("> ");
    }
    void TearDown() override { fake::App().connection.Disconnect(); }

    // A command typed at the prompt and echoed: its line has its input column at the prompt's end.
    void Command(const std::string& text) {
        for (char c : text) Key(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, c);
        Key(0x0D, '\r');
        peer.Take();
        peer.Deliver(text + "\r\n> ");
    }
    static void Key(int vk, int ch) {
        fake::App().OnKeyDown(0, 0, 0, vk);
        fake::App().OnChar(0, ch);
    }
    static std::string Selected() {
        LineNumber from, to;
        if (!fake::App().SelectedLines(from, to)) return "none";
        char buffer[LN_COLS];
        std::string text = std::string(fake::App().editor.TextOfLine(from, buffer), 20);
        return text.substr(0, text.find_last_not_of(' ') + 1) + " .. " + [&] {
            std::string last(fake::App().editor.TextOfLine(to, buffer), 20);
            return last.substr(0, last.find_last_not_of(' ') + 1);
        }();
    }
    static int HighlightedRows() {
        int rows = 0;
        for (int row = 0; row < SCR_ROWS; ++row)
            rows += fake::App().CellSelected(row, 0) && fake::App().CellSelected(row, SCR_COLS - 1);
        return rows;
    }
    void Answer(const std::string& line) {
        peer.Deliver(line + "\r\n> ");
        fake::Rec().now += 50;
        fake::App().OnTimer(fake::App().hwnd, TIMER_PACE);
    }

    TestHome home;
    MemoryPeer peer;
};

TEST_F(LineSelection, ShiftArrowsGrowAndShrinkItAndAMoveOfItsOwnEndsIt) {
    Command("one");
    Command("two");
    Command("three");
    fake::App().OnCommand(CMD_SELECT_OLDER);  // on the bottom line: nothing
    EXPECT_EQ(Selected(), "none");
    fake::App().OnKeyDown(0, 0, 0, VK_UP);
    EXPECT_FALSE(fake::App().CommandEnabled(CMD_SEND_LINES));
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
        fake::App().OnCommand(s.command);
        SCOPED_TRACE(s.selected);
        EXPECT_EQ(Selected(), s.selected);
        EXPECT_EQ(HighlightedRows(), s.rows);
        EXPECT_EQ(fake::App().CommandEnabled(CMD_SEND_LINES), s.rows > 0);
    }
    fake::App().OnKeyDown(0, 0, 0, VK_UP);
    fake::App().OnCommand(CMD_SELECT_OLDER);
    fake::App().editor.editCol = 2;
    Key('X', 'x');  // typing edits the line and keeps the selection
    EXPECT_EQ(Selected(), "> xwo .. > three");
    fake::App().OnKeyDown(0, 0, 0, VK_LEFT);  // a move without Shift ends it
    EXPECT_EQ(Selected(), "none");
    EXPECT_EQ(HighlightedRows(), 0);
}

// Up, then Shift+Up twice: three lines, sent oldest first and paced, from the prompt's end of each
// command and from column 0 of a line the host wrote alone; the cursor's line as it was edited.
TEST_F(LineSelection, CtrlShiftEnterSendsThemOldestFirstPacedAndAsEdited) {
    Command("one");
    Command("two");
    peer.Deliver("plain output\r\n> ");
    fake::App().OnKeyDown(0, 0, 0, VK_UP);
    fake::App().OnCommand(CMD_SELECT_OLDER);
    fake::App().OnCommand(CMD_SELECT_OLDER);
    EXPECT_EQ(Selected(), "> one .. > plain output");
    fake::App().editor.editCol = 2;
    Key('O', 'O');  // "> one" under the cursor becomes "> One"
    fake::App().OnCommand(CMD_SEND_LINES);
    EXPECT_EQ(fake::App().editor.fg_cobl, 1);
    EXPECT_EQ(Selected(), "none");
    EXPECT_EQ(peer.Take(), "One\r");
    EXPECT_EQ(fake::Rec().title, "pelorin - myhost:23 - sending 1 of 3");
    Answer("One");
    EXPECT_EQ(peer.Take(), "two\r");
    Answer("two");
    EXPECT_EQ(peer.Take(), "> plain output\r");  // the host's own line: no input column, from column 0
    Answer("> plain output");
    EXPECT_FALSE(fake::App().sending.pacer.Active());
}

// The store recycles the block that held the selection's first line while it is held: the selection is
// clamped to the oldest line still stored, and those lines are the ones sent.
TEST_F(LineSelection, ARecycledStartIsClampedToTheOldestStoredLine) {
    for (int i = 0; i < 200; ++i) peer.Deliver("line " + std::to_string(1000 + i) + "\r\n");
    fake::App().OnCommand(CMD_OLDEST_LINE);
    LineNumber anchor;
    cpyln(fake::App().editor.editLine.number, anchor);
    for (int i = 0; i < 100; ++i) fake::App().OnCommand(CMD_SELECT_NEWER);
    LineNumber from, to;
    ASSERT_TRUE(fake::App().SelectedLines(from, to));
    EXPECT_EQ(cmpln(from, anchor), 0);
    for (int i = 0; i < 1000 && cmpln(fake::App().store.termIndex->first, anchor) <= 0; ++i)
        peer.Deliver("more " + std::to_string(i) + "\r\n");
    ASSERT_GT(cmpln(fake::App().store.termIndex->first, anchor), 0) << "the first block was never recycled";
    ASSERT_TRUE(fake::App().SelectedLines(from, to));
    EXPECT_EQ(cmpln(from, fake::App().store.termIndex->first), 0);
    char buffer[LN_COLS];
    const std::string first(fake::App().editor.TextOfLine(from, buffer), 9);
    fake::App().settings.pasteMode = PasteMode::None;
    fake::App().OnCommand(CMD_SEND_LINES);
    const std::string sent = peer.Take();
    EXPECT_EQ(sent.substr(0, 10), first + "\r");
    EXPECT_EQ(sent.substr(sent.size() - 10), std::string(fake::App().editor.TextOfLine(to, buffer), 9) + "\r");
}

}  // namespace
