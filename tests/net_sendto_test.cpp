// Whether there is a connection to send to: one question, asked by every way that sends to the host.
// After the host closed or reset, while a reconnect waits, after Disconnect, after a failed connect and
// after a write the link failed, each way is refused with a beep and the passing message, with no box,
// nothing sent or queued and no echo counted; a link attached without a connect takes what is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

int Beeps() { return static_cast<int>(std::count(fake::Rec().calls.begin(), fake::Rec().calls.end(), "Beep")); }

void Key(int vk, int ch) {
    fake::App().OnKeyDown(0, 0, 0, vk);
    if (ch) fake::App().OnChar(0, ch);
}

void Paste(const std::string& text) {
    fake::Rec().clipboard = text;
    fake::App().OnCommand(CMD_PASTE);
}

class SendTo : public testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().hwnd = fake::MainWindow();
        fake::App().connection.hostName = "127.0.0.1";
        fake::App().connection.hostPort = 23;
    }
    void TearDown() override { fake::App().connection.Disconnect(); }

    // A session with two stored commands, the cursor on the bottom line at the prompt.
    void Connect() {
        peer = std::make_unique<MemoryPeer>();
        peer->Connect(fake::App().connection);
        peer->Deliver("> one\r\n> two\r\n> ");
        peer->Take();
    }

    TestHome home;
    std::unique_ptr<MemoryPeer> peer;
};

TEST_F(SendTo, EveryWayIsRefusedWithoutAConnection) {
    struct End {
        const char* what;
        void (*end)(MemoryPeer& host);
        const char* title;
    };
    const End ends[] = {
        {"the host closed", [](MemoryPeer&) { fake::App().connection.LinkEnded({LinkEnd::Closed}); }, "pelorin - 127.0.0.1:23 (closed)"},
        {"the host reset", [](MemoryPeer&) { fake::App().connection.LinkEnded({LinkEnd::Reset}); }, "pelorin - 127.0.0.1:23 (reset)"},
        {"a reconnect waits",
         [](MemoryPeer&) {
             fake::App().settings.autoReconnect = true;
             fake::App().connection.LinkEnded({LinkEnd::Closed});
             fake::App().settings.autoReconnect = false;
         },
         "pelorin - 127.0.0.1:23 (reconnecting in 1 s)"},
        {"Disconnect", [](MemoryPeer&) { fake::App().OnCommand(CMD_DISCONNECT); }, "pelorin"},
        {"a failed connect",
         [](MemoryPeer&) {
             fake::App().connection.Disconnect();
             fake::App().connection.hostPort = FreeLoopbackPort();
             if (fake::App().connection.ConnectToHost() == 1)
                 fake::PumpSocketsUntil([] { return fake::App().connection.link.state != LinkState::Connecting; });
             fake::App().connection.hostPort = 23;
         },
         nullptr},
        // The link failed a write before any end was told: the key that found it out counts no echo
        // either.
        {"a failed write",
         [](MemoryPeer& host) {
             host.closed = true;
             Key('Z', 'z');
         },
         "pelorin - 127.0.0.1:23"},
    };
    struct Way {
        const char* what;
        void (*send)();
    };
    const Way ways[] = {
        {"a typed key", [] { Key('A', 'a'); }},
        {"Enter", [] { Key(VK_RETURN, 13); }},
        {"Enter on an earlier line",
         [] {
             Key(VK_UP, 0);
             Key(VK_RETURN, 13);
         }},
        {"Left, a backspace to the host", [] { Key(VK_LEFT, 0); }},
        {"a paste of one line", [] { Paste("ls"); }},
        {"a paste of two lines", [] { Paste("HELP\nLIST\n"); }},
        {"Send selected lines",
         [] {
             Key(VK_UP, 0);
             fake::App().OnCommand(CMD_SELECT_OLDER);
             fake::App().OnCommand(CMD_SEND_LINES);
         }},
    };
    for (const End& e : ends) {
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(e.what) + ", " + w.what);
            Connect();
            fake::App().editor.echoPending = 0;
            e.end(*peer);
            if (e.title) {
                EXPECT_EQ(fake::Rec().title, e.title);
            }
            fake::Rec().calls.clear();
            fake::Rec().boxes.clear();
            fake::App().passingMessage.clear();
            w.send();
            EXPECT_EQ(Beeps(), 1);
            EXPECT_EQ(fake::App().StatusText(), "Not connected: use File > Connect");
            EXPECT_TRUE(fake::Rec().boxes.empty());
            EXPECT_EQ(peer->Take(), "");
            EXPECT_EQ(fake::App().connection.telnet.Queued(), 0u);
            EXPECT_EQ(fake::App().editor.echoPending, 0);
            EXPECT_FALSE(fake::App().sending.pacer.Active());
            EXPECT_EQ(fake::Rec().title.find("sending"), std::string::npos);
            fake::App().OnCommand(CMD_BOTTOM_LINE);
        }
    }
}

// A link attached without a connect, as the scenarios' host attaches its socket pair, is one to send
// to: every way goes through. Once its end is told it is not, until it is connected again.
TEST_F(SendTo, ALinkAttachedWithoutAConnectTakesWhatIsSent) {
    peer = std::make_unique<MemoryPeer>();
    MemoryPeer& attached = *peer;
    fake::App().connection.telnet.Attach(std::make_unique<MemoryLink>(attached));
    ASSERT_EQ(fake::App().connection.connected, 0);
    Key('A', 'a');
    Key(VK_RETURN, 13);
    fake::App().settings.confirmPaste = false;
    Paste("ls");
    EXPECT_EQ(attached.Take(), "a\rls");
    EXPECT_EQ(fake::App().editor.echoPending, 3);
    EXPECT_EQ(Beeps(), 0);

    fake::App().connection.LinkEnded({LinkEnd::Closed});
    Key('B', 'b');
    EXPECT_EQ(attached.Take(), "");
    EXPECT_EQ(Beeps(), 1);
    fake::App().connection.LinkConnected();
    Key('C', 'c');
    EXPECT_EQ(attached.Take(), "c");
    EXPECT_EQ(Beeps(), 1);
}

}  // namespace
