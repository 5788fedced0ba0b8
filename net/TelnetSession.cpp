// The telnet session: the command filter with its fixed option replies, and the sends to the host.
#include "net/TelnetSession.h"

#include "net/SocketEvents.h"
#include "net/Sockets.h"

namespace {

// The state that follows IAC and the command byte b.
int CommandState(std::uint8_t b) {
    switch (b) {
    case TN_SB: return TS_SB;
    case TN_WILL: return TS_WILL;
    case TN_WONT: return TS_WONT;
    case TN_DO: return TS_DO;
    case TN_DONT: return TS_DONT;
    default: return TS_DATA;  // a two-byte command, a doubled IAC included: no data
    }
}

}  // namespace

TelnetSession::TelnetSession()
    : state(TS_DATA),
      sbOption(0),
      sock(NO_SOCKET),
      rxBuf{},
      rxCount(0),
      dataBuf{},
      dataCount(0),
      connecting(false),
      outQueue(),
      outHead(0) {}

// The socket is not closed here; Disconnect does that.
TelnetSession::~TelnetSession() = default;

int TelnetSession::Filter(const std::uint8_t* src, int len, std::uint8_t* dst) {
    int n = 0;
    for (int i = 0; i < len; ++i) {
        std::uint8_t b = src[i];
        switch (state) {
        case TS_DATA:
            if (b == TN_IAC)
                state = TS_IAC;
            else
                dst[n++] = b;
            break;
        case TS_IAC: state = CommandState(b); break;
        case TS_WILL: ReplyWill(b); state = TS_DATA; break;
        case TS_DO: ReplyDo(b); state = TS_DATA; break;
        case TS_WONT:
        case TS_DONT: state = TS_DATA; break;
        case TS_SB: sbOption = b; state = TS_SB_QUAL; break;
        case TS_SB_QUAL: state = TS_SB_DATA; break;  // the qualifier is not examined
        case TS_SB_DATA:
            if (b != TN_SE) break;  // an IAC inside is skipped like any other byte
            if (sbOption == TOPT_TTYPE) SendTermType();
            state = TS_DATA;
            break;
        }
    }
    return n;
}

// The host offers an option: fixed answers, with no record of what is in force.
void TelnetSession::ReplyWill(int option) {
    switch (option) {
    case TOPT_ECHO:
        SendOption(TN_DO, TOPT_ECHO);
        SendOption(TN_DO, TOPT_SGA);
        break;
    case TOPT_BINARY:
        SendOption(TN_WILL, TOPT_BINARY);
        SendOption(TN_DO, TOPT_BINARY);
        SendOption(TN_WILL, TOPT_TTYPE);
        break;
    case TOPT_ENCRYPT: SendOption(TN_DONT, TOPT_ENCRYPT); break;
    default: SendOption(TN_WONT, option); break;
    }
}

// The host asks for an option: binary and terminal type are accepted, everything else refused.
void TelnetSession::ReplyDo(int option) {
    if (option == TOPT_BINARY || option == TOPT_TTYPE)
        SendOption(TN_WILL, option);
    else
        SendOption(TN_WONT, option);
}

int TelnetSession::SendByte(int b) {
    const std::uint8_t one = static_cast<std::uint8_t>(b);
    return SendBytes(&one, 1);
}

// Only a socket that cannot take the bytes now makes them wait; any other failure loses them, and the
// close notification follows.
int TelnetSession::SendBytes(const std::uint8_t* data, int len) {
    if (sock == NO_SOCKET || len <= 0) return len == 0 ? 0 : -1;
    if (connecting || Queued() > 0) {
        Enqueue(data, len);
        if (!connecting) Flush();
        return len;
    }
    int sent = SendSocket(sock, data, len);
    if (sent < 0) {
        if (!WouldBlock(SocketError())) return -1;
        sent = 0;
    }
    if (sent < len) {
        Enqueue(data + sent, len - sent);
        WatchWrites(sock, true);
    }
    return len;
}

bool TelnetSession::HasRoomFor(int len) const { return Queued() + static_cast<std::size_t>(len) <= OUT_LIMIT; }

std::size_t TelnetSession::Queued() const { return outQueue.size() - outHead; }

void TelnetSession::Connecting() {
    Closed();
    connecting = true;
}

void TelnetSession::Connected() {
    connecting = false;
    Flush();
}

void TelnetSession::Flush() {
    while (Queued() > 0 && !connecting && sock != NO_SOCKET) {
        const int sent = SendSocket(sock, outQueue.data() + outHead, static_cast<int>(Queued()));
        if (sent > 0) {
            outHead += static_cast<std::size_t>(sent);
            if (outHead >= outQueue.size() / 2) {  // what went out makes room, so the queue stays bounded
                outQueue.erase(outQueue.begin(), outQueue.begin() + static_cast<std::ptrdiff_t>(outHead));
                outHead = 0;
            }
            continue;
        }
        if (sent < 0 && WouldBlock(SocketError())) {
            WatchWrites(sock, true);
            return;
        }
        Closed();  // the socket failed: what waits is lost, as a failed send's bytes are
        return;
    }
    if (Queued() == 0) {
        outQueue.clear();
        outHead = 0;
        if (sock != NO_SOCKET) WatchWrites(sock, false);
    }
}

void TelnetSession::Closed() {
    connecting = false;
    std::vector<std::uint8_t>().swap(outQueue);
    outHead = 0;
    if (sock != NO_SOCKET) WatchWrites(sock, false);
}

void TelnetSession::Enqueue(const std::uint8_t* data, int len) { outQueue.insert(outQueue.end(), data, data + len); }

void TelnetSession::SendOption(int command, int option) {
    const std::uint8_t bytes[3] = {TN_IAC, static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(option)};
    SendBytes(bytes, 3);
}

void TelnetSession::SendTermType() {
    static const std::uint8_t bytes[10] = {TN_IAC, TN_SB, TOPT_TTYPE, TTYPE_IS, 'd', 'u', 'm', 'b', TN_IAC, TN_SE};
    SendBytes(bytes, 10);
}
