// Sockets for tests on loopback: listeners, connected pairs, waiting with deadlines, and a socket's identity.
#pragma once

#include <string>
#include <vector>

#include "net/Sockets.h"

// Listening on 127.0.0.1 at a port of the system's choice; aborts when that fails.
int ListenLoopback(int& port);
// Listening on ::1 likewise; NO_SOCKET where the machine has no IPv6 loopback.
int ListenLoopback6(int& port);
// A listener on 127.0.0.1 that never accepts, its backlog filled by connects of its own: a further
// connect to it is neither taken nor refused, as by a host that does not answer, and nothing leaves the
// machine. Full() is false where the system took every connect offered.
class UnansweredListener {
public:
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    bool Full() const { return full; }
    int port = 0;

private:
    int listener = NO_SOCKET;
    std::vector<int> fillers;
    bool full = false;
};
// A listener whose connections take at most about this many bytes before their reader reads: the
// receive buffer is set before they are accepted, so that they start with it.
void ShrinkReceiveBuffer(int listener, int bytes);
// A socket that takes at most about this many bytes to send before its peer reads.
void ShrinkSendBuffer(int s, int bytes);
// The next connection on a listener; NO_SOCKET when none comes within timeoutMs.
int AcceptConnection(int listener, int timeoutMs = 5000);
// A port nobody listens on: one the system just handed out and that was closed again.
int FreeLoopbackPort();
// Two connected stream sockets, blocking; false when the system refused.
bool SocketPair(int& a, int& b);

bool WaitReadable(int s, int timeoutMs);
int BytesWaiting(int s);  // bytes that a read would take now
// Waits until at least n bytes are waiting on s; false after timeoutMs.
bool WaitForBytes(int s, int n, int timeoutMs = 5000);
bool SendAllBytes(int s, const std::string& bytes);
// Reads until n bytes came or quietMs passed without any.
std::string ReadBytes(int s, std::size_t n, int quietMs = 1000);
// Everything waiting now, without waiting.
std::string ReadWaiting(int s);

// Which sockets of a set are ready, as plat::SocketWatch bits: readable, writable (where a failed
// connect counts too), or both.
struct SocketWait {
    int s;
    int watch;
    int ready = 0;
};
int WaitSockets(std::vector<SocketWait>& waits, int timeoutMs);

bool IsOpenSocket(int s);
// Closes s so that its peer sees a reset rather than an end: no lingering, the connection aborted.
void ResetSocket(int s);
// Whether ResetSocket reaches a TCP peer as a reset here: wine's sockets end the connection instead.
bool ResetsReachThePeer();

// What tells this socket apart from a later one that the system gives the same number: empty for a
// closed one.
std::string SocketIdentity(int s);
