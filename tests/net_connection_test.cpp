// The connection over real TCP on loopback: connect, receive path, close, failures, and BusyBox telnetd.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/Sockets.h"
#include "net/TelnetSession.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/net_fixture.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

int Listen(int& port) { return ListenLoopback(port); }
int Accept(int listener) { return AcceptConnection(listener); }
void SendAll(int fd, const std::string& s) { ASSERT_TRUE(SendAllBytes(fd, s)); }

using NetConnection = NetFixture;

TEST_F(NetConnection, SessionOverLoopback) {
    int port;
    int listener = Listen(port);
    fake::App().connection.hostName = "127.0.0.1";
    fake::App().connection.hostPort = port;
    ASSERT_EQ(fake::App().connection.ConnectToHost(), 1);
    ASSERT_EQ(fake::Rec().watched.size(), 1u);
    const int sock = fake::Rec().watched.begin()->first;  // the attempt's socket
    EXPECT_TRUE(fake::App().connection.attempts.Holds(sock));
    EXPECT_EQ(fake::App().connection.telnet.Socket(), NO_SOCKET);
    EXPECT_EQ(fake::Rec().watched.at(sock), plat::WATCH_WRITE);  // the connect's completion
    EXPECT_EQ(fake::App().connection.connected, 0);

    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 1; }));
    EXPECT_EQ(fake::App().connection.telnet.Socket(), sock);  // the attempt that connected is the session's link
    EXPECT_FALSE(fake::App().connection.attempts.Running());
    EXPECT_EQ(fake::Rec().timers.count(TIMER_ATTEMPT), 0u);
    EXPECT_EQ(fake::Rec().repaints, 1);
    EXPECT_EQ(fake::Rec().watched.at(sock), plat::WATCH_READ);
    int server = Accept(listener);
    ASSERT_NE(server, NO_SOCKET);

    // Negotiation alone: answered at once, logged as no data, no repaint.
    DataCapture cap;
    SendAll(server, Str({255, 253, 24, 255, 250, 24, 1, 255, 240}));
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.reads.size() == 1; }));
    EXPECT_EQ(ReadBytes(server, 13), Str({255, 251, 24, 255, 250, 24, 0, 'd', 'u', 'm', 'b', 255, 240}));
    EXPECT_EQ(cap.data, "");
    EXPECT_EQ(fake::Rec().repaints, 1);
    EXPECT_NE(home.LogText().find("Got 0 bytes:  ()\n"), std::string::npos);

    // Data: logged as text and hexadecimal, the screen repainted.
    SendAll(server, "ok\r\n");
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.reads.size() == 2; }));
    EXPECT_EQ(cap.data, "ok\r\n");
    EXPECT_GE(fake::Rec().repaints, 2);
    EXPECT_NE(home.LogText().find("Got 4 bytes: ok\r\n (6f 6b 0d 0a )\n"), std::string::npos);

    // A NUL ends the logged text; the hexadecimal shows every byte.
    SendAll(server, std::string("a\0b", 3));
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.reads.size() == 3; }));
    EXPECT_NE(home.LogText().find("Got 3 bytes: a (61 00 62 )\n"), std::string::npos);

    // Typed bytes go out unchanged.
    fake::App().editor.SendChar('x');
    fake::App().editor.SendChar('\r');
    EXPECT_EQ(ReadBytes(server, 2), "x\r");

    // The host closes: not connected, no longer watched, the socket kept until Disconnect.
    CloseSocket(server);
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 0; }));
    EXPECT_FALSE(Watched(sock));
    EXPECT_EQ(fake::App().connection.telnet.Socket(), sock);
    EXPECT_TRUE(IsOpenSocket(sock));

    const int repaints = fake::Rec().repaints;
    fake::App().connection.Disconnect();
    EXPECT_EQ(fake::App().connection.telnet.Socket(), NO_SOCKET);
    EXPECT_FALSE(IsOpenSocket(sock));
    EXPECT_EQ(fake::Rec().repaints, repaints + 1);
    CloseSocket(listener);
}

// More than one block waiting: one read of at most 2048 bytes per notification, until all is read.
TEST_F(NetConnection, LargeArrivalIsReadInBlocks) {
    int port;
    int listener = Listen(port);
    ConnectTo(port);
    int server = Accept(listener);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
    SendAll(server, text);
    DataCapture cap;
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.data.size() >= text.size(); }));
    EXPECT_EQ(cap.data, text);
    EXPECT_GE(cap.reads.size(), 3u);
    for (int n : cap.reads) EXPECT_LE(n, RX_SIZE);
    CloseSocket(server);
    CloseSocket(listener);
}

