// Telnet command parsing and option negotiation for a demo-host session.
#include "Telnet.h"

namespace demohost {

namespace {

// Separates telnet commands from data and negotiates options. Feed is a state machine that takes
// one byte per call, returns a data byte or -1, and appends any reply. The tables us and him hold
// the state of each option for the two sides; a request for a state already held gets no answer,
// which keeps the two ends from acknowledging each other forever.
bool WeOffer(std::uint8_t opt) { return opt == OPT_ECHO || opt == OPT_SGA; }
bool WeAccept(std::uint8_t opt) { return opt == OPT_TTYPE; }

void Send(std::string& replies, std::uint8_t command, std::uint8_t opt)
{
    replies += static_cast<char>(T_IAC);
    replies += static_cast<char>(command);
    replies += static_cast<char>(opt);
}

}  // namespace

std::string TelnetInput::Start()
{
    std::string out;
    Send(out, T_WILL, OPT_ECHO);
    // Asked makes OnDo take the peer's DO as the answer to this offer, so no second WILL goes out.
    us[OPT_ECHO] = Opt::Asked;
    Send(out, T_DO, OPT_TTYPE);
    him[OPT_TTYPE] = Opt::Asked;
    return out;
}

int TelnetInput::Feed(std::uint8_t b, std::string& replies)
{
    switch (state) {
    case State::Data:
        if (b == T_IAC) {
            state = State::Iac;
            return -1;
        }
        return b;
    case State::Iac:
        // Data is the default next state; the cases below that expect more bytes override it.
        state = State::Data;
        switch (b) {
        case T_IAC: return b;
        case T_WILL: state = State::Will; break;
        case T_WONT: state = State::Wont; break;
        case T_DO: state = State::Do; break;
        case T_DONT: state = State::Dont; break;
        case T_SB:
            state = State::Sb;
            sub.clear();
            break;
        default: break;  // two-byte command (NOP, GA, AYT, ...): ignored
        }
        return -1;
    case State::Will: OnWill(b, replies); break;
    case State::Wont: OnWont(b, replies); break;
    case State::Do: OnDo(b, replies); break;
    case State::Dont: OnDont(b, replies); break;
    case State::Sb:
        if (b == T_IAC) {
            state = State::SbIac;
        } else if (sub.size() < kMaxSub) {
            // Bytes past kMaxSub are dropped, but parsing goes on until IAC SE, so the rest does
            // not leak into the data.
            sub += static_cast<char>(b);
        }
        return -1;
    case State::SbIac:
        if (b == T_SE) {
            EndSubnegotiation();
            break;
        }
        if (b == T_IAC && sub.size() < kMaxSub) {
            sub += static_cast<char>(b);
        }
        state = State::Sb;  // IAC IAC is a data 255; any other IAC x inside is skipped
        return -1;
    }
    state = State::Data;
    return -1;
}

void TelnetInput::OnWill(std::uint8_t opt, std::string& replies)
{
    if (him[opt] == Opt::On) {
        return;
    }
    // Only an unasked WILL needs a reply; in state Asked our DO has already been sent.
    if (him[opt] == Opt::Off) {
        if (!WeAccept(opt)) {
            Send(replies, T_DONT, opt);
            return;
        }
        Send(replies, T_DO, opt);
    }
    him[opt] = Opt::On;
    HimEnabled(opt, replies);
}

void TelnetInput::OnWont(std::uint8_t opt, std::string& replies)
{
    // A WONT in state Asked is a refusal of our request and needs no acknowledgement.
    if (him[opt] == Opt::On) {
        Send(replies, T_DONT, opt);
    }
    him[opt] = Opt::Off;
}

void TelnetInput::OnDo(std::uint8_t opt, std::string& replies)
{
    if (us[opt] == Opt::On) {
        return;
    }
    if (us[opt] == Opt::Off) {
        if (!WeOffer(opt)) {
            Send(replies, T_WONT, opt);
            return;
        }
        Send(replies, T_WILL, opt);
    }
    us[opt] = Opt::On;
}

void TelnetInput::OnDont(std::uint8_t opt, std::string& replies)
{
    if (us[opt] == Opt::On) {
        Send(replies, T_WONT, opt);
    }
    us[opt] = Opt::Off;
}

// Agreeing to the option does not convey the type; the peer sends it only when asked with this
// SEND subnegotiation.
void TelnetInput::HimEnabled(std::uint8_t opt, std::string& replies)
{
    if (opt != OPT_TTYPE) {
        return;
    }
    replies += static_cast<char>(T_IAC);
    replies += static_cast<char>(T_SB);
    replies += static_cast<char>(OPT_TTYPE);
    replies += static_cast<char>(TTYPE_SEND);
    replies += static_cast<char>(T_IAC);
    replies += static_cast<char>(T_SE);
}

void TelnetInput::EndSubnegotiation()
{
    // The size test comes first because it guards both index accesses; other subnegotiations leave
    // termType as it was.
    if (sub.size() < 2 || static_cast<std::uint8_t>(sub[0]) != OPT_TTYPE ||
        static_cast<std::uint8_t>(sub[1]) != TTYPE_IS) {
        return;
    }
    termType.clear();
    for (std::size_t i = 2; i < sub.size() && termType.size() < kMaxTermType; ++i) {
        const auto c = static_cast<std::uint8_t>(sub[i]);
        // Keeps printable ASCII without the space, so the reported name can be shown without
        // control bytes or a 255.
        if (c > 32 && c < 127) {
            termType += static_cast<char>(c);
        }
    }
}

}  // namespace demohost
