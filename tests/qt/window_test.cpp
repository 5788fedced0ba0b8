// The main window: start-up, menus and their commands, the usage box, the ways out and key delivery.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "net/Address.h"
#include "qt/Desktop.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"
#include "tests/support/Loopback.h"
#include "tests/support/PairedHost.h"

namespace {

using Items = std::vector<std::pair<QString, int>>;

// Pairs each caption with the command number kept in the action's data, in menu order. An action
// without data gives 0, so a separator would appear as an empty caption with 0 and break the
// comparison.
Items MenuItems(QMenu* menu) {
    Items items;
    for (QAction* action : menu->actions()) items.emplace_back(action->text(), action->data().toInt());
    return items;
}

// The text of the message box that open() brings up; the box is closed with OK.
QString BoxShownBy(const std::function<void()>& open, QString* caption = nullptr,
                   QMessageBox::Icon* icon = nullptr) {
    // Everything wanted is copied out before OK is clicked, because the box need not outlive the
    // click. A failed ASSERT leaves only the lambda; the function itself goes on and returns an
    // empty text.
    QString text;
    bool shown = WithModal(open, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        if (caption) *caption = box->windowTitle();
        if (icon) *icon = box->icon();
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(shown);
    return text;
}

TEST(MainWindow, StartsTitledWithMenusAndTheBlinkTimer) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    EXPECT_EQ(window.windowTitle(), "pelorin");
    // The global handle, the program's own and the window's must agree, since code may reach the
    // window through each of them.
    EXPECT_EQ(hMainWnd, window.Handle());
    EXPECT_EQ(pApp->hwnd, window.Handle());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.TimerRunning(TIMER_BLINK));
    EXPECT_FALSE(window.TimerRunning(TIMER_MACRO));
    // PostedQuit is an optional: empty means that nobody has asked to quit, which is not the same
    // as a quit with code 0.
    EXPECT_FALSE(qtui::PostedQuit().has_value());

    QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "&Edit");
    EXPECT_EQ(menus[2]->text(), "&Help");
    EXPECT_EQ(MenuItems(menus[0]->menu()),
              (Items{{"&Connect...", CMD_CONNECT}, {"&Disconnect", CMD_DISCONNECT}, {"&Reconnect", CMD_RECONNECT},
                     {"&Log to file...", CMD_LOG_FILE}, {"S&top logging", CMD_STOP_LOG},
                     {"Save &history...", CMD_SAVE_HISTORY}, {"Send &file...", CMD_SEND_FILE}, {"E&xit", CMD_EXIT}}));
    // Logging can start at any time, but the commands that need a log, a connection or a selection
    // are greyed in a fresh window.
    EXPECT_TRUE(Offered(window, CMD_LOG_FILE));
    EXPECT_FALSE(Offered(window, CMD_STOP_LOG)) << "no log yet";
    EXPECT_FALSE(Offered(window, CMD_SEND_FILE)) << "no connection yet";
    // The keys are the actions' shortcuts, which the menu shows beside the caption.
    EXPECT_EQ(MenuItems(menus[1]->menu()), (Items{{"&Copy", CMD_COPY}, {"&Paste", CMD_PASTE}, {"&Find...", CMD_FIND},
                                              {"Send selected &lines", CMD_SEND_LINES},
                                              {"Stop &sending", CMD_STOP_SENDING},
                                              {"&Options...", CMD_OPTIONS}}));
    using Keys = QList<QKeySequence>;
    EXPECT_EQ(window.ActionFor(CMD_COPY)->shortcuts(), Keys({QKeySequence("Ctrl+Shift+C"), QKeySequence("Ctrl+Ins")}));
    EXPECT_EQ(window.ActionFor(CMD_PASTE)->shortcuts(),
              Keys({QKeySequence("Ctrl+Shift+V"), QKeySequence("Shift+Ins")}));
    EXPECT_EQ(window.ActionFor(CMD_FIND)->shortcuts(), Keys({QKeySequence("Ctrl+Shift+F")}));
    EXPECT_FALSE(Offered(window, CMD_COPY));  // nothing is selected yet
    EXPECT_EQ(MenuItems(menus[2]->menu()), (Items{{"&About ...", CMD_ABOUT}}));
    // The menu comparisons above use the same constants as the program and would not notice a
    // changed number, so the values themselves are pinned here.
    EXPECT_EQ(CMD_CONNECT, 32772);
    EXPECT_EQ(CMD_DISCONNECT, 32771);
    EXPECT_EQ(CMD_EXIT, 105);
    EXPECT_EQ(CMD_ABOUT, 104);
    EXPECT_EQ(CMD_LOG_FILE, 32793);
    EXPECT_EQ(CMD_STOP_LOG, 32794);
    EXPECT_EQ(CMD_SEND_FILE, 32802);
}

