// The demo host's telnet side: its opening requests, the terminal-type exchange and loop-free replies.
#include "DemoHostClient.h"

using namespace demohost_test;
using namespace std::string_literals;

namespace {

const std::string kTtypeSend = "\xff\xfa\x18\x01\xff\xf0"s;

TEST_F(DemoHostTest, SignOnOpensWithWillEchoAndDoTtype)
{
    Client client(host.Port());
    EXPECT_EQ(client.Until("> "), kSignOn);
}

TEST_F(DemoHostTest, WillTtypeIsAskedForTheTypeWhichTtypeShows)
{
    auto client = SignOn();
    EXPECT_EQ(client->Command("TTYPE"), "No terminal type was given.\r\n");
    client->Send("\xff\xfb\x18"s);
    EXPECT_EQ(client->Until(kTtypeSend), kTtypeSend);
    client->Send("\xff\xfa\x18\x00"s "dumb\xff\xf0"s);
    EXPECT_EQ(client->Command("ttype"), "Terminal type: dumb\r\n");
    // A later answer replaces it; bytes other than printable ASCII are dropped, IAC IAC included.
    client->Send("\xff\xfa\x18\x00VT\x01\xff\xff\x31\x30\x30 x\xff\xf0"s);
    EXPECT_EQ(client->Command("TTYPE"), "Terminal type: VT100x\r\n");
}

TEST_F(DemoHostTest, PelorinRepliesSettleWithoutALoop)
{
    auto client = SignOn();
    // pelorin answers WILL ECHO with DO ECHO, DO SGA and DO TTYPE with WILL TTYPE.
    client->Send("\xff\xfd\x01\xff\xfd\x03\xff\xfb\x18"s);
    const std::string answer = "\xff\xfb\x03"s + kTtypeSend;
    EXPECT_EQ(client->Until(kTtypeSend), answer);
    // Its answer to WILL SGA is WONT SGA; repeats of agreed options change nothing; an option the host
    // does not do is refused once per request (DONT 31, WONT 31), and refusals are not answered.
    client->Send("\xff\xfc\x03\xff\xfd\x01\xff\xfb\x18\xff\xfa\x18\x00" "dumb\xff\xf0"s);
    client->Send("\xff\xfb\x1f\xff\xfd\x1f\xff\xfc\x1f\xff\xfe\x1f"s);
    client->Send("TTYPE\r");
    EXPECT_EQ(client->Until("> "), "\xff\xfe\x1f\xff\xfc\x1fTTYPE\r\nTerminal type: dumb\r\n> "s);
}

TEST_F(DemoHostTest, CommandSplitAcrossReadsIsCompleted)
{
    auto client = SignOn();
    client->Send("MANY 1\r\xff\xfb"s);
    EXPECT_EQ(client->Until("> "), "MANY 1\r\nline 1 of 1\r\n> ");
    client->Send("\x18"s);
    EXPECT_EQ(client->Until(kTtypeSend), kTtypeSend);
}

}  // namespace
