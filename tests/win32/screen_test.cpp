// The painted window on GDI: measures from a fixed-pitch font, a window that holds the terminal, the
// colours of margins, cells, text and frame, the cursor cell and its blink, the status row, and the
// fall-back to a fixed-pitch face.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/win32/WinHome.h"

namespace {

constexpr COLORREF GREEN = 0x00FF00;
constexpr COLORREF FRAME = 0x00A000;
constexpr COLORREF GREY_CELL = 0x7F7F7F;
constexpr COLORREF GREY_BRUSH = 0x808080;
constexpr COLORREF BLACK = 0x000000;

class WinScreen : public ::testing::Test {
protected:
    void SetUp() override {
        window = home.Start();  // its first paint takes the font and the measures
        ASSERT_NE(pApp->font, 0);
        std::memset(pApp->editor.screen, ' ', sizeof pApp->editor.screen);
        std::memcpy(&pApp->editor.screen[2 * SCR_COLS], "HELLO, MORLANE", 14);
        pApp->editor.cursorRow = 5;
        pApp->editor.cursorCol = 10;
        pApp->cursorBlinkOn = 0;
    }

    void Repaint() {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }

    COLORREF At(int x, int y) const {
        HDC dc = GetDC(window);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return c;
    }
    int CountColour(const RECT& area, COLORREF colour) const {
        HDC dc = GetDC(window);
        int n = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x) n += GetPixel(dc, x, y) == colour;
        ReleaseDC(window, dc);
        return n;
    }
    COLORREF Middle(const RECT& r) const { return At((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    RECT Cell(int row, int col, int n = 1) const {
        LONG left = pApp->geometry.leftMarginPx + col * pApp->geometry.charWidth;
        LONG top = pApp->geometry.topMargin + row * pApp->geometry.lineHeight;
        return {left, top, left + n * pApp->geometry.charWidth, top + pApp->geometry.lineHeight};
    }
    RECT StatusRow() const {
        LONG top = pApp->geometry.screenRows * pApp->geometry.lineHeight + 3 * pApp->geometry.topMargin + 1;
        return {0, top, FrameRight(), top + pApp->geometry.lineHeight};
    }
    int FrameRight() const { return pApp->geometry.textWidthPx + 2 * pApp->geometry.leftMarginPx; }
    int FrameBottom() const {
        return pApp->geometry.screenRows * pApp->geometry.lineHeight + 2 * pApp->geometry.topMargin;
    }

    WinHome home;
    HWND window = nullptr;
};

TEST_F(WinScreen, MeasuresComeFromAFixedPitchFontAndTheWindowHoldsTheTerminal) {
    EXPECT_GT(pApp->geometry.charWidth, 4);
    EXPECT_GE(pApp->geometry.lineHeight, 16);  // 12 points at 96 dpi
    EXPECT_EQ(pApp->geometry.leftMarginPx, 2 * pApp->geometry.charWidth / 3);
    EXPECT_EQ(pApp->geometry.topMargin, pApp->geometry.lineHeight / 2);
    EXPECT_EQ(pApp->geometry.textWidthPx, 80 * pApp->geometry.charWidth);

    plat::DeviceHandle d = plat::GetDevice(winui::ToHandle(window));
    plat::FontHandle previous = plat::SelectFont(d, pApp->font);
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(plat::TextWidth(d, "i", 1), plat::TextWidth(d, "W", 1));
    EXPECT_EQ(plat::SelectFont(d, previous), pApp->font);
    plat::ReleaseDevice(winui::ToHandle(window), d);

    RECT client;
    GetClientRect(window, &client);
    EXPECT_GT(client.right, FrameRight());
    EXPECT_GE(client.bottom, StatusRow().bottom);
}

// Resized, the window's cell follows its size; it cannot be made smaller than the terminal in the
// smallest cell.
TEST_F(WinScreen, TheCellFollowsTheWindowsSize) {
    const int startWidth = pApp->geometry.charWidth;
    RECT frame{};
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, 0, 0, 2 * (frame.right - frame.left), 2 * (frame.bottom - frame.top),
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GT(pApp->geometry.charWidth, startWidth);
    MINMAXINFO limits{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_GT(limits.ptMinTrackSize.x, 80 * 6);
    EXPECT_GT(limits.ptMinTrackSize.y, 25 * 12);
    SetWindowPos(window, nullptr, 0, 0, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_LT(pApp->geometry.charWidth, startWidth);
    EXPECT_GE(pApp->geometry.charWidth, 6);
    EXPECT_GE(pApp->geometry.lineHeight, 12);
}

TEST_F(WinScreen, GreenTextOnGreyWhileUnconnectedAndOnBlackWhileConnected) {
    struct Case {
        int connected;
        COLORREF brush;  // the margins and everything outside the frame
        COLORREF cell;   // behind the characters
    };
    for (const Case& c : {Case{0, GREY_BRUSH, GREY_CELL}, Case{1, BLACK, BLACK}}) {
        pApp->connection.connected = c.connected;
        Repaint();
        EXPECT_EQ(At(1, 20), c.brush) << c.connected;                         // left margin
        EXPECT_EQ(At(20, 1), c.brush) << c.connected;                         // top margin
        EXPECT_EQ(At(FrameRight() + 2, 20), c.brush) << c.connected;          // right of the frame
        EXPECT_EQ(At(20, StatusRow().bottom + 3), c.brush) << c.connected;    // below the status row
        EXPECT_EQ(Middle(Cell(10, 40)), c.cell) << c.connected;
        EXPECT_EQ(At(FrameRight(), 20), FRAME) << c.connected;
        EXPECT_EQ(At(20, FrameBottom()), FRAME) << c.connected;
        EXPECT_GT(CountColour(Cell(2, 0, 14), GREEN), 20) << c.connected;
        EXPECT_EQ(CountColour(Cell(3, 0, 80), GREEN), 0) << c.connected;
    }
}

TEST_F(WinScreen, CursorCellIsInvertedAndTimerOneBlinksItWithoutAPaint) {
    pApp->cursorBlinkOn = 1;
    Repaint();
    EXPECT_EQ(Middle(Cell(5, 10)), GREEN);
    EXPECT_EQ(Middle(Cell(5, 9)), GREY_CELL);
    EXPECT_EQ(Middle(Cell(5, 11)), GREY_CELL);

    // Changed without a repaint: only a full paint would show it.
    std::memcpy(&pApp->editor.screen[7 * SCR_COLS], "WWWW", 4);
    SendMessageW(window, WM_TIMER, TIMER_BLINK, 0);
    EXPECT_EQ(pApp->cursorBlinkOn, 0);
    EXPECT_EQ(Middle(Cell(5, 10)), GREY_CELL);
    EXPECT_EQ(CountColour(Cell(7, 0, 4), GREEN), 0);
    SendMessageW(window, WM_TIMER, TIMER_BLINK, 0);
    EXPECT_EQ(Middle(Cell(5, 10)), GREEN);
}

TEST_F(WinScreen, InsertStandsInTheStatusRowAt67) {
    RECT status = StatusRow();
    const int x60 = pApp->geometry.leftMarginPx + 60 * pApp->geometry.charWidth;
    RECT insert{pApp->geometry.leftMarginPx + 67 * pApp->geometry.charWidth, status.top,
                pApp->geometry.leftMarginPx + 73 * pApp->geometry.charWidth, status.bottom};
    RECT state{0, status.top, x60, status.bottom};
    Repaint();
    EXPECT_EQ(CountColour(insert, GREEN), 0);
    const int stateGreen = CountColour(state, GREEN);
    EXPECT_GT(stateGreen, 10);  // the connection's state
    pApp->editor.fg_insert = 1;
    Repaint();
    EXPECT_GT(CountColour(insert, GREEN), 10);
    EXPECT_EQ(CountColour(status, GREEN), CountColour(insert, GREEN) + stateGreen);
}

// A message longer than the row: while Insert is on it stops before column 60, so that the columns up
// to "Insert" stay clear.
TEST_F(WinScreen, ALongMessageLeavesInsertClear) {
    pApp->connection.hostName = "127.0.0.1";
    pApp->connection.hostPort = 32877;
    pApp->connection.secure = true;
    pApp->connection.SetLink(LinkState::TlsFailed, 0, 0, "The host does not speak TLS");
    pApp->editor.fg_insert = 1;
    Repaint();
    const RECT status = StatusRow();
    const LONG x60 = pApp->geometry.leftMarginPx + 60 * pApp->geometry.charWidth;
    const LONG x67 = pApp->geometry.leftMarginPx + 67 * pApp->geometry.charWidth;
    EXPECT_GT(CountColour({0, status.top, x60, status.bottom}, GREEN), 10);
    EXPECT_EQ(CountColour({x60 + 2, status.top, x67 - 1, status.bottom}, GREEN), 0);
}

// A cell font in a face and whether the mapper gave it one pitch.
struct Chosen {
    bool fixed;
    LONG height;
};
Chosen Inspect(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return {!(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH), metrics.tmHeight};
}

// Every face gives a fixed-pitch font of the cell height, also one that the mapper serves with a
// proportional font when asked for it with a fixed pitch ("Arial" on Windows, "DejaVu Sans" under wine).
TEST(WinFonts, EveryFaceGivesAFixedPitchFontOfTheCellHeight) {
    int proportional = 0;
    for (const char* face : {"Arial", "DejaVu Sans", "Lucida Console", "Courier New", "no such face", ""}) {
        HFONT asked = CreateFontA(16, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, face);
        proportional += Inspect(asked).fixed ? 0 : 1;
        DeleteObject(asked);
        HFONT font = winui::MakeFixedFont(16, face);
        ASSERT_NE(font, nullptr) << face;
        Chosen chosen = Inspect(font);
        EXPECT_TRUE(chosen.fixed) << face;
        EXPECT_EQ(chosen.height, 16) << face;
        DeleteObject(font);
    }
    EXPECT_GT(proportional, 0) << "no face tried needed the fall-back";
}

}  // namespace
