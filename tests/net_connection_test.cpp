// The connection over real TCP on loopback: connect, receive path, close, failures, and BusyBox telnetd.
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
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Connection.h"
#include "net/TelnetSession.h"
#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

extern char** environ;

namespace {

// A listening socket on 127.0.0.1 with a port of the system's choice.
int Listen(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        std::abort();
    port = ntohs(a.sin_port);
    return fd;
}

// A port nobody listens on: one the system just handed out and that was closed again.
int FreePort() {
    int port;
    close(Listen(port));
    return port;
}

int OpenDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n - 1;  // the directory's own descriptor
}

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

void SendAll(int fd, const std::string& s) { ASSERT_EQ(send(fd, s.data(), s.size(), MSG_NOSIGNAL), (ssize_t)s.size()); }

// Reads from fd until it has n bytes or a second passes without any.
std::string ReadBytes(int fd, std::size_t n) {
    std::string out;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (out.size() < n && poll(&p, 1, 1000) > 0) {
        ssize_t got = recv(fd, buf, sizeof buf, 0);
        if (got <= 0) break;
        out.append(buf, got);
    }
    return out;
}

std::string Str(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// Runs the platform's socket notifications until done() holds; bounded, so a fault fails the test
// instead of hanging it.
bool PumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 200 && !done(); ++round) fake::PumpSockets(50);
    return done();
}

// The data bytes the filter left, over the reads made while pumping until done() holds.
struct DataCapture {
    std::string data;
    std::vector<int> reads;  // raw size of each read

    // One wait for notifications, keeping what a read brought.
    void Round() {
        TelnetSession& t = theApp.telnet;
        t.rxCount = 0;
        t.dataCount = 0;
        fake::PumpSockets(50);
        if (t.rxCount <= 0) return;
        reads.push_back(t.rxCount);
        data.append(reinterpret_cast<const char*>(t.dataBuf), t.dataCount);
    }

    bool PumpUntil(const std::function<bool()>& done) {
        for (int round = 0; round < 200 && !done(); ++round) Round();
        return done();
    }
};

class NetConnection : public testing::Test {
protected:
    void SetUp() override {
        theApp.Init();
        theApp.hwnd = fake::MainWindow();
        fake::Rec().calls.clear();
        fake::Rec().repaints = 0;
        debugLog.level = 1;
    }
    void TearDown() override { theApp.Disconnect(); }

    // Connects to 127.0.0.1 at port and waits for the connect to be reported.
    void ConnectTo(int port) {
        theApp.hostName = "127.0.0.1";
        theApp.hostPort = port;
        ASSERT_EQ(theApp.ConnectToHost(), 1);
        ASSERT_TRUE(PumpUntil([] { return theApp.connected == 1; }));
    }

    bool Watched(int fd) { return fake::Rec().watched.count(fd) > 0; }

    TestHome home;
};

