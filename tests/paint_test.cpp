// Painting and the cursor blink, checked on the drawing calls that the recording platform logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "net/Sockets.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "shell/ScreenText.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// With the fake's metrics (width 8, height 16, leading 0): margins 5 and 8, text 640 wide.
constexpr int LEFT = 5;
// Half of one 16-pixel line, as the paint measures it. Until the first paint the application's top
// margin is 5, so this constant holds only after one.
constexpr int TOP = 8;
// The border's right edge: 5 of margin, 80 columns of 8 and 5 of margin again. H is built the same
// way: 8, then 24 lines of 16, then 8.
constexpr int W = 650;
constexpr int H = 400;
// One pixel for the border line at 400 and an 8-pixel strip below it put the status row at 409; it
// ends at 425, where the last fill begins.
constexpr int STATUS_Y = 409;

// Tests set the application's fields directly and compare the logged strings, so a change in the
// order, number or form of the drawing calls shows up here.
class Paint : public ::testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().hwnd = fake::MainWindow();
        // Row r holds the letter 'a' + r in every column, so each run shows where it was cut.
        for (int r = 0; r < SCR_ROWS; ++r)
            std::memset(&fake::App().editor.screen[r * SCR_COLS], 'a' + r % 26, SCR_COLS);
        // Column 80 is one past the last cell, so no row is cut for the cursor unless a test moves
        // it.
        fake::App().editor.cursorRow = 23;
        fake::App().editor.cursorCol = 80;
        // Tests that blink without painting first read this log from its beginning, so it must be
        // empty when they start.
        fake::Rec().draws.clear();
    }

    // Clearing first makes the result the calls of this one paint. It is returned as a copy, so a
    // later paint does not change it.
    std::vector<std::string> PaintOnce() {
        fake::Rec().draws.clear();
        fake::App().OnPaint(fake::MainWindow());
        return fake::Rec().draws;
    }

    // The log line expected for n cells of row r from column col. Row(3, 5, 1, ...) gives x = 5 +
    // 5 * 8 = 45, y = 8 + 3 * 16 = 56 and the text "d".
    static std::string Row(int r, int col, int n, const char* fg, const char* bg) {
        return "DrawCells paint " + std::to_string(LEFT + col * 8) + " " + std::to_string(TOP + r * 16) + " " + fg +
               " " + bg + " [" + std::string(n, static_cast<char>('a' + r % 26)) + "]";
    }

    TestHome home;
};

// The y of a "DrawCells paint x y ..." line, -1 for other lines.
int TextY(const std::string& line) {
    // The words are read in the order verb, device, x, y. Fills and lines also carry numbers in
    // those places, so the verb and the device decide whether y means anything.
    std::istringstream in(line);
    std::string verb, device;
    int x = 0, y = -1;
    in >> verb >> device >> x >> y;
    return verb == "DrawCells" && device == "paint" ? y : -1;
}

// The 512 columns of the status row: the state's text from column 0, "Insert" at 67 when on.
std::string StatusRow(const std::string& state, bool insert) {
    // Each replacement puts in as many characters as it takes out, so the length stays 512.
    // "Insert" overwrites whatever is at 67, so a caller with a longer state must pass it already
    // shortened.
    std::string status(512, ' ');
    status.replace(0, state.size(), state);
    if (insert) status.replace(67, 6, "Insert");
    return status;
}

// The margins in the order they are painted: left, right, beyond the border, top, bottom, and the
// strip above the status row. The steps from 650 to 651 and from 400 to 401 leave room for the
// border lines.
std::vector<std::string> Fills(const std::string& brush) {
    return {
        "FillRect 0 0 5 400 " + brush,       "FillRect 645 0 650 400 " + brush,
        "FillRect 651 0 9999 401 " + brush,  "FillRect 0 0 649 8 " + brush,
        "FillRect 0 392 649 400 " + brush,   "FillRect 0 401 9999 409 " + brush,
    };
}

