// The version text, the About box and the connect dialog's logic.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "net/Address.h"
#include "settings/Version.h"
#include "shell/ConnectDialog.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Runs the code under test against a fake platform that records the boxes and dialogs it is asked
// to show and answers the dialogs from a queue. A test of a box or dialog first makes a TestHome,
// then queues its answers in fake::Rec().dialogAnswers, since they must be there before the call
// that asks for them. After the call it reads the records, the application's connection and
// settings, and the settings file. The helpers split a box's text into lines, match it against a
// pattern and build an answer.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find("\r\n", start);
        // At the last line end is npos, and substr cuts the huge count off at the end of the text.
        // "a\r\n" gives "a" and then an empty line, so the result always has at least one entry.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

// Whether text has the shape: A a capital, a a small letter, 9 a digit, _ a digit or a blank; any
// other character stands for itself.
bool HasShape(const std::string& text, const std::string& shape) {
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool digit = c >= '0' && c <= '9';
        bool ok = shape[i] == 'A'   ? (c >= 'A' && c <= 'Z')
                  : shape[i] == 'a' ? (c >= 'a' && c <= 'z')
                  : shape[i] == '9' ? digit
                  : shape[i] == '_' ? (digit || c == ' ')
                                    : c == shape[i];
        if (!ok) return false;
    }
    return true;
}

TEST(Version, IsTheBuildVersion) {
    char out[32];
    // With no zero byte in the buffer beforehand, the comparison holds only if GetVersionString
    // ends its text itself.
    std::memset(out, 'x', sizeof out);
    GetVersionString(out);
    EXPECT_STREQ(out, "0.4.5.0");
}

TEST(Version, AboutBoxHasSixLines) {
    TestHome home;
    GetVersionString(versionString);
    ShowAboutBox(fake::MainWindow());
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    const fake::MessageBoxCall& box = fake::Rec().boxes[0];
    EXPECT_EQ(box.caption, "About pelorin");
    EXPECT_EQ(box.style, plat::BOX_ABOUT);
    std::vector<std::string> lines = Lines(box.text);
    ASSERT_EQ(lines.size(), 6u) << box.text;
    EXPECT_EQ(lines[0], "pelorin -- Screen-scraping text editor and terminal emulator for Morlane.");
    EXPECT_NE(lines[1].find(PROJECT_ADDRESS), std::string::npos);
    EXPECT_EQ(lines[2], "");
    // A day of one digit has a blank before it, so "Jan  5" fits as well as "Jan 15".
    EXPECT_TRUE(HasShape(lines[3], "Version 0.4.5.0, compiled Aaa _9 9999 99:99:99")) << lines[3];
    EXPECT_EQ(lines[4], "");
    EXPECT_NE(lines[5].find("MIT licence"), std::string::npos) << lines[5];  // the licence in LICENSE
}

TEST(Version, AboutBoxWithoutVersionShowsAnEmptyVersion) {
    TestHome home;
    char saved[32];
    std::memcpy(saved, versionString, sizeof saved);
    versionString[0] = 0;
    ShowAboutBox(fake::MainWindow());
    // The global is put back before the assertions, as a failed ASSERT leaves the test at once and
    // later tests would find the version empty.
    std::memcpy(versionString, saved, sizeof saved);
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_EQ(Lines(fake::Rec().boxes[0].text)[3].rfind("Version , compiled ", 0), 0u);
}

// Builds one scripted reply: result is what the dialog returns, 1 for OK, 2 for Cancel and 0 for
// closing it, with host and port as they stand in the fields.
fake::DialogAnswer Answer(int result, const std::string& host = "", const std::string& port = "") {
    fake::DialogAnswer a;
    a.result = result;
    a.host = host;
    a.port = port;
    return a;
}

TEST(ConnectDialog, FirstUseShowsAnEmptyHostAndPort23) {
    TestHome home;
    fake::Rec().dialogAnswers.push_back(Answer(2));
    EXPECT_EQ(ConnectDialogProc(fake::MainWindow(), fake::App().settings, fake::App().connection), 2);
    ASSERT_EQ(fake::Rec().dialogs.size(), 1u);
    EXPECT_EQ(fake::Rec().dialogs[0].host, "");
    EXPECT_EQ(fake::Rec().dialogs[0].port, "23");
}

// One accepted input and what must come of it. An empty storedHost means the same as typed, which
// keeps the cases short where the host is not taken apart.
struct OkCase {
    const char* what;
    std::string host, port;  // as typed
    int storedPort;
    std::string storedHost = "";  // the host as stored, when not as typed
};