TEST_F(NetConnection, SessionOverLoopback) {
    int port;
    int listener = Listen(port);
    theApp.hostName = "127.0.0.1";
    theApp.hostPort = port;
    ASSERT_EQ(theApp.ConnectToHost(), 1);
    const int sock = theApp.telnet.sock;
    ASSERT_NE(sock, NO_SOCKET);
    EXPECT_TRUE(fake::Rec().watched.at(sock));  // for writing: the connect's completion
    EXPECT_EQ(theApp.connected, 0);

    ASSERT_TRUE(PumpUntil([] { return theApp.connected == 1; }));
    EXPECT_EQ(fake::Rec().repaints, 1);
    EXPECT_FALSE(fake::Rec().watched.at(sock));  // now for reading
    int server = accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);

    // Negotiation alone: answered at once, logged as no data, no repaint.
    DataCapture cap;
    SendAll(server, Str({255, 253, 24, 255, 250, 24, 1, 255, 240}));
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.reads.size() == 1; }));
    EXPECT_EQ(ReadBytes(server, 13), Str({255, 251, 24, 255, 250, 24, 0, 'd', 'u', 'm', 'b', 255, 240}));
    EXPECT_EQ(cap.data, "");
    EXPECT_EQ(fake::Rec().repaints, 1);
    EXPECT_NE(home.LogText().find("Got 0 bytes:  ()\n"), std::string::npos);

    // Data: logged as text and hexadecimal, the screen repainted.
    SendAll(server, "ok\r\n");
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.reads.size() == 2; }));
    EXPECT_EQ(cap.data, "ok\r\n");
    EXPECT_GE(fake::Rec().repaints, 2);
    EXPECT_NE(home.LogText().find("Got 4 bytes: ok\r\n (6f 6b 0d 0a )\n"), std::string::npos);

    // A NUL ends the logged text; the hexadecimal shows every byte.
    SendAll(server, std::string("a\0b", 3));
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.reads.size() == 3; }));
    EXPECT_NE(home.LogText().find("Got 3 bytes: a (61 00 62 )\n"), std::string::npos);

    // Typed bytes go out unchanged.
    theApp.SendChar('x');
    theApp.SendChar('\r');
    EXPECT_EQ(ReadBytes(server, 2), "x\r");

    // The host closes: not connected, no longer watched, the socket kept until Disconnect.
    close(server);
    ASSERT_TRUE(PumpUntil([] { return theApp.connected == 0; }));
    EXPECT_FALSE(Watched(sock));
    EXPECT_EQ(theApp.telnet.sock, sock);
    EXPECT_TRUE(IsOpen(sock));

    const int repaints = fake::Rec().repaints;
    theApp.Disconnect();
    EXPECT_EQ(theApp.telnet.sock, NO_SOCKET);
    EXPECT_FALSE(IsOpen(sock));
    EXPECT_EQ(fake::Rec().repaints, repaints + 1);
    close(listener);
}

// More than one block waiting: one read of at most 2048 bytes per notification, until all is read.
TEST_F(NetConnection, LargeArrivalIsReadInBlocks) {
    int port;
    int listener = Listen(port);
    ConnectTo(port);
    int server = accept(listener, nullptr, nullptr);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
    SendAll(server, text);
    DataCapture cap;
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.data.size() >= text.size(); }));
    EXPECT_EQ(cap.data, text);
    EXPECT_GE(cap.reads.size(), 3u);
    for (int n : cap.reads) EXPECT_LE(n, RX_SIZE);
    close(server);
    close(listener);
}

TEST_F(NetConnection, RefusedConnectReportsErrorAndStaysDisconnected) {
    theApp.hostName = "127.0.0.1";
    theApp.hostPort = FreePort();
    if (theApp.ConnectToHost() == 1) {
        const int sock = theApp.telnet.sock;
        ASSERT_TRUE(PumpUntil([&] { return !Watched(sock); }));
        EXPECT_EQ(fake::Rec().repaints, 1);  // the error notification
    }
    EXPECT_EQ(theApp.connected, 0);
    EXPECT_TRUE(fake::Rec().watched.empty());
    EXPECT_TRUE(IsOpen(theApp.telnet.sock));  // kept until the next connect or Disconnect
}

// The socket of a failed attempt is closed when the next attempt starts, and by Disconnect.
TEST_F(NetConnection, FailedConnectsDoNotLeakDescriptors) {
    theApp.hostName = "127.0.0.1";
    theApp.hostPort = FreePort();
    auto attempt = [&] {
        if (theApp.ConnectToHost() == 1) {
            const int sock = theApp.telnet.sock;
            ASSERT_TRUE(PumpUntil([&] { return !Watched(sock); }));
        }
    };
    attempt();
    const int open = OpenDescriptors();
    for (int i = 0; i < 5; ++i) attempt();
    EXPECT_EQ(OpenDescriptors(), open);
    theApp.Disconnect();
    EXPECT_EQ(OpenDescriptors(), open - 1);
}

