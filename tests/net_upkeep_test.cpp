// The upkeep of a connection over real loopback sockets: the keepalive's NOP after quiet seconds,
// and the reconnect after the host ended a session, with its growing wait, and none after Disconnect.
#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "tests/net_fixture.h"
#include "tests/support/Loopback.h"

namespace {

std::string Screen() { return std::string(fake::App().editor.screen, sizeof fake::App().editor.screen); }

class Upkeep : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        listener = ListenLoopback(port);
    }
    void TearDown() override {
        NetFixture::TearDown();
        if (host != NO_SOCKET) CloseSocket(host);
        if (listener != NO_SOCKET) CloseSocket(listener);
    }
    void Connect() {
        ConnectTo(port);
        host = AcceptConnection(listener);
        ASSERT_NE(host, NO_SOCKET);
    }
    void Tick(int id) { fake::App().OnTimer(fake::App().hwnd, id); }
    bool Running(int id) { return fake::Rec().timers.count(id) > 0; }
    std::string Title(const std::string& state) {
        return "pelorin - 127.0.0.1:" + std::to_string(port) + (state.empty() ? "" : " (" + state + ")");
    }

    int port = 0;
    int listener = NO_SOCKET;
    int host = NO_SOCKET;
};

// Quiet seconds are counted by a tick each second; what is sent starts the count again. The socket's
// own keepalive probes after the same idle time.
TEST_F(Upkeep, KeepAliveSendsANopAfterQuietSeconds) {
    fake::App().settings.keepAlive = 2;
    Connect();
    ASSERT_TRUE(Running(TIMER_KEEPALIVE));
    EXPECT_EQ(fake::Rec().timers[TIMER_KEEPALIVE], 1000);
#ifndef _WIN32
    int on = 0, idle = 0;
    socklen_t len = sizeof on;
    getsockopt(fake::App().connection.telnet.Socket(), SOL_SOCKET, SO_KEEPALIVE, &on, &len);
    len = sizeof idle;
    getsockopt(fake::App().connection.telnet.Socket(), IPPROTO_TCP, TCP_KEEPIDLE, &idle, &len);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(idle, 2);
#endif
    Tick(TIMER_KEEPALIVE);
    fake::App().editor.SendChar('k');  // the count starts again
    Tick(TIMER_KEEPALIVE);
    Tick(TIMER_KEEPALIVE);
    EXPECT_EQ(ReadBytes(host, 1), "k");
    EXPECT_EQ(ReadWaiting(host), "");
    Tick(TIMER_KEEPALIVE);
    EXPECT_EQ(ReadBytes(host, 2), "\xff\xf1");
    Tick(TIMER_KEEPALIVE);
    Tick(TIMER_KEEPALIVE);
    EXPECT_EQ(ReadBytes(host, 2), "\xff\xf1");
    fake::App().connection.Disconnect();
    EXPECT_FALSE(Running(TIMER_KEEPALIVE));
}

TEST_F(Upkeep, NoKeepAliveByDefault) {
    Connect();
    EXPECT_FALSE(Running(TIMER_KEEPALIVE));
}

// A reset, then a close: each time a wait shown in the title, then the same host and port again, and
// the connect-time macro again. A reconnect that fails waits twice as long; Disconnect ends it all.
TEST_F(Upkeep, AutoReconnectAfterTheHostEndsTheSession) {
    fake::App().settings.autoReconnect = true;
    fake::App().sending.macroText = "me\\r";
    Connect();
    ASSERT_TRUE(SendAllBytes(host, "old session\r\n"));
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return Screen().find("old session") != std::string::npos; }));
    const bool reset = ResetsReachThePeer();  // else, as under wine, the host ends the session plainly
    if (reset) {
        ResetSocket(host);
    } else {
        CloseSocket(host);
    }
    host = NO_SOCKET;
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 0; }));
    EXPECT_EQ(fake::Rec().title, Title("reconnecting in 1 s"));
    EXPECT_EQ(fake::App().StatusText(), "Reconnecting to 127.0.0.1 port " + std::to_string(port) + " in 1 s");
    if (reset) {
        EXPECT_NE(home.LogText().find("Connection reset by 127.0.0.1\n"), std::string::npos);
    }
    ASSERT_TRUE(Running(TIMER_RECONNECT));
    EXPECT_TRUE(fake::App().CommandEnabled(CMD_DISCONNECT));  // the wait can be ended
    fake::Rec().timers.erase(TIMER_MACRO);

    Tick(TIMER_RECONNECT);
    EXPECT_FALSE(Running(TIMER_RECONNECT));
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 1; }));
    host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    EXPECT_EQ(fake::Rec().title, Title(""));
    EXPECT_TRUE(Running(TIMER_MACRO));
    EXPECT_EQ(fake::App().sending.macroPos, 0u);
    // The history stays: the new session's first line follows the old session's last.
    ASSERT_TRUE(SendAllBytes(host, "new session\r\n"));
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return Screen().find("new session") != std::string::npos; }));
    EXPECT_EQ(Screen().find("new session") - Screen().find("old session"), static_cast<std::size_t>(SCR_COLS));

    // The host answered before it closed: the wait is the first one again.
    CloseSocket(host);
    host = NO_SOCKET;
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 0; }));
    EXPECT_EQ(fake::Rec().title, Title("reconnecting in 1 s"));

    // Nobody listens any more: each try fails and the wait doubles, counted down second by second.
    CloseSocket(listener);
    listener = NO_SOCKET;
    const auto tryAgain = [this] {
        Tick(TIMER_RECONNECT);
        ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.link.state != LinkState::Connecting; }));
    };
    tryAgain();
    EXPECT_EQ(fake::Rec().title, Title("reconnecting in 2 s"));
    Tick(TIMER_RECONNECT);
    EXPECT_EQ(fake::Rec().title, Title("reconnecting in 1 s"));
    tryAgain();
    EXPECT_EQ(fake::Rec().title, Title("reconnecting in 4 s"));
    EXPECT_TRUE(Running(TIMER_RECONNECT));

    fake::App().connection.Disconnect();
    EXPECT_FALSE(Running(TIMER_RECONNECT));
    EXPECT_FALSE(fake::App().CommandEnabled(CMD_DISCONNECT));
    EXPECT_EQ(fake::Rec().title, "pelorin");
}

