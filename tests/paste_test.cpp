// Pasting: the text taken code point by code point through the rule of typed characters, line ends as
// Enter, to the host from the bottom line (whole, through the outgoing queue) or into an earlier line.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "editor/InputCodes.h"
#include "net/Sockets.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/support/PairedHost.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

using namespace std::string_literals;

class PasteTest : public testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().OnCreate(fake::MainWindow());
        host.emplace();
        ASSERT_TRUE(host->made);
    }

    std::string Pasted(const std::string& text) {
        fake::Rec().clipboard = text;
        fake::App().OnCommand(CMD_PASTE);
        if (fake::App().sending.pacer.Active()) {  // a host that never answers: after one wait the rest goes unpaced
            fake::Rec().now += fake::App().settings.pasteWait;
            fake::App().OnTimer(fake::App().hwnd, TIMER_PACE);
        }
        return ReadBytes(host->far, text.size() + 1, 100);
    }

    TestHome home;
    std::optional<PairedHost> host;  // made once the application is
};

TEST_F(PasteTest, TheTextThatReachesTheHost) {
    struct Case {
        const char* what;
        std::string pasted, sent;
        int echoes;
    };
    const Case cases[] = {
        {"a line", "ls -l\n", "ls -l\r", 5},
        {"a tab stays", "a\tb", "a\tb", 3},
        {"control characters go", "x\x03y\x1bz\x7f\x00w"s, "xyzw", 4},
        {"letters beyond ASCII make nothing", "\xc4\x8d" "a\xc5\xa1\xe2\x82\xac" "b\xf0\x9f\x98\x80", "ab", 2},
        {"an overlong spelling is no letter", "\xc1\x81" "\xe0\x81\x81" "c", "c", 1},
        {"a lone continuation byte", "\x81" "d", "d", 1},
        {"one line end of each kind", "p\r\n", "p\r", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::App().editor.echoPending = 0;
        EXPECT_EQ(Pasted(c.pasted), c.sent);
        EXPECT_EQ(fake::App().editor.echoPending, c.echoes);
    }
    EXPECT_EQ(fake::Rec().boxes.size(), 2u);  // the two with a line end asked
}

// A line end asks first, once, with the count of lines and the host; Cancel sends nothing;
// ConfirmPaste=0 asks nothing.
TEST_F(PasteTest, SeveralLinesAskFirst) {
    fake::App().connection.hostName = "myhost";
    fake::App().connection.hostPort = 23;
    fake::App().connection.SetLink(LinkState::Connected);
    const std::string lines = "one\r\ntwo\rthree\nfour";
    fake::Rec().boxAnswers.push_back(plat::BOX_CANCEL);
    EXPECT_EQ(Pasted(lines), "");
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_EQ(fake::Rec().boxes[0].text, "Paste 4 lines to myhost:23?");
    EXPECT_EQ(fake::Rec().boxes[0].caption, "pelorin - paste");
    EXPECT_EQ(fake::Rec().boxes[0].style, plat::BOX_CONFIRM);
    EXPECT_EQ(Pasted(lines), "one\rtwo\rthree\rfour");  // OK
    EXPECT_EQ(fake::Rec().boxes.size(), 2u);
    EXPECT_EQ(Pasted("one line\n"), "one line\r");
    ASSERT_EQ(fake::Rec().boxes.size(), 3u);
    EXPECT_EQ(fake::Rec().boxes[2].text, "Paste 1 line to myhost:23?");

    fake::App().settings.confirmPaste = false;
    EXPECT_EQ(Pasted(lines), "one\rtwo\rthree\rfour");
    EXPECT_EQ(fake::Rec().boxes.size(), 3u);
    AppSettings read;
    home.WriteSettings("[Options]\nConfirmPaste=0\n");
    read.ReadSettings();
    EXPECT_FALSE(read.confirmPaste);
}

// On an earlier line the text is typed into the line, up to its first line end; nothing goes out.
TEST_F(PasteTest, OnAnEarlierLineItIsTypedLocally) {
    for (char c : "prompt> \r\n"s) fake::App().editor.OnHostChar(static_cast<unsigned char>(c));
    fake::App().OnKeyDown(0, 0, 0, VK_UP);
    ASSERT_EQ(fake::App().editor.fg_cobl, 0);
    fake::App().editor.editCol = 8;
    EXPECT_EQ(Pasted("list\tall\nrun"), "");
    EXPECT_EQ(std::string(fake::App().editor.editLine.text, 17), "prompt> list\tall ");  // as the Tab key types it
}

TEST_F(PasteTest, WithoutAConnectionItIsRefusedWithABeep) {
    fake::App().connection.telnet.Detach();
    fake::Rec().clipboard = "text";
    fake::App().OnCommand(CMD_PASTE);
    EXPECT_EQ(std::count(fake::Rec().calls.begin(), fake::Rec().calls.end(), "Beep"), 1);
    fake::App().connection.AttachSocket(host->near);
    EXPECT_EQ(ReadBytes(host->far, 1, 100), "");
}

// The middle button pastes the primary selection.
TEST_F(PasteTest, TheMiddleButtonPastesThePrimarySelection) {
    fake::Rec().primary = "from the selection";
    fake::Rec().clipboard = "from the clipboard";
    fake::App().OnMiddleClick();
    EXPECT_EQ(ReadBytes(host->far, 100, 100), "from the selection");
}

// A connection over loopback to a host that reads only when told to: both ends' buffers are small, so
// that the program's own queue fills soon.
class PasteToAHost : public testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().hwnd = fake::MainWindow();
        fake::App().settings.confirmPaste = false;
        debugLog.level = 1;
        listener = ListenLoopback(port);
        ShrinkReceiveBuffer(listener, 4096);
        fake::App().connection.hostName = "127.0.0.1";
        fake::App().connection.hostPort = port;
        ASSERT_EQ(fake::App().connection.ConnectToHost(), 1);
        ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 1; }, 200, 25));
        host = AcceptConnection(listener);
        ASSERT_NE(host, NO_SOCKET);
        ShrinkSendBuffer(fake::App().connection.telnet.Socket(), 4096);
    }
    void TearDown() override {
        fake::App().connection.Disconnect();
        if (host != NO_SOCKET) CloseSocket(host);
        CloseSocket(listener);
    }

    TestHome home;
    int port = 0;
    int listener = NO_SOCKET;
    int host = NO_SOCKET;
};