// Each case runs the dialog twice in one home: OK with the typed fields, then Cancel, to see the
// saved choice come back. For "myhost:2424" with "23" in the port field, connection and settings
// get "myhost" and 2424, the file holds "Default=myhost|2424", and the second dialog shows
// "myhost" and "2424".
TEST(ConnectDialog, OkStoresSavesAndReopensWithTheChoice) {
    const OkCase cases[] = {
        {"host and port", "myhost", "2323", 2323},
        {"empty port", "myhost", "", 23},
        {"a port of blanks", "myhost", "  ", 23},
        {"port read like atoi, as the command line reads it", "myhost", "80x", 80},
        {"the lowest port", "myhost", "1", 1},
        {"the highest port", "myhost", "65535", 65535},
        {"host exactly as typed", "  my host ", "25", 25},
        {"a port after the host wins", "myhost:2424", "23", 2424, "myhost"},
        {"a port after the host, none in the field", "myhost:2424", "", 2424, "myhost"},
        {"IPv6 in brackets with a port", "[::1]:2323", "23", 2323, "::1"},
        {"IPv6 in brackets", "[::1]", "24", 24, "::1"},
        {"IPv6 bare", "::1", "2323", 2323},
        {"IPv6 with a zone", "fe80::1%eth0", "23", 23},
        {"the port field is not read when the host has one", "myhost:2424", "99999", 2424, "myhost"},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        const std::string stored = c.storedHost.empty() ? c.host : c.storedHost;
        // Values that no case uses, so that a match below proves OK wrote both fields.
        fake::App().connection.hostName = "previous";
        fake::App().connection.hostPort = 99;
        fake::Rec().dialogAnswers.push_back(Answer(1, c.host, c.port));
        EXPECT_EQ(ConnectDialogProc(fake::MainWindow(), fake::App().settings, fake::App().connection), 1);
        EXPECT_EQ(fake::App().connection.hostName, stored);
        EXPECT_EQ(fake::App().connection.hostPort, c.storedPort);
        EXPECT_EQ(fake::App().settings.defaultConnection.host, stored);
        EXPECT_EQ(fake::App().settings.defaultConnection.port, c.storedPort);
        // The whole file is compared, so nothing else may be saved with it; the port is written
        // even when it is the default 23.
        EXPECT_EQ(home.ReadFile(home.SettingsPath()),
                  WithPlatformLineEnds("[Connections]\nDefault=" + stored + "|" + std::to_string(c.storedPort) + "\n"));
        fake::Rec().dialogAnswers.push_back(Answer(2));
        ConnectDialogProc(fake::MainWindow(), fake::App().settings, fake::App().connection);
        ASSERT_EQ(fake::Rec().dialogs.size(), 2u);
        // Entry 0 is the first run. The port returns as the number stored, so one typed as blanks
        // is shown as "23".
        EXPECT_EQ(fake::Rec().dialogs[1].host, stored);
        EXPECT_EQ(fake::Rec().dialogs[1].port, std::to_string(c.storedPort));
    }
}

