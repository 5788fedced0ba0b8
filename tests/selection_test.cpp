// Selecting with the mouse and copying: cells, words and lines, anchored to stored lines while output
// scrolls, drawn in swapped colours, ended by typing and by recycling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// The fake's cell: 8 x 16 pixels, the grid 5 pixels from the left and 8 from the top.
int X(int col) { return 5 + col * 8 + 3; }
int Y(int row) { return 8 + row * 16 + 7; }

void HostWrites(const std::string& text) {
    for (char c : text) fake::App().editor.OnHostChar(static_cast<unsigned char>(c));
    fake::App().editor.RefreshScreen();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? plat::LINE_END : "") + lines[i];
    return text;
}

class SelectionTest : public testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().OnCreate(fake::MainWindow());
        fake::App().OnPaint(fake::MainWindow());
        // 30 lines: row 23 is the bottom line, row 22 "line 29 ...", row 21 "line 28 ..."
        for (int i = 1; i <= 29; ++i) HostWrites("line " + std::to_string(i) + " alpha beta  \r\n");
        HostWrites("> ");
    }

    void Drag(int row0, int col0, int row1, int col1) {
        fake::App().OnMouseDown(X(col0), Y(row0), 1);
        fake::App().OnMouseMove(X(col1), Y(row1));
        fake::App().OnMouseUp(X(col1), Y(row1));
    }

    std::string Copied() {
        fake::Rec().clipboard.clear();
        fake::App().OnCommand(CMD_COPY);
        return fake::Rec().clipboard;
    }

    TestHome home;
};

