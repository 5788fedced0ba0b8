// The painted window: colours of the margins, cells and text, the cursor cell and its blink, the
// status row, the frame, and fonts and window sizes that are out of the ordinary.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <cstring>

#include "qt/CellFont.h"
#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"

namespace {

// Written as At returns them, blue in the high byte and red in the low one; a shade whose red and
// blue differ has to be given in that order.
constexpr unsigned GREEN = 0x00FF00;
constexpr unsigned FRAME = 0x00A000;
constexpr unsigned GREY_CELL = 0x7F7F7F;
constexpr unsigned GREY_BRUSH = 0x808080;
constexpr unsigned BLACK = 0x000000;

// A pixel as a 0x00BBGGRR colour.
unsigned At(const QImage& image, int x, int y) {
    // QRgb holds red above blue, so the channels are taken out one by one and put back the other
    // way round; alpha is dropped.
    QRgb p = image.pixel(x, y);
    return static_cast<unsigned>(qRed(p)) | (static_cast<unsigned>(qGreen(p)) << 8) |
           (static_cast<unsigned>(qBlue(p)) << 16);
}

// The area is clipped to the image first, so a caller may pass a rectangle far wider than the
// view, as StatusRow does with 9999. One wholly outside the image counts 0.
int CountColour(const QImage& image, const QRect& area, unsigned colour) {
    int n = 0;
    QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) n += At(image, x, y) == colour;
    return n;
}