TEST_F(Paint, FirstPaintTakesFontAndMeasuresThenKeepsThem) {
    // These are the starting margins, before anything is measured; the same fields are read again
    // after the paint, when the top one has become 8.
    EXPECT_EQ(fake::App().geometry.leftMarginPx, 5);
    EXPECT_EQ(fake::App().geometry.topMargin, 5);
    std::vector<std::string> first = PaintOnce();
    // The checks below index the first four entries, so a shorter log has to end the test here.
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(first[0], "BeginPaint");
    EXPECT_EQ(first[1], "CreateFixedFont 16 Lucida Console");
    EXPECT_EQ(first[2], "SelectFont paint 1");
    EXPECT_EQ(first[3], "CreatePen 00a000 1");
    // The fake numbers what it creates in order, font 1 and then pen 2. The same numbers appear in
    // the SelectFont and DrawLine entries.
    EXPECT_EQ(fake::App().font, 1);
    EXPECT_EQ(fake::App().borderPen, 2);
    EXPECT_EQ(fake::App().geometry.charWidth, 8);
    EXPECT_EQ(fake::App().geometry.lineHeight, 16);
    EXPECT_EQ(fake::App().geometry.leftMarginPx, LEFT);
    EXPECT_EQ(fake::App().geometry.topMargin, TOP);
    EXPECT_EQ(fake::App().geometry.textWidthPx, 640);

    std::vector<std::string> second = PaintOnce();
    // With the font kept, its selection comes straight after BeginPaint, where the creation stood
    // in the first paint.
    EXPECT_EQ(second[1], "SelectFont paint 1");
    for (const std::string& line : second) EXPECT_EQ(line.find("Create"), std::string::npos) << line;
}

TEST_F(Paint, ExternalLeadingAddsToLineHeight) {
    // Width 9, height 15 and leading 3: a line is 15 + 3 = 18 high, and the top margin of 9
    // follows from that sum rather than from the bare height.
    fake::Rec().metrics = {9, 15, 3};
    PaintOnce();
    EXPECT_EQ(fake::App().geometry.lineHeight, 18);
    EXPECT_EQ(fake::App().geometry.leftMarginPx, 6);
    EXPECT_EQ(fake::App().geometry.topMargin, 9);
}

TEST_F(Paint, FontHeightIsPointsScaledByDpiRoundedToNearest) {
    struct Case {
        int fontSize, dpi, height;
    };
    // The height is points * dpi / 72. 10 at 96 is 13.33 and gives 13, 11 at 96 is 14.67 and gives
    // 15. A half goes away from zero on both sides: 3 at 60 is 2.5 and gives 3, -3 gives -3.
    const Case cases[] = {
        {12, 96, 16}, {10, 96, 13}, {11, 96, 15}, {12, 120, 20}, {3, 60, 3},
        {0, 96, 0},   {-12, 96, -16}, {-3, 60, -3}, {12, 0, 0},
    };
    for (const Case& c : cases) {
        // A paint creates a font only while none is held, so without this reset the new size, face
        // and dpi would have no effect after the first case.
        fake::App().font = 0;
        fake::App().settings.fontSize = c.fontSize;
        fake::App().settings.fontFace = "Face";
        fake::Rec().dpiY = c.dpi;
        std::vector<std::string> draws = PaintOnce();
        EXPECT_EQ(draws[1], "CreateFixedFont " + std::to_string(c.height) + " Face")
            << c.fontSize << " pt at " << c.dpi << " dpi";
    }
}

TEST_F(Paint, UnconnectedPaintIsGreyWithBlinkingCellInsertAndFrame) {
    fake::App().connection.connected = 0;
    fake::App().cursorBlinkOn = 1;
    fake::App().editor.cursorRow = 3;
    fake::App().editor.cursorCol = 5;
    fake::App().editor.fg_insert = 1;
    std::vector<std::string> draws = PaintOnce();

    // The whole log is compared, order included: font and pen, text rows, margins, status row, the
    // area below it, the border, then the old font put back.
    std::vector<std::string> expected = {"BeginPaint", "CreateFixedFont 16 Lucida Console", "SelectFont paint 1",
                                         "CreatePen 00a000 1"};
    for (int r = 0; r < SCR_ROWS; ++r) {
        if (r == 3) {
            // The cursor cell cuts its row into three runs, columns 0 to 4, 5, and 6 to 79, and
            // the middle one has the two colours exchanged.
            expected.push_back(Row(3, 0, 5, "00ff00", "7f7f7f"));
            expected.push_back(Row(3, 5, 1, "7f7f7f", "00ff00"));
            expected.push_back(Row(3, 6, 74, "00ff00", "7f7f7f"));
        } else {
            expected.push_back(Row(r, 0, 80, "00ff00", "7f7f7f"));
        }
    }
    // The brush grey 808080 is not the grey behind the characters, 7f7f7f; the two are checked
    // separately.
    for (const std::string& f : Fills("808080")) expected.push_back(f);
    // This blank cell covers the left margin from x 0 to 8 and the text starts at 5, so it must
    // come first or it would paint over the start of the text.
    expected.push_back("DrawCells paint 0 409 00ff00 7f7f7f [ ]");
    // 512 columns of 8 pixels reach x 4101, so the trailing blanks clear the row far beyond the
    // text.
    expected.push_back("DrawCells paint 5 409 00ff00 7f7f7f [" + StatusRow("Not connected: use File > Connect", true) + "]");
    expected.push_back("FillRect 0 425 9999 9999 808080");
    expected.push_back("DrawLine 2 0 400 650 400");
    expected.push_back("DrawLine 2 650 400 650 0");
    expected.push_back("SelectFont paint 0");
    expected.push_back("EndPaint");
    EXPECT_EQ(draws, expected);
    EXPECT_EQ(fake::App().backColor, 0x7F7F7Fu);
}