TEST_F(SelectionTest, DragsWordsAndLinesCopyTheirText) {
    struct Case {
        const char* what;
        std::function<void()> select;
        std::string text;
    };
    const Case cases[] = {
        {"cells of one row", [this] { Drag(22, 8, 22, 12); }, "alpha"},
        {"backwards", [this] { Drag(22, 12, 22, 8); }, "alpha"},
        {"rows: the end of one, the start of the next, trailing blanks removed",
         [this] { Drag(21, 14, 22, 4); }, Joined({"beta", "line"})},
        {"a double click: the word", [] { fake::App().OnMouseDown(X(16), Y(20), 2); }, "beta"},
        {"a triple click: the whole line", [] { fake::App().OnMouseDown(X(2), Y(20), 3); }, "line 27 alpha beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        EXPECT_EQ(Copied(), c.text);
        EXPECT_TRUE(fake::App().CommandEnabled(CMD_COPY));
    }
    EXPECT_EQ(fake::Rec().primary, Joined({"beta", "line"}));  // the last drag, let go
}

// A click without a drag selects nothing and ends what was selected.
TEST_F(SelectionTest, AClickSelectsNothing) {
    Drag(22, 8, 22, 12);
    fake::App().OnMouseDown(X(3), Y(3), 1);
    fake::App().OnMouseUp(X(3), Y(3));
    EXPECT_EQ(Copied(), "");
    EXPECT_FALSE(fake::App().CommandEnabled(CMD_COPY));
}

// The selection stays on its text while the host's output scrolls it up the screen.
TEST_F(SelectionTest, ItStaysOnItsTextWhileOutputScrolls) {
    Drag(22, 8, 22, 12);
    HostWrites("\r\nmore\r\nand more\r\n");
    EXPECT_EQ(Copied(), "alpha");
    int from[SCR_ROWS], to[SCR_ROWS];
    fake::App().SelectedCells(from, to);
    EXPECT_EQ(from[19], 8);
    EXPECT_EQ(to[19], 13);
    EXPECT_EQ(to[22], 0);
}

// A line of 130 columns, triple-clicked while the view is scrolled sideways, is copied whole.
TEST_F(SelectionTest, ATripleClickedLongLineIsCopiedWhole) {
    const std::string longLine = "start" + std::string(120, '-') + "end";
    HostWrites("\r\n" + longLine + "\r\n> ");
    fake::App().OnKeyDown(0, 0, 0, VK_UP);
    for (int i = 0; i < 100; ++i) fake::App().OnKeyDown(0, 0, 0, VK_RIGHT);
    ASSERT_GT(fake::App().editor.leftMargin, 0);
    fake::App().OnMouseDown(X(10), Y(fake::App().editor.editRow), 3);
    EXPECT_EQ(Copied(), longLine);
}

// The line under the cursor is copied as its local copy stands.
TEST_F(SelectionTest, TheEditedLineIsCopiedAsEdited) {
    fake::App().OnKeyDown(0, 0, 0, VK_UP);  // onto "line 29 alpha beta"
    fake::App().editor.editCol = 8;
    fake::App().OnKeyDown(1, 0, 0, 'A');
    fake::App().OnChar(0, 'A');  // typed locally over the "a"
    fake::App().OnMouseDown(X(0), Y(22), 3);
    EXPECT_EQ(Copied(), "line 29 Alpha beta");
}

TEST_F(SelectionTest, TypingEndsItMovingAndModifiersDoNot) {
    struct Case {
        const char* what;
        std::function<void()> key;
        bool stays;
    };
    const Case cases[] = {
        {"Up", [] { fake::App().OnKeyDown(0, 0, 0, VK_UP); }, true},
        {"Shift alone", [] { fake::App().OnKeyDown(1, 0, 0, 0x10); }, true},
        {"Page Down", [] { fake::App().OnKeyDown(0, 0, 0, VK_NEXT); }, true},
        {"a typed letter", [] { fake::App().OnKeyDown(0, 0, 0, 'A'); fake::App().OnChar(0, 'a'); }, false},
        {"Delete", [] { fake::App().OnKeyDown(0, 0, 0, VK_DELETE); }, false},
        {"Enter", [] { fake::App().OnKeyDown(0, 0, 0, 0x0D); fake::App().OnChar(0, 13); }, false},
        {"another selection", [this] { Drag(10, 1, 10, 3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::App().OnCommand(CMD_BOTTOM_LINE);
        Drag(21, 8, 21, 12);
        c.key();
        EXPECT_EQ(fake::App().selection.shown && Copied() == "alpha", c.stays);
    }
}

// Selected cells are drawn in swapped colours; the cursor inside them in normal ones.
TEST_F(SelectionTest, SelectedCellsAreSwappedAndTheCursorInThemIsNot) {
    fake::App().OnKeyDown(0, 0, 0, VK_UP);  // the cursor on row 22, column 2 where the prompt left it
    Drag(22, 0, 22, 5);
    fake::App().connection.connected = 1;
    fake::App().cursorBlinkOn = 1;
    fake::Rec().draws.clear();
    fake::App().OnPaint(fake::MainWindow());
    std::vector<std::string> row22;
    for (const std::string& d : fake::Rec().draws)
        if (d.rfind("DrawCells paint ", 0) == 0 && d.find(" " + std::to_string(8 + 22 * 16) + " ") != std::string::npos)
            row22.push_back(d);
    const int col = fake::App().editor.cursorCol;
    ASSERT_GT(col, 0);
    ASSERT_LT(col, 5);
    ASSERT_EQ(row22.size(), 4u);
    EXPECT_NE(row22[0].find(" 000000 00ff00 ["), std::string::npos) << row22[0];  // selected: swapped
    EXPECT_NE(row22[1].find(" 00ff00 000000 ["), std::string::npos) << row22[1];  // the cursor: normal
    EXPECT_NE(row22[2].find(" 000000 00ff00 ["), std::string::npos) << row22[2];
    EXPECT_NE(row22[3].find(" 00ff00 000000 ["), std::string::npos) << row22[3];
}

// Lines recycled out of the store take their selection with them.
TEST(Selection, EndsWhenItsLinesAreRecycled) {
    TestHome home;
    home.WriteSettings("[Options]\nNTextblocks=5\n");
    fake::App().Init();
    fake::App().OnCreate(fake::MainWindow());
    fake::App().OnPaint(fake::MainWindow());
    for (int i = 0; i < 30; ++i) HostWrites("old line " + std::to_string(i) + "\r\n");
    fake::App().OnMouseDown(X(0), Y(5), 3);
    ASSERT_TRUE(fake::App().selection.shown);
    for (int i = 0; i < 2000; ++i) HostWrites("new line " + std::to_string(i) + " with some text on it\r\n");
    fake::Rec().clipboard = "before";
    fake::App().OnCommand(CMD_COPY);
    EXPECT_FALSE(fake::App().selection.shown);
    EXPECT_EQ(fake::Rec().clipboard, "before");
}

}  // namespace
