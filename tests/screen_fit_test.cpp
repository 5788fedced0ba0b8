// The screen font fitted to the window: the cell for a table of window sizes, the window sized to the
// font size, the smallest window, and the zoom keys with the saved font size.
#include <gtest/gtest.h>

#include <string>

#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Fonts of the fake are half as wide as high.
plat::FontMetrics HalfWide(int heightPx) { return {heightPx / 2, heightPx, 0}; }

// The client area the terminal takes in a cell of this height: the frame around the grid, the status
// row under it, a margin to spare on the right and below.
struct Area {
    int width, height;
};
Area TerminalArea(int heightPx) {
    const int cw = heightPx / 2, lh = heightPx, left = 2 * cw / 3, top = lh / 2;
    return {80 * cw + 2 * left + 1 + left, 24 * lh + 2 * top + 1 + top + lh + top};
}

// The largest cell, by trying every height, whose terminal fits; the smallest when none does.
int LargestFitting(Area client) {
    int best = 12;
    for (int h = 12; h <= 1024; ++h)
        if (TerminalArea(h).width <= client.width && TerminalArea(h).height <= client.height) best = h;
    return best;
}

class ScreenFit : public testing::Test {
protected:
    void SetUp() override {
        fake::Rec().metricsOf = HalfWide;
        fake::App().Init();
        fake::App().commandLine = "";
        fake::App().OnCreate(fake::MainWindow());
    }

    // The window resized by its user to width x height.
    void Resize(int width, int height, bool zoomed = false) {
        fake::Rec().client = {width, height, zoomed};
        fake::App().OnSize();
    }

    TestHome home;
};

TEST_F(ScreenFit, TheWindowStartsAtTheFontSizesTerminalAndNoSmallerThanTheSmallestCell) {
    EXPECT_EQ(fake::Rec().clientWidth, TerminalArea(16).width);  // 12 points at 96 dots per inch
    EXPECT_EQ(fake::Rec().clientHeight, TerminalArea(16).height);
    EXPECT_EQ(fake::Rec().minWidth, TerminalArea(12).width);  // a cell of 6 x 12
    EXPECT_EQ(fake::Rec().minHeight, TerminalArea(12).height);
    fake::App().OnPaint(fake::MainWindow());
    EXPECT_EQ(fake::App().geometry.lineHeight, 16);
    EXPECT_EQ(fake::App().geometry.charWidth, 8);
}

