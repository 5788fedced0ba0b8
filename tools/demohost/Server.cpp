// The demo host's poll() loop, accepting, reading, writing and closing sessions.
#include "Server.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace demohost {

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr int kDrainReads = 16;  // at most this many reads of unread input before a close

bool Retry() { return errno == EINTR; }
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

void SendNow(int fd, const char* text, std::size_t n)
{
    while (n > 0) {
        const ssize_t sent = send(fd, text, n, MSG_NOSIGNAL);
        if (sent < 0 && Retry()) {
            continue;
        }
        if (sent <= 0) {
            return;
        }
        text += sent;
        n -= static_cast<std::size_t>(sent);
    }
}

}  // namespace

Server::Server(int listen, int stop, int busy) : listenFd(listen), stopFd(stop), busyMs(busy) {}

namespace {

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Server::~Server()
{
    for (auto& c : conns) {
        Close(*c);
    }
}

void Server::Run()
{
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{stopFd, POLLIN, 0}, {listenFd, POLLIN, 0}});
        for (const auto& c : conns) {
            const short in = c->session.LoggedOut() ? 0 : POLLIN;
            fds.push_back({c->fd, static_cast<short>(in | (c->session.Output().Size() ? POLLOUT : 0)), 0});
        }
        std::int64_t wake = 0;  // the first busy spell to end
        for (const auto& c : conns) {
            const std::int64_t until = c->session.BusyUntil();
            if (until != 0 && (wake == 0 || until < wake)) {
                wake = until;
            }
        }
        const int timeout = wake == 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, wake - NowMs()));
        if (poll(fds.data(), fds.size(), timeout) < 0) {
            if (Retry()) {
                continue;
            }
            break;
        }
        if (fds[0].revents) {
            break;
        }
        // Sessions accepted below are not in `fds` yet; they are served from the next round on.
        const std::size_t served = conns.size();
        for (std::size_t i = 0; i < served; ++i) {
            conns[i]->session.Tick(NowMs());
            if (!Serve(*conns[i], fds[i + 2].revents)) {
                Close(*conns[i]);
                conns[i].reset();
            }
        }
        std::erase(conns, nullptr);
        if (fds[1].revents) {
            Accept();
        }
    }
    Shutdown();
}

void Server::Accept()
{
    for (;;) {
        const int fd = accept(listenFd, nullptr, nullptr);
        if (fd < 0) {
            if (Retry()) {
                continue;
            }
            return;
        }
        if (conns.size() >= kMaxSessions) {
            static const char kFull[] = "?Too many sessions, try again later.\r\n";
            SendNow(fd, kFull, sizeof kFull - 1);
            close(fd);
            continue;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        const int on = 1;  // echo goes out at once, not held back for the previous one's ACK
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        conns.push_back(std::make_unique<Conn>(Conn{fd, Session(busyMs)}));
        if (!Write(*conns.back())) {
            Close(*conns.back());
            conns.pop_back();
        }
    }
}

// Handles one session's poll result; false when the session is to be closed.
bool Server::Serve(Conn& conn, short revents)
{
    if ((revents & (POLLIN | POLLHUP | POLLERR)) && !Read(conn)) {
        return false;
    }
    if (conn.session.Overflowed() || !Write(conn)) {
        return false;
    }
    return !(conn.session.LoggedOut() && conn.session.Output().Size() == 0);
}

bool Server::Read(Conn& conn)
{
    std::uint8_t buf[kReadChunk];
    for (;;) {
        const ssize_t n = recv(conn.fd, buf, sizeof buf, 0);
        if (n > 0) {
            conn.session.Receive(buf, static_cast<std::size_t>(n), NowMs());
            return true;
        }
        if (n < 0 && Retry()) {
            continue;
        }
        return n < 0 && WouldBlock();
    }
}

bool Server::Write(Conn& conn)
{
    OutputQueue& out = conn.session.Output();
    while (out.Size() > 0) {
        const ssize_t n = send(conn.fd, out.Data(), out.Size(), MSG_NOSIGNAL);
        if (n > 0) {
            out.Consume(static_cast<std::size_t>(n));
        } else if (n < 0 && Retry()) {
            continue;
        } else {
            return n < 0 && WouldBlock();
        }
    }
    return true;
}

// Closes a session's socket. Unread input is read away first, so the close does not reset the
// connection and cost the terminal the last lines it was sent.
void Server::Close(Conn& conn)
{
    if (conn.fd < 0) {
        return;
    }
    std::uint8_t buf[kReadChunk];
    for (int i = 0; i < kDrainReads && recv(conn.fd, buf, sizeof buf, 0) > 0; ++i) {
    }
    close(conn.fd);
    conn.fd = -1;
}

void Server::Shutdown()
{
    static const char kBye[] = "\r\n*** The host is shutting down.\r\n";
    for (auto& c : conns) {
        c->session.Output().Append(kBye);
        Write(*c);
        Close(*c);
    }
    conns.clear();
}

}  // namespace demohost