// The host's last bytes and its close come together: all of them are read, each read at most a block,
// before the close is told.
TEST_F(NetConnection, BytesBeforeTheHostsCloseAreAllReadBeforeIt) {
    int port;
    int listener = Listen(port);
    ConnectTo(port);
    int server = Accept(listener);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
    SendAll(server, text);
    CloseSocket(server);
    ASSERT_TRUE(WaitForBytes(fake::App().connection.telnet.Socket(), static_cast<int>(text.size())));
    DataCapture cap;
    ASSERT_TRUE(cap.PumpUntil([] { return fake::App().connection.connected == 0; }));
    EXPECT_EQ(cap.data, text);  // nothing is read once the close is told
    for (int n : cap.reads) EXPECT_LE(n, RX_SIZE);
    CloseSocket(listener);
}

// A refused attempt is closed: with no address left, the connect failed.
TEST_F(NetConnection, RefusedConnectReportsErrorAndStaysDisconnected) {
    fake::App().connection.hostName = "127.0.0.1";
    fake::App().connection.hostPort = FreeLoopbackPort();
    if (fake::App().connection.ConnectToHost() == 1) {
        ASSERT_TRUE(fake::PumpSocketsUntil([] { return !fake::App().connection.attempts.Running(); }));
        EXPECT_EQ(fake::Rec().repaints, 1);  // the error notification
    }
    EXPECT_EQ(fake::App().connection.connected, 0);
    EXPECT_EQ(fake::App().connection.link.state, LinkState::Refused);
    EXPECT_TRUE(fake::Rec().watched.empty());
    EXPECT_EQ(fake::Rec().timers.count(TIMER_ATTEMPT), 0u);
    EXPECT_EQ(fake::App().connection.telnet.Socket(), NO_SOCKET);
}

TEST_F(NetConnection, DisconnectWithoutConnection) {
    fake::App().connection.connected = 1;
    fake::App().connection.Disconnect();
    EXPECT_EQ(fake::App().connection.connected, 0);
    EXPECT_EQ(fake::App().connection.telnet.Socket(), NO_SOCKET);
    EXPECT_EQ(fake::Rec().repaints, 1);
    EXPECT_EQ(fake::Rec().calls, std::vector<std::string>{"RequestRepaint"});  // nothing unwatched or closed
}

// A name no resolver accepts (a label longer than 63 characters) is looked up on the worker and not
// found; an empty name, which some platforms would take for the local machine, is not found at once.
// No socket is made for either; the leftover of an earlier attempt is closed.
TEST_F(NetConnection, UnresolvableNameChangesNothing) {
    int near, far;
    ASSERT_TRUE(SocketPair(near, far));
    fake::App().connection.AttachSocket(near);  // a leftover of an earlier attempt
    fake::App().connection.hostName = std::string(64, 'a') + ".invalid";
    EXPECT_EQ(fake::App().connection.ConnectToHost(), 1);
    EXPECT_EQ(fake::App().connection.telnet.Socket(), NO_SOCKET);
    EXPECT_FALSE(IsOpenSocket(near));
    EXPECT_NE(fake::App().connection.awaitedLookup, 0u);
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.awaitedLookup == 0; }));
    EXPECT_EQ(fake::App().connection.link.state, LinkState::NotFound);
    EXPECT_EQ(fake::Rec().calls, (std::vector<std::string>{"UnwatchSocket " + std::to_string(near), "RequestRepaint"}));
    fake::Rec().calls.clear();

    fake::App().connection.hostName = "";
    EXPECT_EQ(fake::App().connection.ConnectToHost(), 0);
    EXPECT_EQ(fake::App().connection.awaitedLookup, 0u);
    EXPECT_EQ(fake::App().connection.link.state, LinkState::NotFound);
    EXPECT_EQ(fake::Rec().calls, std::vector<std::string>{"RequestRepaint"});  // the state shown, nothing more
    EXPECT_EQ(fake::App().connection.connected, 0);
    CloseSocket(far);
}

