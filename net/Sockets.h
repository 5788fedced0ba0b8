// The platform's TCP sockets behind a few plain functions: Winsock on Windows, BSD sockets elsewhere.
//
// A socket is an int on every platform (a Winsock handle fits one on 32-bit Windows); NO_SOCKET is none.
// Results follow the BSD calls: -1 on failure, with the reason in SocketError().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int NO_SOCKET = -1;

// An IPv4 or IPv6 address with its port, as the system's socket calls take it.
struct SocketAddress {
    static constexpr int SIZE = 28;  // a sockaddr_in6, the larger of the two
    std::uint8_t bytes[SIZE] = {};
    int length = 0;
};

// Windows Sockets 1.1 (WSAStartup with version 0x0101); nothing to start elsewhere. False on failure.
bool StartSockets();

int SocketError();               // the last socket error: WSAGetLastError() or errno
bool WouldBlock(int error);      // the socket cannot take or give bytes now
bool ConnectPending(int error);  // a non-blocking connect is under way
bool IsRefused(int error);       // nobody listens at the port
bool IsTimedOut(int error);      // the host did not answer the connect
bool IsReset(int error);         // the host reset the connection
int TimedOutError();             // the error of a connect given up for taking too long
// The system's own words for an error, with its number after them: "Connection refused (111)";
// "error N (N)" where the system has no words for it; "the system gave no reason" for 0.
std::string SocketErrorText(int error);

// A numeric address, without a lookup: IPv4 dotted as inet_addr reads it, or IPv6 (a zone after "%"
// included). False for anything else, an empty text too.
bool NumericAddress(const std::string& host, int port, SocketAddress& address);
// Every address of a name, IPv6 and IPv4, in the order the system gives them: the lookup blocks until
// it is answered. Empty when the name is not found.
std::vector<SocketAddress> LookUpHost(const std::string& name, int port);
std::string AddressText(const SocketAddress& address);  // "127.0.0.1" or "::1", for the log

// A TCP socket for an address of the family of address, not inherited by child processes.
int OpenSocket(const SocketAddress& address);
bool MakeNonBlocking(int s);
void CloseSocket(int s);
int ConnectSocket(int s, const SocketAddress& address);  // 0, or -1 (see ConnectPending)
// TCP keepalive on s: probes after idleSeconds without traffic, then every idleSeconds; 0 turns them off.
bool SetKeepAlive(int s, int idleSeconds);
int SendSocket(int s, const void* data, int n);   // a host gone away fails the call, never the program
int RecvSocket(int s, void* buffer, int n);
int PeekSocket(int s);                            // bytes waiting (1 at most), 0 for closed, -1 otherwise
int PendingSocketError(int s);                    // the outcome of a connect that has finished
