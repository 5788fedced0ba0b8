// The session log over real sockets: its header and the data bytes the telnet filter leaves, what ends
// it and that it does not come back, a log chosen before its connection, appending with each header on
// a line of its own, the file dialog, files that cannot be opened, a name with fields that waits for
// its connection, and the command line's -l: switch.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/PelorinApp.h"
#include "shell/ScreenText.h"
#include "tests/sessionlog_fixture.h"

namespace {

using sessionlog::LoggedSession;

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int b : values) s += static_cast<char>(b);
    return s;
}

bool ScreenShows(const std::string& text) {
    return std::string(fake::App().editor.screen, sizeof fake::App().editor.screen).find(text) != std::string::npos;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Telnet commands leave nothing, data bytes of every value the filter passes stay, in binary (a line
// feed alone, a carriage return alone, NUL, Ctrl+Z, bytes above 127), over reads of more than one block.
// A doubled IAC is a two-byte command to this filter and so leaves no byte either.
TEST_F(LoggedSession, HeaderThenTheDataBytesTheTelnetFilterLeaves) {
    Connect();
    Choose("session.log");
    EXPECT_TRUE(fake::App().sessionLog.Begun());
    EXPECT_TRUE(StopEnabled());
    EXPECT_EQ(File("session.log"), Header());

    std::string every;
    for (int b = 0; b < 255; ++b) every += static_cast<char>(b);
    std::string longText;
    for (int i = 0; i < 5000; ++i) longText += static_cast<char>('a' + i % 26);
    const std::string wire = "ok\r\n" + Bytes({255, 253, 1}) + std::string("a\0b", 3) + Bytes({255, 255}) +
                             "\n\r" + Bytes({255, 250, 24, 1, 255, 240}) + every + longText;
    const std::string data = "ok\r\n" + std::string("a\0b", 3) + "\n\r" + every + longText;
    Host(wire);
    EXPECT_EQ(File("session.log"), Header() + data);
    EXPECT_TRUE(fake::Rec().boxes.empty());
}

// Each way a log ends: nothing more is written, also after connecting again.
TEST_F(LoggedSession, StopLoggingTheHostsCloseAndDisconnectEndTheLogForGood) {
    struct Case {
        const char* name;
        std::function<void()> end;
        bool connectedAfter;
    };
    const Case cases[] = {
        {"Stop logging", [] { fake::App().OnCommand(CMD_STOP_LOG); }, true},
        {"the host's close",
         [this] {
             CloseSocket(peer);
             peer = NO_SOCKET;
             EXPECT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 0; }));
         },
         false},
        {"Disconnect", [] { fake::App().OnCommand(CMD_DISCONNECT); }, false},
        {"an error on the connection", [] { fake::App().OnSocketEvent(SN_READ, 10054); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "end-" + std::to_string(++n) + ".log";
        fake::App().connection.Disconnect();
        Connect();
        Choose(path);
        Host("before\r\n");
        c.end();
        EXPECT_FALSE(fake::App().sessionLog.IsOpen());
        EXPECT_FALSE(StopEnabled());
        EXPECT_EQ(fake::App().connection.connected, c.connectedAfter ? 1 : 0);
        if (c.connectedAfter) Host("after the end\r\n");
        fake::App().connection.Disconnect();
        Connect();
        Host("after connecting again\r\n");
        EXPECT_TRUE(ScreenShows("after connecting again"));
        EXPECT_EQ(File(path), Header() + "before\r\n");
        fake::App().OnCommand(CMD_STOP_LOG);  // with no log on: nothing
        EXPECT_FALSE(fake::App().sessionLog.IsOpen());
    }
    EXPECT_TRUE(fake::Rec().boxes.empty());
}

// The file is made at once, empty; a failed attempt and Disconnect leave the log waiting.
TEST_F(LoggedSession, ALogChosenWithoutAConnectionBeginsWithTheNextConnectionMade) {
    Choose("wait.log");
    EXPECT_TRUE(fake::App().sessionLog.IsOpen());
    EXPECT_FALSE(fake::App().sessionLog.Begun());
    EXPECT_TRUE(StopEnabled());
    std::string text = "not read";
    EXPECT_TRUE(ReadWholeFile("wait.log", text));
    EXPECT_EQ(text, "");

    fake::App().connection.hostName = "127.0.0.1";
    fake::App().connection.hostPort = FreeLoopbackPort();
    if (fake::App().connection.ConnectToHost() == 1) {
        const int sock = fake::App().connection.telnet.Socket();
        ASSERT_TRUE(fake::PumpSocketsUntil([&] { return fake::Rec().watched.count(sock) == 0; }));
    }
    EXPECT_EQ(fake::App().connection.connected, 0);
    fake::App().connection.Disconnect();
    EXPECT_TRUE(fake::App().sessionLog.IsOpen());
    EXPECT_FALSE(fake::App().sessionLog.Begun());
    EXPECT_EQ(File("wait.log"), "");

    Connect();
    Host("hello\r\n");
    EXPECT_EQ(File("wait.log"), Header() + "hello\r\n");
}

// What the file held stays; choosing the same file again adds a header, another file ends the first
// log; Cancel changes nothing. The dialog offers the file chosen last.
TEST_F(LoggedSession, TheFileIsAppendedToNeverEmptiedAndTheDialogOffersTheLastFile) {
    ASSERT_TRUE(WriteWholeFile("kept.log", "earlier text\n"));
    Connect();
    Choose("kept.log");
    Host("one\r\n");
    Choose("kept.log");
    Host("two\r\n");
    Choose("");
    EXPECT_TRUE(fake::App().sessionLog.IsOpen());
    Host("three\r\n");
    Choose("other.log");
    Host("four\r\n");
    EXPECT_EQ(File("kept.log"), "earlier text\n" + Header() + "one\r\n" + Header() + "two\r\nthree\r\n");
    EXPECT_EQ(File("other.log"), Header() + "four\r\n");
    EXPECT_EQ(fake::Rec().logFileDialogs, (std::vector<std::string>{"", "kept.log", "kept.log", "kept.log"}));
    EXPECT_TRUE(fake::Rec().boxes.empty());
}

// A header starts a line of its own: a file that does not end with a line feed gets a CR LF first, a
// raw log's last line as the host left it too; a text log ends its last line when it stops.
TEST_F(LoggedSession, AHeaderAlwaysStartsALineOfItsOwn) {
    ASSERT_TRUE(WriteWholeFile("glued.log", "earlier text"));
    Connect();
    Choose("glued.log");
    Host("prompt> ");
    fake::App().OnCommand(CMD_STOP_LOG);
    Choose("glued.log");
    Host("one\r\n");
    fake::App().OnCommand(CMD_STOP_LOG);
    fake::App().settings.logText = true;
    Choose("glued.log");
    Host("two\r\nunfinished");
    fake::App().OnCommand(CMD_STOP_LOG);
    Choose("glued.log");
    EXPECT_EQ(File("glued.log"), "earlier text\r\n" + Header() + "prompt> \r\n" + Header() + "one\r\n" + Header() +
                                     "two\r\nunfinished\r\n" + Header());
}

// One box with the reason; a log that was on has ended; the session goes on.
TEST_F(LoggedSession, AFileThatCannotBeOpenedIsToldInABoxAndTheSessionGoesOn) {
    std::filesystem::create_directory("folder");
    struct Case {
        std::string path;
        std::string reason;  // empty: the platform's own words
    };
    const Case cases[] = {
        {"folder", ""},
        {"missing/s.log", std::strerror(ENOENT)},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fake::Rec().boxes.clear();
        Choose("on.log");
        ASSERT_TRUE(fake::App().sessionLog.Begun());
        Choose(c.path);
        ASSERT_EQ(fake::Rec().boxes.size(), 1u);
        const fake::MessageBoxCall& box = fake::Rec().boxes[0];
        const std::string start = "Session log not started: " + c.path + ": ";
        EXPECT_EQ(box.text.substr(0, start.size()), start);
        EXPECT_GT(box.text.size(), start.size());
        if (!c.reason.empty()) {
            EXPECT_EQ(box.text, start + c.reason);
        }
        EXPECT_EQ(box.caption, "pelorin - session log");
        EXPECT_EQ(box.style, plat::BOX_ERROR);
        EXPECT_FALSE(fake::App().sessionLog.IsOpen());
        EXPECT_FALSE(StopEnabled());
        EXPECT_EQ(fake::App().connection.connected, 1);
        Host("still here " + c.path + "\r\n");
        EXPECT_TRUE(ScreenShows("still here " + c.path));
    }
    EXPECT_FALSE(Exists("missing"));
    EXPECT_EQ(File("on.log"), Header() + Header());
}

// A host on the command line: the log waits for that connection and begins with it.
TEST_F(LoggedSession, TheCommandLinesLogBeginsWithItsConnection) {
    fake::App().commandLine = "127.0.0.1 " + std::to_string(port) + " -l:cmd.log";
    ASSERT_EQ(fake::App().OnCreate(fake::MainWindow()), 0);
    EXPECT_TRUE(fake::App().sessionLog.IsOpen());
    EXPECT_FALSE(fake::App().sessionLog.Begun());
    EXPECT_TRUE(StopEnabled());
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 1; }));
    peer = AcceptConnection(listener);
    ASSERT_NE(peer, NO_SOCKET);
    Host("signed on\r\n");
    EXPECT_EQ(File("cmd.log"), Header() + "signed on\r\n");
}

