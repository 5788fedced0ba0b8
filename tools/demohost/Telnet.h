// Telnet input side of a demo-host session: command parsing, option negotiation and terminal type.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace demohost {

// Telnet codes (RFC 854, 857, 858, 1091).
enum TelnetCode : std::uint8_t {
    T_SE = 240,
    T_SB = 250,
    T_WILL = 251,
    T_WONT = 252,
    T_DO = 253,
    T_DONT = 254,
    T_IAC = 255,
};
enum TelnetOption : std::uint8_t {
    OPT_ECHO = 1,
    OPT_SGA = 3,
    OPT_TTYPE = 24,
};
enum TermTypeQualifier : std::uint8_t {
    TTYPE_IS = 0,
    TTYPE_SEND = 1,
};

// Strips telnet commands from received bytes and negotiates options. The host offers ECHO and SGA on
// its own side and accepts TTYPE on the terminal's side; everything else is refused. Each option side
// keeps its state, so only changes are answered and replies to the host's own requests are not
// answered again. State is kept across calls, so commands split over several reads work.
class TelnetInput {
public:
    // The host's opening requests (IAC WILL ECHO, IAC DO TTYPE); marks both as asked for.
    std::string Start();

    // Takes one received byte. Returns the data byte it carries, or -1 when it belongs to a command.
    // Replies to send are appended to `replies`.
    int Feed(std::uint8_t b, std::string& replies);

    // The terminal type last reported with IAC SB TTYPE IS ... IAC SE, printable ASCII only.
    const std::string& TermType() const { return termType; }

private:
    enum class State { Data, Iac, Will, Wont, Do, Dont, Sb, SbIac };
    enum class Opt : std::uint8_t { Off, On, Asked };

    void OnWill(std::uint8_t opt, std::string& replies);
    void OnWont(std::uint8_t opt, std::string& replies);
    void OnDo(std::uint8_t opt, std::string& replies);
    void OnDont(std::uint8_t opt, std::string& replies);
    void EndSubnegotiation();
    void HimEnabled(std::uint8_t opt, std::string& replies);

    static constexpr std::size_t kMaxSub = 64;  // subnegotiation bytes kept; the rest is skipped
    static constexpr std::size_t kMaxTermType = 40;

    State state = State::Data;
    std::array<Opt, 256> us{};   // options on the host's side
    std::array<Opt, 256> him{};  // options on the terminal's side
    std::string sub;             // option byte and data of the subnegotiation being read
    std::string termType;
};

}  // namespace demohost