// Only the low 16 bits of the port count.
// A port outside 1 to 65535 is never connected, to that port or to any other: no socket is made.
TEST_F(NetConnection, PortsOutsideTheRangeAreNeverConnected) {
    int port;
    int listener = Listen(port);
    for (int wrong : {port + 65536, 0, -1, 99999}) {
        SCOPED_TRACE(wrong);
        fake::App().connection.hostName = "127.0.0.1";
        fake::App().connection.hostPort = wrong;
        fake::Rec().calls.clear();
        EXPECT_EQ(fake::App().connection.ConnectToHost(), 0);
        EXPECT_EQ(fake::App().connection.telnet.Socket(), NO_SOCKET);
        EXPECT_TRUE(fake::Rec().watched.empty());
        EXPECT_EQ(fake::Rec().title, "pelorin - 127.0.0.1 (bad port)");
        EXPECT_EQ(fake::App().StatusText(), "Port must be a number from 1 to 65535");
    }
    CloseSocket(listener);
}

// The host closes in the middle of a command; the next connection starts the filter afresh.
TEST_F(NetConnection, CloseInTheMiddleOfACommand) {
    int port;
    int listener = Listen(port);
    ConnectTo(port);
    int server = Accept(listener);
    SendAll(server, Str({'A', 255, 250, 24}));
    CloseSocket(server);
    DataCapture cap;
    ASSERT_TRUE(cap.PumpUntil([] { return fake::App().connection.connected == 0; }));
    EXPECT_EQ(cap.data, "A");
    EXPECT_EQ(fake::App().connection.telnet.State(), TS_SB_QUAL);

    fake::App().connection.Disconnect();
    ConnectTo(port);
    EXPECT_EQ(fake::App().connection.telnet.State(), TS_DATA);
    server = Accept(listener);
    SendAll(server, "ok");
    DataCapture next;
    EXPECT_TRUE(next.PumpUntil([&] { return next.data == "ok"; }));
    CloseSocket(server);
    CloseSocket(listener);
}

// After the internal-error box nothing is received any more, and the socket is no longer watched.
TEST_F(NetConnection, NotificationsAfterInternalErrorAreDropped) {
    int port;
    int listener = Listen(port);
    ConnectTo(port);
    const int sock = fake::App().connection.telnet.Socket();
    int server = Accept(listener);
    fake::App().inErrorBox = 1;
    const int repaints = fake::Rec().repaints;
    SendAll(server, "hi");
    ASSERT_TRUE(fake::PumpSocketsUntil([&] { return !Watched(sock); }));
    EXPECT_EQ(PeekSocket(sock), 1);  // still unread
    fake::App().OnSocketEvent(SN_CLOSE, 0);
    EXPECT_EQ(fake::App().connection.connected, 1);
    EXPECT_EQ(fake::Rec().repaints, repaints);
    EXPECT_EQ(home.LogText().find("Got "), std::string::npos);
    CloseSocket(server);
    CloseSocket(listener);
}

// Only the session's socket gets notifications; any other watched descriptor is let go.
TEST_F(NetConnection, StaleDescriptorIsUnwatched) {
    int near, far;
    ASSERT_TRUE(SocketPair(near, far));
    plat::WatchSocket(fake::App().hwnd, near, plat::WATCH_READ);
    SendAll(far, "x");
    EXPECT_EQ(fake::PumpSockets(1000), 1);
    EXPECT_FALSE(Watched(near));
    EXPECT_EQ(fake::Rec().repaints, 0);
    EXPECT_EQ(fake::App().connection.telnet.BytesRead(), 0u);
    CloseSocket(near);
    CloseSocket(far);
}

TEST_F(NetConnection, NotificationsMoveTheConnectedState) {
    struct Case {
        int event, error, before, after, repaints;
    };
    const Case cases[] = {
        {SN_CONNECT, 0, 0, 1, 1},
        {SN_CONNECT, 10061, 0, 0, 1},  // refused
        {SN_CLOSE, 0, 1, 0, 1},
        {SN_CLOSE, 10054, 1, 0, 1},  // reset
        {SN_READ, 10054, 1, 0, 1},
        {99, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("event " + std::to_string(c.event) + " error " + std::to_string(c.error));
        fake::Rec().repaints = 0;
        fake::App().connection.connected = c.before;
        EXPECT_EQ(fake::App().OnSocketEvent(c.event, c.error), 0);
        EXPECT_EQ(fake::App().connection.connected, c.after);
        EXPECT_EQ(fake::Rec().repaints, c.repaints);
    }
}

}  // namespace