// A paste larger than the socket takes, to a host that stops reading: it arrives whole and in order.
TEST_F(PasteToAHost, ThatStopsReadingItArrivesWholeAndInOrder) {
    std::string text, sent;
    for (int i = 0; text.size() < 200 * 1024; ++i) {
        text += "line " + std::to_string(i) + "\n";
        sent += "line " + std::to_string(i) + "\r";
    }
    fake::Rec().clipboard = text;
    fake::App().OnCommand(CMD_PASTE);
    fake::Rec().now += fake::App().settings.pasteWait;  // no answer to the first line: the rest goes unpaced
    fake::App().OnTimer(fake::App().hwnd, TIMER_PACE);
    EXPECT_GT(fake::App().connection.telnet.Queued(), 0u);
    std::string got;
    for (int idle = 0; idle < 200 && got.size() < sent.size();) {
        const std::size_t before = got.size();
        got += ReadWaiting(host);
        fake::PumpSockets(5);
        idle = got.size() > before ? 0 : idle + 1;
    }
    EXPECT_EQ(got, sent);
}

// A host that stops reading a large paste and resets: the lines still waiting in the program when the
// connection ends count as not sent, with those never handed over; the system's buffers may have taken
// more that the host never read, so the count is at least that.
TEST_F(PasteToAHost, ThatStopsReadingAndResetsTheLinesStillQueuedAreNotSent) {
    const std::string line = std::string(99, 'x') + "\n";
    std::string text;
    while (text.size() < 1024 * 1024) text += line;
    const int total = static_cast<int>(text.size() / line.size());
    fake::Rec().clipboard = text;
    fake::App().OnCommand(CMD_PASTE);
    fake::Rec().now += fake::App().settings.pasteWait;  // no answer to the first line: the rest goes unpaced
    fake::App().OnTimer(fake::App().hwnd, TIMER_PACE);
    for (int round = 0; round < 20; ++round) fake::PumpSockets(5);  // the system's buffers fill
    ASSERT_TRUE(fake::App().sending.pacer.Active());
    ASSERT_GT(fake::App().connection.telnet.Queued(), 100 * line.size());
    const int queuedLines = static_cast<int>(fake::App().connection.telnet.Queued() / line.size());
    const int atLeast = queuedLines + fake::App().sending.pacer.Left();
    if (ResetsReachThePeer())
        ResetSocket(host);
    else
        CloseSocket(host);
    host = NO_SOCKET;
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 0; }));
    int unsent = -1, of = -1;
    ASSERT_EQ(std::sscanf(fake::App().StatusText().c_str(),
                          "Sending stopped, the connection ended: %d of %d lines not sent", &unsent, &of),
              2)
            << fake::App().StatusText();
    EXPECT_EQ(of, total);
    EXPECT_GE(unsent, atLeast);
    EXPECT_LE(unsent, total);
    EXPECT_NE(home.LogText().find(fake::App().StatusText() + "\n"), std::string::npos);
    EXPECT_FALSE(fake::App().sending.pacer.Active());
}

}  // namespace
