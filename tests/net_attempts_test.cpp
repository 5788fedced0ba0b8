// The connection alone, connecting over real loopback sockets: IPv6, a name with more than one address,
// a refused first address before a working one, the staggered start and the timeout of attempts, and a
// reset in words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Sockets.h"
#include "tests/connection_fixture.h"
#include "tests/support/Loopback.h"

namespace {

SocketAddress Loopback4(int port) {
    SocketAddress a;
    EXPECT_TRUE(NumericAddress("127.0.0.1", port, a));
    return a;
}

using Attempts = ConnectionTest;

TEST_F(Attempts, IPv6LoopbackBareAndShownInBrackets) {
    int port;
    const int listener = ListenLoopback6(port);
    if (listener == NO_SOCKET) GTEST_SKIP() << "this machine has no IPv6 loopback";
    connection.hostName = "::1";
    connection.hostPort = port;
    ASSERT_EQ(connection.ConnectToHost(), 1);
    EXPECT_EQ(connection.awaitedLookup, 0u);  // a literal needs no lookup
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 1; }));
    const int host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    EXPECT_EQ(Title(), "pelorin - [::1]:" + std::to_string(port));
    EXPECT_EQ(Status(), "Connected to [::1] port " + std::to_string(port));
    Send("6");
    EXPECT_EQ(ReadBytes(host, 1), "6");
    CloseSocket(host);
    CloseSocket(listener);
}

// "localhost" may come back as ::1 first: whatever the order, the host that listens on 127.0.0.1
// only is reached.
TEST_F(Attempts, ANameIsLookedUpAndEachAddressTried) {
    int port;
    const int listener = ListenLoopback(port);
    connection.hostName = "localhost";
    connection.hostPort = port;
    ASSERT_EQ(connection.ConnectToHost(), 1);
    EXPECT_NE(connection.awaitedLookup, 0u);
    EXPECT_EQ(Title(), "pelorin - localhost:" + std::to_string(port) + " (connecting)");
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 1; }));
    const int host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    Send("l");
    EXPECT_EQ(ReadBytes(host, 1), "l");
    CloseSocket(host);
    CloseSocket(listener);
}

// An answer overtaken by a Disconnect or a new connect is dropped.
TEST_F(Attempts, AnOvertakenLookupIsDropped) {
    connection.hostName = "localhost";
    connection.hostPort = FreeLoopbackPort();
    ASSERT_EQ(connection.ConnectToHost(), 1);
    connection.Disconnect();
    EXPECT_TRUE(fake::DeliverLookup(5000));
    EXPECT_EQ(connection.link.state, LinkState::None);
    EXPECT_TRUE(fake::Rec().watched.empty());
    EXPECT_FALSE(connection.attempts.Running());
}

TEST_F(Attempts, ARefusedFirstAddressIsFollowedByTheNext) {
    int port;
    const int listener = ListenLoopback(port);
    connection.hostName = "twohomed";
    connection.hostPort = port;
    ASSERT_EQ(connection.Attempt({Loopback4(FreeLoopbackPort()), Loopback4(port)}), 1);
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 1; }));
    EXPECT_NE(AcceptConnection(listener), NO_SOCKET);
    EXPECT_EQ(fake::Rec().watched.size(), 1u);  // the refused one is closed
    EXPECT_EQ(fake::Rec().timers.count(TIMER_ATTEMPT), 0u);
    CloseSocket(listener);
}

// An address that does not answer: the next one starts at the next tick, and the first that connects
// is kept while the other is closed.
TEST_F(Attempts, TheNextAttemptStartsATickLater) {
    UnansweredListener unanswered;
    if (!unanswered.Full()) GTEST_SKIP() << "this system takes every connect offered to a listener";
    int port;
    const int listener = ListenLoopback(port);
    connection.hostName = "slowfirst";
    connection.hostPort = port;
    ASSERT_EQ(connection.Attempt({Loopback4(unanswered.port), Loopback4(port)}), 1);
    EXPECT_EQ(fake::Rec().timers[TIMER_ATTEMPT], 250);
    connection.AttemptTick();
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 1; }));
    EXPECT_NE(AcceptConnection(listener), NO_SOCKET);
    EXPECT_FALSE(connection.attempts.Running());
    EXPECT_EQ(fake::Rec().watched.size(), 1u);
    CloseSocket(listener);
}

// Each attempt is given up after ConnectTimeout seconds of ticks: "timed out" once none is left.
TEST_F(Attempts, AnAttemptIsGivenUpAfterTheConnectTimeout) {
    UnansweredListener unanswered;
    if (!unanswered.Full()) GTEST_SKIP() << "this system takes every connect offered to a listener";
    settings.connectTimeout = 1;
    connection.hostName = "127.0.0.1";
    connection.hostPort = unanswered.port;
    ASSERT_EQ(connection.ConnectToHost(), 1);
    ASSERT_TRUE(connection.attempts.Running());
    for (int tick = 0; tick < 3; ++tick) connection.AttemptTick();
    fake::PumpSockets(100);
    ASSERT_EQ(connection.link.state, LinkState::Connecting);
    connection.AttemptTick();
    EXPECT_EQ(connection.link.state, LinkState::TimedOut);
    EXPECT_EQ(Title(), "pelorin - 127.0.0.1:" + std::to_string(unanswered.port) + " (timed out)");
    EXPECT_TRUE(fake::Rec().watched.empty());
    EXPECT_EQ(fake::Rec().timers.count(TIMER_ATTEMPT), 0u);
}

TEST_F(Attempts, AResetIsShownInWords) {
    if (!ResetsReachThePeer()) GTEST_SKIP() << "a test host here cannot reset a connection";
    int port;
    const int listener = ListenLoopback(port);
    ConnectTo(port);
    const int host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    ResetSocket(host);
    ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 0; }));
    EXPECT_EQ(Title(), "pelorin - 127.0.0.1:" + std::to_string(port) + " (reset)");
    EXPECT_EQ(Status(), "Connection reset by 127.0.0.1");
    CloseSocket(listener);
}

}  // namespace
