// The socket helpers on Winsock and on BSD sockets; the only file of the logic that names either.
#include "net/Sockets.h"

#include <algorithm>
#include <cstring>

#include "base/ErrorWords.h"

#ifdef _WIN32
#include <winsock2.h>
#include <mstcpip.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

#ifdef _WIN32
using Native = SOCKET;
constexpr int SEND_FLAGS = 0;
// Winsock has no flag for a single non-blocking call, so a peek returns at once only on a socket
// MakeNonBlocking has switched.
constexpr int PEEK_FLAGS = MSG_PEEK;
#else
using Native = int;
constexpr int SEND_FLAGS = MSG_NOSIGNAL;  // a host that went away fails the send instead of raising SIGPIPE
constexpr int PEEK_FLAGS = MSG_PEEK | MSG_DONTWAIT;
#endif

Native N(int s) { return static_cast<Native>(s); }

}  // namespace

#ifdef _WIN32

// Winsock refuses the other socket calls until this has succeeded.
bool StartSockets() {
    WSADATA data;
    return WSAStartup(0x0101, &data) == 0;
}

// To be asked right after the call that failed, as a later one may replace the value.
int SocketError() { return WSAGetLastError(); }
bool WouldBlock(int error) { return error == WSAEWOULDBLOCK; }
// Winsock gives a connect under way the same code as a read or write that would block, so only the
// call that failed tells the two apart.
bool ConnectPending(int error) { return error == WSAEWOULDBLOCK; }
bool IsRefused(int error) { return error == WSAECONNREFUSED; }
bool IsTimedOut(int error) { return error == WSAETIMEDOUT; }
bool IsReset(int error) { return error == WSAECONNRESET; }
int TimedOutError() { return WSAETIMEDOUT; }

bool MakeNonBlocking(int s) {
    u_long on = 1;
    return ioctlsocket(N(s), FIONBIO, &on) == 0;
}

void CloseSocket(int s) { closesocket(N(s)); }

#else

bool StartSockets() { return true; }

int SocketError() { return errno; }
// POSIX lets the two codes differ, so both are tested.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
bool ConnectPending(int error) { return error == EINPROGRESS; }
bool IsRefused(int error) { return error == ECONNREFUSED; }
bool IsTimedOut(int error) { return error == ETIMEDOUT; }
bool IsReset(int error) { return error == ECONNRESET; }
int TimedOutError() { return ETIMEDOUT; }

