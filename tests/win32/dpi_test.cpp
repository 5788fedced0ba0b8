// The Windows layer at a display's DPI: lengths, the window's frame and the controls' font for 96 to
// 192 DPI, and a move to a display of another DPI.
#include <gtest/gtest.h>

#include "shell/PelorinApp.h"
#include "tests/win32/WinHome.h"
#include "win32/Dpi.h"

namespace {

TEST(WinDpi, LengthsAndFramesScaleWithTheDpi) {
    struct Case {
        int dpi;
        int margin, label, status;  // the find bar's 4, 40 and 90 pixels at 96 DPI
    };
    const Case cases[] = {
        {96, 4, 40, 90},
        {120, 5, 50, 113},  // 112.5 rounds up
        {144, 6, 60, 135},
        {192, 8, 80, 180},
    };
    SIZE previous{0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(winui::ScaleForDpi(4, c.dpi), c.margin);
        EXPECT_EQ(winui::ScaleForDpi(40, c.dpi), c.label);
        EXPECT_EQ(winui::ScaleForDpi(90, c.dpi), c.status);
        // The frame and the menu bar around the same client area: at least as large as at a lower DPI.
        const SIZE size = winui::WindowSizeForDpi(640, 480, winui::WINDOW_STYLE, c.dpi);
        EXPECT_GT(size.cx, 640);
        EXPECT_GT(size.cy, 480);
        EXPECT_GE(size.cx, previous.cx);
        EXPECT_GE(size.cy, previous.cy);
        previous = size;
        HFONT font = winui::ControlFontForDpi(c.dpi);
        LOGFONTW face{};
        ASSERT_TRUE(GetObjectW(font, sizeof face, &face));
        LOGFONTW stock{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
        EXPECT_EQ(face.lfHeight, MulDiv(stock.lfHeight, c.dpi, winui::WindowDpi(nullptr)));
        DeleteObject(font);
    }
}

// WM_DPICHANGED: the window takes the rectangle Windows suggests, and the cell is the one that fits it.
TEST(WinDpi, ADpiChangeTakesTheSuggestedRectangle) {
    WinHome home;
    HWND window = home.Start();
    RECT before{};
    GetWindowRect(window, &before);
    const int cell = pApp->geometry.cellHeightPx;
    RECT suggested{before.left + 10, before.top + 20, before.left + 10 + (before.right - before.left) * 3 / 2,
                   before.top + 20 + (before.bottom - before.top) * 3 / 2};
    SendMessageW(window, 0x02E0, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));  // WM_DPICHANGED
    RECT after{};
    GetWindowRect(window, &after);
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.top, suggested.top);
    EXPECT_EQ(after.right, suggested.right);
    EXPECT_EQ(after.bottom, suggested.bottom);
    EXPECT_GE(pApp->geometry.cellHeightPx, cell * 3 / 2 - 1);
    EXPECT_LE(pApp->geometry.cellHeightPx, cell * 3 / 2 + 1);
}

}  // namespace
