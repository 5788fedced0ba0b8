// The end of a connection, whatever ends it (a reset, a failure, a close, a TLS failure, a time-out,
// Disconnect): every timer of the connection and its attempt stops (the attempts', the handshake's,
// the keepalive's, the wait for unread replies and the pacing of sent lines), and the cursor blink, the
// macro and a passing message go on; a tick that outlived its timer changes nothing; a reconnect after
// the host's end runs the macro again.
#include <gtest/gtest.h>

#include <string>

#include "tests/net_fixture.h"
#include "tests/support/Loopback.h"
#include "tests/support/MemoryLink.h"

namespace {

const int CONNECTION_TIMERS[] = {TIMER_ATTEMPT, TIMER_HANDSHAKE, TIMER_KEEPALIVE, TIMER_REPLIES, TIMER_PACE};

bool Running(int id) { return fake::Rec().timers.count(id) > 0; }

class Ends : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        fake::App().settings.macros["login"] = "me\\r";
        fake::App().commandLine = "-m:login";
        fake::App().OnCreate(fake::App().hwnd);
        fake::App().settings.keepAlive = 5;
        fake::App().settings.confirmPaste = false;
        listener = ListenLoopback(port);
    }
    void TearDown() override {
        NetFixture::TearDown();
        if (host != NO_SOCKET) CloseSocket(host);
        CloseSocket(listener);
    }

    // A session in memory with the keepalive running, a paste waiting for its first line's answer and
    // reads held for option replies that the host leaves unread.
    void SessionWithItsTimers() {
        peer = MemoryPeer();
        peer.Connect(fake::App().connection);
        peer.room = 0;
        fake::Rec().clipboard = "one\ntwo\n";
        fake::App().OnCommand(CMD_PASTE);
        for (int i = 0; i < 100 && !fake::App().connection.telnet.ReadsHeld(); ++i) peer.Deliver(Requests());
        ASSERT_TRUE(Running(TIMER_KEEPALIVE));
        ASSERT_TRUE(Running(TIMER_PACE));
        ASSERT_TRUE(Running(TIMER_REPLIES));
    }
    static std::string Requests() {
        std::string s;
        for (int i = 0; i < 682; ++i) s += Str({TN_IAC, TN_WILL, TOPT_BINARY});
        return s;
    }

    // A TLS handshake with a host that took the connection and does not answer the hello.
    void HandshakeUnderWay() {
        fake::App().connection.secure = true;
        fake::App().connection.hostName = "127.0.0.1";
        fake::App().connection.hostPort = port;
        ASSERT_EQ(fake::App().connection.ConnectToHost(), 1);
        ASSERT_TRUE(Running(TIMER_ATTEMPT));
        if (host == NO_SOCKET) host = AcceptConnection(listener);
        ASSERT_NE(host, NO_SOCKET);
        ASSERT_TRUE(fake::PumpSocketsUntil([] { return Running(TIMER_HANDSHAKE); }));
    }

    void ExpectOnlyTheOthersRun() {
        for (int id : CONNECTION_TIMERS) EXPECT_FALSE(Running(id)) << "timer " << id;
        EXPECT_TRUE(Running(TIMER_BLINK));
        EXPECT_TRUE(Running(TIMER_MACRO));
        EXPECT_TRUE(Running(TIMER_MESSAGE));
    }

    MemoryPeer peer;
    int port = 0;
    int listener = NO_SOCKET;
    int host = NO_SOCKET;
};

struct End {
    const char* what;
    void (*end)();
};

const End ENDS[] = {
    {"a reset", [] { fake::App().connection.LinkEnded({LinkEnd::Reset}); }},
    {"a failure", [] { fake::App().connection.LinkEnded({LinkEnd::Failed, 1}); }},
    {"a close", [] { fake::App().connection.LinkEnded({LinkEnd::Closed}); }},
    {"a TLS failure", [] { fake::App().connection.LinkEnded({LinkEnd::TlsFailed, 0, "the stream was damaged"}); }},
    {"Disconnect", [] { fake::App().OnCommand(CMD_DISCONNECT); }},
};

TEST_F(Ends, EveryEndOfASessionStopsItsTimersAndNoOthers) {
    for (const End& e : ENDS) {
        SCOPED_TRACE(e.what);
        SessionWithItsTimers();
        fake::App().ShowPassingMessage("a passing message");
        e.end();
        ExpectOnlyTheOthersRun();
        const std::string title = fake::Rec().title;
        for (int id : CONNECTION_TIMERS) fake::App().OnTimer(fake::App().hwnd, id);
        EXPECT_EQ(fake::Rec().title, title);
        EXPECT_EQ(peer.Take(), "");
    }
}