TEST_F(Paint, ConnectedPaintIsBlackWithTheStateInTheStatusRow) {
    fake::App().connection.connected = 1;
    fake::App().connection.link = {LinkState::Connected, "myhost", 2323, 0};
    // A value that no paint would leave behind, so the check after the paint proves that the paint
    // set the colour itself.
    fake::App().backColor = 0x123456;
    std::vector<std::string> draws = PaintOnce();
    EXPECT_EQ(fake::App().backColor, 0u);
    std::vector<std::string> fills;
    for (const std::string& line : draws) {
        if (line.rfind("FillRect", 0) == 0) fills.push_back(line);
        if (line.rfind("DrawCells", 0) == 0) {
            EXPECT_NE(line.find(" 00ff00 000000 ["), std::string::npos) << line;
        }
    }
    std::vector<std::string> expected = Fills("000000");
    expected.push_back("FillRect 0 425 9999 9999 000000");
    EXPECT_EQ(fills, expected);
    EXPECT_NE(std::find(draws.begin(), draws.end(),
                        "DrawCells paint 5 409 00ff00 000000 [" + StatusRow("Connected to myhost port 2323", false) + "]"),
              draws.end());
}

// The 80 columns of the status row as the last paint drew them.
std::string DrawnStatusRow(const std::vector<std::string>& draws) {
    // The margin's blank cell is drawn at the same y and is passed over by its "[ ]". Of the 512
    // columns the first 80 are returned, or an empty string if the row was not drawn.
    for (const std::string& line : draws)
        if (TextY(line) == STATUS_Y && line.find("[ ]") == std::string::npos) return line.substr(line.find('[') + 1, 80);
    return std::string();
}

// The state, or a passing message for five seconds, in all 80 columns while "Log" and "Insert" are off.
TEST_F(Paint, StatusRowShowsTheStateOrAPassingMessage) {
    // With 70 letters the message would take 5 + 70 + 10 = 85 columns. Cut to 62 letters and "..."
    // it fills exactly 80; beside "Insert" only 60 are free, which leaves 42 letters.
    const std::string longHost(70, 'h');
    struct Case {
        LinkStatus link;
        std::string shown;
    };
    const std::string failed = "Cannot connect to myhost port 23: " + SocketErrorText(113);
    const Case cases[] = {
        {{LinkState::None, "", 0, 0}, "Not connected: use File > Connect"},
        {{LinkState::Connecting, "myhost", 23, 0}, "Connecting to myhost port 23..."},
        {{LinkState::Failed, "myhost", 23, 113}, failed.size() <= 80 ? failed : std::string()},
        {{LinkState::NotFound, longHost, 23, 0}, "Host " + longHost.substr(0, 62) + "... not found"},
    };
    for (const Case& c : cases) {
        // An empty expectation marks a reason too long for the row, whose shortened form is not
        // checked here.
        if (c.shown.empty()) continue;  // the system's words vary
        fake::App().connection.link = c.link;
        EXPECT_EQ(DrawnStatusRow(PaintOnce()), c.shown + std::string(80 - c.shown.size(), ' ')) << c.shown;
    }
    fake::App().editor.fg_insert = 1;
    fake::Rec().calls.clear();
    fake::App().ShowPassingMessage("Input refused: the host is not reading");
    EXPECT_EQ(fake::Rec().calls, (std::vector<std::string>{"StartTimer 3 5000", "RequestRepaint"}));
    EXPECT_EQ(DrawnStatusRow(PaintOnce()), StatusRow("Input refused: the host is not reading", true).substr(0, 80));
    // The timer is run out by hand. Its handler must stop the timer and bring back the state,
    // which is still the last case's long host name.
    fake::App().OnTimer(fake::MainWindow(), TIMER_MESSAGE);
    EXPECT_EQ(fake::Rec().timers.count(TIMER_MESSAGE), 0u);
    EXPECT_EQ(DrawnStatusRow(PaintOnce()), StatusRow("Host " + longHost.substr(0, 42) + "... not found", true).substr(0, 80));
}

