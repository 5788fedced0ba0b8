// The socket helpers on Winsock and on BSD sockets; the only file of the logic that names either.
#include "net/Sockets.h"

#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

#ifdef _WIN32
using Native = SOCKET;
constexpr int SEND_FLAGS = 0;
constexpr int PEEK_FLAGS = MSG_PEEK;
#else
using Native = int;
constexpr int SEND_FLAGS = MSG_NOSIGNAL;  // a host that went away fails the send instead of raising SIGPIPE
constexpr int PEEK_FLAGS = MSG_PEEK | MSG_DONTWAIT;
#endif

Native N(int s) { return static_cast<Native>(s); }

}  // namespace

#ifdef _WIN32

bool StartSockets() {
    WSADATA data;
    return WSAStartup(0x0101, &data) == 0;
}

int SocketError() { return WSAGetLastError(); }
bool WouldBlock(int error) { return error == WSAEWOULDBLOCK; }
bool ConnectPending(int error) { return error == WSAEWOULDBLOCK; }
bool IsRefused(int error) { return error == WSAECONNREFUSED; }
bool IsTimedOut(int error) { return error == WSAETIMEDOUT; }
bool IsReset(int error) { return error == WSAECONNRESET; }

namespace {

// FormatMessageW's text in UTF-8, its trailing line end and blanks removed.
std::string ErrorWords(int error) {
    wchar_t text[512];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   static_cast<DWORD>(error), 0, text, 512, nullptr);
    if (n == 0) return {};
    char utf8[1536];
    const int len = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), utf8, sizeof utf8, nullptr, nullptr);
    std::string words(utf8, len > 0 ? static_cast<std::size_t>(len) : 0);
    while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' ')) words.pop_back();
    return words;
}

}  // namespace

int OpenSocket() {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return NO_SOCKET;
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return static_cast<int>(s);
}

bool MakeNonBlocking(int s) {
    u_long on = 1;
    return ioctlsocket(N(s), FIONBIO, &on) == 0;
}

void CloseSocket(int s) { closesocket(N(s)); }

#else

bool StartSockets() { return true; }

int SocketError() { return errno; }
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
bool ConnectPending(int error) { return error == EINPROGRESS; }
bool IsRefused(int error) { return error == ECONNREFUSED; }
bool IsTimedOut(int error) { return error == ETIMEDOUT; }
bool IsReset(int error) { return error == ECONNRESET; }

namespace {
std::string ErrorWords(int error) { return std::strerror(error); }
}  // namespace

int OpenSocket() {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return s < 0 ? NO_SOCKET : s;
}

bool MakeNonBlocking(int s) {
    const int flags = fcntl(s, F_GETFL);
    return flags != -1 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

void CloseSocket(int s) { close(s); }

#endif

std::string SocketErrorText(int error) {
    std::string words = ErrorWords(error);
    if (words.empty()) words = "error " + std::to_string(error);
    return words + " (" + std::to_string(error) + ")";
}

bool ResolveHost(const std::string& name, std::uint32_t& ip) {
    if (name.empty()) return false;
    const std::uint32_t dotted = inet_addr(name.c_str());
    if (dotted != INADDR_NONE) {
        ip = dotted;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    sockaddr_in first{};
    std::memcpy(&first, found->ai_addr, sizeof first);
    freeaddrinfo(found);
    ip = first.sin_addr.s_addr;
    return true;
}

int ConnectSocket(int s, std::uint32_t ip, std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = ip;
    return connect(N(s), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ? 0 : -1;
}

int SendSocket(int s, const void* data, int n) {
    return static_cast<int>(send(N(s), static_cast<const char*>(data), n, SEND_FLAGS));
}

int RecvSocket(int s, void* buffer, int n) { return static_cast<int>(recv(N(s), static_cast<char*>(buffer), n, 0)); }

int PeekSocket(int s) {
    char byte;
    return static_cast<int>(recv(N(s), &byte, 1, PEEK_FLAGS));
}

int PendingSocketError(int s) {
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(N(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0) return SocketError();
    return error;
}
