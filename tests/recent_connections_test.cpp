// The recent connections: their order and bounds, their lines in the settings file, the connect
// dialog's list, a connection remembered only once made, and File > Reconnect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/RecentConnections.h"
#include "shell/ConnectDialog.h"
#include "tests/net_fixture.h"
#include "tests/support/Loopback.h"

namespace {

// Joins each entry into its settings-file form of host, port and TLS flag, such as "a|23|0", so
// that one comparison of string lists checks the order and all three fields.
std::vector<std::string> Texts(const RecentConnections& recent) {
    std::vector<std::string> texts;
    for (const ConnectionInfo& c : recent.List()) texts.push_back(FormatRecent(c));
    return texts;
}

// Gives each changed line as it would stand in the file, for example "Recent1=a|23|0", so a
// comparison covers both the number a connection was given and its value.
std::vector<std::string> Keys(const std::vector<RecentLine>& lines) {
    std::vector<std::string> keys;
    for (const RecentLine& line : lines) keys.push_back(line.key + "=" + line.value);
    return keys;
}

// Lines as the file gives them, then connections made one after another: the list that follows, and
// the lines the last connection changes.
TEST(RecentConnections, OrderBoundsAndTheLinesAConnectionChanges) {
    // The lines are read first, then the connections are made. An empty `changed` means that the
    // last connection left every Recent line as it was, or that the case makes no connection at
    // all.
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> lines;
        std::vector<ConnectionInfo> made;
        std::vector<std::string> list;
        std::vector<std::string> changed;  // by the last connection made
    };
    // A full list for the case of the upper bound: h1 to h10 are read, and `new` is then made. The
    // list expected after it is `new` followed by h1 to h9; the test on `i` leaves h10 out.
    std::vector<std::pair<int, std::string>> ten;
    std::vector<std::string> tenAfter{"new|23|0"};
    for (int i = 1; i <= 10; ++i) {
        ten.push_back({i, "h" + std::to_string(i) + "|23|0"});
        if (i < 10) tenAfter.push_back("h" + std::to_string(i) + "|23|0");
    }
    std::vector<std::string> tenChanged;
    // A new first entry moves every older one down by a number, so all ten lines change: Recent1
    // becomes `new`, Recent2 becomes h1, and so on to Recent10, which becomes h9.
    for (int i = 0; i < 10; ++i) tenChanged.push_back("Recent" + std::to_string(i + 1) + "=" + tenAfter[static_cast<std::size_t>(i)]);
    // A line counts as changed when its text differs, not when its connection does. In the case of
    // IPv6 read in brackets and bare, making ::1 again leaves the order alone, yet Recent2 is
    // reported because it was read as "::2|23|0" and is now written as "[::2]|23|0". Hosts match
    // without regard to case, but the spelling of the latest connection replaces the older one.
    const Case cases[] = {
        {"the first connection", {}, {{"a", 23, false}}, {"a|23|0"}, {"Recent1=a|23|0"}},
        {"the latest first", {}, {{"a", 23, false}, {"b", 2323, true}}, {"b|2323|1", "a|23|0"},
         {"Recent1=b|2323|1", "Recent2=a|23|0"}},
        {"lines in any order of the file", {{2, "b|23|0"}, {1, "a|23|0"}}, {}, {"a|23|0", "b|23|0"}, {}},
        {"a later line of a number replaces it", {{1, "a|23|0"}, {1, "b|23|0"}}, {}, {"b|23|0"}, {}},
        {"the same host and port moves to the front", {{1, "a|23|0"}, {2, "b|23|0"}, {3, "c|23|0"}},
         {{"c", 23, false}}, {"c|23|0", "a|23|0", "b|23|0"}, {"Recent1=c|23|0", "Recent2=a|23|0", "Recent3=b|23|0"}},
        {"the same host in another case is the same", {{1, "a|23|0"}, {2, "Host|23|0"}}, {{"HOST", 23, false}},
         {"HOST|23|0", "a|23|0"}, {"Recent1=HOST|23|0", "Recent2=a|23|0"}},
        {"another port is another connection", {{1, "a|23|0"}}, {{"a", 24, false}}, {"a|24|0", "a|23|0"},
         {"Recent1=a|24|0", "Recent2=a|23|0"}},
        {"the latest TLS is kept", {{1, "a|23|0"}, {2, "b|992|0"}}, {{"b", 992, true}}, {"b|992|1", "a|23|0"},
         {"Recent1=b|992|1", "Recent2=a|23|0"}},
        {"the last one again changes no line", {{1, "a|23|1"}, {2, "b|23|0"}}, {{"a", 23, true}},
         {"a|23|1", "b|23|0"}, {}},
        {"at most ten: the oldest drops out", ten, {{"new", 23, false}}, tenAfter, tenChanged},
        {"a second line of the same host and port is passed over", {{1, "a|23|1"}, {2, "A|23|0"}, {3, "b|23|0"}},
         {}, {"a|23|1", "b|23|0"}, {}},
        {"IPv6 in brackets", {}, {{"::1", 2323, false}, {"fe80::1%eth0", 23, true}},
         {"[fe80::1%eth0]|23|1", "[::1]|2323|0"}, {"Recent1=[fe80::1%eth0]|23|1", "Recent2=[::1]|2323|0"}},
        {"IPv6 read in brackets and bare", {{1, "[::1]|2323|0"}, {2, "::2|23|0"}}, {{"::1", 2323, false}},
         {"[::1]|2323|0", "[::2]|23|0"}, {"Recent2=[::2]|23|0"}},
        {"a host with no line is not remembered", {{1, "a|23|0"}}, {{"", 23, false}, {"  ", 23, false}, {"x\ny", 23, false}},
         {"a|23|0"}, {}},
        {"a port outside the range is not remembered", {}, {{"a", 0, false}, {"a", 65536, false}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecentConnections recent;
        // Lines are handed over in the order of the case, which need not be the order of their
        // numbers: the number decides the place in the list, and a repeated number takes the later
        // value.
        for (const auto& [number, value] : c.lines) recent.Read(number, value);
        std::vector<RecentLine> changed;
        // Each pass overwrites `changed`, so only what the last connection changes is compared.
        // Where the last one is refused, as with port 65536, the result must be empty.
        for (const ConnectionInfo& made : c.made) changed = recent.Remember(made);
        EXPECT_EQ(Texts(recent), c.list);
        EXPECT_EQ(Keys(changed), c.changed);
    }
}

// A line that is no connection is left out of the list, and the next connection made writes over it.
TEST(RecentConnections, ABadLineIsIgnoredAndWrittenOver) {
    // Each value breaks one rule of the form host|port|flag: a missing part, a flag other than 0
    // or 1, a port that is no number or lies outside 1 to 65535, an empty host, a stray space, or
    // a port with too many digits.
    const char* bad[] = {"", "a", "a|23", "a|23|2", "a|23|", "a|x|0", "a|0|0", "a|65536|0", "a|-1|0", "|23|0",
                         "[]|23|0", "a|23|1 ", "a| 23|0", "a|023456|0"};
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        // The host is filled beforehand so that a failed parse which wrote to it would show.
        ConnectionInfo c{"kept", 1, true};
        EXPECT_FALSE(ParseRecent(value, c));
        EXPECT_EQ(c.host, "kept");
        RecentConnections recent;
        // The bad value stands between two good ones, so the list has to close the gap without
        // losing the line after it.
        recent.Read(1, "first|23|0");
        recent.Read(2, value);
        recent.Read(3, "third|24|1");
        EXPECT_EQ(Texts(recent), (std::vector<std::string>{"first|23|0", "third|24|1"}));
        // The new connection takes number 1 and pushes `first` to number 2, over the bad line.
        // `third` is then the third entry and its line already says so, which is why Recent3 is
        // not among the changes.
        const std::vector<RecentLine> changed = recent.Remember({"new", 23, false});
        EXPECT_EQ(Keys(changed), (std::vector<std::string>{"Recent1=new|23|0", "Recent2=first|23|0"}));
    }
    ConnectionInfo c;
    // The port and the flag are what follows the last two bars, so "a|b|23|1" splits into "a|b",
    // 23 and 1.
    ASSERT_TRUE(ParseRecent("a|b|23|1", c));  // a host keeps a bar of its own
    EXPECT_EQ(c.host, "a|b");
    EXPECT_EQ(c.port, 23);
    EXPECT_TRUE(c.tls);
}

TEST(RecentConnections, TheKeysAndTheDialogsTexts) {
    // A result of 0 means the key is not a Recent line. Case is ignored, but the number must be 1
    // to 10, without a leading zero and with nothing after it.
    const std::pair<const char*, int> keys[] = {{"Recent1", 1}, {"recent10", 10}, {"RECENT5", 5}, {"Recent0", 0},
                                                {"Recent11", 0}, {"Recent01", 0}, {"Recent", 0}, {"Recent1 ", 0},
                                                {"Default", 0}, {"Recent1x", 0}};
    for (const auto& [key, number] : keys) EXPECT_EQ(RecentNumber(key), number) << key;
    // The text for the dialog differs from the one in the file: a colon stands before the port,
    // TLS is spelled out, and an IPv6 host gets brackets so that its own colons cannot be taken
    // for the one before the port.
    EXPECT_EQ(RecentText({"myhost", 2323, false}), "myhost:2323");
    EXPECT_EQ(RecentText({"myhost", 992, true}), "myhost:992 (TLS)");
    EXPECT_EQ(RecentText({"::1", 2323, false}), "[::1]:2323");
}

// Only the Recent lines a connection changes are written; Default, DefaultTLS and every other line
// stay byte for byte, and the file reads back as the list.
TEST(RecentConnectionsFile, OnlyTheChangedRecentLinesAreWritten) {
    TestHome home;
    // Recent2 is no connection and recent3 is in lower case, so the list read has two entries
    // while the file has three Recent lines.
    home.WriteSettings("[Options]\r\nFontSize=9\r\n[Connections]\r\nDefault=dflt|2323\r\nDefaultTLS=1\r\n"
                       "Recent1=a|23|0\r\nRecent2=bad\r\nrecent3=b|992|1\r\n[Macros]\r\nm=x\r\n");
    AppSettings& settings = fake::App().settings;
    settings.ReadSettings();
    ASSERT_EQ(Texts(settings.recent), (std::vector<std::string>{"a|23|0", "b|992|1"}));
    // Two entries now need only Recent1 and Recent2, so the third line is left over. It is
    // emptied, not removed; an empty value is no connection, so the next read passes over it.
    // Without that, b would stand in the file twice.
    settings.RememberConnection({"b", 992, true});
    EXPECT_EQ(home.ReadFile(home.SettingsPath()),
              "[Options]\r\nFontSize=9\r\n[Connections]\r\nDefault=dflt|2323\r\nDefaultTLS=1\r\n"
              "Recent1=b|992|1\r\nRecent2=a|23|0\r\nRecent3=\r\n[Macros]\r\nm=x\r\n");
    // A third entry fills the emptied Recent3 where it stands, so no line is added and [Macros]
    // does not move.
    settings.RememberConnection({"::1", 2323, false});
    EXPECT_EQ(home.ReadFile(home.SettingsPath()),
              "[Options]\r\nFontSize=9\r\n[Connections]\r\nDefault=dflt|2323\r\nDefaultTLS=1\r\n"
              "Recent1=[::1]|2323|0\r\nRecent2=b|992|1\r\nRecent3=a|23|0\r\n[Macros]\r\nm=x\r\n");
    // A fresh object has only the file to go by, so equal lists show that what was written is
    // enough to restore the order and the fields.
    AppSettings again;
    again.ReadSettings();
    EXPECT_EQ(Texts(again.recent), Texts(settings.recent));
    EXPECT_EQ(again.defaultConnection.host, "dflt");
    EXPECT_TRUE(again.defaultConnection.tls);
}

// The host field lists the default connection first and the recent ones after it, the default once;
// the dialog opens with the first of them, and without any with an empty host and 23.
TEST(RecentConnectionsDialog, TheListAndWhatTheDialogOpensWith) {
    // `host` and `port` are the texts of the dialog's fields, not a connection, so a case can
    // expect an empty host beside a port.
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> texts;
        std::string host, port;
        bool secure;
    };
    // A recent entry with the host and port of the default is left out even if its TLS differs:
    // Default=B|23 hides Recent2=b|23|1 and stays without TLS. "d|" has no port, and with
    // DefaultTLS=1 it becomes 992, which makes Recent1=d|992|1 the same connection. "|2424" gives
    // no choice to list, but its port still fills the field.
    const Case cases[] = {
        {"nothing", "", {}, "", "23", false},
        {"no default: Recent1", "[Connections]\nRecent1=[::1]|2323|1\nRecent2=b|23|0\n", {"[::1]:2323 (TLS)", "b:23"},
         "::1", "2323", true},
        {"the default first, once", "[Connections]\nDefault=B|23\nRecent1=a|24|0\nRecent2=b|23|1\n", {"B:23", "a:24"},
         "B", "23", false},
        {"a default without a port is its default port", "[Connections]\nDefault=d|\nDefaultTLS=1\nRecent1=d|992|1\n",
         {"d:992 (TLS)"}, "d", "992", true},
        {"a default of no host", "[Connections]\nDefault=|2424\n", {}, "", "2424", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        home.WriteSettings(c.file);
        fake::App().settings.ReadSettings();
        EXPECT_EQ(ConnectDialogProc(fake::MainWindow(), fake::App().settings, fake::App().connection), 2);
        // The count must be one in every pass, so dialogs recorded for an earlier case must be
        // gone by now. The assertion also guards the index on the next line.
        ASSERT_EQ(fake::Rec().dialogs.size(), 1u);
        const fake::DialogCall& shown = fake::Rec().dialogs[0];
        std::vector<std::string> texts;
        for (const plat::ConnectChoice& choice : shown.choices) texts.push_back(choice.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(shown.host, c.host);
        EXPECT_EQ(shown.port, c.port);
        EXPECT_EQ(shown.secure, c.secure);
        if (!shown.choices.empty()) {  // the first choice fills the fields as they opened
            EXPECT_EQ(shown.choices[0].host, c.host);
            EXPECT_EQ(shown.choices[0].port, c.port);
            EXPECT_EQ(shown.choices[0].secure, c.secure);
        }
    }
}

// Adds a listening loopback socket to the network fixture, so that the tests make real
// connections, and keeps the host's ends it accepts until the teardown closes them.
class RecentMade : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        listener = ListenLoopback(port);
    }
    // The base teardown runs while the host's ends are still open. The check of the listener
    // covers a setup that got no socket.
    void TearDown() override {
        NetFixture::TearDown();
        for (int peer : peers) CloseSocket(peer);
        if (listener != NO_SOCKET) CloseSocket(listener);
    }
    // The host's end of the connection just made.
    void Accept() {
        const int peer = AcceptConnection(listener);
        // A fatal assertion in a helper returns only from the helper; the test that called it goes
        // on, marked as failed.
        ASSERT_NE(peer, NO_SOCKET);
        peers.push_back(peer);
    }
    bool Offered() const { return fake::App().CommandEnabled(CMD_RECONNECT); }
    std::vector<std::string> List() const { return Texts(fake::App().settings.recent); }

