// The connection alone over real TCP on loopback: connect, receive path, close, failures, what it tells
// and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Sockets.h"
#include "net/TelnetSession.h"
#include "tests/connection_fixture.h"
#include "tests/support/Loopback.h"

namespace {

void SendAll(int fd, const std::string& s) { ASSERT_TRUE(SendAllBytes(fd, s)); }

using Connect = ConnectionTest;

using Told = std::vector<std::string>;

TEST_F(Connect, SessionOverLoopback) {
    int port;
    int listener = ListenLoopback(port);
    connection.hostName = "127.0.0.1";
    connection.hostPort = port;
    ASSERT_EQ(connection.ConnectToHost(), 1);
    ASSERT_EQ(fake::Rec().watched.size(), 1u);
    const int sock = fake::Rec().watched.begin()->first;  // the attempt's socket
    EXPECT_TRUE(connection.attempts.Holds(sock));
    EXPECT_EQ(connection.telnet.Socket(), NO_SOCKET);
    EXPECT_EQ(fake::Rec().watched.at(sock), plat::WATCH_WRITE);  // the connect's completion
    EXPECT_EQ(connection.connected, 0);
    EXPECT_EQ(fake::Rec().paintsNow, 1);  // the connecting state shown at once
    const std::string host = "pelorin - 127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(told.Take(), (Told{"title " + host + " (connecting)"}));

    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 1; }));
    EXPECT_EQ(connection.telnet.Socket(), sock);  // the attempt that connected is the session's link
    EXPECT_FALSE(connection.attempts.Running());
    EXPECT_FALSE(Running(TIMER_ATTEMPT));
    EXPECT_EQ(fake::Rec().watched.at(sock), plat::WATCH_READ);
    EXPECT_EQ(told.Take(), (Told{"title " + host, "connected"}));
    int server = AcceptConnection(listener);
    ASSERT_NE(server, NO_SOCKET);

    // Negotiation alone: answered at once, logged as no data, told as a read of none.
    DataCapture cap(connection);
    SendAll(server, Str({255, 253, 24, 255, 250, 24, 1, 255, 240}));
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.reads.size() == 1; }));
    EXPECT_EQ(ReadBytes(server, 13), Str({255, 251, 24, 255, 250, 24, 0, 'd', 'u', 'm', 'b', 255, 240}));
    EXPECT_EQ(cap.data, "");
    EXPECT_EQ(told.Take(), Told{"data 0"});
    EXPECT_NE(home.LogText().find("Got 0 bytes:  ()\n"), std::string::npos);

    // Data: logged as text and hexadecimal, and told.
    SendAll(server, "ok\r\n");
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.reads.size() == 2; }));
    EXPECT_EQ(cap.data, "ok\r\n");
    EXPECT_EQ(told.data, "ok\r\n");
    EXPECT_NE(home.LogText().find("Got 4 bytes: ok\r\n (6f 6b 0d 0a )\n"), std::string::npos);

    // A NUL ends the logged text; the hexadecimal shows every byte.
    SendAll(server, std::string("a\0b", 3));
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.reads.size() == 3; }));
    EXPECT_NE(home.LogText().find("Got 3 bytes: a (61 00 62 )\n"), std::string::npos);

    // Bytes sent go out unchanged.
    Send("x\r");
    EXPECT_EQ(ReadBytes(server, 2), "x\r");

    // The host closes: not connected, no longer watched, the socket kept until Disconnect.
    told.Take();
    CloseSocket(server);
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 0; }));
    EXPECT_FALSE(Watched(sock));
    EXPECT_EQ(connection.telnet.Socket(), sock);
    EXPECT_TRUE(IsOpenSocket(sock));
    EXPECT_EQ(told.Take(), (Told{"ending 0", "ended", "title " + host + " (closed)", "repaint"}));

    connection.Disconnect();
    EXPECT_EQ(connection.telnet.Socket(), NO_SOCKET);
    EXPECT_FALSE(IsOpenSocket(sock));
    EXPECT_EQ(told.Take(), (Told{"ending 0", "ended", "title pelorin", "repaint"}));
    CloseSocket(listener);
}

