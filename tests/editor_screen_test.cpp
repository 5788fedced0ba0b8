// Screen composition: the start-up screen and the horizontal scroll rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/Version.h"
#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/TestHome.h"

namespace {

std::string Row(int r) { return std::string(theApp.screen + r * SCR_COLS, SCR_COLS); }

TEST(EditorScreen, StartUpShowsTheBannerAboveAnEmptyBottomLine) {
    TestHome home;
    GetVersionString(versionString);
    theApp.Init();

    const std::string blank(SCR_COLS, ' ');
    for (int r = 0; r < 22; ++r) EXPECT_EQ(Row(r), blank) << "row " << r;
    const std::string banner = Row(22);
    EXPECT_EQ(banner.rfind("pelorin 0.4.5.0 of ", 0), 0u) << banner;
    EXPECT_NE(banner.find(std::string("  ") + PROJECT_ADDRESS), std::string::npos) << banner;
    EXPECT_EQ(Row(23), blank);

    const LineNumber first = {0, 0, 0, 0, 0, 1};
    const LineNumber second = {0, 0, 0, 0, 0, 2};
    EXPECT_EQ(cmpln(theApp.topLine, first), 0);
    EXPECT_EQ(cmpln(theApp.hostLine.number, second), 0);
    EXPECT_EQ(cmpln(theApp.editLine.number, second), 0);
    EXPECT_EQ(theApp.store.termLineCount, 2);
    EXPECT_EQ(theApp.fg_cobl, 1);
    EXPECT_EQ(theApp.fg_blos, 0);
    EXPECT_EQ(theApp.leftMargin, 0);
    EXPECT_EQ(theApp.cursorCol, 0);
    EXPECT_EQ(theApp.cursorRow, 23);
    EXPECT_EQ(theApp.editRow, 23);
    EXPECT_EQ(theApp.editRowPtr, theApp.bottomRow);
    EXPECT_EQ(theApp.bottomRow, theApp.screen + 23 * SCR_COLS);
    EXPECT_EQ(theApp.editLine.inputCol, LN_NOCOL);
    EXPECT_EQ(theApp.editLine.term, 0);
    EXPECT_EQ(theApp.hostLine.term, 0);

    // The banner is stored as line 1, and a refresh draws the same screen again.
    const std::string before(theApp.screen, sizeof theApp.screen);
    theApp.RefreshScreen();
    EXPECT_EQ(std::string(theApp.screen, sizeof theApp.screen), before);
}

TEST(EditorScreen, ModlmKeepsTheColumnVisibleAndLogsEveryCall) {
    TestHome home;
    debugLog.level = 1;
    struct Case {
        std::int32_t margin;
        std::uint8_t col;
        int changed;
        std::int32_t after;
    };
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
        std::int32_t margin = c.margin;
        EXPECT_EQ(theApp.modlm(&margin, c.col), c.changed) << "margin " << c.margin << " col " << int(c.col);
        EXPECT_EQ(margin, c.after) << "margin " << c.margin << " col " << int(c.col);
    }
    const std::string log = home.LogText();
    EXPECT_NE(log.find("modlm: *pLeftMargin=0, cursorPos=79\n"), std::string::npos) << log;
    EXPECT_NE(log.find("modlm: *pLeftMargin=20, cursorPos=5\n"), std::string::npos) << log;
}

}  // namespace