    int port = 0;
    int listener = NO_SOCKET;
    std::vector<int> peers;
};

// A connection is remembered once it is made, from the command line as from anywhere; a connect that
// fails is not.
TEST_F(RecentMade, AConnectionIsRememberedWhenMadeAndAFailedOneNever) {
    // The command line has to be set before OnCreate, which starts the connection from it.
    fake::App().SetCommandLine("127.0.0.1 " + std::to_string(port));
    fake::App().OnCreate(fake::MainWindow());
    EXPECT_TRUE(List().empty()) << "not before it is made";
    // No accept is needed for this: the system completes a connection to a listening socket while
    // it waits in the queue.
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 1; }));
    const std::string made = "127.0.0.1|" + std::to_string(port) + "|0";
    EXPECT_EQ(List(), (std::vector<std::string>{made}));
    EXPECT_EQ(home.ReadFile(home.SettingsPath()), WithPlatformLineEnds("[Connections]\nRecent1=" + made + "\n"));

    fake::App().connection.Disconnect();
    int closed = 0;
    CloseSocket(ListenLoopback(closed));  // a port nobody listens on
    // Only the port is changed, so the connect goes to the same loopback host and is refused
    // there.
    fake::App().connection.hostPort = closed;
    fake::App().connection.ConnectToHost();
    // Waits for any state other than Connecting, so an unexpected failure ends the wait and is
    // reported by the next check.
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.link.state != LinkState::Connecting; }));
    EXPECT_EQ(fake::App().connection.link.state, LinkState::Refused);
    EXPECT_EQ(List(), (std::vector<std::string>{made}));
}

