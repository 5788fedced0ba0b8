// The upkeep of the connection alone over real loopback sockets: the keepalive's NOP after quiet
// seconds, and the reconnect after the host ended a session, with its growing wait, and none after
// Disconnect.
#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "tests/connection_fixture.h"
#include "tests/support/Loopback.h"

namespace {

class Upkeep : public ConnectionTest {
protected:
    void SetUp() override { listener = ListenLoopback(port); }
    void TearDown() override {
        connection.Disconnect();
        if (host != NO_SOCKET) CloseSocket(host);
        if (listener != NO_SOCKET) CloseSocket(listener);
    }
    void Connect() {
        ConnectTo(port);
        host = AcceptConnection(listener);
        ASSERT_NE(host, NO_SOCKET);
    }
    // A tick of the connection's timer id, as the application hands it on.
    void Tick(int id) {
        if (id == TIMER_KEEPALIVE) connection.KeepAliveTick();
        if (id == TIMER_RECONNECT) connection.ReconnectTick();
        if (id == TIMER_ATTEMPT) connection.AttemptTick();
    }
    std::string TitleOf(const std::string& state) {
        return "pelorin - 127.0.0.1:" + std::to_string(port) + (state.empty() ? "" : " (" + state + ")");
    }

    int port = 0;
    int listener = NO_SOCKET;
    int host = NO_SOCKET;
};

// Quiet seconds are counted by a tick each second; what is sent starts the count again. The socket's
// own keepalive probes after the same idle time.
TEST_F(Upkeep, KeepAliveSendsANopAfterQuietSeconds) {
    settings.keepAlive = 2;
    Connect();
    ASSERT_TRUE(Running(TIMER_KEEPALIVE));
    EXPECT_EQ(fake::Rec().timers[TIMER_KEEPALIVE], 1000);
#ifndef _WIN32
    int on = 0, idle = 0;
    socklen_t len = sizeof on;
    getsockopt(connection.telnet.Socket(), SOL_SOCKET, SO_KEEPALIVE, &on, &len);
    len = sizeof idle;
    getsockopt(connection.telnet.Socket(), IPPROTO_TCP, TCP_KEEPIDLE, &idle, &len);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(idle, 2);
#endif
    Tick(TIMER_KEEPALIVE);
    Send("k");  // the count starts again
    Tick(TIMER_KEEPALIVE);
    Tick(TIMER_KEEPALIVE);
    EXPECT_EQ(ReadBytes(host, 1), "k");
    EXPECT_EQ(ReadWaiting(host), "");
    Tick(TIMER_KEEPALIVE);
    EXPECT_EQ(ReadBytes(host, 2), "\xff\xf1");
    Tick(TIMER_KEEPALIVE);
    Tick(TIMER_KEEPALIVE);
    EXPECT_EQ(ReadBytes(host, 2), "\xff\xf1");
    connection.Disconnect();
    EXPECT_FALSE(Running(TIMER_KEEPALIVE));
}

TEST_F(Upkeep, NoKeepAliveByDefault) {
    Connect();
    EXPECT_FALSE(Running(TIMER_KEEPALIVE));
}

// The options change the keepalive of a connection that is up: the timer and the socket's probes
// start with the new time, and stop with 0, after which a quiet second sends nothing.
TEST_F(Upkeep, AKeepAliveChangedWhileConnectedFollowsAtOnce) {
    Connect();
    connection.ChangeKeepAlive(1);
    ASSERT_TRUE(Running(TIMER_KEEPALIVE));
    Tick(TIMER_KEEPALIVE);
    EXPECT_EQ(ReadBytes(host, 2), "\xff\xf1");
    connection.ChangeKeepAlive(0);
    EXPECT_FALSE(Running(TIMER_KEEPALIVE));
#ifndef _WIN32
    int on = 1;
    socklen_t len = sizeof on;
    getsockopt(connection.telnet.Socket(), SOL_SOCKET, SO_KEEPALIVE, &on, &len);
    EXPECT_EQ(on, 0);
#endif
    Tick(TIMER_KEEPALIVE);  // one left in the queue
    Send("k");
    EXPECT_EQ(ReadBytes(host, 1), "k");
    EXPECT_EQ(ReadWaiting(host), "");
}

// AutoReconnect turned off while a reconnect waits ends the wait as File > Disconnect does.
TEST_F(Upkeep, AutoReconnectTurnedOffEndsTheWait) {
    settings.autoReconnect = true;
    Connect();
    CloseSocket(host);
    host = NO_SOCKET;
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 0; }));
    ASSERT_TRUE(Running(TIMER_RECONNECT));
    connection.ChangeAutoReconnect(false);
    EXPECT_FALSE(settings.autoReconnect);
    EXPECT_FALSE(Running(TIMER_RECONNECT));
    EXPECT_EQ(connection.link.state, LinkState::None);
    EXPECT_EQ(Title(), "pelorin");
}