TEST(MainWindow, MacroNamedOnTheCommandLineStartsTheMacroTimer) {
    DesktopHome home;
    // The macro has to be in the settings before Start, as the command line gives only its name.
    // Without -m the macro timer stays off, as the start-up test checks.
    home.WriteSettings("[Macros]\nlogin=user\n");
    qtui::MainWindow& window = home.Start("-m:login");
    EXPECT_TRUE(window.TimerRunning(TIMER_MACRO));
    EXPECT_TRUE(window.TimerRunning(TIMER_BLINK));
}

// What the usage box that open() brings up shows, read before it is closed with OK.
struct UsageShown {
    // The flags start as false, so a box whose labels are not found fails the checks that expect
    // them true.
    QString caption, text;
    QImage icon;
    bool fixed = false;      // the text's font has one width for every character
    bool whole = false;      // every line stands on one line, all of it inside the box
};

// The usage comes up in a QDialog with named labels, not necessarily a QMessageBox, so BoxShownBy
// would not do. As there, all is read before the click.
UsageShown UsageShownBy(const std::function<void()>& open) {
    UsageShown shown;
    EXPECT_TRUE(WithModal(open, [&](QWidget* modal) {
        auto* box = qobject_cast<QDialog*>(modal);
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>("usage_text");
        auto* icon = box->findChild<QLabel*>("usage_icon");
        auto* buttons = box->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(label && icon && buttons);
        shown.caption = box->windowTitle();
        shown.text = label->text();
        shown.icon = icon->pixmap().toImage();
        shown.fixed = QFontInfo(label->font()).fixedPitch();
        // With no flags the measure honours line breaks: it is as wide as the longest line and as
        // high as all lines together. A label at least that large, with word wrap off, neither
        // breaks nor cuts a line.
        const QSize text = QFontMetrics(label->font()).size(0, label->text());
        shown.whole = !label->wordWrap() && label->contentsRect().width() >= text.width() &&
                      label->contentsRect().height() >= text.height() && box->rect().contains(label->geometry());
        EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok);
        buttons->button(QDialogButtonBox::Ok)->click();
    }));
    return shown;
}

// Drawn at the side length the style uses for message boxes, so that the image can be compared
// with the box's icon pixel by pixel.
QImage StandardIcon(QStyle::StandardPixmap which) {
    const int side = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    return QApplication::style()->standardIcon(which).pixmap(side, side).toImage();
}

TEST(MainWindow, RejectedCommandLineShowsUsageThenQuitsWithOne) {
    DesktopHome home;
    // The option -x is not among those in the usage line, so the whole command line is rejected
    // although the host name is fine.
    const UsageShown shown = UsageShownBy([&] { home.Start("myhost -x"); });
    EXPECT_EQ(shown.caption, "pelorin command line error");
    EXPECT_EQ(shown.icon, StandardIcon(QStyle::SP_MessageBoxCritical));
    EXPECT_TRUE(shown.text.contains("Usage: pelorin [-s] [host [port]] [-d:dbglevel] [-m:macname] [-l:logfile]\n"))
        << shown.text.toStdString();
    // The usage text is built with \r\n line ends, and the box must show plain \n; a carriage
    // return left over would be part of the label's text.
    EXPECT_FALSE(shown.text.contains('\r'));
    EXPECT_EQ(qtui::PostedQuit(), 1);
    EXPECT_FALSE(home.window->TimerRunning(TIMER_BLINK));
    // The quit was posted before any event loop ran. The loop must still return at once with that
    // code instead of waiting for events.
    EXPECT_EQ(qtui::RunEventLoop(), 1);
}

