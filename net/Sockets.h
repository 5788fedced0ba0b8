// The platform's TCP sockets behind a few plain functions: Winsock on Windows, BSD sockets elsewhere.
//
// A socket is an int on every platform (a Winsock handle fits one on 32-bit Windows); NO_SOCKET is none.
// Results follow the BSD calls: -1 on failure, with the reason in SocketError().
#pragma once

#include <cstdint>
#include <string>

constexpr int NO_SOCKET = -1;

// Windows Sockets 1.1 (WSAStartup with version 0x0101); nothing to start elsewhere. False on failure.
bool StartSockets();

int SocketError();               // the last socket error: WSAGetLastError() or errno
bool WouldBlock(int error);      // the socket cannot take or give bytes now
bool ConnectPending(int error);  // a non-blocking connect is under way
bool IsRefused(int error);       // nobody listens at the port
bool IsTimedOut(int error);      // the host did not answer the connect
bool IsReset(int error);         // the host reset the connection
// The system's own words for an error, with its number after them: "Connection refused (111)";
// "error N (N)" where the system has no words for it.
std::string SocketErrorText(int error);

// An IPv4 address in network byte order: a dotted address as inet_addr reads it, else the first
// address of a name lookup. An empty name is no host on any platform. False when not found.
bool ResolveHost(const std::string& name, std::uint32_t& ip);

int OpenSocket();                                 // a TCP socket, not inherited by child processes
bool MakeNonBlocking(int s);
void CloseSocket(int s);
int ConnectSocket(int s, std::uint32_t ip, std::uint16_t port);  // 0, or -1 (see ConnectPending)
int SendSocket(int s, const void* data, int n);   // a host gone away fails the call, never the program
int RecvSocket(int s, void* buffer, int n);
int PeekSocket(int s);                            // bytes waiting (1 at most), 0 for closed, -1 otherwise
int PendingSocketError(int s);                    // the outcome of a connect that has finished