TEST_F(NetConnection, DisconnectWithoutConnection) {
    theApp.connected = 1;
    theApp.Disconnect();
    EXPECT_EQ(theApp.connected, 0);
    EXPECT_EQ(theApp.telnet.sock, NO_SOCKET);
    EXPECT_EQ(fake::Rec().repaints, 1);
    EXPECT_EQ(fake::Rec().calls, std::vector<std::string>{"RequestRepaint"});  // nothing unwatched or closed
}

// Descriptor 0 is a socket like any other, and "no socket" never closes standard input.
TEST_F(NetConnection, SocketOnDescriptorZero) {
    int port;
    int listener = Listen(port);
    const int savedStdin = dup(0);
    close(0);
    ConnectTo(port);
    EXPECT_EQ(theApp.telnet.sock, 0);
    int server = accept(listener, nullptr, nullptr);
    SendAll(server, "hi");
    DataCapture cap;
    EXPECT_TRUE(cap.PumpUntil([&] { return cap.data == "hi"; }));
    theApp.SendChar('!');
    EXPECT_EQ(ReadBytes(server, 1), "!");
    theApp.Disconnect();
    EXPECT_FALSE(IsOpen(0));

    dup2(savedStdin, 0);
    close(savedStdin);
    theApp.Disconnect();
    theApp.SendChar('!');
    EXPECT_TRUE(IsOpen(0));
    close(server);
    close(listener);
}

// A name no resolver accepts (a label longer than 63 characters): nothing is made or changed.
TEST_F(NetConnection, UnresolvableNameChangesNothing) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    theApp.telnet.sock = sv[0];  // a leftover of an earlier attempt
    theApp.hostName = std::string(64, 'a') + ".invalid";
    const int open = OpenDescriptors();
    EXPECT_EQ(theApp.ConnectToHost(), 0);
    EXPECT_EQ(theApp.telnet.sock, sv[0]);
    EXPECT_TRUE(IsOpen(sv[0]));
    EXPECT_EQ(OpenDescriptors(), open);
    EXPECT_EQ(theApp.connected, 0);
    EXPECT_TRUE(fake::Rec().calls.empty());
    close(sv[0]);
    close(sv[1]);
}

// The host closes in the middle of a command; the next connection starts the filter afresh.
TEST_F(NetConnection, CloseInTheMiddleOfACommand) {
    int port;
    int listener = Listen(port);
    ConnectTo(port);
    int server = accept(listener, nullptr, nullptr);
    SendAll(server, Str({'A', 255, 250, 24}));
    close(server);
    DataCapture cap;
    ASSERT_TRUE(cap.PumpUntil([] { return theApp.connected == 0; }));
    EXPECT_EQ(cap.data, "A");
    EXPECT_EQ(theApp.telnet.state, TS_SB_QUAL);

    theApp.Disconnect();
    ConnectTo(port);
    EXPECT_EQ(theApp.telnet.state, TS_DATA);
    server = accept(listener, nullptr, nullptr);
    SendAll(server, "ok");
    DataCapture next;
    EXPECT_TRUE(next.PumpUntil([&] { return next.data == "ok"; }));
    close(server);
    close(listener);
}

// After the internal-error box nothing is received any more, and the socket is no longer watched.
TEST_F(NetConnection, NotificationsAfterInternalErrorAreDropped) {
    int port;
    int listener = Listen(port);
    ConnectTo(port);
    const int sock = theApp.telnet.sock;
    int server = accept(listener, nullptr, nullptr);
    theApp.inErrorBox = 1;
    const int repaints = fake::Rec().repaints;
    SendAll(server, "hi");
    ASSERT_TRUE(PumpUntil([&] { return !Watched(sock); }));
    char c;
    EXPECT_EQ(recv(sock, &c, 1, MSG_PEEK), 1);  // still unread
    theApp.OnSocketEvent(FD_CLOSE, 0);
    EXPECT_EQ(theApp.connected, 1);
    EXPECT_EQ(fake::Rec().repaints, repaints);
    EXPECT_EQ(home.LogText().find("Got "), std::string::npos);
    close(server);
    close(listener);
}