bool MakeNonBlocking(int s) {
    // F_SETFL replaces the whole set of flags, so the present ones are read first and kept.
    const int flags = fcntl(s, F_GETFL);
    return flags != -1 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The number may be given to the next socket opened, so its watch has to be forgotten before this,
// as SocketLink::Close does.
void CloseSocket(int s) { close(s); }

#endif

// Error 0 is a failure the system gave no error for: its words for 0 ("Success", "The operation
// completed successfully") would call the failure the opposite of what it is.
std::string SocketErrorText(int error) {
    if (error == 0) return "the system gave no reason";
    std::string words = ErrorWords(error, ErrorCodes::System);
    // A code 9999 without words becomes "error 9999 (9999)".
    if (words.empty()) words = "error " + std::to_string(error);
    return words + " (" + std::to_string(error) + ")";
}

namespace {

const sockaddr* Raw(const SocketAddress& a) { return reinterpret_cast<const sockaddr*>(a.bytes); }

SocketAddress FromInfo(const addrinfo* info) {
    SocketAddress a;
    // The cap keeps the copy inside the array. It cuts no IPv4 or IPv6 address short, as the
    // assertion below holds both sizes within SIZE.
    a.length = static_cast<int>(std::min<std::size_t>(info->ai_addrlen, SocketAddress::SIZE));
    std::memcpy(a.bytes, info->ai_addr, static_cast<std::size_t>(a.length));
    return a;
}

// Every address getaddrinfo gives for host, at the port, stream sockets only.
std::vector<SocketAddress> Addresses(const std::string& host, int port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    std::vector<SocketAddress> out;
    const std::string service = std::to_string(port);
    // A failed lookup and one without usable addresses look the same to the caller: an empty list.
    // Otherwise the resolver's order is kept.
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return out;
    for (const addrinfo* a = found; a; a = a->ai_next)
        if (a->ai_family == AF_INET || a->ai_family == AF_INET6) out.push_back(FromInfo(a));
    freeaddrinfo(found);
    return out;
}

}  // namespace

static_assert(sizeof(sockaddr_in6) <= SocketAddress::SIZE && sizeof(sockaddr_in) <= SocketAddress::SIZE);

// Dotted IPv4 as inet_addr reads it ("0x7f.1" too), as dotted addresses always were; the rest only as
// the system reads numeric IPv6.
bool NumericAddress(const std::string& host, int port, SocketAddress& address) {
    if (host.empty()) return false;
    const std::uint32_t dotted = inet_addr(host.c_str());
    if (dotted != INADDR_NONE) {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        // Only the port needs its bytes put in network order, as inet_addr's result already has
        // them so. The cast keeps the low 16 bits: a port has to be at most 65535.
        v4.sin_port = htons(static_cast<std::uint16_t>(port));
        v4.sin_addr.s_addr = dotted;
        address = SocketAddress{};
        address.length = sizeof v4;
        std::memcpy(address.bytes, &v4, sizeof v4);
        return true;
    }
    // Brackets belong to the typed forms, not to the address: some systems' readers would take them.
    if (host.find(':') == std::string::npos || host.find('[') != std::string::npos) return false;
    // AI_NUMERICHOST keeps the system from asking a name server, so text that is no address fails
    // at once. On failure the caller's address is left as it was.
    const std::vector<SocketAddress> found = Addresses(host, port, AI_NUMERICHOST);
    if (found.empty()) return false;
    address = found.front();
    return true;
}

std::vector<SocketAddress> LookUpHost(const std::string& name, int port) {
    if (name.empty()) return {};
    // This may block for as long as the system's resolver takes.
    return Addresses(name, port, 0);
}

std::string AddressText(const SocketAddress& address) {
    char text[64] = "";
    // NI_NUMERICHOST gives the address in digits without a reverse lookup.
    getnameinfo(Raw(address), static_cast<socklen_t>(address.length), text, sizeof text, nullptr, 0, NI_NUMERICHOST);
    return text;
}

// On a non-blocking socket -1 also means that the connect is under way; ConnectPending on
// SocketError tells that from a failure.
int ConnectSocket(int s, const SocketAddress& address) {
    return connect(N(s), Raw(address), static_cast<socklen_t>(address.length)) == 0 ? 0 : -1;
}

int OpenSocket(const SocketAddress& address) {
    // The family comes from the address, so the socket fits the one ConnectSocket is later given.
    const int family = Raw(address)->sa_family;
#ifdef _WIN32
    SOCKET s = socket(family, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return NO_SOCKET;
    // Child processes do not inherit the handle, which would keep the connection open after this
    // program closed it; SOCK_CLOEXEC does the same below.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return static_cast<int>(s);
#else
    int s = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return s < 0 ? NO_SOCKET : s;
#endif
}

bool SetKeepAlive(int s, int idleSeconds) {
#ifdef _WIN32
    tcp_keepalive values{};
    values.onoff = idleSeconds > 0 ? 1 : 0;
    // Winsock counts in milliseconds, so 60 seconds become 60000. The same time serves as the
    // quiet spell before the first probe and as the gap between unanswered ones.
    values.keepalivetime = static_cast<ULONG>(idleSeconds) * 1000;
    values.keepaliveinterval = static_cast<ULONG>(idleSeconds) * 1000;
    DWORD returned = 0;
    return WSAIoctl(N(s), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr) == 0;
#else
    const int on = idleSeconds > 0 ? 1 : 0;
    if (!on) return setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0;
    // The chain stops at the first call that fails, so false may leave probing on with the
    // system's own times.
    return setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
           setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) == 0 &&
           setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &idleSeconds, sizeof idleSeconds) == 0;
#endif
}

// The count may be less than n when the system's buffer has little room; the caller has to keep
// the rest.
int SendSocket(int s, const void* data, int n) {
    return static_cast<int>(send(N(s), static_cast<const char*>(data), n, SEND_FLAGS));
}

int RecvSocket(int s, void* buffer, int n) { return static_cast<int>(recv(N(s), static_cast<char*>(buffer), n, 0)); }

int PeekSocket(int s) {
    char byte;
    // The byte stays queued for the next read. Above 0 means data waits, 0 the host's end, and
    // below 0 an error or nothing there yet.
    return static_cast<int>(recv(N(s), &byte, 1, PEEK_FLAGS));
}

int PendingSocketError(int s) {
    int error = 0;
    socklen_t len = sizeof error;
    // Reading SO_ERROR also clears it, so a connect's outcome can be asked for only once. When the
    // query itself fails its own error is returned, lest the 0 pass for a connect that succeeded.
    if (getsockopt(N(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0) return SocketError();
    return error;
}