// "Log" at column 61 and "Insert" at 67 to 72 never move and are never covered: while either is on the
// message has columns 0 to 59, and shows its reason whole wherever it fits there. The row as read, and
// the debug log for a passing message, carry the message whole.
TEST_F(Paint, LogAndInsertStandFastAndTheMessageKeepsItsReason) {
    debugLog.level = 1;
    std::string reason;
    const std::string tls = "The host does not speak TLS";
    // 70 characters: it fits the 80 free columns but not 60. The short form drops the middle
    // clause and takes 48, so both counts stay whole.
    const std::string stopped = "Sending stopped, the connection ended: 104857 of 209714 lines not sent";
    struct Case {
        const char* what;
        std::function<void()> show;
        std::string whole, beside;  // the message whole, and as shown in 60 columns
    };
    // The failure takes 67 columns whole. Leaving out the port brings it to 56, so the reason
    // after the colon need not be cut.
    const Case cases[] = {
        {"a failure with its reason",
         [&] {
             fake::App().connection.hostName = "127.0.0.1";
             fake::App().connection.hostPort = 32877;
             fake::App().connection.secure = true;
             fake::App().connection.SetLink(LinkState::TlsFailed, 0, 0, tls);
         },
         "Cannot connect to 127.0.0.1 port 32877: " + tls, "Cannot connect to 127.0.0.1: " + tls},
        {"a passing message", [&] { fake::App().ShowPassingMessage(stopped); }, stopped,
         "Sending stopped: 104857 of 209714 lines not sent"},
    };
    for (const Case& c : cases) {
        c.show();
        for (const bool log : {false, true}) {
            for (const bool insert : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (log ? ", Log" : "") + (insert ? ", Insert" : ""));
                // The session log is opened or stopped only when its state has to change; the
                // first case ends with it on, so the second begins by stopping it.
                if (log != fake::App().sessionLog.On()) {
                    if (log) ASSERT_TRUE(fake::App().sessionLog.Open("status.log", reason)) << reason;
                    else fake::App().OnCommand(CMD_STOP_LOG);
                }
                fake::App().editor.fg_insert = insert ? 1 : 0;
                const std::string row = DrawnStatusRow(PaintOnce());
                // Either word alone is enough to shorten the message, even "Insert" with "Log"
                // off, so the text does not depend on which of them is on.
                std::string expected = (log || insert ? c.beside : c.whole);
                expected.resize(80, ' ');
                if (log) expected.replace(61, 3, "Log");
                if (insert) expected.replace(67, 6, "Insert");
                EXPECT_EQ(row, expected);
                // The row as read is not bound to columns: the message stays whole and the words
                // follow it after two spaces each.
                EXPECT_EQ(StatusRowReading(fake::App()),
                          c.whole + (log ? "  Log" : "") + (insert ? "  Insert" : ""));
            }
        }
        EXPECT_NE(home.LogText().find(c.whole + "\n"), std::string::npos) << home.LogText();
    }
    debugLog.level = 0;
}