// Every character of the font as wide as every other.
bool FixedPitch(const QFont& font) {
    // A narrow and a wide letter stand for the rest: a proportional font gives i less room than W.
    QFontMetrics metrics(font);
    return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

class Screen : public ::testing::Test {
protected:
    // The text is written straight into the editor's screen, so a test sees it only after
    // Repainted. The cursor is blinked off, so that green pixels in its row come only from a test
    // that turns it on.
    void SetUp() override {
        home.Start();
        Shot();  // the first paint takes the font and the measures
        std::memset(pApp->editor.screen, ' ', sizeof pApp->editor.screen);
        std::memcpy(&pApp->editor.screen[2 * SCR_COLS], "HELLO, MORLANE", 14);
        pApp->editor.cursorRow = 5;
        pApp->editor.cursorCol = 10;
        pApp->cursorBlinkOn = 0;
    }

    // Draws the view without asking the program to paint anew; Repainted asks first. The blink
    // test depends on the difference.
    QImage Shot() { return home.window->View()->grab().toImage(); }
    QImage Repainted() {
        pApp->Repaint();
        return Shot();
    }

    // With a charWidth of 10 and a lineHeight of 20 the margins are 6 and 10, so Cell(5, 10)
    // starts at 6 + 100 = 106 across and 10 + 100 = 110 down. The geometry is read at each call,
    // so the result follows a change of size.
    QRect Cell(int row, int col, int n = 1) const {
        return QRect(pApp->geometry.leftMarginPx + col * pApp->geometry.charWidth,
                     pApp->geometry.topMargin + row * pApp->geometry.lineHeight, n * pApp->geometry.charWidth,
                     pApp->geometry.lineHeight);
    }
    // Starts one top margin and a pixel below FrameBottom. The width runs past the view on purpose
    // and relies on CountColour to clip it.
    QRect StatusRow() const {
        int statusY = pApp->geometry.screenRows * pApp->geometry.lineHeight + 3 * pApp->geometry.topMargin + 1;
        return QRect(0, statusY, 9999, pApp->geometry.lineHeight);
    }
    // The x of the frame's right line: a left margin on both sides of the text, so 6 + 800 + 6 =
    // 812 for a cell 10 wide.
    int FrameRight() const { return pApp->geometry.textWidthPx + 2 * pApp->geometry.leftMarginPx; }
    int FrameBottom() const {
        return pApp->geometry.screenRows * pApp->geometry.lineHeight + 2 * pApp->geometry.topMargin;
    }
    // Used on blank cells, where the centre pixel is pure background; in a cell with a letter it
    // could fall on a stroke.
    unsigned Middle(const QImage& image, const QRect& r) const { return At(image, r.center().x(), r.center().y()); }

    DesktopHome home;
};

TEST_F(Screen, MeasuresComeFromTheFont) {
    EXPECT_GT(pApp->geometry.charWidth, 4);
    EXPECT_GE(pApp->geometry.lineHeight, 16);  // 12 points at 96 dpi
    // Multiplied before it is divided: a cell 8 wide gives 16 / 3 = 5, where 2 * (8 / 3) would
    // give 4.
    EXPECT_EQ(pApp->geometry.leftMarginPx, 2 * pApp->geometry.charWidth / 3);
    EXPECT_EQ(pApp->geometry.topMargin, pApp->geometry.lineHeight / 2);
    EXPECT_EQ(pApp->geometry.textWidthPx, 80 * pApp->geometry.charWidth);
    EXPECT_TRUE(FixedPitch(qtui::FontOf(pApp->font).font));
    QSize view = home.window->View()->size();
    EXPECT_GT(view.width(), FrameRight());
    EXPECT_GE(view.height(), StatusRow().bottom());
}

TEST_F(Screen, UnconnectedIsGreyWithGreenTextInsideAGreenFrame) {
    QImage image = Repainted();
    EXPECT_EQ(At(image, 1, 20), GREY_BRUSH);                        // left margin
    EXPECT_EQ(At(image, 20, 1), GREY_BRUSH);                        // top margin
    EXPECT_EQ(At(image, FrameRight() + 2, 20), GREY_BRUSH);         // right of the frame
    EXPECT_EQ(At(image, 20, StatusRow().bottom() + 3), GREY_BRUSH); // below the status row
    // The cell's grey is one step darker in each channel than the brush around it, so the exact
    // comparison tells a painted cell from the margin's fill.
    EXPECT_EQ(Middle(image, Cell(10, 40)), GREY_CELL);
    EXPECT_EQ(At(image, FrameRight(), 20), FRAME);
    EXPECT_EQ(At(image, 20, FrameBottom()), FRAME);
    // The number of lit pixels depends on the font, so only a low bound is asked for; the row
    // below must stay clear of the text.
    EXPECT_GT(CountColour(image, Cell(2, 0, 14), GREEN), 20);
    EXPECT_EQ(CountColour(image, Cell(3, 0, 80), GREEN), 0);
}

TEST_F(Screen, ConnectedIsBlack) {
    // Setting the flag is enough for the paint to change; no socket is opened. Both greys turn
    // black, while the frame and text keep their colours.
    pApp->connection.connected = 1;
    QImage image = Repainted();
    EXPECT_EQ(At(image, 1, 20), BLACK);
    EXPECT_EQ(At(image, FrameRight() + 2, 20), BLACK);
    EXPECT_EQ(Middle(image, Cell(10, 40)), BLACK);
    EXPECT_EQ(At(image, FrameRight(), 20), FRAME);
    EXPECT_GT(CountColour(image, Cell(2, 0, 14), GREEN), 20);
}

TEST_F(Screen, CursorCellIsInvertedAndBlinksWithoutAFullPaint) {
    pApp->cursorBlinkOn = 1;
    QImage on = Repainted();
    EXPECT_EQ(Middle(on, Cell(5, 10)), GREEN);
    // The neighbours on both sides show that the inverted area is exactly one cell wide.
    EXPECT_EQ(Middle(on, Cell(5, 11)), GREY_CELL);
    EXPECT_EQ(Middle(on, Cell(5, 9)), GREY_CELL);

    // Changed without a repaint request: only a full paint would show it.
    std::memcpy(&pApp->editor.screen[7 * SCR_COLS], "WWWW", 4);
    pApp->OnTimer(home.window->Handle(), TIMER_BLINK);
    EXPECT_EQ(pApp->cursorBlinkOn, 0);
    QImage off = Shot();
    EXPECT_EQ(Middle(off, Cell(5, 10)), GREY_CELL);
    EXPECT_EQ(CountColour(off, Cell(7, 0, 4), GREEN), 0);

    // The second tick turns the cursor on again, so the timer must paint the cell in both
    // directions.
    pApp->OnTimer(home.window->Handle(), TIMER_BLINK);
    EXPECT_EQ(Middle(Shot(), Cell(5, 10)), GREEN);
}

TEST_F(Screen, CursorAtColumn0AndNoneAtColumn80) {
    pApp->cursorBlinkOn = 1;
    pApp->editor.cursorCol = 0;
    QImage first = Repainted();
    EXPECT_EQ(Middle(first, Cell(5, 0)), GREEN);
    EXPECT_EQ(Middle(first, Cell(5, 1)), GREY_CELL);

    // Columns run from 0 to 79, so 80 is just past the last cell and no cursor may be drawn,
    // neither by the full paint nor by the blink steps.
    pApp->editor.cursorCol = 80;
    QImage none = Repainted();
    EXPECT_EQ(CountColour(none, Cell(5, 0, 80), GREEN), 0);
    pApp->BlinkStep(home.window->Handle());
    pApp->BlinkStep(home.window->Handle());
    EXPECT_EQ(CountColour(Shot(), Cell(5, 0, 80), GREEN), 0);
}

TEST_F(Screen, InsertStandsInTheStatusRowAt67) {
    QRect status = StatusRow();
    int x60 = pApp->geometry.leftMarginPx + 60 * pApp->geometry.charWidth;
    int x67 = pApp->geometry.leftMarginPx + 67 * pApp->geometry.charWidth;
    int x73 = pApp->geometry.leftMarginPx + 73 * pApp->geometry.charWidth;
    // Insert has six letters, so it fills columns 67 to 72 and column 73 is the first one after
    // it.
    QRect insert(x67, status.top(), x73 - x67, status.height());
    EXPECT_EQ(CountColour(Repainted(), insert, GREEN), 0);
    pApp->editor.fg_insert = 1;
    QImage image = Repainted();
    EXPECT_GT(CountColour(image, insert, GREEN), 10);
    EXPECT_GT(CountColour(image, QRect(0, status.top(), x60, status.height()), GREEN), 10);  // the state
    // The strip is pulled in at both ends so that a letter's edge next to it does not count: with
    // x60 at 606 and x67 at 676 it covers 608 to 674.
    EXPECT_EQ(CountColour(image, QRect(x60 + 2, status.top(), x67 - x60 - 3, status.height()), GREEN), 0);
    EXPECT_EQ(CountColour(image, QRect(x73 + 2, status.top(), 9999, status.height()), GREEN), 0);
}

// A message longer than the row: while Insert is on it stops before column 60, so that the columns up
// to "Insert" stay clear; the status row's label reads it whole.
TEST_F(Screen, ALongMessageLeavesInsertClearAndIsReadWhole) {
    pApp->connection.hostName = "127.0.0.1";
    pApp->connection.hostPort = 32877;
    pApp->connection.secure = true;
    // The resulting message has 67 characters, seven more than fit before column 60, so the
    // painted row has to cut it while the label does not.
    pApp->connection.SetLink(LinkState::TlsFailed, 0, 0, "The host does not speak TLS");
    pApp->editor.fg_insert = 1;
    const QRect status = StatusRow();
    const int x60 = pApp->geometry.leftMarginPx + 60 * pApp->geometry.charWidth;
    const int x67 = pApp->geometry.leftMarginPx + 67 * pApp->geometry.charWidth;
    const QImage image = Repainted();
    EXPECT_GT(CountColour(image, QRect(0, status.top(), x60, status.height()), GREEN), 10);
    EXPECT_EQ(CountColour(image, QRect(x60 + 2, status.top(), x67 - x60 - 3, status.height()), GREEN), 0);
    const QList<QLabel*> labels = home.window->View()->findChildren<QLabel*>();
    // Stops the test here unless there is exactly one label, since labels[0] is read next.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text().toStdString(),
              "Cannot connect to 127.0.0.1 port 32877: The host does not speak TLS  Insert");
}

