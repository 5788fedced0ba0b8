// The scenario's host over a socket pair: data in through the real receive path, sent bytes back out.
#include "tests/script/HostLink.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"

namespace {

constexpr std::size_t READ_SIZE = 2048;

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A socket the application made itself: closed and no longer watched.
void DropForeign(int fd) {
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) close(fd);
    fake::Rec().watched.erase(fd);
}

}  // namespace

HostLink::~HostLink() { Close(); }

bool HostLink::MakePair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
    nearFd = fds[0];
    farFd = fds[1];
    SetNonBlocking(nearFd);
    SetNonBlocking(farFd);
    struct stat st {};
    fstat(nearFd, &st);
    nearDev = st.st_dev;
    nearIno = st.st_ino;
    return true;
}

// The near end is identified by its inode too: after a disconnect its number may be reused.
bool HostLink::IsNearEnd(int fd) const {
    struct stat st {};
    return fd >= 0 && fd == nearFd && fstat(fd, &st) == 0 && st.st_dev == nearDev && st.st_ino == nearIno;
}

void HostLink::Drain() {
    if (farFd < 0) return;
    char buf[4096];
    for (;;) {
        ssize_t n = recv(farFd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0) break;
        sent.append(buf, static_cast<std::size_t>(n));
    }
}

// Keeps what was sent so far; the near end is closed only while it is still this pair's.
void HostLink::Close() {
    Drain();
    if (IsNearEnd(nearFd)) close(nearFd);
    if (farFd >= 0) close(farFd);
    nearFd = farFd = -1;
}

void HostLink::Attach() {
    int current = theApp.telnet.sock;
    if (IsNearEnd(current)) return;
    if (current >= 0) DropForeign(current);
    Close();
    if (MakePair()) theApp.telnet.sock = nearFd;
}

void HostLink::Follow() {
    int current = theApp.telnet.sock;
    if (current < 0 || IsNearEnd(current)) return;
    Attach();
}

void HostLink::SendAll(const char* data, std::size_t n) const {
    while (farFd >= 0 && n > 0) {
        ssize_t sentNow = send(farFd, data, n, MSG_NOSIGNAL);
        if (sentNow <= 0) return;
        data += sentNow;
        n -= static_cast<std::size_t>(sentNow);
    }
}

void HostLink::Deliver(const std::string& bytes) {
    std::size_t pos = 0;
    do {
        std::size_t n = std::min(READ_SIZE, bytes.size() - pos);
        SendAll(bytes.data() + pos, n);
        pos += n;
        theApp.OnSocketEvent(FD_READ, 0);
    } while (pos < bytes.size());
}

std::string HostLink::TakeSent() {
    Drain();
    std::string out;
    out.swap(sent);
    return out;
}
