// Telnet filter. (to be built)
#include "net/TelnetSession.h"
TelnetSession::TelnetSession() : state(TS_DATA), sbOption(0), sock(NO_SOCKET), rxBuf{}, rxCount(0), dataBuf{}, dataCount(0) {}
TelnetSession::~TelnetSession() = default;
int TelnetSession::Filter(const std::uint8_t*, int, std::uint8_t*) { return 0; }
int TelnetSession::SendByte(int) { return -1; }
int TelnetSession::SendBytes(const std::uint8_t*, int) { return -1; }
void TelnetSession::SendOption(int, int) {}
void TelnetSession::SendTermType() {}