// More than one block waiting: one read of at most 2048 bytes per notification, until all is read.
TEST_F(Connect, LargeArrivalIsReadInBlocks) {
    int port;
    int listener = ListenLoopback(port);
    ConnectTo(port);
    int server = AcceptConnection(listener);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
    SendAll(server, text);
    DataCapture cap(connection);
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.data.size() >= text.size(); }));
    EXPECT_EQ(cap.data, text);
    EXPECT_GE(cap.reads.size(), 3u);
    for (int n : cap.reads) EXPECT_LE(n, RX_SIZE);
    CloseSocket(server);
    CloseSocket(listener);
}

// The host's last bytes and its close come together: all of them are read, each read at most a block,
// before the close is told.
TEST_F(Connect, BytesBeforeTheHostsCloseAreAllReadBeforeIt) {
    int port;
    int listener = ListenLoopback(port);
    ConnectTo(port);
    int server = AcceptConnection(listener);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
    SendAll(server, text);
    CloseSocket(server);
    ASSERT_TRUE(WaitForBytes(connection.telnet.Socket(), static_cast<int>(text.size())));
    DataCapture cap(connection);
    ASSERT_TRUE(cap.PumpUntil([this] { return connection.connected == 0; }));
    EXPECT_EQ(cap.data, text);  // nothing is read once the close is told
    for (int n : cap.reads) EXPECT_LE(n, RX_SIZE);
    CloseSocket(listener);
}

// A refused attempt is closed: with no address left, the connect failed.
TEST_F(Connect, RefusedConnectReportsErrorAndStaysDisconnected) {
    connection.hostName = "127.0.0.1";
    connection.hostPort = FreeLoopbackPort();
    if (connection.ConnectToHost() == 1) {
        ASSERT_TRUE(fake::PumpSocketsUntil([this] { return !connection.attempts.Running(); }));
    }
    EXPECT_EQ(connection.connected, 0);
    EXPECT_EQ(connection.link.state, LinkState::Refused);
    EXPECT_EQ(told.Count("repaint"), 1);
    EXPECT_TRUE(fake::Rec().watched.empty());
    EXPECT_FALSE(Running(TIMER_ATTEMPT));
    EXPECT_EQ(connection.telnet.Socket(), NO_SOCKET);
}

TEST_F(Connect, DisconnectWithoutConnection) {
    connection.connected = 1;
    connection.Disconnect();
    EXPECT_EQ(connection.connected, 0);
    EXPECT_EQ(connection.telnet.Socket(), NO_SOCKET);
    EXPECT_EQ(told.Take(), (Told{"ending 0", "ended", "title pelorin", "repaint"}));
    EXPECT_TRUE(fake::Rec().calls.empty());  // nothing unwatched or closed
}

// A name no resolver accepts (a label longer than 63 characters) is looked up on the worker and not
// found; an empty name, which some platforms would take for the local machine, is not found at once.
// No socket is made for either; the leftover of an earlier attempt is closed.
TEST_F(Connect, UnresolvableNameChangesNothing) {
    int near, far;
    ASSERT_TRUE(SocketPair(near, far));
    connection.AttachSocket(near);  // a leftover of an earlier attempt
    connection.hostName = std::string(64, 'a') + ".invalid";
    EXPECT_EQ(connection.ConnectToHost(), 1);
    EXPECT_EQ(connection.telnet.Socket(), NO_SOCKET);
    EXPECT_FALSE(IsOpenSocket(near));
    EXPECT_NE(connection.awaitedLookup, 0u);
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.awaitedLookup == 0; }));
    EXPECT_EQ(connection.link.state, LinkState::NotFound);
    EXPECT_EQ(fake::Rec().calls, Told{"UnwatchSocket " + std::to_string(near)});
    EXPECT_EQ(told.Count("repaint"), 1);
    fake::Rec().calls.clear();
    told.Take();

    connection.hostName = "";
    EXPECT_EQ(connection.ConnectToHost(), 0);
    EXPECT_EQ(connection.awaitedLookup, 0u);
    EXPECT_EQ(connection.link.state, LinkState::NotFound);
    EXPECT_TRUE(fake::Rec().calls.empty());
    EXPECT_EQ(told.Count("repaint"), 1);  // the state shown, nothing more
    EXPECT_EQ(connection.connected, 0);
    CloseSocket(far);
}

