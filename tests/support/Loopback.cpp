// Loopback sockets for tests on BSD sockets and on Winsock.
#include "tests/support/Loopback.h"

#include "base/Platform.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using Native = SOCKET;
#else
using Native = int;
#endif

// Sockets travel through these tests as int, while Winsock's own calls take a SOCKET, so system
// calls shared by both branches cast here; on BSD sockets the cast changes nothing.
Native N(int s) { return static_cast<Native>(s); }

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<unsigned short>(port));
    return a;
}

constexpr int MAX_FILLERS = 64;  // connects offered to fill a backlog
constexpr int ANSWER_MS = 300;   // a loopback connect that the backlog takes is done well within this

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Neither bound nor connected yet: callers do that themselves. A failure comes back as NO_SOCKET
// for them to check.
int OpenLoopbackSocket() {
    SocketAddress a;
    NumericAddress("127.0.0.1", 0, a);
    return OpenSocket(a);
}

}  // namespace

// Unlike ListenLoopback this reports failure instead of aborting, so a test can skip its IPv6
// part. port is written on success alone.
int ListenLoopback6(int& port) {
    SocketAddress a;
    if (!NumericAddress("::1", 0, a)) return NO_SOCKET;
    const int s = OpenSocket(a);
    sockaddr_in6 bound{};
    socklen_t len = sizeof bound;
    if (s == NO_SOCKET) return NO_SOCKET;
    // The order matters: binding to port 0 makes the system choose a port, and getsockname can
    // tell which one afterwards.
    if (bind(N(s), reinterpret_cast<const sockaddr*>(a.bytes), a.length) != 0 || listen(N(s), 8) != 0 ||
        getsockname(N(s), reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
        CloseSocket(s);
        return NO_SOCKET;
    }
    port = ntohs(bound.sin6_port);
    return s;
}

int ListenLoopback(int& port) {
    int s = OpenLoopbackSocket();
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    // The same structure serves twice: it goes into bind with port 0 and comes back from
    // getsockname with the port that was chosen.
    if (s == NO_SOCKET || bind(N(s), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(N(s), 8) != 0 ||
        getsockname(N(s), reinterpret_cast<sockaddr*>(&a), &len) != 0)
        std::abort();
    port = ntohs(a.sin_port);
    return s;
}

void ShrinkReceiveBuffer(int listener, int bytes) {
    setsockopt(N(listener), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

void ShrinkSendBuffer(int s, int bytes) {
    setsockopt(N(s), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

int AcceptConnection(int listener, int timeoutMs) {
    // A waiting connection makes a listener readable. Without this wait, accept on a blocking
    // listener would wait with no time limit.
    if (!WaitReadable(listener, timeoutMs)) return NO_SOCKET;
#ifdef _WIN32
    SOCKET s = accept(N(listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? NO_SOCKET : static_cast<int>(s);
#else
    // The flag marks the socket close-on-exec as it is made, so a program started by another
    // thread at that moment cannot inherit it.
    int s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return s < 0 ? NO_SOCKET : s;
#endif
}

// The backlog takes a connect or two; one that is still under way after a while was left waiting.
UnansweredListener::UnansweredListener() {
    listener = OpenLoopbackSocket();
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    // A backlog of 0 asks for the shortest queue the system offers; how many connects it still
    // takes differs, which is why the loop below finds out by trying.
    if (listener == NO_SOCKET || bind(N(listener), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(N(listener), 0) != 0 || getsockname(N(listener), reinterpret_cast<sockaddr*>(&a), &len) != 0)
        std::abort();
    port = ntohs(a.sin_port);
    SocketAddress address;
    NumericAddress("127.0.0.1", port, address);
    // Stops at the first connect left waiting, so at most one wait runs its full 300 ms. If all 64
    // are answered, full stays false.
    for (int i = 0; i < MAX_FILLERS && !full; ++i) {
        const int s = OpenSocket(address);
        if (s == NO_SOCKET || !MakeNonBlocking(s)) std::abort();
        // Stored before the connect, so that the destructor closes this socket whichever way the
        // connect goes.
        fillers.push_back(s);
        if (ConnectSocket(s, address) == 0) continue;
        std::vector<SocketWait> wait{{s, plat::WATCH_WRITE}};
        // No socket ready means the connect is still under way. One that was made or that failed
        // shows as writable, and the loop goes on to the next.
        full = WaitSockets(wait, ANSWER_MS) == 0;
    }
}

UnansweredListener::~UnansweredListener() {
    for (int s : fillers) CloseSocket(s);
    CloseSocket(listener);
}

int FreeLoopbackPort() {
    int port;
    // The listener exists just long enough for the system to pick a port that is free at that
    // moment.
    CloseSocket(ListenLoopback(port));
    return port;
}

bool SocketPair(int& a, int& b) {
#ifdef _WIN32
    int port;
    int listener = ListenLoopback(port);
    a = OpenLoopbackSocket();
    sockaddr_in addr = Loopback(port);
    // The listener's backlog completes this connect before anything is accepted, so one thread can
    // do both ends in turn.
    bool ok = a != NO_SOCKET && connect(N(a), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    b = ok ? AcceptConnection(listener) : NO_SOCKET;
    CloseSocket(listener);
    if (b != NO_SOCKET) {
        // Small writes go out at once, as through a pipe.
        BOOL on = TRUE;
        setsockopt(N(a), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        setsockopt(N(b), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        return true;
    }
    // On failure b is already NO_SOCKET; a is closed and set likewise, so the caller has nothing
    // to close.
    if (a != NO_SOCKET) CloseSocket(a);
    a = NO_SOCKET;
    return false;
#else
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    a = fds[0];
    b = fds[1];
    return true;
#endif
}

bool WaitReadable(int s, int timeoutMs) {
    std::vector<SocketWait> waits{{s, plat::WATCH_READ}};
    return WaitSockets(waits, timeoutMs) > 0;
}

int BytesWaiting(int s) {
#ifdef _WIN32
    // A failed query gives -1, which WaitForBytes counts as too few bytes, so it goes on until its
    // deadline.
    u_long n = 0;
    if (ioctlsocket(N(s), FIONREAD, &n) != 0) return -1;
#else
    int n = 0;
    if (ioctl(s, FIONREAD, &n) != 0) return -1;
#endif
    return static_cast<int>(n);
}

bool WaitForBytes(int s, int n, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (BytesWaiting(s) < n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        WaitReadable(s, 10);
        // With 40 of 100 bytes waiting, WaitReadable returns at once; the pause keeps the loop
        // from spinning until the rest comes.
        if (BytesWaiting(s) < n) Pause(1);
    }
    return true;
}

bool SendAllBytes(int s, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        int n = SendSocket(s, bytes.data() + done, static_cast<int>(bytes.size() - done));
        // A full send buffer on a non-blocking socket is waited out, with no deadline: the peer
        // has to read, or this does not return.
        if (n < 0 && WouldBlock(SocketError())) {
            Pause(1);
            continue;
        }
        if (n <= 0) return false;
        // A send may take part of the bytes: if 4,000 of 5,000 go, the next round offers the last
        // 1,000.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReadBytes(int s, std::size_t n, int quietMs) {
    std::string out;
    char buf[4096];
    // n is checked between reads, so more than n may come back: with n = 10 and 50 bytes waiting,
    // all 50 do. The quiet time starts anew after each read.
    while (out.size() < n && WaitReadable(s, quietMs)) {
        int got = RecvSocket(s, buf, sizeof buf);
        if (got <= 0) break;
        out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
}

std::string ReadWaiting(int s) {
    std::string out;
    char buf[4096];
    while (WaitReadable(s, 0)) {
        int got = RecvSocket(s, buf, sizeof buf);
        // A connection that has ended stays readable, so without this break the loop would not
        // finish.
        if (got <= 0) break;
        out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
}

int WaitSockets(std::vector<SocketWait>& waits, int timeoutMs) {
    // Cleared first, so a set can be waited on again and shows nothing ready after a timeout or an
    // error.
    for (SocketWait& w : waits) w.ready = 0;
    // An empty set returns at once, without waiting out timeoutMs; Winsock's select refuses a call
    // with no sockets.
    if (waits.empty()) return 0;
#ifdef _WIN32
    // select, not WSAPoll: a connect that failed shows among the exceptions, which WSAPoll may miss.
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    for (const SocketWait& w : waits) {
        if (w.watch & plat::WATCH_READ) FD_SET(N(w.s), &readable);
        if (w.watch & plat::WATCH_WRITE) {
            FD_SET(N(w.s), &writable);
            FD_SET(N(w.s), &failed);
        }
    }
    // Split into seconds and microseconds: 2,500 ms becomes 2 s and 500,000 µs.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (select(0, &readable, &writable, &failed, &limit) <= 0) return 0;
    int ready = 0;
    for (SocketWait& w : waits) {
        if (FD_ISSET(N(w.s), &readable)) w.ready |= plat::WATCH_READ;
        if (FD_ISSET(N(w.s), &writable) || FD_ISSET(N(w.s), &failed)) w.ready |= plat::WATCH_WRITE;
        // Counts sockets, not bits: one both readable and writable adds 1.
        ready += w.ready ? 1 : 0;
    }
    return ready;
#else
    std::vector<pollfd> fds;
    for (const SocketWait& w : waits) {
        short events = 0;
        if (w.watch & plat::WATCH_READ) events |= POLLIN;
        if (w.watch & plat::WATCH_WRITE) events |= POLLOUT;
        fds.push_back({w.s, events, 0});
    }
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return 0;
    int ready = 0;
    for (std::size_t i = 0; i < waits.size(); ++i) {
        const short r = fds[i].revents;
        // poll reports these three even when they were not asked for. They are turned into the
        // directions watched, so a reader or a waiting connect wakes and meets the error in its
        // next call.
        const bool failed = (r & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        if ((r & POLLIN) || (failed && (waits[i].watch & plat::WATCH_READ))) waits[i].ready |= plat::WATCH_READ;
        if ((r & POLLOUT) || (failed && (waits[i].watch & plat::WATCH_WRITE))) waits[i].ready |= plat::WATCH_WRITE;
        ready += waits[i].ready ? 1 : 0;
    }
    return ready;
#endif
}

void ResetSocket(int s) {
    linger abort{};
    abort.l_onoff = 1;
    abort.l_linger = 0;
    setsockopt(N(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
    CloseSocket(s);
}

bool ResetsReachThePeer() {
    int port;
    const int listener = ListenLoopback(port);
    const int a = OpenLoopbackSocket();
    sockaddr_in addr = Loopback(port);
    // Real TCP sockets are needed here, which SocketPair does not give on every platform.
    const bool made = connect(N(a), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    const int b = made ? AcceptConnection(listener) : NO_SOCKET;
    CloseSocket(listener);
    if (b == NO_SOCKET) {
        CloseSocket(a);
        return false;
    }
    ResetSocket(b);
    // The reset may arrive a little after the close returns, so it is given up to two seconds.
    WaitReadable(a, 2000);
    char byte;
    const int n = static_cast<int>(recv(N(a), &byte, 1, 0));
    // An orderly end gives n = 0 and so false.
    const bool reset = n < 0 && IsReset(SocketError());
    CloseSocket(a);
    return reset;
}

bool IsOpenSocket(int s) {
    int type = 0;
    socklen_t len = sizeof type;
    // Asking for the type works on a socket in any state, connected or not, and changes nothing.
    return s != NO_SOCKET && getsockopt(N(s), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len) == 0;
}

std::string SocketIdentity(int s) {
    if (s == NO_SOCKET) return {};
#ifdef _WIN32
    sockaddr_in local{}, peer{};
    int len = sizeof local;
    if (getsockname(N(s), reinterpret_cast<sockaddr*>(&local), &len) != 0) return {};
    len = sizeof peer;
    if (getpeername(N(s), reinterpret_cast<sockaddr*>(&peer), &len) != 0) return {};
    // The two ports name the connection, as in 50001>50002; a socket without a peer gives an empty
    // string.
    return std::to_string(ntohs(local.sin_port)) + ">" + std::to_string(ntohs(peer.sin_port));
#else
    struct stat st {};
    // The number may since have gone to an ordinary file, which must not pass for a socket.
    if (fstat(s, &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
#endif
}
