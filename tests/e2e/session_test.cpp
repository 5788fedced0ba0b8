// A session with the demo host: connecting, storing and listing lines, editing a listed line and sending
// it again, a macro that types at connect time, and logging out and connecting again through the dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "shell/PelorinApp.h"
#include "tests/e2e/E2eHarness.h"

namespace e2e {
namespace {

constexpr int BLANK_ROW = 5;  // a row still blank after the sign-on
constexpr int MIDDLE_COL = 40;

TEST_F(DemoSession, ConnectShowsTheSignOnAndPromptOnBlack) {
    qtui::MainWindow& window = Start(host.port);
    EXPECT_EQ(pApp->connection.connected, 1);
    const int signOn = FindRow("Morlane time-sharing demo host");
    ASSERT_GE(signOn, 1);
    EXPECT_EQ(RowText(signOn + 1), "Type HELP for the commands.");
    EXPECT_EQ(signOn + 2, SCR_ROWS - 1);
    EXPECT_EQ(Row(signOn - 1).substr(0, 8), "pelorin ");  // the banner, above the host's output
    EXPECT_EQ(pApp->editor.cursorRow, SCR_ROWS - 1);
    EXPECT_EQ(pApp->editor.cursorCol, 2);
    EXPECT_EQ(Pixel(window, 1, 20), BLACK);
    EXPECT_EQ(CellPixel(window, BLANK_ROW, MIDDLE_COL), BLACK);
}

TEST_F(DemoSession, LinesStoredOnTheHostAreListed) {
    Start(host.port);
    ASSERT_TRUE(Command("10 PRINT HELLO"));
    ASSERT_TRUE(Command("20 PRINT WORLD"));
    ASSERT_TRUE(Command("LIST"));
    EXPECT_EQ(RowText(SCR_ROWS - 4), "> LIST");
    EXPECT_EQ(RowText(SCR_ROWS - 3), "   10 PRINT HELLO");
    EXPECT_EQ(RowText(SCR_ROWS - 2), "   20 PRINT WORLD");
    EXPECT_EQ(CountStored("   20 PRINT WORLD"), 1);
}

// Up onto a listed line, a local change, Enter: the host gets the line from column 0 (the listing is
// host output, with no input column) and stores it as the line it names.
TEST_F(DemoSession, ListedLineEditedOverwritingAndInsertingIsSentAgain) {
    Relay relay(host.port);
    qtui::MainWindow& window = Start(relay.port);
    ASSERT_TRUE(Command("10 PRINT HELLO"));
    ASSERT_TRUE(Command("20 PRINT WORLD"));
    ASSERT_TRUE(Command("LIST"));

    std::size_t sent = relay.FromClient().size();
    Press(window, Qt::Key_Up);
    ASSERT_EQ(RowText(pApp->editor.cursorRow), "   20 PRINT WORLD");
    EXPECT_EQ(pApp->editor.fg_cobl, 0);
    Press(window, Qt::Key_Right, 15);
    Press(window, Qt::Key_Left);
    EXPECT_EQ(pApp->editor.editCol, 16);  // on the D
    Type(window, "X");
    EXPECT_EQ(RowText(pApp->editor.cursorRow), "   20 PRINT WORLX");
    Press(window, Qt::Key_Return);
    EXPECT_EQ(pApp->editor.fg_cobl, 1);
    EXPECT_EQ(relay.SentSince(sent, 18), "   20 PRINT WORLX\r");
    ASSERT_TRUE(WaitForRow(">    20 PRINT WORLX") && WaitFor([] { return RowText(SCR_ROWS - 1) == ">"; }));

    sent = relay.FromClient().size();
    for (int i = 0; i < 5 && RowText(pApp->editor.cursorRow) != "   10 PRINT HELLO"; ++i) Press(window, Qt::Key_Up);
    ASSERT_EQ(RowText(pApp->editor.cursorRow), "   10 PRINT HELLO");
    Press(window, Qt::Key_Insert);
    EXPECT_EQ(pApp->editor.fg_insert, 1);
    Press(window, Qt::Key_Right, 10);  // from the prompt's column 2 to the H
    Type(window, "BIG ");
    EXPECT_EQ(RowText(pApp->editor.cursorRow), "   10 PRINT BIG HELLO");
    Press(window, Qt::Key_Return);
    EXPECT_EQ(relay.SentSince(sent, 22), "   10 PRINT BIG HELLO\r");
    ASSERT_TRUE(WaitForRow(">    10 PRINT BIG HELLO") && WaitFor([] { return RowText(SCR_ROWS - 1) == ">"; }));
    Press(window, Qt::Key_Insert);

    ASSERT_TRUE(Command("LIST"));
    EXPECT_EQ(RowText(SCR_ROWS - 3), "   10 PRINT BIG HELLO");
    EXPECT_EQ(RowText(SCR_ROWS - 2), "   20 PRINT WORLX");
    // The store keeps the first listing as the host wrote it.
    EXPECT_EQ(CountStored("   20 PRINT WORLD"), 1);
}

TEST_F(DemoSession, MacroFromTheSettingsFileTypesAtConnectTime) {
    home.WriteSettings("[Macros]\nlogin=TTYPE\\r\n");
    qtui::MainWindow& window = Start(host.port, " -m:login");
    EXPECT_TRUE(window.TimerRunning(TIMER_MACRO));
    ASSERT_TRUE(WaitForRow("Terminal type: dumb", MACRO_WAIT_MS)) << "bottom row: " << Row(SCR_ROWS - 1);
    EXPECT_EQ(CountStored("> TTYPE"), 1);
}

TEST_F(DemoSession, LogoutTurnsGreyAndTheConnectDialogConnectsAgain) {
    qtui::MainWindow& window = Start(host.port);
    Type(window, "LOGOUT");
    Press(window, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 0; }));
    EXPECT_GE(FindRow("Goodbye."), 0);
    EXPECT_EQ(Pixel(window, 1, 20), GREY_BRUSH);
    EXPECT_EQ(CellPixel(window, BLANK_ROW, MIDDLE_COL), GREY_CELL);

    bool answered = WithModal([&] { window.ActionFor(CMD_CONNECT)->trigger(); },
                              [&](QWidget* dialog) {
                                  auto* hostField = dialog->findChild<QComboBox*>(QStringLiteral("1000"))->lineEdit();
                                  auto* portField = dialog->findChild<QLineEdit*>(QStringLiteral("1001"));
                                  auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("1"));
                                  ASSERT_TRUE(hostField && portField && ok);
                                  hostField->setText(QStringLiteral("127.0.0.1"));
                                  portField->setText(QString::number(host.port));
                                  ok->click();
                              });
    ASSERT_TRUE(answered);
    ASSERT_TRUE(WaitFor([] {
        return pApp->connection.connected == 1 && CountStored("Morlane time-sharing demo host") == 2 &&
               RowText(SCR_ROWS - 1) == ">";
    }));
    EXPECT_EQ(Pixel(window, 1, 20), BLACK);
    ASSERT_TRUE(Command("MANY 1"));
    EXPECT_EQ(RowText(SCR_ROWS - 2), "line 1 of 1");
}

}  // namespace
}  // namespace e2e
