// The telnet session: the command filter with its fixed option replies, and the sends to the host.
#include "net/TelnetSession.h"

#include "net/SocketLink.h"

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
      rxBuf{},
      rxCount(0),
      dataBuf{},
      dataCount(0),
      bytesRead(0),
      link(),
      connecting(false),
      ended(false),
      readsHeld(false),
      sentCount(0),
      takenCount(0),
      out() {}

// The link is not closed here; Disconnect does that.
TelnetSession::~TelnetSession() = default;

// The state is kept in a local while the bytes are taken, so that the writes of data bytes (which may
// alias anything) do not make it be read again from memory for every byte.
int TelnetSession::Filter(const std::uint8_t* src, int len, std::uint8_t* dst) {
    int n = 0;
    int at = state;
    for (int i = 0; i < len; ++i) {
        std::uint8_t b = src[i];
        switch (at) {
        case TS_DATA:
            if (b == TN_IAC)
                at = TS_IAC;
            else
                dst[n++] = b;
            break;
        case TS_IAC: at = CommandState(b); break;
        case TS_WILL: ReplyWill(b); at = TS_DATA; break;
        case TS_DO: ReplyDo(b); at = TS_DATA; break;
        case TS_WONT:
        case TS_DONT: at = TS_DATA; break;
        case TS_SB: sbOption = b; at = TS_SB_QUAL; break;
        case TS_SB_QUAL: at = TS_SB_DATA; break;  // the qualifier is not examined
        case TS_SB_DATA:
            if (b != TN_SE) break;  // an IAC inside is skipped like any other byte
            if (sbOption == TOPT_TTYPE) SendTermType();
            at = TS_DATA;
            break;
        }
    }
    state = at;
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

// Only a link that cannot take the bytes now makes them wait. A link whose write fails takes nothing
// more: what waits stays counted until the end is told, and later bytes are lost.
int TelnetSession::SendBytes(const std::uint8_t* data, int len) { return Send(data, len, false); }

int TelnetSession::Send(const std::uint8_t* data, int len, bool reply) {
    if (len <= 0) return len == 0 ? 0 : -1;
    if (!CanSend()) return -1;
    sentCount += static_cast<std::uint64_t>(len);
    if (connecting) {
        out.Add(data, len, reply);
        return len;
    }
    if (Queued() > 0) {
        out.Add(data, len, reply);
        Flush();
        return ended ? -1 : len;
    }
    const int sent = link->Write(data, len);
    if (sent < 0) {
        WriteFailed();
        return -1;
    }
    takenCount += static_cast<std::uint64_t>(sent);
    if (sent < len) {
        out.Add(data + sent, len - sent, reply);
        link->WantWrites(true);
    }
    return len;
}

void TelnetSession::WriteFailed() {
    ended = true;
    link->WantWrites(false);
}

bool TelnetSession::HasRoomFor(int len) const {
    return Queued() - Replies() + static_cast<std::size_t>(len) <= OUT_LIMIT;
}

bool TelnetSession::HasRoomForReplies() const { return Replies() + READ_REPLIES <= REPLY_LIMIT; }

std::size_t TelnetSession::Queued() const { return out.Size(); }

std::size_t TelnetSession::Replies() const { return out.Replies(); }

std::uint64_t TelnetSession::SentCount() const { return sentCount; }

std::uint64_t TelnetSession::TakenCount() const { return takenCount; }

void TelnetSession::Connecting() {
    Closed();
    connecting = true;
}

void TelnetSession::Connected() {
    connecting = false;
    ended = false;
    Flush();
}

void TelnetSession::Flush() {
    while (Queued() > 0 && !connecting && link && !ended) {
        const int sent = link->Write(out.Front(), static_cast<int>(Queued()));
        if (sent > 0) {
            out.Taken(static_cast<std::size_t>(sent));
            takenCount += static_cast<std::uint64_t>(sent);
            continue;
        }
        if (sent == 0) {
            link->WantWrites(true);
            return;
        }
        WriteFailed();
        return;
    }
    if (Queued() == 0 && link) link->WantWrites(false);
}

void TelnetSession::Closed() {
    connecting = false;
    ended = true;
    out.Clear();
    if (link) link->WantWrites(false);
    readsHeld = false;  // nothing more is read from an ended connection
}

void TelnetSession::HoldReads(bool held) {
    if (readsHeld == held) return;
    readsHeld = held;
    if (link) link->WantReads(!held);
}

bool TelnetSession::ReadsHeld() const { return readsHeld; }

void TelnetSession::Attach(std::unique_ptr<Link> carrier) {
    link = std::move(carrier);
    ended = false;
    readsHeld = false;
}

void TelnetSession::Detach() { link.reset(); }

int TelnetSession::Socket() const {
    const SocketLink* s = link ? link->OverSocket() : nullptr;
    return s ? s->Socket() : NO_SOCKET;
}

void TelnetSession::CloseLink() {
    if (!link) return;
    Closed();
    link->Close();
    link.reset();
}

void TelnetSession::KeepAlive(int seconds) {
    if (SocketLink* s = link ? link->OverSocket() : nullptr) s->KeepAlive(seconds);
}

int TelnetSession::ReadLink() {
    rxCount = link ? link->Read(rxBuf, RX_SIZE) : -1;
    if (rxCount <= 0) return rxCount;
    bytesRead += static_cast<std::uint64_t>(rxCount);
    dataCount = Filter(rxBuf, rxCount, dataBuf);
    return rxCount;
}

bool TelnetSession::Buffered() const {
    const SocketLink* s = link ? link->OverSocket() : nullptr;
    return s && s->Buffered();
}

std::uint64_t TelnetSession::ReceivedCount() const {
    const SocketLink* s = link ? link->OverSocket() : nullptr;
    return s ? s->Received() : 0;
}

// Without a socket link (none, or one in memory) a notification is told as a plain socket's.
void TelnetSession::SocketEvent(LinkEvents& events, int event, int error) {
    if (SocketLink* s = link ? link->OverSocket() : nullptr)
        s->SocketEvent(events, event, error);
    else
        TellSocketEvent(events, event, error);
}

void TelnetSession::Restart() {
    state = TS_DATA;
    sbOption = 0;
}

void TelnetSession::SendOption(int command, int option) {
    const std::uint8_t bytes[3] = {TN_IAC, static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(option)};
    Send(bytes, 3, true);
}

void TelnetSession::SendTermType() {
    static const std::uint8_t bytes[10] = {TN_IAC, TN_SB, TOPT_TTYPE, TTYPE_IS, 'd', 'u', 'm', 'b', TN_IAC, TN_SE};
    Send(bytes, 10, true);
}
