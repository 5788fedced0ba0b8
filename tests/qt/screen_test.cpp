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

constexpr unsigned GREEN = 0x00FF00;
constexpr unsigned FRAME = 0x00A000;
constexpr unsigned GREY_CELL = 0x7F7F7F;
constexpr unsigned GREY_BRUSH = 0x808080;
constexpr unsigned BLACK = 0x000000;

// A pixel as a 0x00BBGGRR colour.
unsigned At(const QImage& image, int x, int y) {
    QRgb p = image.pixel(x, y);
    return static_cast<unsigned>(qRed(p)) | (static_cast<unsigned>(qGreen(p)) << 8) |
           (static_cast<unsigned>(qBlue(p)) << 16);
}

int CountColour(const QImage& image, const QRect& area, unsigned colour) {
    int n = 0;
    QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) n += At(image, x, y) == colour;
    return n;
}

// Every character of the font as wide as every other.
bool FixedPitch(const QFont& font) {
    QFontMetrics metrics(font);
    return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        home.Start();
        Shot();  // the first paint takes the font and the measures
        std::memset(theApp.editor.screen, ' ', sizeof theApp.editor.screen);
        std::memcpy(&theApp.editor.screen[2 * SCR_COLS], "HELLO, MORLANE", 14);
        theApp.editor.cursorRow = 5;
        theApp.editor.cursorCol = 10;
        theApp.cursorBlinkOn = 0;
    }

    QImage Shot() { return home.window->View()->grab().toImage(); }
    QImage Repainted() {
        theApp.Repaint();
        return Shot();
    }

    QRect Cell(int row, int col, int n = 1) const {
        return QRect(theApp.geometry.leftMarginPx + col * theApp.geometry.charWidth, theApp.geometry.topMargin + row * theApp.geometry.lineHeight,
                     n * theApp.geometry.charWidth, theApp.geometry.lineHeight);
    }
    QRect StatusRow() const {
        int statusY = theApp.geometry.screenRows * theApp.geometry.lineHeight + 3 * theApp.geometry.topMargin + 1;
        return QRect(0, statusY, 9999, theApp.geometry.lineHeight);
    }
    int FrameRight() const { return theApp.geometry.textWidthPx + 2 * theApp.geometry.leftMarginPx; }
    int FrameBottom() const { return theApp.geometry.screenRows * theApp.geometry.lineHeight + 2 * theApp.geometry.topMargin; }
    unsigned Middle(const QImage& image, const QRect& r) const { return At(image, r.center().x(), r.center().y()); }

    DesktopHome home;
};

TEST_F(Screen, MeasuresComeFromTheFont) {
    EXPECT_GT(theApp.geometry.charWidth, 4);
    EXPECT_GE(theApp.geometry.lineHeight, 16);  // 12 points at 96 dpi
    EXPECT_EQ(theApp.geometry.leftMarginPx, 2 * theApp.geometry.charWidth / 3);
    EXPECT_EQ(theApp.geometry.topMargin, theApp.geometry.lineHeight / 2);
    EXPECT_EQ(theApp.geometry.textWidthPx, 80 * theApp.geometry.charWidth);
    EXPECT_TRUE(FixedPitch(qtui::FontOf(theApp.font).font));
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
    EXPECT_EQ(Middle(image, Cell(10, 40)), GREY_CELL);
    EXPECT_EQ(At(image, FrameRight(), 20), FRAME);
    EXPECT_EQ(At(image, 20, FrameBottom()), FRAME);
    EXPECT_GT(CountColour(image, Cell(2, 0, 14), GREEN), 20);
    EXPECT_EQ(CountColour(image, Cell(3, 0, 80), GREEN), 0);
}

TEST_F(Screen, ConnectedIsBlack) {
    theApp.connected = 1;
    QImage image = Repainted();
    EXPECT_EQ(At(image, 1, 20), BLACK);
    EXPECT_EQ(At(image, FrameRight() + 2, 20), BLACK);
    EXPECT_EQ(Middle(image, Cell(10, 40)), BLACK);
    EXPECT_EQ(At(image, FrameRight(), 20), FRAME);
    EXPECT_GT(CountColour(image, Cell(2, 0, 14), GREEN), 20);
}

