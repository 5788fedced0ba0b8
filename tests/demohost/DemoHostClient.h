// Test helpers for pelorin-demohost: the host as a child process and a telnet client over loopback.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace demohost_test {

// The sign-on a session starts with: IAC WILL ECHO, IAC DO TTYPE, the banner and the prompt.
extern const std::string kSignOn;

// pelorin-demohost started with `args`; killed at the end unless it already ended.
class HostProcess {
public:
    explicit HostProcess(std::vector<std::string> args = {"--port", "0"});
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // The first line the host printed (without its newline), empty when none came in time.
    const std::string& FirstLine() const { return firstLine; }
    // The port named in the first line, or 0.
    int Port() const { return port; }
    void Signal(int sig) const;
    // The wait status once the host has ended, or nothing when it is still running after `ms`.
    std::optional<int> WaitExit(int ms = 5000);

private:
    pid_t pid = -1;
    std::string firstLine;
    int port = 0;
};

// A raw TCP client of the host, reading with time limits.
class Client {
public:
    explicit Client(int port);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return fd >= 0; }
    void Send(std::string_view bytes);
    // Reads until `needle` arrives and returns everything up to and including it; when the time runs
    // out or the host closes first, returns what came (so a comparison shows it).
    std::string Until(std::string_view needle, int ms = 3000);
    // Sends `line` and a CR, checks the echo, and returns the answer without its echo and prompt.
    std::string Command(std::string_view line);
    // Reads and discards until the host closes the connection; false when it did not within `ms`.
    bool UntilClosed(int ms = 3000);
    // Closes the connection at once.
    void Close();

private:
    // Waits up to `ms` and reads once; false on end of stream, error or timeout.
    bool ReadSome(int ms);

    int fd = -1;
    std::string pending;
};

// A fresh host per test; SignOn() connects a client and reads its sign-on.
class DemoHostTest : public testing::Test {
protected:
    std::unique_ptr<Client> SignOn()
    {
        auto client = std::make_unique<Client>(host.Port());
        EXPECT_TRUE(client->Connected());
        EXPECT_EQ(client->Until("> "), kSignOn);
        return client;
    }

    HostProcess host;
};

}  // namespace demohost_test