// The back-off is capped at a minute, and a host that answered makes the next wait the first again.
TEST_F(Upkeep, TheWaitGrowsToAMinuteAndAnAnswerStartsItAgain) {
    fake::App().settings.autoReconnect = true;
    fake::App().connection.reconnectDelay = 32;
    fake::App().connection.ScheduleReconnect();
    EXPECT_EQ(fake::App().connection.link.wait, 60);
    fake::App().connection.ScheduleReconnect();
    EXPECT_EQ(fake::App().connection.link.wait, 60);
    fake::App().connection.StopReconnect();
    Connect();
    fake::App().connection.reconnectDelay = 8;  // as after some failed tries
    ASSERT_TRUE(SendAllBytes(host, "hi"));
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.reconnectDelay == 0; }));
    CloseSocket(host);
    host = NO_SOCKET;
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 0; }));
    EXPECT_EQ(fake::Rec().title, Title("reconnecting in 1 s"));
}

// Ticks and notices that a window's queue kept after their cause ended change nothing: a connected
// session stays, a disconnected one is not connected again, nothing is sent.
TEST_F(Upkeep, TicksAndNoticesLeftOverAfterTheEndChangeNothing) {
    fake::App().settings.autoReconnect = true;
    fake::App().settings.keepAlive = 1;
    Connect();
    const int sock = fake::App().connection.telnet.Socket();
    fake::App().OnTimer(fake::App().hwnd, TIMER_ATTEMPT);
    fake::App().OnConnectEvent(sock, 111);
    fake::App().OnConnectEvent(sock + 100, 0);
    EXPECT_EQ(fake::App().connection.connected, 1);
    EXPECT_EQ(fake::App().connection.link.state, LinkState::Connected);
    fake::App().connection.Disconnect();
    fake::Rec().calls.clear();
    Tick(TIMER_RECONNECT);
    Tick(TIMER_KEEPALIVE);
    Tick(TIMER_ATTEMPT);
    EXPECT_EQ(fake::App().connection.link.state, LinkState::None);
    EXPECT_TRUE(fake::Rec().calls.empty());
    EXPECT_EQ(ReadBytes(host, 1, 100), "");
}

// Disconnect, a failed first connect and a close for unread replies never reconnect.
TEST_F(Upkeep, NoReconnectAfterDisconnectOrAFailedFirstConnect) {
    fake::App().settings.autoReconnect = true;
    Connect();
    fake::App().connection.Disconnect();
    EXPECT_FALSE(Running(TIMER_RECONNECT));

    fake::App().connection.hostPort = FreeLoopbackPort();
    if (fake::App().connection.ConnectToHost() == 1) {
        ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.link.state != LinkState::Connecting; }));
    }
    EXPECT_EQ(fake::App().connection.link.state, LinkState::Refused);
    EXPECT_FALSE(Running(TIMER_RECONNECT));

    fake::App().connection.hostPort = port;
    Connect();
    fake::App().connection.telnet.HoldReads(true);
    fake::App().connection.RepliesUnread();
    EXPECT_EQ(fake::App().connection.link.state, LinkState::RepliesUnread);
    EXPECT_FALSE(Running(TIMER_RECONNECT));
}

}  // namespace
