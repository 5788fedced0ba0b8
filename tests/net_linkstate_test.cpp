// The connection's state in the window title, the status row and the log, through the real socket path
// on loopback: connecting, refused, not found, connected, closed by the host, disconnected by the user.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "net/Sockets.h"
#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

#ifdef _WIN32
constexpr int TIMED_OUT = 10060;  // WSAETIMEDOUT
#else
constexpr int TIMED_OUT = ETIMEDOUT;
#endif

class LinkStateTest : public testing::Test {
protected:
    void SetUp() override {
        theApp.Init();
        theApp.hwnd = fake::MainWindow();
        debugLog.level = 1;
        listener = ListenLoopback(port);
    }
    void TearDown() override {
        theApp.Disconnect();
        if (host != NO_SOCKET) CloseSocket(host);
        CloseSocket(listener);
    }

    static bool Pump(const std::function<bool()>& done) { return fake::PumpSocketsUntil(done, 200, 25); }

    // The title, the status row's state and whether the log holds that text.
    void Expect(const std::string& title, const std::string& text, bool logged) {
        EXPECT_EQ(fake::Rec().title, title);
        EXPECT_EQ(theApp.StatusText(), text);
        EXPECT_EQ(home.LogText().find(text + "\n") != std::string::npos, logged) << home.LogText();
    }

    TestHome home;
    int port = 0;
    int listener = NO_SOCKET;
    int host = NO_SOCKET;
};

TEST_F(LinkStateTest, EachStateInTheTitleTheStatusRowAndTheLog) {
    const std::string p = std::to_string(port);
    theApp.OnCreate(fake::MainWindow());
    Expect("pelorin", "Not connected: use File > Connect", false);

    // Connecting, painted before the name is looked up; the port is the one actually used.
    theApp.hostName = "127.0.0.1";
    theApp.hostPort = port + 65536;
    const int painted = fake::Rec().paintsNow;
    ASSERT_EQ(theApp.ConnectToHost(), 1);
    EXPECT_EQ(fake::Rec().paintsNow, painted + 1);
    Expect("pelorin - 127.0.0.1:" + p + " (connecting)", "Connecting to 127.0.0.1 port " + p + "...", false);

    ASSERT_TRUE(Pump([] { return theApp.connected == 1; }));
    Expect("pelorin - 127.0.0.1:" + p, "Connected to 127.0.0.1 port " + p, false);

    host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    CloseSocket(host);
    host = NO_SOCKET;
    ASSERT_TRUE(Pump([] { return theApp.connected == 0; }));
    Expect("pelorin - 127.0.0.1:" + p + " (closed)", "Connection closed by 127.0.0.1", false);

    theApp.Disconnect();
    Expect("pelorin", "Not connected: use File > Connect", false);

    const int refused = FreeLoopbackPort();
    const std::string r = std::to_string(refused);
    theApp.hostPort = refused;
    if (theApp.ConnectToHost() == 1) {
        ASSERT_TRUE(Pump([] { return theApp.link.state != LinkState::Connecting; }));
    }
    Expect("pelorin - 127.0.0.1:" + r + " (refused)", "Connection refused by 127.0.0.1 port " + r, true);

    // An empty name fails in the resolver without a query.
    theApp.hostName = "";
    EXPECT_EQ(theApp.ConnectToHost(), 0);
    Expect("pelorin -  (not found)", "Host  not found", true);
}

// The errors that no loopback host makes: a connect that timed out, and any other error.
TEST_F(LinkStateTest, TimedOutAndOtherErrors) {
    theApp.hostName = "myhost";
    theApp.hostPort = 23;
    theApp.OnSocketEvent(SN_CONNECT, TIMED_OUT);
    Expect("pelorin - myhost:23 (timed out)", "Connection to myhost port 23 timed out", true);
    theApp.OnSocketEvent(SN_READ, 4242);
    Expect("pelorin - myhost:23 (error 4242)", "Cannot connect to myhost port 23 (error 4242)", true);
}

}  // namespace
