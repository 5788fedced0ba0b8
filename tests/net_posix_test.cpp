// The connection on POSIX only: descriptors counted through /proc, descriptor 0, BusyBox telnetd.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "net/Sockets.h"
#include "net/TelnetSession.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/net_fixture.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

extern char** environ;

namespace {

int OpenDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n - 1;  // the directory's own descriptor
}

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

using NetPosix = NetFixture;

// The socket of a failed attempt is closed when the next attempt starts, and by Disconnect.
TEST_F(NetPosix, FailedConnectsDoNotLeakDescriptors) {
    fake::App().connection.hostName = "127.0.0.1";
    fake::App().connection.hostPort = FreeLoopbackPort();
    auto attempt = [&] {
        if (fake::App().connection.ConnectToHost() == 1) {
            const int sock = fake::App().connection.telnet.Socket();
            ASSERT_TRUE(fake::PumpSocketsUntil([&] { return !Watched(sock); }));
        }
    };
    attempt();
    const int open = OpenDescriptors();
    for (int i = 0; i < 5; ++i) attempt();
    EXPECT_EQ(OpenDescriptors(), open);
    fake::App().connection.Disconnect();
    EXPECT_EQ(OpenDescriptors(), open - 1);
}

// Descriptor 0 is a socket like any other, and "no socket" never closes standard input.
TEST_F(NetPosix, SocketOnDescriptorZero) {
    int port;
    int listener = ListenLoopback(port);
    const int savedStdin = dup(0);
    close(0);
    ConnectTo(port);
    EXPECT_EQ(fake::App().connection.telnet.Socket(), 0);
    int server = AcceptConnection(listener);
    ASSERT_TRUE(SendAllBytes(server, "hi"));
    DataCapture cap(fake::App().connection);
    EXPECT_TRUE(cap.PumpUntil([&] { return cap.data == "hi"; }));
    fake::App().editor.SendChar('!');
    EXPECT_EQ(ReadBytes(server, 1), "!");
    fake::App().connection.Disconnect();
    EXPECT_FALSE(IsOpen(0));

    dup2(savedStdin, 0);
    close(savedStdin);
    fake::App().connection.Disconnect();
    fake::App().editor.SendChar('!');
    EXPECT_TRUE(IsOpen(0));
    close(server);
    close(listener);
}

// BusyBox telnetd as the host, started for one test and killed at its end.
class Telnetd {
public:
    // The busybox binary that has the telnetd applet, or empty.
    static std::string Binary() {
        for (const char* path : {"/bin/busybox", "/usr/bin/busybox"}) {
            if (access(path, X_OK) != 0) continue;
            std::FILE* p = popen((std::string(path) + " --list 2>/dev/null").c_str(), "r");
            char line[64];
            bool found = false;
            while (p && std::fgets(line, sizeof line, p)) found = found || std::string(line) == "telnetd\n";
            if (p) pclose(p);
            if (found) return path;
        }
        return "";
    }

    Telnetd(const std::string& binary, int port) {
        const std::string portText = std::to_string(port);
        const char* argv[] = {binary.c_str(), "telnetd", "-F", "-p", portText.c_str(), "-b", "127.0.0.1",
                              "-l", "/bin/sh", nullptr};
        if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid = -1;
    }
    ~Telnetd() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    Telnetd(const Telnetd&) = delete;
    Telnetd& operator=(const Telnetd&) = delete;

    pid_t pid = -1;
};

// Passes one connection through to a target port, keeping a copy of what the client sent.
class Relay {
public:
    explicit Relay(int target) : listener(ListenLoopback(port)), thread([this, target] { Run(target); }) {}
    ~Relay() {
        stop = true;
        thread.join();
        close(listener);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    std::string FromClient() {
        std::lock_guard<std::mutex> lock(mutex);
        return fromClient;
    }

    int port = 0;

private:
    void Run(int target) {
        pollfd l{listener, POLLIN, 0};
        while (!stop && poll(&l, 1, 100) == 0) {
        }
        if (stop) return;
        int client = accept(listener, nullptr, nullptr);
        int server = ConnectWithRetry(target);
        if (client >= 0 && server >= 0) Pass(client, server);
        close(client);
        close(server);
    }

    // The host may still be starting: try for up to ten seconds.
    int ConnectWithRetry(int target) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(target));
        for (int i = 0; i < 200 && !stop; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    void Pass(int client, int server) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buf[4096];
        while (!stop) {
            if (poll(p, 2, 100) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (p[i].revents == 0) continue;
                ssize_t n = recv(p[i].fd, buf, sizeof buf, 0);
                if (n <= 0) return;
                if (i == 0) {
                    std::lock_guard<std::mutex> lock(mutex);
                    fromClient.append(buf, n);
                }
                if (send(p[1 - i].fd, buf, n, MSG_NOSIGNAL) != n) return;
            }
        }
    }

    int listener;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::string fromClient;
    std::thread thread;
};

// A host we did not write: negotiation answered by the fixed replies, a shell prompt, a command typed
// a byte at a time as the keyboard does, and its output back in the data.
TEST_F(NetPosix, ShellOverBusyBoxTelnetd) {
    const std::string busybox = Telnetd::Binary();
    if (busybox.empty())
        GTEST_SKIP() << "BusyBox with telnetd not found in /bin or /usr/bin: install busybox-static";
    const int telnetdPort = FreeLoopbackPort();
    Telnetd telnetd(busybox, telnetdPort);
    ASSERT_GT(telnetd.pid, 0);
    Relay relay(telnetdPort);
    ConnectTo(relay.port);

    DataCapture cap(fake::App().connection);
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.data.find("# ") != std::string::npos ||
                                           cap.data.find("$ ") != std::string::npos; }))
        << "no prompt; data so far: " << cap.data;
    // DO ECHO, DO NAWS, WILL ECHO, WILL SGA were answered in order.
    const std::string replies = Str({255, 252, 1, 255, 252, 31, 255, 253, 1, 255, 253, 3, 255, 252, 3});
    for (int i = 0; i < 200 && relay.FromClient().size() < replies.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(relay.FromClient(), replies);

    const std::string command = "echo pelorin$((6*7))";
    for (char c : command) {
        fake::App().editor.SendChar(c);
        cap.Round();
    }
    fake::App().editor.SendChar('\r');
    EXPECT_TRUE(cap.PumpUntil([&] { return cap.data.find("pelorin42") != std::string::npos; }))
        << "data so far: " << cap.data;
    EXPECT_EQ(cap.data.find('\xff'), std::string::npos);
    EXPECT_EQ(relay.FromClient(), replies + command + "\r");
    fake::App().connection.Disconnect();
}

}  // namespace