// A name with fields chosen while not connected is filled in, and its file opened, when the log begins,
// with the connection it begins with; "Log" shows from the choice.
TEST_F(LoggedSession, ANameWithFieldsWaitsForTheConnectionItBeginsWith) {
    fake::App().commandLine = "-l:&H-&P.log";
    ASSERT_EQ(fake::App().OnCreate(fake::MainWindow()), 0);
    EXPECT_TRUE(fake::App().sessionLog.On());
    EXPECT_TRUE(StopEnabled());
    EXPECT_NE(StatusRowText(fake::App()).find("Log"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator("."))  // neither "-23.log" nor "-0.log"
        EXPECT_TRUE(entry.path().filename() == "pelorin.log" || entry.is_directory()) << entry.path();
    Connect();
    Host("signed on\r\n");
    const std::string file = "127.0.0.1-" + std::to_string(port) + ".log";
    EXPECT_EQ(File(file), Header() + "signed on\r\n");
    EXPECT_EQ(fake::App().sessionLog.Path(), file);
    EXPECT_TRUE(fake::Rec().boxes.empty());

    // Chosen in the dialog while not connected, the same.
    fake::App().connection.Disconnect();
    Choose("dialog-&P.log");
    EXPECT_TRUE(StopEnabled());
    EXPECT_FALSE(Exists("dialog-" + std::to_string(port) + ".log"));
    Connect();
    EXPECT_EQ(File("dialog-" + std::to_string(port) + ".log"), Header());

    // Stopped before a connection: nothing is made.
    fake::App().connection.Disconnect();
    Choose("stopped-&P.log");
    fake::App().OnCommand(CMD_STOP_LOG);
    EXPECT_FALSE(StopEnabled());
    Connect();
    EXPECT_FALSE(Exists("stopped-" + std::to_string(port) + ".log"));
}

// The file that cannot be opened is told when the log begins; the session goes on without a log.
TEST_F(LoggedSession, ANameWithFieldsThatCannotBeOpenedIsToldWhenTheLogBegins) {
    fake::App().commandLine = "-l:missing/&P.log";
    ASSERT_EQ(fake::App().OnCreate(fake::MainWindow()), 0);
    EXPECT_TRUE(fake::Rec().boxes.empty());
    EXPECT_TRUE(StopEnabled());
    Connect();
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_EQ(fake::Rec().boxes[0].text,
              "Session log not started: missing/" + std::to_string(port) + ".log: " + std::strerror(ENOENT));
    EXPECT_EQ(fake::Rec().boxes[0].caption, "pelorin - session log");
    EXPECT_FALSE(fake::App().sessionLog.On());
    EXPECT_FALSE(StopEnabled());
    Host("still here\r\n");
    EXPECT_TRUE(ScreenShows("still here"));
    EXPECT_EQ(fake::App().connection.connected, 1);
}

TEST(SessionLogCommandLine, TheSwitchNamesTheFileTheLastOneCounts) {
    struct Case {
        std::string line;
        std::string open;                 // the log's file, empty for none
        std::vector<std::string> absent;  // files not made
        std::string box;                  // the one box's text, empty for none
    };
    const Case cases[] = {
        {"-l:s.log", "s.log", {}, ""},
        {"-l:", "", {}, ""},
        {"-l", "", {}, ""},
        {"-l:a.log -l:b.log", "b.log", {"a.log"}, ""},
        {"-l:s.log -x", "", {"s.log"}, "pelorin command line error"},
        {"-l:missing/s.log", "", {"missing"}, "Session log not started: missing/s.log: " + std::string(std::strerror(ENOENT))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command line [" + c.line + "]");
        TestHome home;
        fake::App().commandLine = c.line;
        const bool rejected = c.box == "pelorin command line error";
        EXPECT_EQ(fake::App().OnCreate(fake::MainWindow()), rejected ? 1 : 0);
        EXPECT_EQ(fake::App().sessionLog.IsOpen(), !c.open.empty());
        EXPECT_EQ(fake::App().CommandEnabled(CMD_STOP_LOG), !c.open.empty());
        if (!c.open.empty()) {
            EXPECT_TRUE(Exists(c.open));
        }
        for (const std::string& path : c.absent) EXPECT_FALSE(Exists(path)) << path;
        const std::vector<fake::MessageBoxCall>& boxes = fake::Rec().boxes;
        ASSERT_EQ(boxes.size(), c.box.empty() ? 0u : 1u);
        if (!rejected && !c.box.empty()) {
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(fake::Rec().timers.count(TIMER_BLINK), 1u) << "the program goes on";
        }
        if (rejected) {
            EXPECT_EQ(boxes[0].caption, c.box);
        }
    }
}

}  // namespace
