// The telnet session: socket handle, receive buffers, the command filter and its fixed option replies.
#pragma once

#include <cstdint>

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

class TelnetSession {
public:
    TelnetSession();
    virtual ~TelnetSession();

    int Filter(const std::uint8_t* src, int len, std::uint8_t* dst);  // data bytes left in dst
    int SendByte(int b);
    int SendBytes(const std::uint8_t* data, int len);
    void SendOption(int command, int option);
    void SendTermType();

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
};