// A port outside 1 to 65535 is never connected, to that port or to any other (not the low 16 bits of
// it either): no socket is made.
TEST_F(Connect, PortsOutsideTheRangeAreNeverConnected) {
    int port;
    int listener = ListenLoopback(port);
    for (int wrong : {port + 65536, 0, -1, 99999}) {
        SCOPED_TRACE(wrong);
        connection.hostName = "127.0.0.1";
        connection.hostPort = wrong;
        told.Take();
        EXPECT_EQ(connection.ConnectToHost(), 0);
        EXPECT_EQ(connection.telnet.Socket(), NO_SOCKET);
        EXPECT_TRUE(fake::Rec().watched.empty());
        EXPECT_EQ(told.Take(), (Told{"title pelorin - 127.0.0.1 (bad port)", "repaint"}));
        EXPECT_EQ(Status(), "Port must be a number from 1 to 65535");
    }
    CloseSocket(listener);
}

// The host closes in the middle of a command; the next connection starts the filter afresh.
TEST_F(Connect, CloseInTheMiddleOfACommand) {
    int port;
    int listener = ListenLoopback(port);
    ConnectTo(port);
    int server = AcceptConnection(listener);
    SendAll(server, Str({'A', 255, 250, 24}));
    CloseSocket(server);
    DataCapture cap(connection);
    ASSERT_TRUE(cap.PumpUntil([this] { return connection.connected == 0; }));
    EXPECT_EQ(cap.data, "A");
    EXPECT_EQ(connection.telnet.State(), TS_SB_QUAL);

    connection.Disconnect();
    ConnectTo(port);
    EXPECT_EQ(connection.telnet.State(), TS_DATA);
    server = AcceptConnection(listener);
    SendAll(server, "ok");
    DataCapture next(connection);
    EXPECT_TRUE(next.PumpUntil([&] { return next.data == "ok"; }));
    CloseSocket(server);
    CloseSocket(listener);
}

// After the internal-error box nothing is received any more, and the socket is no longer watched.
TEST_F(Connect, NotificationsAfterInternalErrorAreDropped) {
    int port;
    int listener = ListenLoopback(port);
    ConnectTo(port);
    const int sock = connection.telnet.Socket();
    int server = AcceptConnection(listener);
    inErrorBox = 1;
    told.Take();
    SendAll(server, "hi");
    ASSERT_TRUE(fake::PumpSocketsUntil([&] { return !Watched(sock); }));
    EXPECT_EQ(PeekSocket(sock), 1);  // still unread
    connection.OnSocketEvent(SN_CLOSE, 0);
    EXPECT_EQ(connection.connected, 1);
    EXPECT_TRUE(told.Take().empty());
    EXPECT_EQ(home.LogText().find("Got "), std::string::npos);
    CloseSocket(server);
    CloseSocket(listener);
}

// Only the session's socket gets notifications; any other watched descriptor is let go.
TEST_F(Connect, StaleDescriptorIsUnwatched) {
    int near, far;
    ASSERT_TRUE(SocketPair(near, far));
    plat::WatchSocket(window, near, plat::WATCH_READ);
    SendAll(far, "x");
    EXPECT_EQ(fake::PumpSockets(1000), 1);
    EXPECT_FALSE(Watched(near));
    EXPECT_TRUE(told.Take().empty());
    EXPECT_EQ(connection.telnet.BytesRead(), 0u);
    CloseSocket(near);
    CloseSocket(far);
}

TEST_F(Connect, NotificationsMoveTheConnectedState) {
    struct Case {
        int event, error, before, after, repaints;
    };
    const Case cases[] = {
        {SN_CONNECT, 0, 0, 1, 0},      // connected: the application shows it
        {SN_CONNECT, 10061, 0, 0, 1},  // refused
        {SN_CLOSE, 0, 1, 0, 1},
        {SN_CLOSE, 10054, 1, 0, 1},  // reset
        {SN_READ, 10054, 1, 0, 1},
        {99, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("event " + std::to_string(c.event) + " error " + std::to_string(c.error));
        told.Take();
        connection.connected = c.before;
        EXPECT_EQ(connection.OnSocketEvent(c.event, c.error), 0);
        EXPECT_EQ(connection.connected, c.after);
        EXPECT_EQ(told.Count("repaint"), c.repaints);
        EXPECT_EQ(told.Count("connected"), c.after > c.before ? 1 : 0);
    }
}

}  // namespace
