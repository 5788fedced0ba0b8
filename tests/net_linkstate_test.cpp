// The connection's state in the window title, the status row and the log, through the real socket path
// on loopback: connecting, refused, not found, connected, closed by the host, disconnected by the user.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "net/Sockets.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

#ifdef _WIN32
// Winsock reports its own error numbers, and the ETIMEDOUT family in the Windows <cerrno> has
// different values, so the numbers are spelled out here. Elsewhere the values differ between
// systems and come from the header.
constexpr int TIMED_OUT = 10060;  // WSAETIMEDOUT
constexpr int RESET = 10054;      // WSAECONNRESET
constexpr int UNREACHABLE = 10065;  // WSAEHOSTUNREACH
#else
constexpr int TIMED_OUT = ETIMEDOUT;
constexpr int RESET = ECONNRESET;
constexpr int UNREACHABLE = EHOSTUNREACH;
#endif

// Each test starts from a freshly initialised application and has its own listener on loopback, so
// the tests do not depend on each other's order.
class LinkStateTest : public testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().hwnd = fake::MainWindow();
        debugLog.level = 1;
        listener = ListenLoopback(port);
    }
    // A test that closes the host's end itself must set host back to NO_SOCKET. Otherwise it is
    // closed twice here, and by then the number may belong to another socket.
    void TearDown() override {
        fake::App().connection.Disconnect();
        if (host != NO_SOCKET) CloseSocket(host);
        CloseSocket(listener);
    }

    // Events reach the application only while this runs. Assert its result, because a false means
    // the wait ended without the condition.
    static bool Pump(const std::function<bool()>& done) { return fake::PumpSocketsUntil(done, 200, 25); }

    // The title, the status row's state and whether the log holds that text.
    void Expect(const std::string& title, const std::string& text, bool logged) {
        EXPECT_EQ(fake::Rec().title, title);
        EXPECT_EQ(fake::App().StatusText(), text);
        // The line break after the text pins it to the end of a log line, while whatever stands
        // before it on that line is not checked. The comparison works both ways: with logged false
        // the text must be absent from everything logged so far in the test.
        EXPECT_EQ(home.LogText().find(text + "\n") != std::string::npos, logged) << home.LogText();
    }

    TestHome home;
    int port = 0;
    // The port is filled in by ListenLoopback in SetUp, and the listener stays open for the whole
    // test.
    int listener = NO_SOCKET;
    int host = NO_SOCKET;
};

// The steps build on each other: each one starts from the state the previous one left, so they
// cannot be reordered.
TEST_F(LinkStateTest, EachStateInTheTitleTheStatusRowAndTheLog) {
    const std::string p = std::to_string(port);
    fake::App().OnCreate(fake::MainWindow());
    Expect("pelorin", "Not connected: use File > Connect", false);

    // Connecting, painted before the name is looked up.
    fake::App().connection.hostName = "127.0.0.1";
    fake::App().connection.hostPort = port;
    // The lookup can block, so the new state must be on the screen before it. The count has to
    // rise by exactly one within the call, before any event is pumped.
    const int painted = fake::Rec().paintsNow;
    // A result of 1 means only that the connect is under way. The application hears of its
    // completion from a pumped event, so the state checked next is still "connecting" even if the
    // system has already finished the connect.
    ASSERT_EQ(fake::App().connection.ConnectToHost(), 1);
    EXPECT_EQ(fake::Rec().paintsNow, painted + 1);
    Expect("pelorin - 127.0.0.1:" + p + " (connecting)", "Connecting to 127.0.0.1 port " + p + "...", false);

    ASSERT_TRUE(Pump([] { return fake::App().connection.connected == 1; }));
    Expect("pelorin - 127.0.0.1:" + p, "Connected to 127.0.0.1 port " + p, false);

    // The system completes a connect to a listening socket by itself, which is why the application
    // could be connected before this accept.
    host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    CloseSocket(host);
    host = NO_SOCKET;
    ASSERT_TRUE(Pump([] { return fake::App().connection.connected == 0; }));
    Expect("pelorin - 127.0.0.1:" + p + " (closed)", "Connection closed by 127.0.0.1", false);

    fake::App().connection.Disconnect();
    Expect("pelorin", "Not connected: use File > Connect", false);

    const int refused = FreeLoopbackPort();
    const std::string r = std::to_string(refused);
    fake::App().connection.hostPort = refused;
    // A refusal may come at once, within the call, or later as an event. Both ways must end in the
    // same words, so the wait is made only when the connect is under way.
    if (fake::App().connection.ConnectToHost() == 1) {
        // The wait looks at the state and not at connected, which is 0 both while connecting and
        // after the refusal.
        ASSERT_TRUE(Pump([] { return fake::App().connection.link.state != LinkState::Connecting; }));
    }
    Expect("pelorin - 127.0.0.1:" + r + " (refused)", "Connection refused by 127.0.0.1 port " + r, true);

    // An empty name fails in the resolver without a query.
    fake::App().connection.hostName = "";
    // The lookup fails within the call, so the state is final on return and nothing is pumped.
    EXPECT_EQ(fake::App().connection.ConnectToHost(), 0);
    Expect("pelorin -  (not found)", "Host  not found", true);
}

