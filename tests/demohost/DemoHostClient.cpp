// Test helpers for pelorin-demohost: starting the program and talking telnet to it over loopback.
#include "DemoHostClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace demohost_test {

// The sign-on ends with the same "\r\n> " that Command waits for. A test has to read it with Until
// before its first Command, which would otherwise take the sign-on for its answer and miss the
// echo.
const std::string kSignOn = std::string("\xff\xfb\x01\xff\xfd\x18", 6) +
                            "Morlane time-sharing demo host\r\nType HELP for the commands.\r\n> ";

namespace {

using Clock = std::chrono::steady_clock;

// Never below 0, because a negative timeout makes poll wait without end. Part milliseconds are
// dropped.
int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads the first line from `fd` within `ms`.
std::string ReadLine(int fd, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::string line;
    char c = 0;
    pollfd p{fd, POLLIN, 0};
    // One byte at a time, so nothing after the line feed is taken from the pipe. The loop also
    // ends at the deadline, at end of file and on an error, and what was read by then is returned
    // without the line feed.
    while (poll(&p, 1, MsLeft(deadline)) > 0 && read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

}  // namespace

HostProcess::HostProcess(std::vector<std::string> args)
{
    // The path goes in before the pointers are taken, since inserting may move the strings. It
    // serves as argv[0] too.
    args.insert(args.begin(), PELORIN_DEMOHOST_PATH);
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and stream buffers the
        // child has copied from the test program.
        _exit(127);
    }
    // The parent's copy of the write end must be closed; otherwise a host that dies early would
    // give no end of file, and ReadLine would wait its full 10 seconds.
    close(out[1]);
    firstLine = ReadLine(out[0], 10000);
    close(out[0]);
    // A first line of another form leaves port unchanged.
    std::sscanf(firstLine.c_str(), "pelorin-demohost listening on 127.0.0.1 port %d", &port);
}

HostProcess::~HostProcess()
{
    // Nothing to do once WaitExit has collected the process. Otherwise it is killed and then
    // waited for, so that no zombie is left.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void HostProcess::Signal(int sig) const
{
    // After WaitExit pid is -1, and kill with -1 would signal every process the user may signal.
    if (pid > 0) {
        kill(pid, sig);
    }
}

// Looks at least once, even with 0 ms. The result is the raw status of waitpid, to be taken apart
// with WIFEXITED and its like. On a timeout pid is kept, so the destructor still ends the process.
std::optional<int> HostProcess::WaitExit(int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    do {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (MsLeft(deadline) > 0);
    return std::nullopt;
}

Client::Client(int port)
{
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // A failed connection leaves fd at -1, which the other methods take as closed.
        Close();
        return;
    }
    const int on = 1;
    // Small sends go out at once instead of waiting for earlier data to be acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

Client::~Client() { Close(); }

void Client::Close()
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

void Client::Send(std::string_view bytes)
{
    while (fd >= 0 && !bytes.empty()) {
        // send may take just a part, so the loop goes on with the rest. With MSG_NOSIGNAL a closed
        // connection is an error here and not a SIGPIPE that ends the test program.
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            ADD_FAILURE() << "send failed";
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Adds what has arrived to pending. False stands for a timeout, a closed connection and an error
// alike.
bool Client::ReadSome(int ms)
{
    pollfd p{fd, POLLIN, 0};
    if (fd < 0 || poll(&p, 1, ms) <= 0) {
        return false;
    }
    char buf[65536];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
        return false;
    }
    pending.append(buf, static_cast<std::size_t>(n));
    return true;
}

// Returns the text up to and including needle and keeps the rest for the next call: "ab\r\n> cd"
// gives "ab\r\n> " and leaves "cd". The search covers the whole of pending, so a needle split over
// two reads is found. Without a match, what has come in is returned and pending is empty.
std::string Client::Until(std::string_view needle, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::size_t at = pending.find(needle);
    while (at == std::string::npos && ReadSome(MsLeft(deadline))) {
        at = pending.find(needle);
    }
    const std::size_t end = at == std::string::npos ? pending.size() : at + needle.size();
    std::string got = pending.substr(0, end);
    pending.erase(0, end);
    return got;
}

std::string Client::Command(std::string_view line)
{
    Send(std::string(line) + "\r");
    std::string got = Until("\r\n> ");
    const std::string echo = std::string(line) + "\r\n";
    EXPECT_EQ(got.substr(0, echo.size()), echo) << "no echo of " << line;
    // An empty answer is allowed: the line feed of the echo is then also the start of the prompt,
    // so got is the echo plus "> " and the result is "".
    if (got.size() < echo.size() + 2 || got.compare(got.size() - 2, 2, "> ") != 0) {
        ADD_FAILURE() << "no prompt after " << line << ", got: " << got;
        return got;
    }
    return got.substr(echo.size(), got.size() - echo.size() - 2);
}

bool Client::UntilClosed(int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    pending.clear();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (fd < 0 || poll(&p, 1, MsLeft(deadline)) <= 0) {
            return false;
        }
        char buf[65536];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        // A reset counts as closed, just like an orderly end. Data that still comes in before it
        // is thrown away.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) {
            return true;
        }
    }
}

}  // namespace demohost_test
