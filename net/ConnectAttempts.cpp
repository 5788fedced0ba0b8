// Staggered connect attempts over the addresses of one host.
#include "net/ConnectAttempts.h"

#include <utility>


// Races non-blocking connects over a list of addresses and hands over the first socket that
// succeeds. Begin loads the list, StartNext opens sockets from it, and Tick and Finished retire
// attempts and start further ones. Sockets in running are owned and watched here until Finished
// returns one or Drop or Clear closes it.
ConnectAttempts::ConnectAttempts(SocketWatches& socketWatches) : watches(socketWatches) {}

void ConnectAttempts::Begin(std::vector<SocketAddress> list, int ticks) {
    Clear();
    addresses = std::move(list);
    timeoutTicks = ticks;
    lastError = 0;
}

// Watched before the connect, so that its outcome cannot be missed.
bool ConnectAttempts::StartNext() {
    while (next < addresses.size()) {
        // The index moves on before the address is tried, so a failed one is not tried again.
        const SocketAddress& a = addresses[next++];
        const int s = OpenSocket(a);
        if (s == NO_SOCKET) {
            lastError = SocketError();
            continue;
        }
        if (!MakeNonBlocking(s) || !watches.WatchConnect(s)) {
            // Read before CloseSocket, which could overwrite the system's last error.
            lastError = SocketError();
            CloseSocket(s);
            continue;
        }
        if (ConnectSocket(s, a) != 0 && !ConnectPending(SocketError())) {
            lastError = SocketError();
            watches.Forget(s);  // a connect that failed at once has no outcome to report
            CloseSocket(s);
            continue;
        }
        running.push_back(Attempt{s, 0});
        return true;
    }
    return false;
}

bool ConnectAttempts::Holds(int fd) const {
    for (const Attempt& a : running)
        if (a.sock == fd) return true;
    return false;
}

int ConnectAttempts::Finished(int fd, int error) {
    for (std::size_t i = 0; i < running.size(); ++i) {
        if (running[i].sock != fd) continue;
        if (error != 0) {
            Drop(i, error);
            if (running.empty()) StartNext();  // a failure starts the next one at once
            return NO_SOCKET;
        }
        // The winner leaves the list first, or Clear would close it with the losers.
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        Clear();
        return fd;
    }
    return NO_SOCKET;
}

void ConnectAttempts::Tick() {
    // Walks backwards because Drop erases entry i and shifts the later ones down.
    for (std::size_t i = running.size(); i-- > 0;)
        if (++running[i].age >= timeoutTicks) Drop(i, TimedOutError());
    // Started after the ageing, so the new attempt's age stays 0 until the next tick.
    StartNext();
}

bool ConnectAttempts::Running() const { return !running.empty() || next < addresses.size(); }

// Leaves lastError alone; Begin resets it.
void ConnectAttempts::Clear() {
    for (const Attempt& a : running) {
        watches.Forget(a.sock);
        CloseSocket(a.sock);
    }
    running.clear();
    addresses.clear();
    next = 0;
}

int ConnectAttempts::LastError() const { return lastError; }

void ConnectAttempts::Drop(std::size_t i, int error) {
    watches.Forget(running[i].sock);
    CloseSocket(running[i].sock);
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    lastError = error;
}
