// The scroll bar over the history: what the layer is told as keys, the wheel, find, host output and a
// recycled block move the view; a drag of the thumb, the arrows, a click on the track and the ends;
// ScrollBar=0 and the bar shown or hidden at once.
#include <gtest/gtest.h>

#include <string>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

PelorinApp& App() { return fake::App(); }

void HostWrites(const std::string& text) {
    App().editor.OnHostData(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
}

void Lines(int from, int to) {
    for (int i = from; i <= to; ++i) HostWrites("line " + std::to_string(i) + "\r\n");
}

// A started program whose host printed lines 1 to n and a prompt: the banner is place 0, line i place i.
void Start(int n) {
    App().Init();
    App().OnCreate(fake::MainWindow());
    Lines(1, n);
    HostWrites("> ");
}

// The bar as the paint after the last move told it.
plat::ScrollBarState Told() {
    App().OnPaint(fake::MainWindow());
    return fake::Rec().scrollBar;
}

std::string CursorLine() { return std::string(App().editor.editLine.text, 8); }

plat::ScrollBarState Bar(int lines, int top) { return {true, lines, SCR_ROWS, top}; }

TEST(ScrollBar, FollowsEveryMoveOfTheView) {
    TestHome home;
    Start(100);
    const int lines = App().store.termLineCount;  // the banner, 100 lines and the bottom line
    ASSERT_EQ(lines, 102);
    EXPECT_EQ(Told(), Bar(lines, lines - SCR_ROWS));
    for (int i = 0; i < 30; ++i) App().OnKeyDown(0, 0, 0, VK_UP);  // 23 rows up, then 7 lines of scroll
    EXPECT_EQ(Told(), Bar(lines, lines - SCR_ROWS - 7));
    App().OnKeyDown(0, 0, 0, VK_PRIOR);
    EXPECT_EQ(Told(), Bar(lines, lines - SCR_ROWS - 7 - 23));
    App().OnWheel(-120);
    EXPECT_EQ(Told().top, lines - SCR_ROWS - 30);  // three Down presses, from the top row: no scroll yet
    App().OnCommand(CMD_OLDEST_LINE);
    EXPECT_EQ(Told(), Bar(lines, 0));
    App().OnCommand(CMD_BOTTOM_LINE);
    EXPECT_EQ(Told(), Bar(lines, lines - SCR_ROWS));
    App().OnCommand(CMD_FIND);
    App().OnFindText("line 40");
    EXPECT_EQ(CursorLine(), "line 40 ");
    EXPECT_EQ(Told(), Bar(lines, 40));  // the line reached from the bottom row is the top one
    App().OnFindClose();
    App().OnCommand(CMD_BOTTOM_LINE);
    Lines(101, 105);  // host output at the bottom: the view follows it
    EXPECT_EQ(Told(), Bar(lines + 5, lines + 5 - SCR_ROWS));
    // The bar is told only what changed.
    const int told = fake::Rec().scrollBarTold;
    Told();
    EXPECT_EQ(fake::Rec().scrollBarTold, told);
}

TEST(ScrollBar, FollowsABlockRecycled) {
    TestHome home;
    home.WriteSettings("[Options]\nNTextblocks=5\n");
    Start(100);
    const plat::ScrollBarState before = Told();
    Lines(101, 400);  // the oldest blocks recycled, several times over
    const plat::ScrollBarState after = Told();
    EXPECT_EQ(after.lines, App().store.termLineCount);
    EXPECT_LT(after.lines, 400);
    EXPECT_EQ(after.top, after.lines - SCR_ROWS);
    EXPECT_NE(after, before);
    // Up in the history while blocks go: the top line keeps its place among what is left.
    for (int i = 0; i < 40; ++i) App().OnKeyDown(0, 0, 0, VK_UP);
    const plat::ScrollBarState up = Told();
    Lines(401, 460);
    const plat::ScrollBarState later = Told();
    EXPECT_EQ(later.lines, App().store.termLineCount);
    EXPECT_EQ(later.top, App().store.lineplace(App().editor.topLine, MODE_TERM));
    EXPECT_LT(later.top, up.top);  // the cursor holds the top line, and lines before it went
}

// The thumb's top line becomes the view's top; the cursor keeps its row and its column and moves onto
// the stored line of that row, as Up and Down would: its edited copy is dropped.
TEST(ScrollBar, ADragPutsTheCursorOnTheStoredLineOfItsRow) {
    TestHome home;
    Start(100);
    for (int i = 0; i < 41; ++i) App().OnKeyDown(0, 0, 0, VK_UP);  // line 60 on the top row
    for (int i = 0; i < 5; ++i) App().OnKeyDown(0, 0, 0, VK_DOWN);  // line 65, row 5, column 2
    App().editor.LookupKey(0, 0, 0, 0, 'x');  // typed, edited locally: column 3
    ASSERT_EQ(CursorLine(), "lixe 65 ");
    ASSERT_EQ(Told().top, 60);
    const int row = App().editor.editRow, col = App().editor.editCol;
    fake::Rec().repaints = 0;
    App().OnScrollBar(SCROLL_TO, 30);
    EXPECT_EQ(fake::Rec().repaints, 1);
    EXPECT_EQ(fake::Rec().scrollBar.top, 30);  // told at once, before the paint
    EXPECT_EQ(App().editor.editRow, row);
    EXPECT_EQ(App().editor.cursorRow, row);
    EXPECT_EQ(App().editor.editCol, col);
    EXPECT_EQ(CursorLine(), "line " + std::to_string(30 + row) + " ");
    EXPECT_EQ(std::string(App().editor.screen + row * SCR_COLS, 8), CursorLine());
    // Back where the line was: stored as the host sent it, without the edit.
    App().OnScrollBar(SCROLL_TO, 60);
    EXPECT_EQ(CursorLine(), "line 65 ");

    // The arrows move the view by a line; the ends are the oldest view and the bottom line.
    App().OnScrollBar(SCROLL_LINE_UP, 0);
    EXPECT_EQ(Told().top, 59);
    App().OnScrollBar(SCROLL_LINE_DOWN, 0);
    EXPECT_EQ(Told().top, 60);
    // The bottom end of the thumb's way is the bottom line's view; so is any place past it.
    App().OnScrollBar(SCROLL_TO, App().store.termLineCount - SCR_ROWS);
    EXPECT_EQ(App().editor.fg_cobl, 1);
    App().OnScrollBar(SCROLL_TO, 60);
    App().OnScrollBar(SCROLL_TOP, 0);
    EXPECT_EQ(Told().top, 0);
    EXPECT_EQ(CursorLine(), "line 23 ");  // the bottom line's row, 23, kept since
    App().OnScrollBar(SCROLL_TO, 1000);  // past the end: the bottom line
    EXPECT_EQ(App().editor.fg_cobl, 1);
    EXPECT_EQ(Told().top, App().store.termLineCount - SCR_ROWS);
    App().OnScrollBar(SCROLL_TO, 5);
    App().OnScrollBar(SCROLL_BOTTOM, 0);
    EXPECT_EQ(App().editor.fg_cobl, 1);
    EXPECT_EQ(std::string(App().editor.editLine.text, 2), "> ");
}

// A click on the track is Page Up or Page Down, exactly.
TEST(ScrollBar, TheTrackPagesAsPageUpAndPageDown) {
    std::string viaBar, viaKeys;
    for (std::string* state : {&viaBar, &viaKeys}) {
        TestHome home;
        Start(100);
        for (int i = 0; i < 2; ++i) {
            if (state == &viaBar) App().OnScrollBar(SCROLL_PAGE_UP, 0);
            else App().OnKeyDown(0, 0, 0, VK_PRIOR);
        }
        if (state == &viaBar) App().OnScrollBar(SCROLL_PAGE_DOWN, 0);
        else App().OnKeyDown(0, 0, 0, VK_NEXT);
        *state = std::string(App().editor.screen, sizeof App().editor.screen) +
                 std::string(reinterpret_cast<const char*>(&App().editor.editLine), sizeof App().editor.editLine) +
                 std::to_string(App().editor.cursorRow) + "," + std::to_string(App().editor.cursorCol);
        EXPECT_EQ(Told().top, App().store.termLineCount - SCR_ROWS - 23);
    }
    EXPECT_EQ(viaBar, viaKeys);
}

TEST(ScrollBar, HiddenByTheSettingAndShownAtOnce) {
    TestHome home;
    home.WriteSettings("[Options]\nScrollBar=0\n");
    Start(50);
    EXPECT_FALSE(fake::Rec().scrollBar.shown);  // told before the window was sized
    EXPECT_FALSE(Told().shown);
    fake::Rec().client = {800, 600, false};
    App().ShowScrollBar(true);
    EXPECT_TRUE(App().settings.scrollBar);
    EXPECT_EQ(fake::Rec().scrollBar, Bar(App().store.termLineCount, App().store.termLineCount - SCR_ROWS));
    App().ShowScrollBar(false);
    EXPECT_FALSE(fake::Rec().scrollBar.shown);
    EXPECT_FALSE(App().settings.scrollBar);
}

// A store that fits the screen: the thumb is the whole range, and a drag is the bottom line's.
TEST(ScrollBar, AFewLinesFitTheThumb) {
    TestHome home;
    Start(5);
    EXPECT_EQ(Told(), Bar(7, 0));
    App().OnKeyDown(0, 0, 0, VK_UP);
    App().OnScrollBar(SCROLL_TO, 0);
    EXPECT_EQ(App().editor.fg_cobl, 1);
}

}  // namespace