TEST_F(ScreenFit, TheLargestCellWhoseTerminalFitsTheWindow) {
    struct Case {
        const char* what;
        Area client;
        int cell;
    };
    const Case cases[] = {
        {"exactly the terminal of 16", TerminalArea(16), 16},
        {"a pixel too narrow", {TerminalArea(16).width - 1, TerminalArea(16).height}, 15},
        {"a pixel too low", {TerminalArea(16).width, TerminalArea(16).height - 1}, 15},
        {"wide and low: the height decides", {4000, TerminalArea(20).height}, 20},
        {"narrow and high: the width decides", {TerminalArea(31).width, 4000}, 31},
        {"large", {3000, 2000}, LargestFitting({3000, 2000})},
        {"full HD", {1920, 1080}, LargestFitting({1920, 1080})},
        {"smaller than the smallest: the smallest", {100, 100}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Resize(c.client.width, c.client.height);
        EXPECT_EQ(fake::App().geometry.cellHeightPx, c.cell);
        EXPECT_EQ(fake::App().geometry.lineHeight, c.cell);
        EXPECT_EQ(fake::App().geometry.charWidth, c.cell / 2);
        EXPECT_EQ(fake::App().geometry.textWidthPx, 80 * (c.cell / 2));
    }
    // A font that a new cell replaces is given back.
    const int font = fake::App().font;
    Resize(TerminalArea(40).width, TerminalArea(40).height);
    EXPECT_EQ(fake::Rec().fontHeights.count(font), 0u);
    EXPECT_EQ(fake::Rec().fontHeights.at(fake::App().font), 40);
}

TEST_F(ScreenFit, TheSmallestCellIsSixPixelsWide) {
    fake::Rec().metricsOf = [](int h) { return plat::FontMetrics{h / 3, h, 0}; };
    fake::App().minCellHeightPx = 0;
    Resize(100, 100);
    EXPECT_EQ(fake::App().geometry.cellHeightPx, 18);
    EXPECT_EQ(fake::App().geometry.charWidth, 6);
}

// The font size in points and the smallest cell (6 x 12 pixels at 96 dots per inch) scale with the
// display's DPI, at start, after a zoom and when the window moves to a display of another DPI.
TEST(ScreenFitDpi, FontWindowAndSmallestCellScaleWithTheDisplay) {
    struct Case {
        int dpi;
        int cell;         // 12 points
        int zoomedCell;   // 13 points
        int smallestCell; // the smallest whose cell is 6 x 12 pixels at 96 DPI, scaled (half as wide)
    };
    const Case cases[] = {
        {96, 16, 17, 12},
        {120, 20, 22, 16},  // 7.5 x 15 pixels are 8 x 15: the width decides
        {144, 24, 26, 18},
        {192, 32, 35, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " DPI");
        TestHome home;
        fake::Rec().metricsOf = HalfWide;
        fake::Rec().dpiY = c.dpi;
        fake::App().Init();
        fake::App().commandLine = "";
        fake::App().OnCreate(fake::MainWindow());
        EXPECT_EQ(fake::Rec().clientWidth, TerminalArea(c.cell).width);
        EXPECT_EQ(fake::Rec().clientHeight, TerminalArea(c.cell).height);
        EXPECT_EQ(fake::Rec().minWidth, TerminalArea(c.smallestCell).width);
        EXPECT_EQ(fake::Rec().minHeight, TerminalArea(c.smallestCell).height);
        fake::App().OnCommand(CMD_ZOOM_IN);
        EXPECT_EQ(fake::Rec().clientHeight, TerminalArea(c.zoomedCell).height);

        // From a display of 96 DPI to this one: the smallest window is this display's, and the cell is
        // the one that fits the window the platform sized for it.
        fake::Rec().dpiY = 96;
        fake::App().OnDpiChanged();
        EXPECT_EQ(fake::Rec().minHeight, TerminalArea(12).height);
        fake::Rec().dpiY = c.dpi;
        fake::Rec().client = {TerminalArea(c.cell).width, TerminalArea(c.cell).height, false};
        fake::App().OnDpiChanged();
        EXPECT_EQ(fake::Rec().minWidth, TerminalArea(c.smallestCell).width);
        EXPECT_EQ(fake::Rec().minHeight, TerminalArea(c.smallestCell).height);
        EXPECT_EQ(fake::App().geometry.cellHeightPx, c.cell);
        EXPECT_EQ(fake::App().geometry.lineHeight, c.cell);
    }
}

TEST_F(ScreenFit, ZoomStepsTheFontSizeSavesItAndSizesTheWindow) {
    struct Step {
        int command, fontSize;
    };
    const Step steps[] = {
        {CMD_ZOOM_IN, 13}, {CMD_ZOOM_IN, 14}, {CMD_ZOOM_OUT, 13}, {CMD_ZOOM_RESET, 12}, {CMD_ZOOM_OUT, 11},
    };
    for (const Step& s : steps) {
        fake::App().OnCommand(s.command);
        EXPECT_EQ(fake::App().settings.fontSize, s.fontSize);
        const int cell = (s.fontSize * 96 + 36) / 72;
        EXPECT_EQ(fake::Rec().clientWidth, TerminalArea(cell).width) << s.fontSize;
        EXPECT_EQ(fake::App().geometry.cellHeightPx, cell);
        AppSettings saved;
        saved.ReadSettings();
        EXPECT_EQ(saved.fontSize, s.fontSize);
    }
    // Down to the smallest cell and no further: 9 points are 12 pixels.
    for (int i = 0; i < 10; ++i) fake::App().OnCommand(CMD_ZOOM_OUT);
    EXPECT_EQ(fake::App().settings.fontSize, 9);
    EXPECT_EQ(fake::App().geometry.cellHeightPx, 12);
}

// A maximised window keeps its size: the cell stays the one that fits it, and the zoomed font size
// becomes the size of the restored window.
TEST_F(ScreenFit, ZoomInAMaximisedWindowKeepsItsSizeForTheRestore) {
    Resize(1600, 1000, true);
    const int cell = fake::App().geometry.cellHeightPx;
    fake::App().OnCommand(CMD_ZOOM_IN);
    EXPECT_EQ(fake::App().settings.fontSize, 13);
    EXPECT_EQ(fake::Rec().client.width, 1600);
    EXPECT_EQ(fake::App().geometry.cellHeightPx, cell);
    EXPECT_EQ(fake::Rec().clientWidth, TerminalArea(17).width);  // for the restore
    fake::App().OnCommand(CMD_FULL_SCREEN);
    EXPECT_EQ(fake::Rec().fullScreenToggles, 1);
}

}  // namespace