// Reconnect is offered while no connection is up or under way and one was made before; it connects
// to the last one made, whatever the connection was set to since.
TEST_F(RecentMade, ReconnectIsOfferedWithoutAConnectionAndConnectsToTheLastOne) {
    EXPECT_FALSE(Offered()) << "no connection made yet";
    // Sent although it is not offered: the command itself must do nothing when there is no
    // connection to go back to.
    fake::App().OnCommand(CMD_RECONNECT);
    EXPECT_EQ(fake::App().connection.link.state, LinkState::None);
    ConnectTo(port);
    EXPECT_FALSE(Offered()) << "connected";
    fake::App().connection.Disconnect();
    EXPECT_TRUE(Offered());

    // All three fields are set to values that differ from the connection made, so the checks after
    // the reconnect prove that each was put back.
    fake::App().connection.hostName = "elsewhere";
    fake::App().connection.hostPort = 1;
    fake::App().connection.secure = true;
    fake::App().OnCommand(CMD_RECONNECT);
    EXPECT_EQ(fake::App().connection.link.state, LinkState::Connecting);
    EXPECT_FALSE(Offered()) << "under way";
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 1; }));
    EXPECT_EQ(fake::App().connection.hostName, "127.0.0.1");
    EXPECT_EQ(fake::App().connection.hostPort, port);
    EXPECT_FALSE(fake::App().connection.secure);
    Accept();
}

// During AutoReconnect's wait, Reconnect is offered and connects at once; the wait's timer stops.
TEST_F(RecentMade, ReconnectDuringTheWaitConnectsAtOnce) {
    fake::App().settings.autoReconnect = true;
    ConnectTo(port);
    // Accepted directly and not through Accept(), because the test closes this socket itself; kept
    // in `peers`, it would be closed a second time in the teardown.
    const int host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    // The host closing its end is what counts as a lost connection and starts the wait; a
    // Disconnect() from this side would not test that.
    CloseSocket(host);
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.link.state == LinkState::Reconnecting; }));
    // The timer must be seen running first, or its absence after the command would prove nothing.
    ASSERT_TRUE(fake::Rec().timers.count(TIMER_RECONNECT));
    EXPECT_TRUE(Offered());
    fake::App().OnCommand(CMD_RECONNECT);
    EXPECT_FALSE(fake::Rec().timers.count(TIMER_RECONNECT));
    ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 1; }));
    Accept();
}

}  // namespace
