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
    for (char c : text) theApp.editor.OnHostChar(static_cast<unsigned char>(c));
    theApp.editor.RefreshScreen();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? plat::LINE_END : "") + lines[i];
    return text;
}

class SelectionTest : public testing::Test {
protected:
    void SetUp() override {
        theApp.Init();
        theApp.OnCreate(fake::MainWindow());
        theApp.OnPaint(fake::MainWindow());
        // 30 lines: row 23 is the bottom line, row 22 "line 29 ...", row 21 "line 28 ..."
        for (int i = 1; i <= 29; ++i) HostWrites("line " + std::to_string(i) + " alpha beta  \r\n");
        HostWrites("> ");
    }

    void Drag(int row0, int col0, int row1, int col1) {
        theApp.OnMouseDown(X(col0), Y(row0), 1);
        theApp.OnMouseMove(X(col1), Y(row1));
        theApp.OnMouseUp(X(col1), Y(row1));
    }

    std::string Copied() {
        fake::Rec().clipboard.clear();
        theApp.OnCommand(CMD_COPY);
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
        {"a double click: the word", [] { theApp.OnMouseDown(X(16), Y(20), 2); }, "beta"},
        {"a triple click: the whole line", [] { theApp.OnMouseDown(X(2), Y(20), 3); }, "line 27 alpha beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        EXPECT_EQ(Copied(), c.text);
        EXPECT_TRUE(theApp.CommandEnabled(CMD_COPY));
    }
    EXPECT_EQ(fake::Rec().primary, Joined({"beta", "line"}));  // the last drag, let go
}

// A click without a drag selects nothing and ends what was selected.
TEST_F(SelectionTest, AClickSelectsNothing) {
    Drag(22, 8, 22, 12);
    theApp.OnMouseDown(X(3), Y(3), 1);
    theApp.OnMouseUp(X(3), Y(3));
    EXPECT_EQ(Copied(), "");
    EXPECT_FALSE(theApp.CommandEnabled(CMD_COPY));
}

// The selection stays on its text while the host's output scrolls it up the screen.
TEST_F(SelectionTest, ItStaysOnItsTextWhileOutputScrolls) {
    Drag(22, 8, 22, 12);
    HostWrites("\r\nmore\r\nand more\r\n");
    EXPECT_EQ(Copied(), "alpha");
    int from[SCR_ROWS], to[SCR_ROWS];
    theApp.SelectedCells(from, to);
    EXPECT_EQ(from[19], 8);
    EXPECT_EQ(to[19], 13);
    EXPECT_EQ(to[22], 0);
}

// A line of 130 columns, triple-clicked while the view is scrolled sideways, is copied whole.
TEST_F(SelectionTest, ATripleClickedLongLineIsCopiedWhole) {
    const std::string longLine = "start" + std::string(120, '-') + "end";
    HostWrites("\r\n" + longLine + "\r\n> ");
    theApp.OnKeyDown(0, 0, 0, VK_UP);
    for (int i = 0; i < 100; ++i) theApp.OnKeyDown(0, 0, 0, VK_RIGHT);
    ASSERT_GT(theApp.editor.leftMargin, 0);
    theApp.OnMouseDown(X(10), Y(theApp.editor.editRow), 3);
    EXPECT_EQ(Copied(), longLine);
}

// The line under the cursor is copied as its local copy stands.
TEST_F(SelectionTest, TheEditedLineIsCopiedAsEdited) {
    theApp.OnKeyDown(0, 0, 0, VK_UP);  // onto "line 29 alpha beta"
    theApp.editor.editCol = 8;
    theApp.OnKeyDown(1, 0, 0, 'A');
    theApp.OnChar(0, 'A');  // typed locally over the "a"
    theApp.OnMouseDown(X(0), Y(22), 3);
    EXPECT_EQ(Copied(), "line 29 Alpha beta");
}

TEST_F(SelectionTest, TypingEndsItMovingAndModifiersDoNot) {
    struct Case {
        const char* what;
        std::function<void()> key;
        bool stays;
    };
    const Case cases[] = {
        {"Up", [] { theApp.OnKeyDown(0, 0, 0, VK_UP); }, true},
        {"Shift alone", [] { theApp.OnKeyDown(1, 0, 0, 0x10); }, true},
        {"Page Down", [] { theApp.OnKeyDown(0, 0, 0, VK_NEXT); }, true},
        {"a typed letter", [] { theApp.OnKeyDown(0, 0, 0, 'A'); theApp.OnChar(0, 'a'); }, false},
        {"Delete", [] { theApp.OnKeyDown(0, 0, 0, VK_DELETE); }, false},
        {"Enter", [] { theApp.OnKeyDown(0, 0, 0, 0x0D); theApp.OnChar(0, 13); }, false},
        {"another selection", [this] { Drag(10, 1, 10, 3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theApp.OnCommand(CMD_BOTTOM_LINE);
        Drag(21, 8, 21, 12);
        c.key();
        EXPECT_EQ(theApp.selection.shown && Copied() == "alpha", c.stays);
    }
}

// Selected cells are drawn in swapped colours; the cursor inside them in normal ones.
TEST_F(SelectionTest, SelectedCellsAreSwappedAndTheCursorInThemIsNot) {
    theApp.OnKeyDown(0, 0, 0, VK_UP);  // the cursor on row 22, column 2 where the prompt left it
    Drag(22, 0, 22, 5);
    theApp.connected = 1;
    theApp.cursorBlinkOn = 1;
    fake::Rec().draws.clear();
    theApp.OnPaint(fake::MainWindow());
    std::vector<std::string> row22;
    for (const std::string& d : fake::Rec().draws)
        if (d.rfind("DrawCells paint ", 0) == 0 && d.find(" " + std::to_string(8 + 22 * 16) + " ") != std::string::npos)
            row22.push_back(d);
    const int col = theApp.editor.cursorCol;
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
    theApp.Init();
    theApp.OnCreate(fake::MainWindow());
    theApp.OnPaint(fake::MainWindow());
    for (int i = 0; i < 30; ++i) HostWrites("old line " + std::to_string(i) + "\r\n");
    theApp.OnMouseDown(X(0), Y(5), 3);
    ASSERT_TRUE(theApp.selection.shown);
    for (int i = 0; i < 2000; ++i) HostWrites("new line " + std::to_string(i) + " with some text on it\r\n");
    fake::Rec().clipboard = "before";
    theApp.OnCommand(CMD_COPY);
    EXPECT_FALSE(theApp.selection.shown);
    EXPECT_EQ(fake::Rec().clipboard, "before");
}

}  // namespace
