// The demo host as a program: the port line, the command line and stopping on a signal.
#include "DemoHostClient.h"

#include <csignal>
#include <algorithm>
#include <cctype>
#include <sys/wait.h>

using namespace demohost_test;

namespace {

// Starts the host as a child process and checks what a caller sees of it: the first output line,
// the exit code and the farewell to open sessions. The tests use HostProcess directly instead of
// the fixture, because they need their own arguments or the wait status. A port read from the
// first line is then used to connect a client.
TEST(DemoHostProcess, PortZeroPrintsTheChosenPort)
{
    HostProcess host({"--port", "0"});
    const std::string prefix = "pelorin-demohost listening on 127.0.0.1 port ";
    const std::string line = host.FirstLine();
    // This has to stop the test on failure, since substr() below throws if the line is shorter
    // than the prefix.
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    const std::string number = line.substr(prefix.size());
    // The test for empty is needed because all_of is true for an empty range.
    EXPECT_TRUE(!number.empty() && std::all_of(number.begin(), number.end(), ::isdigit)) << line;
    EXPECT_EQ(number, std::to_string(host.Port()));
    EXPECT_GT(host.Port(), 0);
    Client client(host.Port());
    EXPECT_EQ(client.Until("> "), kSignOn);
}

TEST(DemoHostProcess, BadCommandLinesExitWithCode2)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--port"}, {"--port", "x"}, {"--port", "65536"}, {"--port", "-1"}, {"--bogus"}, {"2323"}};
    for (const auto& args : cases) {
        HostProcess host(args);
        const auto status = host.WaitExit();
        ASSERT_TRUE(status.has_value()) << args[0];
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED comes first; a host
        // ended by a signal fails here.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << args[0];
    }
}

TEST(DemoHostProcess, StopSignalsCloseSessionsAndExit0)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        HostProcess host;
        Client client(host.Port());
        EXPECT_EQ(client.Until("> "), kSignOn);
        client.Send("10 UNFINISHED");
        // Waiting for the echo makes sure the host has read the half line before the signal
        // arrives.
        EXPECT_EQ(client.Until("UNFINISHED"), "10 UNFINISHED");
        host.Signal(sig);
        // The message opens with CR LF because the cursor still stands behind the unfinished line.
        EXPECT_EQ(client.Until("down.\r\n"), "\r\n*** The host is shutting down.\r\n");
        EXPECT_TRUE(client.UntilClosed());
        const auto status = host.WaitExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }
}

}  // namespace
