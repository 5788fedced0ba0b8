// The session log of a real session with the demo host: started on the command line, it holds what the
// host sent, line for line as the screen stored it, without the telnet negotiation; it ends with the
// logout and stays ended for the next connection; File > Log to file... starts one on that connection.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "shell/PelorinApp.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/WholeFile.h"

namespace e2e {
namespace {

// The lines of a log's body, each without its CR LF and trailing blanks.
std::vector<std::string> BodyLines(const std::string& body) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = body.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::string line = body.substr(at, end - at);
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    lines.push_back(body.substr(at));
    return lines;
}

void ConnectAgain(qtui::MainWindow& window, int port) {
    ASSERT_TRUE(WithModal([&] { window.ActionFor(CMD_CONNECT)->trigger(); },
                          [&](QWidget* dialog) {
                              dialog->findChild<QComboBox*>(QStringLiteral("1000"))->lineEdit()->setText("127.0.0.1");
                              dialog->findChild<QLineEdit*>(QStringLiteral("1001"))->setText(QString::number(port));
                              dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
                          }));
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 1 && RowText(SCR_ROWS - 1) == ">"; }));
}

TEST_F(DemoSession, TheSessionLogHoldsTheHostsOutputUntilTheLogout) {
    const std::string path = home.dir + "/session.log";
    qtui::MainWindow& window = Start(host.port, " -l:" + path);
    EXPECT_TRUE(Offered(window, CMD_STOP_LOG));
    ASSERT_TRUE(Command("MANY 3"));
    ASSERT_TRUE(Command("10 PRINT HELLO"));
    Type(window, "LOGOUT");
    Press(window, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 0; }));
    EXPECT_FALSE(Offered(window, CMD_STOP_LOG));

    const std::string text = ReadWholeFile(path);
    const std::size_t headerEnd = text.find("\r\n");
    ASSERT_NE(headerEnd, std::string::npos);
    const std::string header = text.substr(0, headerEnd);
    EXPECT_EQ(header.substr(0, 20), "pelorin session log ");
    EXPECT_EQ(header.substr(39), " 127.0.0.1 port " + std::to_string(host.port));
    const std::string body = text.substr(headerEnd + 2);
    EXPECT_EQ(body.find('\xff'), std::string::npos) << "telnet commands in the log";
    std::vector<std::string> stored = StoredLines();
    stored.erase(stored.begin());  // the banner, which is no host output
    EXPECT_EQ(BodyLines(body), stored);
    EXPECT_GE(CountStored("line 3 of 3"), 1);
    EXPECT_GE(CountStored("Goodbye."), 1);

    // Connected again, nothing more is logged; File > Log to file... logs this connection.
    ConnectAgain(window, host.port);
    ASSERT_TRUE(Command("MANY 1"));
    EXPECT_EQ(ReadWholeFile(path), text);
    const std::string second = home.dir + "/second.log";
    ASSERT_TRUE(WithModal([&] { window.ActionFor(CMD_LOG_FILE)->trigger(); },
                          [&](QWidget* modal) {
                              auto* dialog = qobject_cast<QFileDialog*>(modal);
                              ASSERT_NE(dialog, nullptr);
                              dialog->selectFile(QString::fromStdString(second));
                              static_cast<QDialog*>(dialog)->accept();
                          }));
    ASSERT_TRUE(Command("MANY 2"));
    window.ActionFor(CMD_STOP_LOG)->trigger();
    ASSERT_TRUE(Command("MANY 1"));
    const std::string secondText = ReadWholeFile(second);
    EXPECT_EQ(secondText.substr(secondText.find("\r\n") + 2), "MANY 2\r\nline 1 of 2\r\nline 2 of 2\r\n> ");
    EXPECT_EQ(ReadWholeFile(path), text);
}

}  // namespace
}  // namespace e2e
