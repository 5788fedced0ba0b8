// The scenario's host over a socket pair: data in through the real receive path, sent bytes back out.
#include "tests/script/HostLink.h"

#include <algorithm>

#include "net/Sockets.h"
#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingPlatform.h"

namespace {

constexpr std::size_t READ_SIZE = 2048;

// A socket the application made itself: closed and no longer watched.
void DropForeign(int s) {
    if (IsOpenSocket(s)) CloseSocket(s);
    fake::Rec().watched.erase(s);
}

}  // namespace

HostLink::~HostLink() { Close(); }

bool HostLink::MakePair() {
    if (!SocketPair(nearFd, farFd)) return false;
    MakeNonBlocking(nearFd);
    MakeNonBlocking(farFd);
    nearIdentity = SocketIdentity(nearFd);
    return true;
}

// The near end is identified by more than its number: after a disconnect the number may be reused.
bool HostLink::IsNearEnd(int s) const {
    return s != NO_SOCKET && s == nearFd && !nearIdentity.empty() && SocketIdentity(s) == nearIdentity;
}

void HostLink::Drain() {
    if (farFd != NO_SOCKET) sent += ReadWaiting(farFd);
}

// Keeps what was sent so far; the near end is closed only while it is still this pair's.
void HostLink::Close() {
    Drain();
    if (IsNearEnd(nearFd)) CloseSocket(nearFd);
    if (farFd != NO_SOCKET) CloseSocket(farFd);
    nearFd = farFd = NO_SOCKET;
    nearIdentity.clear();
}

void HostLink::Attach() {
    int current = fake::App().connection.telnet.Socket();
    if (IsNearEnd(current)) return;
    if (current != NO_SOCKET) DropForeign(current);
    Close();
    if (MakePair()) fake::App().connection.AttachSocket(nearFd);
}

void HostLink::Follow() {
    if (fake::App().connection.attempts.Running()) {  // the scenario's host stands in for the real attempts
        fake::App().connection.EndAttempt();
        Attach();
        return;
    }
    int current = fake::App().connection.telnet.Socket();
    if (current == NO_SOCKET || IsNearEnd(current)) return;
    Attach();
}

// Each block is waiting in full on the near end before its read notification, as one arrival.
void HostLink::Deliver(const std::string& bytes) {
    const bool attached = IsNearEnd(fake::App().connection.telnet.Socket());
    std::size_t pos = 0;
    do {
        std::size_t n = std::min(READ_SIZE, bytes.size() - pos);
        const int before = attached ? BytesWaiting(nearFd) : 0;
        if (farFd != NO_SOCKET && SendAllBytes(farFd, bytes.substr(pos, n)) && attached)
            WaitForBytes(nearFd, before + static_cast<int>(n));
        pos += n;
        fake::App().OnSocketEvent(SN_READ, 0);
    } while (pos < bytes.size());
}

std::string HostLink::TakeSent() {
    Drain();
    std::string out;
    out.swap(sent);
    return out;
}
