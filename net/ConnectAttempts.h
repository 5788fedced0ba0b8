// The connect attempts to the addresses of one host, in the order the lookup gave them: each starts
// when the one before has not connected within a tick (250 ms) or has failed, each is given up after
// the connect timeout, and the first that connects is kept while the others are closed.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Timers.h"
#include "net/SocketWatches.h"
#include "net/Sockets.h"

class ConnectAttempts {
public:
    explicit ConnectAttempts(SocketWatches& watches);  // each attempt's socket is watched by them

    // New attempts at these addresses, none started yet; each is given up after timeoutTicks ticks.
    void Begin(std::vector<SocketAddress> addresses, int timeoutTicks);
    // Starts the next address that can be started; false when none is left. A socket that cannot be
    // made or a connect that fails at once is a failed attempt, and the next one starts instead.
    bool StartNext();
    bool Holds(int fd) const;  // fd is an attempt under way
    // The connect of fd finished (error 0: connected). Returns fd when it connected: the others are
    // closed and it is the caller's; NO_SOCKET when it failed: it is closed.
    int Finished(int fd, int error);
    // A tick passed: attempts past the timeout fail, and the next address starts.
    void Tick();
    bool Running() const;  // attempts under way or addresses left
    void Clear();          // every attempt closed, nothing left
    int LastError() const;  // why the last failed attempt failed

private:
    struct Attempt {
        int sock;
        int age;  // ticks since it started
    };
    void Drop(std::size_t i, int error);

    SocketWatches& watches;
    std::vector<SocketAddress> addresses;
    std::size_t next = 0;
    std::vector<Attempt> running;
    int timeoutTicks = 0;
    int lastError = 0;
};