// A host that is empty or only blanks, a port that is not a number from 1 to 65535 in the port field or
// after the host: the field the dialog selects and what its box says, and nothing is stored or saved
// should such fields come back at all.
TEST(ConnectDialog, AMissingHostAndPortsOutsideTheRangeAreRefused) {
    // text defaults to the port message, so only the cases of a missing host give another.
    struct Case {
        std::string host, port;
        ConnectField field;
        std::string text = PORT_RANGE_TEXT;
    };
    const std::string missing = "Enter a host name or address";
    // The host is judged first: an empty host with port "0" is reported as a missing host. A bad
    // port after the host selects the host field, where it was typed, yet has the port's text.
    // "myhost:" is refused too, although the port field holds "23".
    const Case cases[] = {
        {"", "23", ConnectField::Host, missing},      {"   ", "23", ConnectField::Host, missing},
        {" \t ", "", ConnectField::Host, missing},    {"[]", "23", ConnectField::Host, missing},
        {":2323", "23", ConnectField::Host, missing}, {"", "0", ConnectField::Host, missing},
        {"myhost", "0", ConnectField::Port},          {"myhost", "00", ConnectField::Port},
        {"myhost", "abc", ConnectField::Port},        {"myhost", "x80", ConnectField::Port},
        {"myhost", "65536", ConnectField::Port},      {"myhost", "99999", ConnectField::Port},
        {"myhost", "2147483647", ConnectField::Port}, {"myhost", "-5", ConnectField::Port},
        {"myhost:99999", "23", ConnectField::Host},   {"myhost:0", "23", ConnectField::Host},
        {"myhost:abc", "23", ConnectField::Host},     {"[::1]:65536", "23", ConnectField::Host},
        {"myhost:", "23", ConnectField::Host},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.host + "] / [" + c.port + "]");
        TestHome home;
        const ConnectProblem problem = ConnectFieldsProblem(c.host, c.port);
        EXPECT_EQ(problem.field, c.field);
        EXPECT_EQ(problem.text, c.text);
        fake::App().connection.hostName = "previous";
        fake::App().connection.hostPort = 99;
        fake::Rec().dialogAnswers.push_back(Answer(1, c.host, c.port));
        EXPECT_EQ(ConnectDialogProc(fake::MainWindow(), fake::App().settings, fake::App().connection), 2);
        // The direct call above turned OK into 2, the result of Cancel. The same fields now go
        // through the command handler, which must not go on to connect with them.
        fake::Rec().dialogAnswers.push_back(Answer(1, c.host, c.port));
        fake::App().OnCommand(CMD_CONNECT);
        EXPECT_EQ(fake::App().connection.hostName, "previous");
        EXPECT_EQ(fake::App().connection.hostPort, 99);
        EXPECT_FALSE(std::filesystem::exists(home.SettingsPath()));
        EXPECT_EQ(fake::App().connection.link.state, LinkState::None) << "no connection is tried";
        EXPECT_EQ(fake::App().connection.awaitedLookup, 0u);
        EXPECT_TRUE(fake::Rec().watched.empty());
    }
    EXPECT_STREQ(PORT_RANGE_TEXT, "Port must be a number from 1 to 65535");
    EXPECT_EQ(ConnectFieldsProblem("myhost", "23").text, std::string());
}

TEST(ConnectDialog, CancelAndCloseChangeNothing) {
    for (int result : {2, 0}) {
        SCOPED_TRACE(result);
        TestHome home;
        // Port 0 must survive: it is shown as 23, yet stays 0 in the settings and in the file,
        // which is compared byte for byte.
        const std::string ini = "[Connections]\r\nDefault=old|0\r\n";
        home.WriteSettings(ini);
        fake::App().settings.ReadSettings();
        fake::App().connection.hostName = "current";
        fake::App().connection.hostPort = 4000;
        // The fields come back filled, so the checks below would notice if a result other than OK
        // let them through.
        fake::Rec().dialogAnswers.push_back(Answer(result, "typed", "1234"));
        EXPECT_EQ(ConnectDialogProc(fake::MainWindow(), fake::App().settings, fake::App().connection), result);
        EXPECT_EQ(fake::Rec().dialogs[0].host, "old");
        EXPECT_EQ(fake::Rec().dialogs[0].port, "23");  // port 0 is shown as 23
        EXPECT_EQ(fake::App().connection.hostName, "current");
        EXPECT_EQ(fake::App().connection.hostPort, 4000);
        EXPECT_EQ(fake::App().settings.defaultConnection.host, "old");
        EXPECT_EQ(fake::App().settings.defaultConnection.port, 0);
        EXPECT_EQ(home.ReadFile(home.SettingsPath()), ini);
    }
}

TEST(ConnectDialog, TheConnectCommandRunsTheDialogOwnedByTheMainWindow) {
    TestHome home;
    fake::App().connection.hostName = "current";
    fake::App().connection.hostPort = 4000;
    fake::App().OnCommand(CMD_CONNECT);  // the fake answers Cancel
    EXPECT_EQ(fake::Rec().dialogs.size(), 1u);
    EXPECT_EQ(fake::App().connection.hostName, "current");
    EXPECT_EQ(fake::App().connection.hostPort, 4000);
    fake::Rec().dialogAnswers.push_back(Answer(1, "127.0.0.1", "2323"));
    fake::App().OnCommand(CMD_CONNECT);
    EXPECT_EQ(fake::Rec().dialogs.size(), 2u);
    EXPECT_EQ(fake::App().connection.hostName, "127.0.0.1");
    EXPECT_EQ(fake::App().connection.hostPort, 2323);
    // Another identifier than CMD_CONNECT must leave the count of dialogs at 2.
    fake::App().OnCommand(12345);
    EXPECT_EQ(fake::Rec().dialogs.size(), 2u);
}

}  // namespace
