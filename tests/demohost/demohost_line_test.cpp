// The demo host's line input: echo, backspace, the line ends of various clients and telnet bytes inside.
#include "DemoHostClient.h"

using namespace demohost_test;
using namespace std::string_literals;

namespace {

// Checks how typed bytes become command lines, by comparing the exact echo. Each case is sent
// together with a following MANY 2, whose answer marks the end of the read. A line end counted
// twice would therefore show up as an additional prompt between the two answers, and one that was
// missed would merge the commands.
struct LineCase {
    const char* name;
    std::string sent;  // followed by "MANY 2\r"
    std::string echo;  // what the host echoes of it before answering "MANY 1"
};

const std::string kMany1 = "line 1 of 1\r\n> ";
const std::string kMany2 = "MANY 2\r\nline 1 of 2\r\nline 2 of 2\r\n> ";

TEST_F(DemoHostTest, EachLineEndGivesExactlyOneCommand)
{
    // The s suffix keeps the NUL bytes that a plain literal would end at. "\x7f" and "1" are
    // separate literals because a hex escape takes every hex digit that follows it.
    const LineCase cases[] = {
        {"bare CR", "MANY 1\r", "MANY 1\r\n"},
        {"CR LF", "MANY 1\r\n", "MANY 1\r\n"},
        {"CR NUL", "MANY 1\r\0"s, "MANY 1\r\n"},
        {"lone LF", "MANY 1\n", "MANY 1\r\n"},
        {"backspace", "MANY 3\b1\r", "MANY 3\b \b1\r\n"},
        {"delete", "MANY 3\x7f" "1\r", "MANY 3\b \b1\r\n"},
        {"backspace on an empty line", "\b\x7fMANY 1\r", "MANY 1\r\n"},
        {"control bytes and telnet commands", "MA\x01\xff\xffN\xff\xf1Y\x1b\x80 1\r"s, "MANY 1\r\n"},
        {"subnegotiation inside a line", "MA\xff\xfa\x1f\x00P\xff\xff\x18\xff\xf0NY 1\r"s, "MANY 1\r\n"},
    };
    auto client = SignOn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client->Send(c.sent + "MANY 2\r");
        EXPECT_EQ(client->Until(kMany2), c.echo + kMany1 + kMany2);
    }
}

TEST_F(DemoHostTest, EmptyLinesGiveThePromptAgain)
{
    auto client = SignOn();
    // Three empty commands: the first CR, the CR LF pair as one end, and the blanks with their CR.
    // The blanks are echoed but still give no error.
    client->Send("\r\r\n   \rMANY 2\r");
    EXPECT_EQ(client->Until(kMany2), "\r\n> \r\n>    \r\n> " + kMany2);
}

TEST_F(DemoHostTest, LineFeedAfterCrInTheNextReadIsSwallowed)
{
    auto client = SignOn();
    client->Send("MANY 1\r");
    EXPECT_EQ(client->Until("> "), "MANY 1\r\n" + kMany1);
    // The LF comes in a write of its own after the prompt, so the host must remember the CR
    // between reads; otherwise an empty command would put "\r\n> " before the echo.
    client->Send("\nMANY 2\r");
    EXPECT_EQ(client->Until(kMany2), kMany2);
}

}  // namespace