// The usage, rejected or asked for where there is no terminal, in the fixed font and whole: no line
// broken, none cut off.
TEST(MainWindow, TheUsageBoxShowsItsColumnsInTheFixedFont) {
    DesktopHome home;
    home.Start();
    // The text is put together as for a bad port: the reason, a blank line, then the usage. The
    // usage has the widest lines, so it decides how large the box must be.
    const std::string usage = std::string(PORT_RANGE_TEXT) + "\r\n\r\n" + UsageText(pApp->settings);
    for (plat::BoxStyle style : {plat::BOX_USAGE, plat::BOX_INFORMATION}) {
        // Names the style in a failure message, since both passes run the same checks.
        SCOPED_TRACE(style);
        const UsageShown shown = UsageShownBy(
            [&] { plat::ShowMessageBox(pApp->hwnd, usage, "pelorin", style); });
        EXPECT_EQ(shown.text, QString::fromStdString(usage).replace("\r\n", "\n"));
        EXPECT_TRUE(shown.fixed);
        EXPECT_TRUE(shown.whole);
        // The style changes nothing but the icon; text, font and size are held to the same checks
        // for both.
        EXPECT_EQ(shown.icon, StandardIcon(style == plat::BOX_USAGE ? QStyle::SP_MessageBoxCritical
                                                                     : QStyle::SP_MessageBoxInformation));
    }
}

TEST(MainWindow, ExitCloseBoxAndAltF4EndWithZero) {
    const std::vector<std::pair<const char*, std::function<void(qtui::MainWindow&)>>> ways = {
        {"Exit", [](qtui::MainWindow& w) { w.ActionFor(CMD_EXIT)->trigger(); }},
        {"close box", [](qtui::MainWindow& w) { w.close(); }},
        {"Alt+F4", [](qtui::MainWindow& w) { QTest::keyClick(w.View(), Qt::Key_F4, Qt::AltModifier); }},
    };
    // Each way ends the program, so each gets a home and a window of its own.
    for (const auto& [name, close] : ways) {
        DesktopHome home;
        qtui::MainWindow& window = home.Start();
        close(window);
        // An empty optional does not equal 0, so this also fails when no quit was posted at all.
        EXPECT_EQ(qtui::PostedQuit(), 0) << name;
        EXPECT_FALSE(window.isVisible()) << name;
        EXPECT_FALSE(window.TimerRunning(TIMER_BLINK)) << name;
    }
}

TEST(MainWindow, AboutBoxFromTheMenuAndAltKeys) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    // The menu, Alt+/ and Alt+? must all open the same box. Question comes with Shift as well, as
    // on keyboards where it shares a key with the slash.
    const std::vector<std::function<void()>> ways = {
        [&] { window.ActionFor(CMD_ABOUT)->trigger(); },
        [&] { QTest::keyClick(window.View(), Qt::Key_Slash, Qt::AltModifier); },
        [&] { QTest::keyClick(window.View(), Qt::Key_Question, Qt::AltModifier | Qt::ShiftModifier); },
    };
    for (const auto& open : ways) {
        QString caption;
        // Starts with an icon the box must not have, so that NoIcon below can only have been read
        // from the box.
        QMessageBox::Icon icon = QMessageBox::Warning;
        QString text = BoxShownBy(open, &caption, &icon);
        EXPECT_EQ(caption, "About pelorin");
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        EXPECT_TRUE(text.startsWith("pelorin -- Screen-scraping text editor and terminal emulator for Morlane.\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString("Version %1, compiled ").arg(versionString))) << text.toStdString();
    }
    // Closing the box three times must not end the program.
    EXPECT_FALSE(qtui::PostedQuit().has_value());
}

TEST(MainWindow, KeysReachTheLogicAsKeyDownThenCharacter) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    QWidget* view = window.View();
    ASSERT_EQ(pApp->editor.fg_insert, 0);
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(pApp->editor.fg_insert, 1);
    EXPECT_EQ(pApp->keyDownHandled, 1);

    // Held down: one key-down for each repeat.
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The last argument marks the event as an auto-repeat, which keyClick does not send. Each
        // repeat flips insert once more: from 1 to 0, to 1 and to 0 again, so a skipped repeat
        // would show.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(view, &press);
    }
    EXPECT_EQ(pApp->editor.fg_insert, 0);

    QTest::keyClick(view, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(pApp->keyDownHandled, 0);  // a key-down with Alt has no action and no character follows
    // Qt by itself uses Tab to move the focus to another widget. The view has to take the key as
    // typed text, so the focus is checked to have stayed on it.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(pApp->keyDownHandled, 1);  // typed 9
    EXPECT_EQ(window.focusWidget(), view);
}

