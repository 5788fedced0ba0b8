// Select, copy, paste and find in the Qt window: the mouse, the clipboard, the Edit menu's shortcuts and
// the find field, with a host on a socket that must receive nothing but pastes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <optional>
#include <string>

#include "qt/FindBar.h"
#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"
#include "tests/support/Loopback.h"
#include "tests/support/PairedHost.h"

namespace {

// Text reaches the screen straight through the editor, not the socket, so what arrives at the
// host's far end is what the window itself sent. The members are destroyed in reverse order: the
// host goes before the home that started the window.
class QtEdit : public ::testing::Test {
protected:
    void SetUp() override {
        window = &home.Start();
        view = window->View();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // A failed ASSERT in SetUp skips the test body, so no test runs without an active window
        // and a made host.
        host.emplace();
        ASSERT_TRUE(host->made);
        for (int i = 1; i <= 30; ++i)
            for (char c : "line " + std::to_string(i) + " alpha beta\r\n")
                pApp->editor.OnHostChar(static_cast<unsigned char>(c));
        // A std::string, because a loop over the bare literal would also feed its closing NUL to
        // the editor.
        for (char c : std::string("> ")) pApp->editor.OnHostChar(static_cast<unsigned char>(c));
        pApp->editor.RefreshScreen();
    }
    // The middle of a character cell in the view's pixels. The half cell added each way keeps the
    // point inside the cell whatever the font's size.
    QPoint Cell(int row, int col) const {
        return QPoint(pApp->geometry.leftMarginPx + col * pApp->geometry.charWidth + pApp->geometry.charWidth / 2,
                      pApp->geometry.topMargin + row * pApp->geometry.lineHeight + pApp->geometry.lineHeight / 2);
    }

    DesktopHome home;
    qtui::MainWindow* window = nullptr;
    QWidget* view = nullptr;
    std::optional<PairedHost> host;  // made once the window is up
};

TEST_F(QtEdit, ADragSelectsAndTheCopyKeysCopyIt) {
    EXPECT_FALSE(Offered(*window, CMD_COPY));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Cell(22, 8));
    QTest::mouseMove(view, Cell(22, 12));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Cell(22, 12));
    EXPECT_TRUE(Offered(*window, CMD_COPY));
    // Ctrl+Shift+C, then Ctrl+Insert. The clipboard is reset each time, so the second key cannot
    // pass on the first one's copy, and the selection has to outlive the first copy.
    for (Qt::KeyboardModifiers m : {Qt::ControlModifier | Qt::ShiftModifier, Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QGuiApplication::clipboard()->setText("before");
        QTest::keyClick(view, m.testFlag(Qt::ShiftModifier) ? Qt::Key_C : Qt::Key_Insert, m);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "alpha");
    }
    // Column 16 is inside beta, and the double click takes the whole word, replacing the dragged
    // selection.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, Cell(21, 16));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "beta");
    EXPECT_EQ(ReadBytes(host->far, 1, 300), "");
}

// A key of a command that is not offered does nothing, as in the Windows program: Ctrl+Shift+C without
// a selection neither copies nor reaches the host as Ctrl+C.
TEST_F(QtEdit, TheKeyOfAGreyedCommandDoesNothing) {
    QGuiApplication::clipboard()->setText("before");
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
    EXPECT_EQ(ReadBytes(host->far, 1, 300), "");
}

TEST_F(QtEdit, PasteKeysPasteTheClipboardAndCtrlCIsStillTheInterrupt) {
    pApp->settings.confirmPaste = false;  // the line end would ask first: the keys are the matter here
    QGuiApplication::clipboard()->setText(QString::fromUtf8("echo \xc4\x8d" "one\n"));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    // The clipboard's line feed goes out as a carriage return, the byte the Return key sends.
    EXPECT_EQ(ReadBytes(host->far, 10, 300), "echo one\r");
    QTest::keyClick(view, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(ReadBytes(host->far, 10, 300), "echo one\r");
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(host->far, 1, 300), "\x03");
}

TEST_F(QtEdit, TheFindFieldTakesTheKeysAndFindsTheLine) {
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    qtui::FindField* field = window->Find()->Field();
    // The keys typed next go to the field, so it must have the focus first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    EXPECT_TRUE(window->Find()->isVisible());
    EXPECT_GT(window->Find()->geometry().top(), view->geometry().bottom());
    QTest::keyClicks(field, "line 2");
    EXPECT_EQ(std::string(pApp->editor.editLine.text, 7), "line 29");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(std::string(pApp->editor.editLine.text, 7), "line 28");
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(std::string(pApp->editor.editLine.text, 7), "line 29");
    QTest::keyClick(field, Qt::Key_Home);  // the field's own key, not the line's
    QTest::keyClicks(field, "no such ");
    EXPECT_EQ(window->Find()->Status()->text().toStdString(), "Not found");
    EXPECT_EQ(std::string(pApp->editor.editLine.text, 7), "line 29");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(window->Find()->isVisible());
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(ReadBytes(host->far, 1, 300), "");
    // Escape closed the bar but kept the found line in the edit line, so Return in the view sends
    // it whole, as if typed.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(ReadBytes(host->far, 30, 300), "line 29 alpha beta\r");
}

}  // namespace
