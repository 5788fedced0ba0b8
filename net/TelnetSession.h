// The telnet session: socket handle, receive buffers, the command filter and its fixed option replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/Sockets.h"

constexpr int TN_IAC = 255;
constexpr int TN_DONT = 254;
constexpr int TN_DO = 253;
constexpr int TN_WONT = 252;
constexpr int TN_WILL = 251;
constexpr int TN_SB = 250;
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

class TelnetSession {
public:
    TelnetSession();
    virtual ~TelnetSession();

    int Filter(const std::uint8_t* src, int len, std::uint8_t* dst);  // data bytes left in dst
    // Bytes for the host, in the order they are made. What the socket does not take now waits in the
    // outgoing queue, as does everything while the connect is under way and behind bytes that wait
    // already; without a socket, or when the socket failed, the bytes are lost. Returns len, or -1
    // when the bytes were lost.
    int SendBytes(const std::uint8_t* data, int len);
    int SendByte(int b);
    void SendOption(int command, int option);
    void SendTermType();

    // Whether len more bytes of input fit beside those that wait; option replies always do.
    bool HasRoomFor(int len) const;
    std::size_t Queued() const;  // bytes waiting for the socket
    void Connecting();           // the connect has started: bytes wait until it is made
    void Connected();            // the connect is made: what waits goes out
    void Flush();                // the socket can take bytes again
    void Closed();               // the connection has ended: what waits is dropped and its room freed

    int state;
    std::uint8_t sbOption;
    int sock;  // NO_SOCKET when there is none
    std::uint8_t rxBuf[RX_SIZE];
    int rxCount;
    std::uint8_t dataBuf[RX_SIZE];
    int dataCount;

private:
    void ReplyWill(int option);
    void ReplyDo(int option);
    void Enqueue(const std::uint8_t* data, int len);

    bool connecting;
    std::vector<std::uint8_t> outQueue;  // allocated on first use, freed when the connection ends
    std::size_t outHead;                 // first byte of outQueue not yet sent
};
