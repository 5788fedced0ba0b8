// The demo host's commands: the work file, WIDE, MANY, errors and LOGOUT.
#include "DemoHostClient.h"

using namespace demohost_test;

namespace {

// Runs each host command over a real loopback connection and compares the answer byte for byte.
// Each test begins with SignOn(), which consumes the opening output, so later reads start just
// after a prompt. Command() suits a single exchange; tests that put several lines in one write use
// Send() and Until() instead and compare echo and prompts too. Long answers go through Lines(),
// which splits them at CR LF and reports a last line that lacks it.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // After the loop start stands behind the last CR LF, so it equals the size only if nothing is
    // left over: "a\r\nb" ends with start 3 and size 4. Empty text gives no lines and no failure.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "answer does not end with CR LF";
    return lines;
}

TEST_F(DemoHostTest, WorkFileStoresReplacesListsInOrderAndDeletes)
{
    auto client = SignOn();
    EXPECT_EQ(client->Command("LIST"), "Work file is empty.\r\n");
    // The entries are out of order on purpose: 20 comes twice and the later text wins, leading
    // zeros of 0005 are dropped, and blanks straight after the number go while those inside "C  C"
    // stay.
    for (const char* line : {"20 B", "10 PRINT HELLO", "99999 LAST", "30   C  C", "20 BB", "0005 FIVE"}) {
        EXPECT_EQ(client->Command(line), "");
    }
    // Numbers are right-aligned in five columns, so 5 gets four leading blanks and 99999 none.
    EXPECT_EQ(client->Command("list"),
              "    5 FIVE\r\n   10 PRINT HELLO\r\n   20 BB\r\n   30 C  C\r\n99999 LAST\r\n");
    EXPECT_EQ(client->Command("DELETE 20"), "");
    EXPECT_EQ(client->Command("delete 20"), "?No line 20\r\n");
    // A bare number deletes that line, which is why 5 is gone from the last LIST.
    EXPECT_EQ(client->Command("5"), "");
    EXPECT_EQ(client->Command("0 ZERO"), "?Line numbers go from 1 to 99999\r\n");
    EXPECT_EQ(client->Command("100000 BIG"), "?Line numbers go from 1 to 99999\r\n");
    EXPECT_EQ(client->Command("DELETE x"), "?Usage: DELETE n (n from 1 to 99999)\r\n");
    EXPECT_EQ(client->Command("LIST"), "   10 PRINT HELLO\r\n   30 C  C\r\n99999 LAST\r\n");
}

TEST_F(DemoHostTest, WorkFileIsLimitedToAThousandLines)
{
    auto client = SignOn();
    std::string many;
    for (int n = 1; n <= 1000; ++n) {
        many += std::to_string(n) + " X\r";
    }
    client->Send(many);
    // Only the last echo can match this needle, so all thousand answers are collected first; one
    // refused line would put a '?' among them.
    EXPECT_EQ(client->Until("1000 X\r\n> ").find('?'), std::string::npos);
    EXPECT_EQ(client->Command("1001 Y"), "?Work file is full (1000 lines)\r\n");
    // A full file still takes a new text for a number it already holds; only an additional number
    // such as 1001 is refused.
    EXPECT_EQ(client->Command("1000 Z"), "");
    EXPECT_EQ(Lines(client->Command("LIST")).back(), " 1000 Z");
}

TEST_F(DemoHostTest, WidePrintsA130AndA200ColumnRuler)
{
    auto client = SignOn();
    const auto lines = Lines(client->Command("wide"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 130u);
    EXPECT_EQ(lines[0].substr(0, 23), "....+....1....+....2...");
    // Offset 90 is column 91, so these 40 characters end at column 130, with the tens digits 0, 1,
    // 2 and 3 under columns 100 to 130.
    EXPECT_EQ(lines[0].substr(90), "....+....0....+....1....+....2....+....3");
    EXPECT_EQ(lines[1].size(), 200u);
    EXPECT_EQ(lines[1].substr(180), "----+----9----+----0");
}

TEST_F(DemoHostTest, Many60GivesSixtyNumberedLines)
{
    auto client = SignOn();
    const auto lines = Lines(client->Command("Many 60"));
    ASSERT_EQ(lines.size(), 60u);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(lines[static_cast<std::size_t>(i)], "line " + std::to_string(i + 1) + " of 60");
    }
    EXPECT_EQ(Lines(client->Command("MANY 10000")).back(), "line 10000 of 10000");
}

TEST_F(DemoHostTest, BadCommandsGetAnErrorLineAndThePrompt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"FOO", "?Unknown command: FOO\r\n"},
        {"  foo bar", "?Unknown command: foo\r\n"},
        {"LISTX", "?Unknown command: LISTX\r\n"},
        {"MANY", "?Usage: MANY n (n from 1 to 10000)\r\n"},
        {"MANY 0", "?Usage: MANY n (n from 1 to 10000)\r\n"},
        {"MANY 10001", "?Usage: MANY n (n from 1 to 10000)\r\n"},
        {"MANY 2x", "?Usage: MANY n (n from 1 to 10000)\r\n"},
        {"DELETE", "?Usage: DELETE n (n from 1 to 99999)\r\n"},
    };
    auto client = SignOn();
    // All cases share one session, so each also depends on the prompt having returned after the
    // error before it.
    for (const auto& [line, answer] : cases) {
        EXPECT_EQ(client->Command(line), answer) << line;
    }
}

TEST_F(DemoHostTest, HelpListsEveryCommand)
{
    auto client = SignOn();
    const std::string help = client->Command("help");
    for (const char* name : {"n text", "LIST", "DELETE n", "WIDE", "MANY n", "TTYPE", "BUSY n", "HELP", "LOGOUT"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}

// BUSY n: after each line the host works n ms before its prompt, and a line that arrives meanwhile, in
// the same write as the one before it, is thrown away.
TEST_F(DemoHostTest, ABusyHostThrowsAwayWhatArrivesWhileItWorks)
{
    auto client = SignOn();
    EXPECT_EQ(client->Command("busy x"), "?Usage: BUSY n (n from 0 to 10000)\r\n");
    client->Send("busy 500\r");
    // The prompt has to be awaited before more is sent, or "1 kept" could itself arrive during the
    // busy time and be lost.
    EXPECT_EQ(client->Until("> "), "busy 500\r\n> ");
    // The second line leaves no echo and no second prompt, so the next Until() would show it if
    // the host had taken it.
    client->Send("1 kept\r2 lost\r");
    EXPECT_EQ(client->Until("> "), "1 kept\r\n> ");
    client->Send("busy 0\r");
    EXPECT_EQ(client->Until("> "), "busy 0\r\n> ");
    EXPECT_EQ(client->Command("list"), "    1 kept\r\n");
}

TEST_F(DemoHostTest, LogoutSaysGoodbyeAndCloses)
{
    auto client = SignOn();
    // LIST waits behind the logout in the same write and must not keep the session open.
    client->Send("logout\rLIST\r");
    EXPECT_EQ(client->Until("Goodbye.\r\n"), "logout\r\nGoodbye.\r\n");
    EXPECT_TRUE(client->UntilClosed());
}

}  // namespace