// The keys that are commands of their own act on the history and send the host nothing; the wheel goes
// three lines a notch.
TEST(MainWindow, CommandKeysAndTheWheelMoveThroughTheHistoryAndTypeNothing) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    QWidget* view = window.View();
    // Qt matches a window's shortcuts only while the window is active, so the test waits for that
    // before it sends keys.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    PairedHost host;
    ASSERT_TRUE(host.made);
    // The lines come in as host output, with spaces before and after the words to give Home and
    // End something to tell apart. After the last line end the cursor stands on an empty bottom
    // line.
    for (int i = 0; i < 40; ++i)
        for (char c : "  line " + std::to_string(i) + "  \r\n") pApp->editor.OnHostChar(static_cast<unsigned char>(c));
    pApp->editor.RefreshScreen();

    // A delta of 120 is one notch, and a positive one turns the wheel away from the user, which
    // moves up into the history.
    QWheelEvent notch(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &notch);
    EXPECT_EQ(pApp->editor.fg_cobl, 0);
    EXPECT_EQ(pApp->editor.editRow, SCR_ROWS - 1 - 3);
    QTest::keyClick(view, Qt::Key_End);
    // Two spaces, "line", a space and "37" make nine characters; the trailing spaces are not
    // counted, or End would stop at 11.
    EXPECT_EQ(pApp->editor.editCol, 9);  // just after "  line 37"
    QTest::keyClick(view, Qt::Key_Home);
    // Home goes to column 0 and not to the first letter, which stands at column 2.
    EXPECT_EQ(pApp->editor.editCol, 0);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    // The length is given, so the comparison takes the first nine characters and does not depend
    // on a terminator.
    EXPECT_EQ(std::string(pApp->editor.editLine.text, 9), "pelorin 0");  // the banner, the oldest line
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pApp->editor.fg_cobl, 1);
    // The connection is open the whole time, so any byte a key had sent would arrive here.
    EXPECT_EQ(ReadBytes(host.far, 1, 300), "");
}

// The window starts at the terminal's size in the font size; resized, its cell follows; it cannot be
// made smaller than the terminal in the smallest cell.
TEST(MainWindow, TheCellFollowsTheWindowsSize) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    QWidget* view = window.View();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int startWidth = pApp->geometry.charWidth;
    const int startHeight = pApp->geometry.lineHeight;
    EXPECT_GE(view->width(), pApp->geometry.textWidthPx + 3 * pApp->geometry.leftMarginPx);
    // The floor is 80 columns of 6 pixels and 25 rows of 12, so 480 by 300, and the margins come
    // on top; hence greater than, not equal.
    EXPECT_GT(view->minimumWidth(), 80 * 6);
    EXPECT_GT(view->minimumHeight(), 25 * 12);
    window.resize(window.width() * 2, window.height() * 2);
    // The new cell size may come only once the resize events have run, so it is waited for. The
    // height is then read without a wait, as it belongs to the same change.
    EXPECT_TRUE(WaitFor([&] { return pApp->geometry.charWidth > startWidth; }));
    EXPECT_GT(pApp->geometry.lineHeight, startHeight);
    // The view's minimum is asked of the whole window, menu bar included, to push it to its
    // smallest. The cell must shrink below its first size but not under 6 by 12.
    window.resize(view->minimumWidth(), view->minimumHeight());
    EXPECT_TRUE(WaitFor([&] { return pApp->geometry.charWidth < startWidth; }));
    EXPECT_GE(pApp->geometry.charWidth, 6);
    EXPECT_GE(pApp->geometry.lineHeight, 12);
}