// Only the session's socket gets notifications; any other watched descriptor is let go.
TEST_F(NetConnection, StaleDescriptorIsUnwatched) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    plat::WatchSocket(theApp.hwnd, sv[0], false);
    ASSERT_EQ(write(sv[1], "x", 1), 1);
    EXPECT_EQ(fake::PumpSockets(1000), 1);
    EXPECT_FALSE(Watched(sv[0]));
    EXPECT_EQ(fake::Rec().repaints, 0);
    EXPECT_EQ(theApp.telnet.rxCount, 0);
    close(sv[0]);
    close(sv[1]);
}

TEST_F(NetConnection, NotificationsMoveTheConnectedState) {
    struct Case {
        int event, error, before, after, repaints;
    };
    const Case cases[] = {
        {FD_CONNECT, 0, 0, 1, 1},
        {FD_CONNECT, ECONNREFUSED, 0, 0, 1},
        {FD_CLOSE, 0, 1, 0, 1},
        {FD_CLOSE, ECONNRESET, 1, 0, 1},
        {FD_READ, ECONNRESET, 1, 0, 1},
        {99, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("event " + std::to_string(c.event) + " error " + std::to_string(c.error));
        fake::Rec().repaints = 0;
        theApp.connected = c.before;
        EXPECT_EQ(theApp.OnSocketEvent(c.event, c.error), 0);
        EXPECT_EQ(theApp.connected, c.after);
        EXPECT_EQ(fake::Rec().repaints, c.repaints);
    }
}

TEST(NetHostAddress, FromNameAndPort) {
    struct Case {
        std::string name;
        std::int32_t port;
        int found;
        const char* address;
        int expectPort;
    };
    const Case cases[] = {
        {"127.0.0.1", 23, 1, "127.0.0.1", 23},
        {"127.0.0.1", 65559, 1, "127.0.0.1", 23},  // only the low 16 bits count
        {"10.0.0.5", 2323, 1, "10.0.0.5", 2323},
        {"0x7f.1", 23, 1, "127.0.0.1", 23},  // the other forms inet_addr reads
        {"localhost", 23, 1, "127.0.0.1", 23},
        {"255.255.255.255", 23, 1, "255.255.255.255", 23},  // not dotted to inet_addr, but to the lookup
        {"127.0.0.1", -1, 1, "127.0.0.1", 65535},
        {"", 23, 0, "", 0},
        {std::string(64, 'a') + ".invalid", 23, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + ":" + std::to_string(c.port));
        sockaddr_in addr;
        std::memset(&addr, 0x5a, sizeof addr);
        ASSERT_EQ(HostAddress(c.name, c.port, addr), c.found);
        if (!c.found) continue;
        char text[INET_ADDRSTRLEN];
        EXPECT_EQ(addr.sin_family, AF_INET);
        EXPECT_STREQ(inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text), c.address);
        EXPECT_EQ(ntohs(addr.sin_port), c.expectPort);
        for (unsigned char z : addr.sin_zero) EXPECT_EQ(z, 0);
    }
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
    explicit Relay(int target) : listener(Listen(port)), thread([this, target] { Run(target); }) {}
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
TEST_F(NetConnection, ShellOverBusyBoxTelnetd) {
    const std::string busybox = Telnetd::Binary();
    if (busybox.empty())
        GTEST_SKIP() << "BusyBox with telnetd not found in /bin or /usr/bin: install busybox-static";
    const int telnetdPort = FreePort();
    Telnetd telnetd(busybox, telnetdPort);
    ASSERT_GT(telnetd.pid, 0);
    Relay relay(telnetdPort);
    ConnectTo(relay.port);

    DataCapture cap;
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
        theApp.SendChar(c);
        cap.Round();
    }
    theApp.SendChar('\r');
    EXPECT_TRUE(cap.PumpUntil([&] { return cap.data.find("pelorin42") != std::string::npos; }))
        << "data so far: " << cap.data;
    EXPECT_EQ(cap.data.find('\xff'), std::string::npos);
    EXPECT_EQ(relay.FromClient(), replies + command + "\r");
    theApp.Disconnect();
}

}  // namespace