TEST_F(Screen, TinyAndHugeWindowsPaint) {
    home.window->resize(1, 1);
    EXPECT_FALSE(Shot().isNull());
    home.window->resize(6000, 5000);
    QImage huge = Repainted();
    ASSERT_GE(huge.width(), 5000);
    EXPECT_EQ(At(huge, 1, 20), GREY_BRUSH);
    EXPECT_EQ(At(huge, 5500, 4500), GREY_BRUSH);  // beyond the backing image
    EXPECT_EQ(Middle(huge, Cell(10, 40)), GREY_CELL);
}

// Not a Screen test, because each case must write its settings before the program starts; the
// fixture would already have started it.
TEST(ScreenFonts, MissingOrOddFontsStillGiveAFixedPitchScreen) {
    struct Case {
        const char* face;
        int size;
    };
    // A face that does not exist, an empty one, a proportional one, then a size of zero, a
    // negative one and a very large one.
    const Case cases[] = {{"No Such Face At All", 12}, {"", 12}, {"DejaVu Sans", 12},
                          {"Lucida Console", 0},      {"Lucida Console", -9}, {"Monospace", 200}};
    for (const Case& c : cases) {
        DesktopHome home;
        home.WriteSettings(std::string("[Options]\nFontFace=") + c.face + "\nFontSize=" + std::to_string(c.size) +
                           "\n");
        qtui::MainWindow& window = home.Start();
        // The odd size stays in the settings as written, so it is the choice of font that has to
        // cope with 0 and -9.
        ASSERT_EQ(pApp->settings.fontSize, c.size);
        QImage image = window.View()->grab().toImage();
        EXPECT_FALSE(image.isNull()) << c.face << " " << c.size;
        EXPECT_GT(pApp->geometry.charWidth, 0) << c.face << " " << c.size;
        EXPECT_GT(pApp->geometry.lineHeight, 0) << c.face << " " << c.size;
        EXPECT_TRUE(FixedPitch(qtui::FontOf(pApp->font).font)) << c.face << " " << c.size;
    }
}

}  // namespace