// A reset, then a close: each time a wait shown in the title, then the same host and port again, told
// as a connection made again. A reconnect that fails waits twice as long; Disconnect ends it all.
TEST_F(Upkeep, AutoReconnectAfterTheHostEndsTheSession) {
    settings.autoReconnect = true;
    Connect();
    ASSERT_TRUE(SendAllBytes(host, "old session\r\n"));
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return told.data == "old session\r\n"; }));
    const bool reset = ResetsReachThePeer();  // else, as under wine, the host ends the session plainly
    if (reset) {
        ResetSocket(host);
    } else {
        CloseSocket(host);
    }
    host = NO_SOCKET;
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 0; }));
    EXPECT_EQ(Title(), TitleOf("reconnecting in 1 s"));
    EXPECT_EQ(Status(), "Reconnecting to 127.0.0.1 port " + std::to_string(port) + " in 1 s");
    if (reset) {
        EXPECT_NE(home.LogText().find("Connection reset by 127.0.0.1\n"), std::string::npos);
    }
    ASSERT_TRUE(Running(TIMER_RECONNECT));
    told.Take();

    Tick(TIMER_RECONNECT);
    EXPECT_FALSE(Running(TIMER_RECONNECT));
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 1; }));
    host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    EXPECT_EQ(Title(), TitleOf(""));
    EXPECT_EQ(told.Count("connected again"), 1);
    ASSERT_TRUE(SendAllBytes(host, "new session\r\n"));
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return told.data == "old session\r\nnew session\r\n"; }));

    // The host answered before it closed: the wait is the first one again.
    CloseSocket(host);
    host = NO_SOCKET;
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 0; }));
    EXPECT_EQ(Title(), TitleOf("reconnecting in 1 s"));

    // Nobody listens any more: each try fails and the wait doubles, counted down second by second.
    CloseSocket(listener);
    listener = NO_SOCKET;
    const auto tryAgain = [this] {
        Tick(TIMER_RECONNECT);
        ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.link.state != LinkState::Connecting; }));
    };
    tryAgain();
    EXPECT_EQ(Title(), TitleOf("reconnecting in 2 s"));
    Tick(TIMER_RECONNECT);
    EXPECT_EQ(Title(), TitleOf("reconnecting in 1 s"));
    tryAgain();
    EXPECT_EQ(Title(), TitleOf("reconnecting in 4 s"));
    EXPECT_TRUE(Running(TIMER_RECONNECT));

    connection.Disconnect();
    EXPECT_FALSE(Running(TIMER_RECONNECT));
    EXPECT_EQ(connection.link.state, LinkState::None);
    EXPECT_EQ(Title(), "pelorin");
}

// The back-off is capped at a minute, and a host that answered makes the next wait the first again.
TEST_F(Upkeep, TheWaitGrowsToAMinuteAndAnAnswerStartsItAgain) {
    settings.autoReconnect = true;
    connection.reconnectDelay = 32;
    connection.ScheduleReconnect();
    EXPECT_EQ(connection.link.wait, 60);
    connection.ScheduleReconnect();
    EXPECT_EQ(connection.link.wait, 60);
    connection.StopReconnect();
    Connect();
    connection.reconnectDelay = 8;  // as after some failed tries
    ASSERT_TRUE(SendAllBytes(host, "hi"));
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.reconnectDelay == 0; }));
    CloseSocket(host);
    host = NO_SOCKET;
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 0; }));
    EXPECT_EQ(Title(), TitleOf("reconnecting in 1 s"));
}

// Ticks and notices that a window's queue kept after their cause ended change nothing: a connected
// session stays, a disconnected one is not connected again, nothing is sent.
TEST_F(Upkeep, TicksAndNoticesLeftOverAfterTheEndChangeNothing) {
    settings.autoReconnect = true;
    settings.keepAlive = 1;
    Connect();
    const int sock = connection.telnet.Socket();
    Tick(TIMER_ATTEMPT);
    connection.OnConnectEvent(sock, 111);
    connection.OnConnectEvent(sock + 100, 0);
    EXPECT_EQ(connection.connected, 1);
    EXPECT_EQ(connection.link.state, LinkState::Connected);
    connection.Disconnect();
    fake::Rec().calls.clear();
    told.Take();
    Tick(TIMER_RECONNECT);
    Tick(TIMER_KEEPALIVE);
    Tick(TIMER_ATTEMPT);
    EXPECT_EQ(connection.link.state, LinkState::None);
    EXPECT_TRUE(fake::Rec().calls.empty());
    EXPECT_TRUE(told.Take().empty());
    EXPECT_EQ(ReadBytes(host, 1, 100), "");
}

// Disconnect, a failed first connect and a close for unread replies never reconnect.
TEST_F(Upkeep, NoReconnectAfterDisconnectOrAFailedFirstConnect) {
    settings.autoReconnect = true;
    Connect();
    connection.Disconnect();
    EXPECT_FALSE(Running(TIMER_RECONNECT));

    connection.hostPort = FreeLoopbackPort();
    if (connection.ConnectToHost() == 1) {
        ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.link.state != LinkState::Connecting; }));
    }
    EXPECT_EQ(connection.link.state, LinkState::Refused);
    EXPECT_FALSE(Running(TIMER_RECONNECT));

    connection.hostPort = port;
    Connect();
    connection.telnet.HoldReads(true);
    connection.RepliesUnread();
    EXPECT_EQ(connection.link.state, LinkState::RepliesUnread);
    EXPECT_FALSE(Running(TIMER_RECONNECT));
}

}  // namespace
