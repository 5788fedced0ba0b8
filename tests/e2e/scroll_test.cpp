// Moving over the host's output: Page Up and Page Down over a long listing, and the view scrolling
// sideways with the cursor over wide lines.
#include <gtest/gtest.h>

#include "shell/PelorinApp.h"
#include "tests/e2e/E2eHarness.h"

namespace e2e {
namespace {

// The demo host's ruler: a digit every ten columns, a plus every five, the fill elsewhere.
std::string Ruler(int width, char fill) {
    std::string r;
    for (int col = 1; col <= width; ++col)
        r += col % 10 == 0 ? static_cast<char>('0' + col / 10 % 10) : col % 5 == 0 ? '+' : fill;
    return r;
}

TEST_F(DemoSession, PageUpAndDownMoveTheViewByTwentyThreeLines) {
    qtui::MainWindow& window = Start(host.port);
    ASSERT_TRUE(Command("MANY 60"));
    ASSERT_EQ(RowText(SCR_ROWS - 2), "line 60 of 60");
    ASSERT_EQ(RowText(0), "line 38 of 60");

    Press(window, Qt::Key_PageUp);
    EXPECT_EQ(pApp->editor.fg_cobl, 0);
    EXPECT_EQ(pApp->editor.cursorRow, SCR_ROWS - 1);
    EXPECT_EQ(pApp->editor.cursorCol, 2);
    EXPECT_EQ(RowText(SCR_ROWS - 1), "line 38 of 60");
    EXPECT_EQ(RowText(0), "line 15 of 60");

    Press(window, Qt::Key_PageDown);
    EXPECT_EQ(pApp->editor.fg_cobl, 1);
    EXPECT_EQ(pApp->editor.cursorRow, SCR_ROWS - 1);
    EXPECT_EQ(RowText(SCR_ROWS - 1), ">");
    EXPECT_EQ(RowText(SCR_ROWS - 2), "line 60 of 60");

    // Typing goes to the host again from the bottom line.
    ASSERT_TRUE(Command("MANY 2"));
    EXPECT_EQ(RowText(SCR_ROWS - 2), "line 2 of 2");
}

TEST_F(DemoSession, WideLinesScrollSidewaysWithTheCursor) {
    qtui::MainWindow& window = Start(host.port);
    ASSERT_TRUE(Command("WIDE"));
    const std::string narrow = Ruler(130, '.');
    const std::string wide = Ruler(200, '-');
    ASSERT_EQ(Row(SCR_ROWS - 3), narrow.substr(0, SCR_COLS));
    ASSERT_EQ(Row(SCR_ROWS - 2), wide.substr(0, SCR_COLS));

    Press(window, Qt::Key_Up);
    Press(window, Qt::Key_Right, 77);  // from column 2 to 79, the last one on screen
    EXPECT_EQ(pApp->editor.leftMargin, 0);
    Press(window, Qt::Key_Right, 21);  // to column 100
    EXPECT_EQ(pApp->editor.editCol, 100);
    EXPECT_EQ(pApp->editor.leftMargin, 21);
    EXPECT_EQ(pApp->editor.cursorCol, 79);
    EXPECT_EQ(pApp->editor.cursorRow, SCR_ROWS - 2);
    // Every row shows columns 21 to 100.
    EXPECT_EQ(Row(SCR_ROWS - 2), wide.substr(21, SCR_COLS));
    EXPECT_EQ(Row(SCR_ROWS - 3), narrow.substr(21, SCR_COLS));
    EXPECT_EQ(RowText(SCR_ROWS - 1), "");  // the prompt lies left of the view

    Press(window, Qt::Key_Down);
    EXPECT_EQ(pApp->editor.fg_cobl, 1);
    EXPECT_EQ(pApp->editor.leftMargin, 0);
    EXPECT_EQ(pApp->editor.cursorCol, 2);
    EXPECT_EQ(Row(SCR_ROWS - 2), wide.substr(0, SCR_COLS));
    EXPECT_EQ(RowText(SCR_ROWS - 1), ">");
}

}  // namespace
}  // namespace e2e
