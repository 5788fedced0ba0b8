// The Qt window's scroll bar: a QScrollBar at the screen's right that a screen reader sees as a scroll
// bar, following the view; its thumb dragged and its track clicked move the view; hidden by the setting
// or at once, and the window's size with and without it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"

namespace {

void Lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
    text += "> ";
    pApp->editor.OnHostData(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
}

// Where the thumb is drawn now, in the bar's pixels.
QRect Thumb(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

// The bar once a paint has told it where the view stands.
bool Shows(QScrollBar* bar, int lines, int top) {
    return WaitFor([&] {
        return bar->isVisible() && bar->maximum() == lines - SCR_ROWS && bar->pageStep() == SCR_ROWS &&
               bar->value() == top;
    });
}

TEST(QtScrollBar, AScrollBarBesideTheScreenFollowsTheView) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    QScrollBar* bar = window.ScrollBarWidget();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::ScrollBar);
    Lines(200);
    const int lines = pApp->store.termLineCount;
    ASSERT_TRUE(Shows(bar, lines, lines - SCR_ROWS)) << bar->maximum() << " " << bar->value();
    // Right of the screen, as high as it.
    QWidget* view = window.View();
    EXPECT_EQ(bar->geometry().left(), view->geometry().right() + 1);
    EXPECT_EQ(bar->geometry().top(), view->geometry().top());
    pApp->OnCommand(CMD_OLDEST_LINE);
    EXPECT_TRUE(Shows(bar, lines, 0));
    pApp->OnCommand(CMD_BOTTOM_LINE);
    EXPECT_TRUE(Shows(bar, lines, lines - SCR_ROWS));
}

TEST(QtScrollBar, TheThumbDraggedAndTheTrackClickedMoveTheView) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    QScrollBar* bar = window.ScrollBarWidget();
    Lines(400);
    const int lines = pApp->store.termLineCount;
    ASSERT_TRUE(Shows(bar, lines, lines - SCR_ROWS));

    // The thumb dragged up to the middle of its way: the view's top is the thumb's, the cursor on row 23.
    const QRect thumb = Thumb(bar);
    const QPoint from = thumb.center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
    for (int y = from.y(); y > bar->height() / 2; y -= 10) QTest::mouseMove(bar, QPoint(from.x(), y));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(from.x(), bar->height() / 2));
    const int top = pApp->editor.topplace();
    EXPECT_GT(top, lines / 4);
    EXPECT_LT(top, lines * 3 / 4);
    EXPECT_TRUE(Shows(bar, lines, top));
    EXPECT_EQ(pApp->editor.fg_cobl, 0);
    EXPECT_EQ(pApp->editor.cursorRow, SCR_ROWS - 1);
    EXPECT_EQ(pApp->store.lineplace(pApp->editor.editLine.number, MODE_TERM), top + SCR_ROWS - 1);

    // The track above the thumb: a page up, as Page Up.
    const QRect moved = Thumb(bar);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(moved.center().x(), moved.top() - 5));
    EXPECT_EQ(pApp->editor.topplace(), top - 23);
    EXPECT_TRUE(Shows(bar, lines, top - 23));
}

TEST(QtScrollBar, HiddenByTheSettingShownAtOnceAndTheWindowSizedWithIt) {
    DesktopHome home;
    home.WriteSettings("[Options]\nScrollBar=0\n");
    qtui::MainWindow& window = home.Start();
    QScrollBar* bar = window.ScrollBarWidget();
    QWidget* view = window.View();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(WaitFor([&] { return view->width() == window.centralWidget()->width(); }));
    pApp->ShowScrollBar(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(WaitFor([&] { return view->width() + bar->width() == window.centralWidget()->width(); }));
    // The window sized for a view: the bar beside it.
    window.SizeView(700, 500);
    EXPECT_TRUE(WaitFor([&] { return view->width() == 700; })) << view->width();
    pApp->ShowScrollBar(false);
    EXPECT_FALSE(bar->isVisible());
    window.SizeView(700, 500);
    EXPECT_TRUE(WaitFor([&] { return view->width() == 700 && !bar->isVisible(); })) << view->width();
}

}  // namespace
