// Screen composition: the start-up screen and the horizontal scroll rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/editor_fixture.h"

namespace {

using namespace editortest;

// GoogleTest builds a new fixture for each test, so a changed log level or screen never carries
// over. The LoneEditor constructor has already run InitEditor, so a test body begins at the
// start-up state.
class EditorScreen : public ::testing::Test {
protected:
    std::string Row(int r) const { return e.Row(r); }

    LoneEditor e;
};

TEST_F(EditorScreen, StartUpShowsTheBannerAboveAnEmptyBottomLine) {
    const std::string blank(SCR_COLS, ' ');
    // Only two lines are stored, and they fill the screen from the bottom: the banner in row 22,
    // the bottom line in row 23, blanks above. So topLine is the banner's number although row 0 is
    // blank.
    for (int r = 0; r < 22; ++r) EXPECT_EQ(Row(r), blank) << "row " << r;
    const std::string banner = Row(22);
    EXPECT_EQ(banner.rfind("pelorin 0.4.5.0 of ", 0), 0u) << banner;
    EXPECT_NE(banner.find(std::string("  ") + PROJECT_ADDRESS), std::string::npos) << banner;
    EXPECT_EQ(Row(23), blank);

    // Line numbers hold two decimal digits a byte, the most significant byte first.
    const LineNumber first = {0, 0, 0, 0, 0, 1};
    const LineNumber second = {0, 0, 0, 0, 0, 2};
    EXPECT_EQ(cmpln(e.editor.topLine, first), 0);
    EXPECT_EQ(cmpln(e.editor.hostLine.number, second), 0);
    EXPECT_EQ(cmpln(e.editor.editLine.number, second), 0);
    EXPECT_EQ(e.store.termLineCount, 2);
    EXPECT_EQ(e.editor.fg_cobl, 1);
    EXPECT_EQ(e.editor.fg_blos, 0);
    EXPECT_EQ(e.editor.leftMargin, 0);
    EXPECT_EQ(e.editor.cursorCol, 0);
    EXPECT_EQ(e.editor.cursorRow, 23);
    EXPECT_EQ(e.editor.editRow, 23);
    // The row pointer and editRow name the same row and have to agree.
    EXPECT_EQ(e.editor.editRowPtr, e.editor.bottomRow);
    EXPECT_EQ(e.editor.bottomRow, e.editor.screen + 23 * SCR_COLS);
    EXPECT_EQ(e.editor.editLine.inputCol, LN_NOCOL);
    EXPECT_EQ(e.editor.editLine.term, 0);
    EXPECT_EQ(e.editor.hostLine.term, 0);

    // The banner is stored as line 1, and a refresh draws the same screen again.
    const std::string before(e.editor.screen, sizeof e.editor.screen);
    e.editor.RefreshScreen();
    EXPECT_EQ(std::string(e.editor.screen, sizeof e.editor.screen), before);
}

TEST_F(EditorScreen, ModlmKeepsTheColumnVisibleAndLogsEveryCall) {
    e.events.level = 1;
    struct Case {
        std::int32_t margin;
        std::uint8_t col;
        int changed;
        std::int32_t after;
    };
    // A column is visible from margin to margin + 79. Past that the margin becomes col - 79, so
    // 139 gives 60; below it the margin becomes col. With margin 21, column 100 is still the last
    // visible one.
    const Case cases[] = {
        {0, 79, 0, 0},    // last visible column
        {0, 80, 1, 1},    // one past: the cursor lands in screen column 79
        {20, 5, 1, 5},    // left of the margin: the cursor lands in screen column 0
        {0, 139, 1, 60},  // the last editable column
        {60, 60, 0, 60},
        {60, 59, 1, 59},
        {21, 100, 0, 21},
    };
    for (const Case& c : cases) {
        // modlm writes through the pointer, so it gets a copy and the table stays constant.
        std::int32_t margin = c.margin;
        EXPECT_EQ(e.editor.modlm(&margin, c.col), c.changed) << "margin " << c.margin << " col " << int(c.col);
        EXPECT_EQ(margin, c.after) << "margin " << c.margin << " col " << int(c.col);
    }
    // One logged call moved the margin and the other did not; the logged margin is the one before
    // the move, 20 and not 5.
    const std::string log = e.events.log;
    EXPECT_NE(log.find("modlm: *pLeftMargin=0, cursorPos=79\n"), std::string::npos) << log;
    EXPECT_NE(log.find("modlm: *pLeftMargin=20, cursorPos=5\n"), std::string::npos) << log;
}

}  // namespace
