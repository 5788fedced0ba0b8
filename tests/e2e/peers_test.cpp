// Hosts we do not control: a shell behind BusyBox telnetd, and a demo host killed in the middle of a
// long output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/PelorinApp.h"
#include "tests/e2e/E2eHarness.h"

namespace e2e {
namespace {

bool EndsWithShellPrompt(const std::string& row) {
    return row.ends_with("#") || row.ends_with("$");
}

// The program in a home of its own, with no demo host.
class Peers : public ::testing::Test {
protected:
    void TearDown() override {
        if (home.window) pApp->connection.Disconnect();
    }
    DesktopHome home;
};

TEST_F(Peers, ShellCommandThroughBusyBoxTelnetd) {
    const std::string busybox = TelnetdProcess::Binary();
    if (busybox.empty()) GTEST_SKIP() << "BusyBox with telnetd not found in /bin or /usr/bin: install busybox-static";
    TelnetdProcess telnetd(busybox);
    ASSERT_TRUE(telnetd.WaitListening()) << "busybox telnetd is not listening on port " << telnetd.port;
    qtui::MainWindow& window = home.Start("127.0.0.1 " + std::to_string(telnetd.port));
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 1 && EndsWithShellPrompt(RowText(SCR_ROWS - 1)); }))
        << "no shell prompt; bottom row: " << Row(SCR_ROWS - 1);

    Type(window, "echo pelorin$((6*7))");
    Press(window, Qt::Key_Return);
    EXPECT_TRUE(WaitForRow("pelorin42")) << "bottom rows: " << Row(SCR_ROWS - 3) << "|" << Row(SCR_ROWS - 2);
    EXPECT_EQ(CountStored("pelorin42"), 1);
    // The command's echo came back from the shell's terminal and was stored too.
    bool echoed = false;
    for (const std::string& line : StoredLines()) echoed = echoed || line.ends_with("echo pelorin$((6*7))");
    EXPECT_TRUE(echoed);
}

// The numbers k of the stored lines "line k of 10000", in store order.
std::vector<int> ManyLinesStored() {
    std::vector<int> numbers;
    for (const std::string& line : StoredLines()) {
        int k = 0;
        char tail = 0;
        if (std::sscanf(line.c_str(), "line %d of 10000%c", &k, &tail) == 1) numbers.push_back(k);
    }
    return numbers;
}

// The host is frozen with most of its output still unsent, a typed key waits unread in its input, and
// then it is killed: its connection is reset and the unsent output is lost.
TEST_F(DemoSession, HostKilledInTheMiddleOfItsOutput) {
    Relay relay(host.port, Relay::THROTTLED);
    qtui::MainWindow& window = Start(relay.port);
    Type(window, "MANY 10000");
    Press(window, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([] { return RowText(SCR_ROWS - 2).starts_with("line "); }));
    host.Freeze();
    const std::size_t sent = relay.FromClient().size();
    Type(window, "x");
    ASSERT_EQ(relay.SentSince(sent, 1), "x");
    host.KillNow();

    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 0; }, FLOOD_MS));
    EXPECT_EQ(pApp->inErrorBox, 0);
    EXPECT_EQ(Pixel(window, 1, 20), GREY_BRUSH);
    // What arrived is stored in order, and it stops short of the end.
    std::vector<int> numbers = ManyLinesStored();
    ASSERT_FALSE(numbers.empty());
    EXPECT_LT(numbers.back(), 10000);
    for (std::size_t i = 1; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << i;

    // The keys still move over what arrived.
    const std::string above = RowText(SCR_ROWS - 2);
    Press(window, Qt::Key_Up);
    EXPECT_EQ(pApp->editor.fg_cobl, 0);
    EXPECT_EQ(pApp->editor.cursorRow, SCR_ROWS - 2);
    EXPECT_EQ(RowText(pApp->editor.cursorRow), above);
    Press(window, Qt::Key_PageUp);
    EXPECT_EQ(pApp->editor.cursorRow, SCR_ROWS - 2);
    EXPECT_NE(RowText(pApp->editor.cursorRow), above);
    Press(window, Qt::Key_PageDown);
    Press(window, Qt::Key_Down);
    EXPECT_EQ(pApp->editor.fg_cobl, 1);
    EXPECT_EQ(RowText(SCR_ROWS - 2), above);
    // Typing to a host that is gone sends into the void and changes nothing.
    Type(window, "HELP");
    Press(window, Qt::Key_Return);
    EXPECT_EQ(RowText(SCR_ROWS - 2), above);
    EXPECT_EQ(pApp->connection.connected, 0);
}

}  // namespace
}  // namespace e2e