TEST_F(Paint, CursorCellSplitsItsRowOnlyWhenShownAndOn) {
    struct Case {
        int col, blink;
        std::vector<std::string> row;
    };
    const char* g = "00ff00";
    const char* k = "7f7f7f";
    // At column 0 there is no run before the cursor and at 79 none after it, and no empty run is
    // drawn. From column 80 on, or with the blink off, the row stays in one piece.
    const Case cases[] = {
        {0, 1, {Row(23, 0, 1, k, g), Row(23, 1, 79, g, k)}},
        {79, 1, {Row(23, 0, 79, g, k), Row(23, 79, 1, k, g)}},
        {40, 1, {Row(23, 0, 40, g, k), Row(23, 40, 1, k, g), Row(23, 41, 39, g, k)}},
        {40, 0, {Row(23, 0, 80, g, k)}},
        {80, 1, {Row(23, 0, 80, g, k)}},
        {200, 1, {Row(23, 0, 80, g, k)}},
    };
    for (const Case& c : cases) {
        fake::App().editor.cursorCol = c.col;
        fake::App().cursorBlinkOn = c.blink;
        std::vector<std::string> draws = PaintOnce();
        std::vector<std::string> row23;
        for (const std::string& line : draws)
            if (TextY(line) == TOP + 23 * 16) row23.push_back(line);
        EXPECT_EQ(row23, c.row) << "column " << c.col << " blink " << c.blink;
    }
}

TEST_F(Paint, BlinkAlternatesAndDrawsOnlyTheCursorCell) {
    // This paint gives the blink its measures, its font and its back colour; without it the cell
    // would be drawn with the starting values.
    PaintOnce();
    fake::App().editor.cursorRow = 2;
    fake::App().editor.cursorCol = 10;
    fake::App().cursorBlinkOn = 0;
    fake::Rec().draws.clear();
    int repaints = fake::Rec().repaints;
    fake::App().OnTimer(fake::MainWindow(), TIMER_BLINK);
    EXPECT_EQ(fake::App().cursorBlinkOn, 1);
    // The blink takes a device of its own outside any paint, and puts the font back before
    // releasing it. The cell is at x = 5 + 10 * 8 = 85, y = 8 + 2 * 16 = 40, and row 2 holds "c".
    std::vector<std::string> on = {"GetDevice", "SelectFont dc 1", "DrawCells dc 85 40 7f7f7f 00ff00 [c]",
                                   "SelectFont dc 0", "ReleaseDevice"};
    EXPECT_EQ(fake::Rec().draws, on);

    fake::Rec().draws.clear();
    fake::App().OnTimer(fake::MainWindow(), TIMER_BLINK);
    EXPECT_EQ(fake::App().cursorBlinkOn, 0);
    EXPECT_EQ(fake::Rec().draws[2], "DrawCells dc 85 40 00ff00 7f7f7f [c]");
    // The count is unchanged after both steps: a blink must not ask for the whole window to be
    // painted again.
    EXPECT_EQ(fake::Rec().repaints, repaints);
}

TEST_F(Paint, BlinkUsesBackColourOfLastPaint) {
    fake::App().connection.connected = 1;
    PaintOnce();
    fake::App().editor.cursorCol = 0;
    fake::Rec().draws.clear();
    fake::App().BlinkStep(fake::MainWindow());
    // The cursor is still in row 23 from the setup, so y = 8 + 23 * 16 = 376 and the letter is
    // "x". The black is what the connected paint left in backColor.
    EXPECT_EQ(fake::Rec().draws[2], "DrawCells dc 5 376 000000 00ff00 [x]");
}

TEST_F(Paint, BlinkBeforeFirstPaintUsesStartMeasures) {
    fake::App().editor.cursorRow = 1;
    fake::App().editor.cursorCol = 3;
    fake::App().BlinkStep(fake::MainWindow());
    // Row 1, column 3 still lands at 5, 5, because the cell width and line height are zero until a
    // paint measures them. The font is 0 for the same reason.
    std::vector<std::string> expected = {"GetDevice", "SelectFont dc 0", "DrawCells dc 5 5 000000 00ff00 [b]",
                                         "SelectFont dc 0", "ReleaseDevice"};
    EXPECT_EQ(fake::Rec().draws, expected);
}

TEST_F(Paint, BlinkAtColumn80FlipsPhaseAndDrawsNothing) {
    PaintOnce();
    fake::App().editor.cursorCol = 80;
    fake::Rec().draws.clear();
    // The phase goes on changing with no cell to draw, so the blink keeps its rhythm when the
    // cursor returns to a visible column.
    for (int phase : {1, 0, 1}) {
        fake::App().BlinkStep(fake::MainWindow());
        EXPECT_EQ(fake::App().cursorBlinkOn, phase);
    }
    // Not even a device is taken when the cursor is past the last column.
    EXPECT_TRUE(fake::Rec().draws.empty());
}

}  // namespace
