// The telnet session: its link, its receive buffers, the command filter and its fixed option replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/Link.h"
#include "net/OutgoingQueue.h"

constexpr int TN_IAC = 255;
constexpr int TN_DONT = 254;
constexpr int TN_DO = 253;
constexpr int TN_WONT = 252;
constexpr int TN_WILL = 251;
constexpr int TN_SB = 250;
constexpr int TN_NOP = 241;
constexpr int TN_SE = 240;
constexpr int TOPT_BINARY = 0;
constexpr int TOPT_ECHO = 1;
constexpr int TOPT_SGA = 3;
constexpr int TOPT_TTYPE = 24;
constexpr int TOPT_ENCRYPT = 38;
constexpr int TTYPE_IS = 0;

constexpr int TS_DATA = 0;
constexpr int TS_IAC = 1;
constexpr int TS_WILL = 2;
constexpr int TS_WONT = 3;
constexpr int TS_DO = 4;
constexpr int TS_DONT = 5;
constexpr int TS_SB = 6;
constexpr int TS_SB_QUAL = 7;
constexpr int TS_SB_DATA = 8;

constexpr int RX_SIZE = 2048;  // largest read, size of both buffers
constexpr std::size_t OUT_LIMIT = 4 * 1024 * 1024;  // most bytes of input that wait for the host
constexpr std::size_t REPLY_LIMIT = 64 * 1024;      // most bytes of option replies that wait for it
// The most reply bytes one read can make: three for each request byte (WILL BINARY), nine for a
// request that an earlier read began.
constexpr std::size_t READ_REPLIES = 3 * RX_SIZE + 9;

class TelnetSession {
public:
    TelnetSession();
    virtual ~TelnetSession();

    int Filter(const std::uint8_t* src, int len, std::uint8_t* dst);  // data bytes left in dst
    // Whether there is a connection to send to: a link is held and no end (close, reset, failure,
    // Disconnect) has been told since it was attached or connected, or a connect is under way. Every
    // way that sends to the host asks this first.
    bool CanSend() const { return connecting || (link != nullptr && !ended); }
    // Bytes for the host, in the order they are made. What the link does not take now waits in the
    // outgoing queue, as does everything while the connect is under way and behind bytes that wait
    // already; without a connection to send to, or when the link fails, the bytes are lost. Returns
    // len, or -1 when the bytes were lost.
    int SendBytes(const std::uint8_t* data, int len);
    int SendByte(int b);
    void SendOption(int command, int option);
    void SendTermType();

    // Whether len more bytes of input fit beside the input that waits; option replies always do.
    bool HasRoomFor(int len) const;
    // Whether the replies of one more read fit beside the replies that wait: else reads are held.
    bool HasRoomForReplies() const;
    std::size_t Queued() const;   // bytes waiting for the link
    std::size_t Replies() const;  // of them, bytes of option replies
    std::uint64_t SentCount() const;  // bytes taken for the host so far, replies included
    // Of them, the bytes the link has taken. Bytes made when TakenCount() + Queued() was n, len of them,
    // have all gone once TakenCount() reaches n + len; bytes dropped at an end are never taken.
    std::uint64_t TakenCount() const;
    void Connecting();            // the connect has started: bytes wait until it is made
    void Connected();             // the connect is made: what waits goes out
    void Flush();                 // the link can take bytes again: what waits is tried
    // The connection has ended: what waits is dropped and its room freed, and nothing is sent to the
    // link again until one is attached or connected.
    void Closed();
    // The host's bytes left unread in the link (held) or read as they come again.
    void HoldReads(bool held);
    bool ReadsHeld() const;

    // The link: one given, or none (the link is dropped, not closed).
    void Attach(std::unique_ptr<Link> carrier);
    void Detach();
    int Socket() const;  // the socket under the link, NO_SOCKET without one
    void CloseLink();    // the link is closed and dropped
    void KeepAlive(int seconds);  // a socket link probes a quiet connection
    // One read from the link, through the filter: the bytes read, 0 or less when none came (the
    // filter's replies are sent as it goes). The data bytes they left are Data(), DataCount() of them.
    int ReadLink();
    // Bytes a socket link has read ahead wait in it (see SocketLink::Buffered), and the bytes it has
    // taken from its socket so far.
    bool Buffered() const;
    std::uint64_t ReceivedCount() const;
    // A notification of the socket under the link, told to events.
    void SocketEvent(LinkEvents& events, int event, int error);

    // A new connection starts the filter afresh: one that ended in the middle of a command does not
    // swallow the next one's data.
    void Restart();
    // The filter's state (TS_DATA to TS_SB_DATA) and the subnegotiation's option.
    int State() const { return state; }
    int SbOption() const { return sbOption; }
    // The last read: what the link gave (0 or less for none), and the data bytes the filter left of
    // the last read that gave bytes.
    int LastRead() const { return rxCount; }
    const std::uint8_t* Data() const { return dataBuf; }
    int DataCount() const { return dataCount; }
    std::uint64_t BytesRead() const { return bytesRead; }  // read from the link in all

private:
    void ReplyWill(int option);
    void ReplyDo(int option);
    int Send(const std::uint8_t* data, int len, bool reply);
    void WriteFailed();  // the link failed a write: nothing more goes to it

    int state;
    std::uint8_t sbOption;
    std::uint8_t rxBuf[RX_SIZE];
    int rxCount;
    std::uint8_t dataBuf[RX_SIZE];
    int dataCount;
    std::uint64_t bytesRead;
    std::unique_ptr<Link> link;
    bool connecting;
    bool ended;  // an end was told since the link was attached or connected
    bool readsHeld;
    std::uint64_t sentCount;
    std::uint64_t takenCount;
    OutgoingQueue out;
};