// The errors that no loopback host makes, before and after the connect was made: in words, with the
// system's own words and the number after them for any other error.
TEST_F(LinkStateTest, FailuresInWords) {
    struct Case {
        // connected chooses the wording: the same UNREACHABLE gives "Cannot connect to" with 0 and
        // "Connection to ... failed" with 1. title holds only the ending after the host and port.
        int connected, event, error;
        std::string title, text;
    };
    // The words come from the system and differ between platforms, so the expected text is built
    // with the same function. These cases check where the reason is placed, and SocketErrorWords
    // checks the reason itself.
    const std::string unreachable = SocketErrorText(UNREACHABLE);
    const Case cases[] = {
        {0, SN_CONNECT, TIMED_OUT, "(timed out)", "Connection to myhost port 23 timed out"},
        {0, SN_CONNECT, UNREACHABLE, "(failed)", "Cannot connect to myhost port 23: " + unreachable},
        {1, SN_CLOSE, RESET, "(reset)", "Connection reset by myhost"},
        {1, SN_READ, RESET, "(reset)", "Connection reset by myhost"},
        {1, SN_CLOSE, UNREACHABLE, "(failed)", "Connection to myhost port 23 failed: " + unreachable},
    };
    fake::App().connection.hostName = "myhost";
    fake::App().connection.hostPort = 23;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set anew for each case, as the event is handed straight to the application with no
        // socket behind it.
        fake::App().connection.connected = c.connected;
        fake::App().OnSocketEvent(c.event, c.error);
        Expect("pelorin - myhost:23 " + c.title, c.text, true);
    }
}

// The system's words for an error, never a bare number: its number follows them in parentheses.
TEST(SocketErrorWords, WordsThenTheNumber) {
#ifdef _WIN32
    const std::string refused = SocketErrorText(10061);
    EXPECT_EQ(refused.find('\n'), std::string::npos) << refused;
    EXPECT_EQ(refused.find('\r'), std::string::npos) << refused;
    // The size is asserted first because the next line takes the last 8 characters, the length of
    // " (10061)", and substr throws if the start is past the end.
    ASSERT_GT(refused.size(), 8u);
    EXPECT_EQ(refused.substr(refused.size() - 8), " (10061)") << refused;
    // The words depend on the system's language, so only the form is checked: "error " opens the
    // fallback for a number the system has no message for, as 0x2FFFFFF0 shows.
    EXPECT_NE(refused.substr(0, 6), "error ") << refused;
    EXPECT_EQ(SocketErrorText(0x2FFFFFF0), "error 805306352 (805306352)");
#else
    EXPECT_EQ(SocketErrorText(ECONNREFUSED), "Connection refused (" + std::to_string(ECONNREFUSED) + ")");
    EXPECT_EQ(SocketErrorText(4242), "Unknown error 4242 (4242)");
#endif
    EXPECT_EQ(SocketErrorText(0), "the system gave no reason");  // never the words of success
}

}  // namespace

