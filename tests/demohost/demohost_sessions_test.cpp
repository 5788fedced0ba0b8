// The demo host serving several sessions: independence, and hostile or slow clients not disturbing it.
#include "DemoHostClient.h"

#include <random>

using namespace demohost_test;
using namespace std::string_literals;

namespace {

// Keeps several clients connected to one host and checks that none affects another. The pattern is
// to bring one session into an awkward state, then run a simple command on a different one and
// expect its normal answer. Clients close their sockets when they are destroyed, so their scope
// and the vector that holds them decide how many sessions are open at a time.
TEST_F(DemoHostTest, TwoSessionsAreIndependent)
{
    auto a = SignOn();
    auto b = SignOn();
    a->Send("10 FROM");  // a line half typed in one session
    EXPECT_EQ(a->Until("FROM"), "10 FROM");
    EXPECT_EQ(b->Command("10 OTHER"), "");
    a->Send(" A\r");
    EXPECT_EQ(a->Until("> "), " A\r\n> ");
    EXPECT_EQ(a->Command("LIST"), "   10 FROM A\r\n");
    EXPECT_EQ(b->Command("LIST"), "   10 OTHER\r\n");
    a->Send("\xff\xfb\x18"s);
    EXPECT_EQ(a->Until("\xff\xf0"), "\xff\xfa\x18\x01\xff\xf0"s);
    // The literal is split because the d of "dumb" is a hex digit and would be read as part of
    // "\x00".
    a->Send("\xff\xfa\x18\x00" "dumb\xff\xf0"s);
    EXPECT_EQ(a->Command("TTYPE"), "Terminal type: dumb\r\n");
    EXPECT_EQ(b->Command("TTYPE"), "No terminal type was given.\r\n");
}

TEST_F(DemoHostTest, HostileClientsLeaveTheHostServing)
{
    auto longLine = SignOn();
    // A line keeps 1000 characters: the three of "10 " and 997 of the 5000 X. The surplus is
    // neither echoed nor stored, and the CR still ends the line.
    longLine->Send("10 " + std::string(5000, 'X') + "\r");
    EXPECT_EQ(longLine->Until("> "), "10 " + std::string(997, 'X') + "\r\n> ");
    EXPECT_EQ(longLine->Command("LIST"), "   10 " + std::string(997, 'X') + "\r\n");

    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string garbage;
    for (int i = 0; i < 65536; ++i) {
        garbage += static_cast<char>(random() & 0xff);
    }
    auto noise = SignOn();
    noise->Send(garbage);
    {
        // These three are closed at the end of the block: in the middle of a line, inside a
        // subnegotiation, and without having sent anything.
        Client midLine(host.Port());
        midLine.Send("10 HALF A LI");
        Client midCommand(host.Port());
        midCommand.Send("\xff\xfa\x18\x00vt"s);
        Client silent(host.Port());
    }
    auto fresh = SignOn();
    EXPECT_EQ(fresh->Command("MANY 1"), "line 1 of 1\r\n");
    EXPECT_EQ(longLine->Command("DELETE 10"), "");
}

TEST_F(DemoHostTest, ClientThatNeverReadsIsDroppedAndOthersAreServed)
{
    auto flood = SignOn();
    std::string commands;
    // 400 times 10000 lines of at least 17 bytes is over 68 MB, far more than socket buffers take
    // up while the client does not read.
    for (int i = 0; i < 400; ++i) {
        commands += "MANY 10000\r";
    }
    flood->Send(commands);
    auto other = SignOn();
    EXPECT_EQ(other->Command("MANY 1"), "line 1 of 1\r\n");
    EXPECT_TRUE(flood->UntilClosed(10000));
    EXPECT_EQ(other->Command("MANY 1"), "line 1 of 1\r\n");
}

TEST_F(DemoHostTest, SessionsBeyondTheLimitAreTurnedAway)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 100; ++i) {
        clients.push_back(SignOn());
    }
    Client extra(host.Port());
    // The surplus client gets this line in place of the sign-on and is then disconnected.
    EXPECT_EQ(extra.Until("\r\n"), "?Too many sessions, try again later.\r\n");
    EXPECT_TRUE(extra.UntilClosed());
    // Destroying the last client closes its socket and frees one of the 100 places.
    clients.pop_back();
    // A round trip on another session: the host has seen the close by the time it answers.
    EXPECT_EQ(clients.front()->Command("MANY 1"), "line 1 of 1\r\n");
    auto again = SignOn();
    EXPECT_EQ(again->Command("MANY 1"), "line 1 of 1\r\n");
}

}  // namespace