// The zoom keys step the font size, save it and size the window; F11 is full screen; none of them
// sends the host anything.
TEST(MainWindow, ZoomKeysAndFullScreenTypeNothing) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    QWidget* view = window.View();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    PairedHost host;
    ASSERT_TRUE(host.made);
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int fontSize;
    };
    // The sizes build on one another, so the order of the rows matters: from 12 up three steps to
    // 15, down two to 13, then Ctrl+0 back to 12.
    const Key keys[] = {
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, 13},
        {"Ctrl+Shift+=", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 14},
        {"Ctrl+numpad +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 15},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, 14},
        {"Ctrl+numpad -", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 13},
        {"Ctrl+0", Qt::Key_0, Qt::ControlModifier, 12},
    };
    for (const Key& k : keys) {
        // Taken before the key is sent; the size setting must change at once, while the window may
        // follow later and is waited for.
        const QSize viewSize = view->size();
        QTest::keyClick(view, k.key, k.modifiers);
        EXPECT_EQ(pApp->settings.fontSize, k.fontSize) << k.name;
        EXPECT_TRUE(WaitFor([&] { return view->size() != viewSize; })) << k.name;
    }
    // The size before the last key was 13, so 12 in the file shows that Ctrl+0 was saved as well.
    EXPECT_NE(home.ReadFile(home.config + "/pelorin.ini").find("FontSize=12"), std::string::npos);
    QTest::keyClick(view, Qt::Key_F11);
    EXPECT_TRUE(WaitFor([&] { return window.isFullScreen(); }));
    QTest::keyClick(view, Qt::Key_F11);
    EXPECT_TRUE(WaitFor([&] { return !window.isFullScreen(); }));
    EXPECT_EQ(ReadBytes(host.far, 1, 300), "");
}

// A host that stops reading: what the socket does not take waits, and the socket notifiers send it on,
// in order, once the host reads again.
TEST(MainWindow, WhatWaitsForASlowHostGoesOutWhenTheSocketIsWritable) {
    // Filled in by ListenLoopback, so it has to run before the command line is put together. A
    // real connection is made here instead of a PairedHost, to go through the program's own
    // connecting.
    int port;
    const int listener = ListenLoopback(port);
    DesktopHome home;
    home.Start("127.0.0.1 " + std::to_string(port));
    const int host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 1; }));
    // A small buffer on the sending side makes the socket refuse data early, long before the 256
    // KiB below are through.
    ShrinkSendBuffer(pApp->connection.telnet.Socket(), 4096);
    std::string input;
    // Counting numbers, so that a piece lost, sent twice or out of order makes the texts differ; a
    // repeated letter would hide it.
    for (int i = 0; input.size() < 256 * 1024; ++i) input += std::to_string(i) + ' ';
    // Sent in pieces of 1000 bytes, the last one shorter: 262 full pieces and one of under 150
    // bytes. The host reads nothing meanwhile, so the rest has to queue.
    for (std::size_t at = 0; at < input.size(); at += 1000)
        ASSERT_TRUE(pApp->sending.SendText(input.data() + at,
                                           static_cast<int>(std::min<std::size_t>(1000, input.size() - at))));
    ASSERT_GT(pApp->connection.telnet.Queued(), 0u) << "the socket took everything: the test proves nothing";
    std::string got;
    // Reading at the host makes room, and the waiting lets the window's events run, so the queue
    // drains bit by bit. The limit is raised because so much passes through a small buffer.
    EXPECT_TRUE(WaitFor([&] {
        got += ReadWaiting(host);
        return got.size() >= input.size();
    }, 20000));
    EXPECT_EQ(got, input);
    CloseSocket(host);
    CloseSocket(listener);
}

// Typed letters beyond ASCII reach neither the host nor a line edited locally.
TEST(MainWindow, TypedTextBeyondAsciiMakesNothing) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    QWidget* view = window.View();
    PairedHost host;
    ASSERT_TRUE(host.made);
    auto type = [view](const QString& text) {
        // The key itself is unknown, so only the event's text can decide what is typed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(view, &press);
    };
    // The two plain letters frame the others: they prove that typing does reach the host, and
    // anything sent in between would stand between them.
    type("a");
    for (const QString& text : BeyondAscii()) type(text);
    type("z");
    // Three bytes are asked for though two are expected, so that a stray byte would be read and
    // seen.
    EXPECT_EQ(ReadBytes(host.far, 3, 500), "az");
}

}  // namespace