namespace {

// The states in words, as the title and the status row show them; an IPv6 address in brackets.
TEST(LinkWords, TitleAndStatusRowOfEachNewState) {
    struct Case {
        LinkStatus link;
        std::string title, text;
    };
    // The fifth value of a status is the wait in seconds. RepliesUnread shares the title
    // "(closed)" with Closed, so only the status row tells them apart. "::1x" is no valid address
    // and still gets its brackets, and the titles for a bad port and an unknown host leave the
    // port out.
    const Case cases[] = {
        {{LinkState::Connected, "::1", 2323}, "pelorin - [::1]:2323", "Connected to [::1] port 2323"},
        {{LinkState::Reset, "fe80::1%eth0", 23}, "pelorin - [fe80::1%eth0]:23 (reset)",
         "Connection reset by [fe80::1%eth0]"},
        {{LinkState::Closed, "myhost", 23}, "pelorin - myhost:23 (closed)", "Connection closed by myhost"},
        {{LinkState::RepliesUnread, "myhost", 23}, "pelorin - myhost:23 (closed)",
         "Closed: the host sends requests but does not read the replies"},
        {{LinkState::Reconnecting, "myhost", 2323, 0, 4}, "pelorin - myhost:2323 (reconnecting in 4 s)",
         "Reconnecting to myhost port 2323 in 4 s"},
        {{LinkState::BadPort, "myhost", 99999}, "pelorin - myhost (bad port)", "Port must be a number from 1 to 65535"},
        {{LinkState::NotFound, "::1x", 23}, "pelorin - [::1x] (not found)", "Host [::1x] not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LinkTitle(c.link), c.title);
        EXPECT_EQ(LinkText(c.link), c.text);
    }
}

// A message in the room the status row leaves it: the port goes first, then the host is cut short,
// and the reason stays whole wherever it fits alone; only a reason longer than the room is cut.
TEST(LinkWords, AMessageFitsItsRoomKeepingTheReasonWhole) {
    const std::string tls = "The host does not speak TLS";
    const std::string longHost = "a-rather-long-host-name.department.example.org";
    const std::string longReason(70, 'r');
    auto failed = [](const std::string& host, const std::string& reason) {
        return LinkWords(LinkStatus{LinkState::TlsFailed, host, 32877, 0, 0, true, reason});
    };
    struct Case {
        const char* what;
        StatusWords words;
        std::size_t room;
        std::string shown;
    };
    const Case cases[] = {
        {"whole in 80", failed("127.0.0.1", tls), 80, "Cannot connect to 127.0.0.1 port 32877: " + tls},
        {"the port goes first", failed("127.0.0.1", tls), 60, "Cannot connect to 127.0.0.1: " + tls},
        {"then the host is cut", failed(longHost, tls), 60, "Cannot connect to " + longHost.substr(0, 10) + "...: " + tls},
        {"the host in brackets is cut too", failed("fe80::1234:5678:9abc:def0%eth0", tls), 60,
         "Cannot connect to [fe80::123...: " + tls},
        {"a reason that fits alone", failed("h", std::string(58, 'r')), 60, std::string(58, 'r')},
        {"a reason longer than the room", failed("h", longReason), 60, std::string(57, 'r') + "..."},
        {"a host at the end", LinkWords({LinkState::Reset, longHost + longHost, 23}), 60,
         "Connection reset by " + longHost.substr(0, 37) + "..."},
        {"a host inside", LinkWords({LinkState::NotFound, longHost + longHost, 23}), 80,
         "Host " + (longHost + longHost).substr(0, 62) + "... not found"},
        {"a plain message fits", MessageWords("Input refused: the host is not reading"), 60,
         "Input refused: the host is not reading"},
        {"its lead up to the comma", MessageWords("Sending stopped, the connection ended: 104857 of 209714 lines not sent"),
         60, "Sending stopped: 104857 of 209714 lines not sent"},
        {"whole where it fits", MessageWords("Sending stopped, the connection ended: 3 of 50 lines not sent"), 80,
         "Sending stopped, the connection ended: 3 of 50 lines not sent"},
        {"its reason alone", LinkWords({LinkState::RepliesUnread, "h", 23}), 60,
         "the host sends requests but does not read the replies"},
        {"cut after its lead", MessageWords("Paste refused: the text is too large (16777217 bytes; the limit is 4194304 bytes)"),
         60, "Paste refused: the text is too large (16777217 bytes; the..."},
        {"no lead at all", MessageWords(std::string(90, 'x')), 80, std::string(77, 'x') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = Fitted(c.words, c.room);
        EXPECT_EQ(shown, c.shown);
        // Checked apart from the expected text, so a new row whose text is longer than its room
        // fails too.
        EXPECT_LE(shown.size(), c.room);
    }
    // Whole gives the full wording, port included, whatever the room.
    EXPECT_EQ(failed("127.0.0.1", tls).Whole(), "Cannot connect to 127.0.0.1 port 32877: " + tls);
}

}  // namespace