// An end while the handshake is under way stops its timer: the end stays what it was, and a reconnect's
// wait is not doubled by a time-out that came after it.
TEST_F(Ends, EveryEndDuringTheHandshakeStopsItsTimer) {
    for (const End& e : ENDS) {
        SCOPED_TRACE(e.what);
        fake::App().ShowPassingMessage("a passing message");
        HandshakeUnderWay();
        e.end();
        ExpectOnlyTheOthersRun();
        const LinkState state = fake::App().connection.link.state;
        fake::App().OnTimer(fake::App().hwnd, TIMER_HANDSHAKE);
        EXPECT_EQ(fake::App().connection.link.state, state);
        CloseSocket(host);
        host = NO_SOCKET;
        fake::App().connection.Disconnect();
    }
}

// The host resets the connection in the middle of the handshake (it ends it, where resets do not reach
// the peer): that end stays, never a time-out, and the reconnect waits as long as one end asks, not
// twice as long.
TEST_F(Ends, AHostThatResetsDuringTheHandshakeIsNotTimedOutLater) {
    fake::App().settings.autoReconnect = true;
    fake::App().connection.reconnectDelay = 2;  // as after failed tries
    fake::App().ShowPassingMessage("a passing message");
    HandshakeUnderWay();
    ASSERT_TRUE(fake::PumpSocketsUntil([&] { return BytesWaiting(host) > 0; }));  // the hello came
    if (ResetsReachThePeer())
        ResetSocket(host);
    else
        CloseSocket(host);
    host = NO_SOCKET;
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.link.state == LinkState::Reconnecting; }));
    const std::string title = "pelorin - 127.0.0.1:" + std::to_string(port) + " (TLS) (reconnecting in 4 s)";
    EXPECT_EQ(fake::Rec().title, title);
    for (int id : CONNECTION_TIMERS) EXPECT_FALSE(Running(id)) << "timer " << id;
    fake::App().OnTimer(fake::App().hwnd, TIMER_HANDSHAKE);
    EXPECT_EQ(fake::Rec().title, title);
    EXPECT_EQ(fake::App().connection.reconnectDelay, 4);
    EXPECT_EQ(home.LogText().find("timed out"), std::string::npos);
}

// The connection a reconnect makes after the host's end runs the connect-time macro again from its
// start, and the history goes on: the new session's first line follows the old session's last.
TEST_F(Ends, AReconnectRunsTheMacroAgainAndTheHistoryGoesOn) {
    fake::App().settings.autoReconnect = true;
    peer.Connect(fake::App().connection);
    peer.Deliver("old session\r\n");
    fake::App().connection.LinkEnded({LinkEnd::Closed});
    ASSERT_EQ(fake::App().connection.link.state, LinkState::Reconnecting);
    fake::App().sending.macroPos = 3;
    fake::Rec().timers.erase(TIMER_MACRO);
    MemoryPeer again;
    again.Connect(fake::App().connection);  // as the reconnect's connect is made
    EXPECT_TRUE(Running(TIMER_MACRO));
    EXPECT_EQ(fake::App().sending.macroPos, 0u);
    again.Deliver("new session\r\n");
    const std::string screen(fake::App().editor.screen, sizeof fake::App().editor.screen);
    ASSERT_NE(screen.find("new session"), std::string::npos);
    EXPECT_EQ(screen.find("new session") - screen.find("old session"), static_cast<std::size_t>(SCR_COLS));
    fake::App().connection.Disconnect();
}

// A connect under way: Disconnect closes the attempts and stops their ticks.
TEST_F(Ends, DisconnectDuringTheAttemptsStopsTheirTicks) {
    fake::App().ShowPassingMessage("a passing message");
    fake::App().connection.hostName = "127.0.0.1";
    fake::App().connection.hostPort = port;
    ASSERT_EQ(fake::App().connection.ConnectToHost(), 1);
    ASSERT_TRUE(Running(TIMER_ATTEMPT));
    fake::App().OnCommand(CMD_DISCONNECT);
    ExpectOnlyTheOthersRun();
    fake::App().OnTimer(fake::App().hwnd, TIMER_ATTEMPT);
    EXPECT_EQ(fake::Rec().title, "pelorin");
}

}  // namespace