TEST_F(Screen, CursorCellIsInvertedAndBlinksWithoutAFullPaint) {
    theApp.cursorBlinkOn = 1;
    QImage on = Repainted();
    EXPECT_EQ(Middle(on, Cell(5, 10)), GREEN);
    EXPECT_EQ(Middle(on, Cell(5, 11)), GREY_CELL);
    EXPECT_EQ(Middle(on, Cell(5, 9)), GREY_CELL);

    // Changed without a repaint request: only a full paint would show it.
    std::memcpy(&theApp.editor.screen[7 * SCR_COLS], "WWWW", 4);
    theApp.OnTimer(home.window->Handle(), TIMER_BLINK);
    EXPECT_EQ(theApp.cursorBlinkOn, 0);
    QImage off = Shot();
    EXPECT_EQ(Middle(off, Cell(5, 10)), GREY_CELL);
    EXPECT_EQ(CountColour(off, Cell(7, 0, 4), GREEN), 0);

    theApp.OnTimer(home.window->Handle(), TIMER_BLINK);
    EXPECT_EQ(Middle(Shot(), Cell(5, 10)), GREEN);
}

TEST_F(Screen, CursorAtColumn0AndNoneAtColumn80) {
    theApp.cursorBlinkOn = 1;
    theApp.editor.cursorCol = 0;
    QImage first = Repainted();
    EXPECT_EQ(Middle(first, Cell(5, 0)), GREEN);
    EXPECT_EQ(Middle(first, Cell(5, 1)), GREY_CELL);

    theApp.editor.cursorCol = 80;
    QImage none = Repainted();
    EXPECT_EQ(CountColour(none, Cell(5, 0, 80), GREEN), 0);
    theApp.BlinkStep(home.window->Handle());
    theApp.BlinkStep(home.window->Handle());
    EXPECT_EQ(CountColour(Shot(), Cell(5, 0, 80), GREEN), 0);
}

TEST_F(Screen, InsertStandsInTheStatusRowAt67) {
    QRect status = StatusRow();
    int x60 = theApp.geometry.leftMarginPx + 60 * theApp.geometry.charWidth;
    int x67 = theApp.geometry.leftMarginPx + 67 * theApp.geometry.charWidth;
    int x73 = theApp.geometry.leftMarginPx + 73 * theApp.geometry.charWidth;
    QRect insert(x67, status.top(), x73 - x67, status.height());
    EXPECT_EQ(CountColour(Repainted(), insert, GREEN), 0);
    theApp.editor.fg_insert = 1;
    QImage image = Repainted();
    EXPECT_GT(CountColour(image, insert, GREEN), 10);
    EXPECT_GT(CountColour(image, QRect(0, status.top(), x60, status.height()), GREEN), 10);  // the state
    EXPECT_EQ(CountColour(image, QRect(x60 + 2, status.top(), x67 - x60 - 3, status.height()), GREEN), 0);
    EXPECT_EQ(CountColour(image, QRect(x73 + 2, status.top(), 9999, status.height()), GREEN), 0);
}

// A message longer than the row: while Insert is on it stops before column 60, so that the columns up
// to "Insert" stay clear; the status row's label reads it whole.
TEST_F(Screen, ALongMessageLeavesInsertClearAndIsReadWhole) {
    theApp.hostName = "127.0.0.1";
    theApp.hostPort = 32877;
    theApp.secure = true;
    theApp.SetLink(LinkState::TlsFailed, 0, 0, "The host does not speak TLS");
    theApp.editor.fg_insert = 1;
    const QRect status = StatusRow();
    const int x60 = theApp.geometry.leftMarginPx + 60 * theApp.geometry.charWidth;
    const int x67 = theApp.geometry.leftMarginPx + 67 * theApp.geometry.charWidth;
    const QImage image = Repainted();
    EXPECT_GT(CountColour(image, QRect(0, status.top(), x60, status.height()), GREEN), 10);
    EXPECT_EQ(CountColour(image, QRect(x60 + 2, status.top(), x67 - x60 - 3, status.height()), GREEN), 0);
    const QList<QLabel*> labels = home.window->View()->findChildren<QLabel*>();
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

TEST(ScreenFonts, MissingOrOddFontsStillGiveAFixedPitchScreen) {
    struct Case {
        const char* face;
        int size;
    };
    const Case cases[] = {{"No Such Face At All", 12}, {"", 12}, {"DejaVu Sans", 12},
                          {"Lucida Console", 0},      {"Lucida Console", -9}, {"Monospace", 200}};
    for (const Case& c : cases) {
        DesktopHome home;
        home.WriteSettings(std::string("[Options]\nFontFace=") + c.face + "\nFontSize=" + std::to_string(c.size) +
                           "\n");
        qtui::MainWindow& window = home.Start();
        ASSERT_EQ(theApp.settings.fontSize, c.size);
        QImage image = window.View()->grab().toImage();
        EXPECT_FALSE(image.isNull()) << c.face << " " << c.size;
        EXPECT_GT(theApp.geometry.charWidth, 0) << c.face << " " << c.size;
        EXPECT_GT(theApp.geometry.lineHeight, 0) << c.face << " " << c.size;
        EXPECT_TRUE(FixedPitch(qtui::FontOf(theApp.font).font)) << c.face << " " << c.size;
    }
}

}  // namespace
