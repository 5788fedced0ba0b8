// Fuzz target for the TLS link's record stream: the application connects over TLS (the real link of
// net/OpenSslLink.cpp) to a server in memory with a certificate its settings trust, and the server
// sends data, reads the typed bytes, renegotiates (with its certificate or another), updates its
// keys, closes with or without a close notice, stops answering, while bytes are put into the stream
// or changed on the way, within the handshake or after it.
//
// After every step, once both sides are at rest: no text of the title or the status row says
// "Success"; the application watches its socket for room to write only while it can write (else it
// spins); it has shown only data the server sent, in order, and the server got only what was typed,
// in order, and all of it when nothing broke the stream. A certificate other than the one decided on
// ends the session in words and shows nothing after it; the same certificate again, or new keys, go
// on. A host that closes in the handshake is said to have, a close after it is a close.
//
// Input: byte 0 allows TLS 1.3 (bit 0; else 1.2 at most) and picks the host (bit 1: tls.example, else
// 127.0.0.1); then steps, each an opcode byte:
//   op % 11 == 0  the server sends a length byte's worth of data (IAC left out)
//   op % 11 == 1  a length byte's worth of printable bytes is typed
//   op % 11 == 2  a length byte's worth of raw bytes goes into the stream to the application
//   op % 11 == 3  the next bytes the server sends are changed: at the offset byte, by the value byte
//   op % 11 == 4  the server renegotiates with its certificate (TLS 1.2) or updates its keys (1.3)
//   op % 11 == 5  the server renegotiates with another certificate (TLS 1.2)
//   op % 11 == 6  the server sends its close notice; 7 it ends the connection without one
//   op % 11 == 8  the server stops reading and answering; 9 it goes on again
//   op % 11 == 10 File > Disconnect
// Every step but one is followed by as many rounds as bring both sides to rest; a step with bit 7
// set is followed by one round only, so that the next one falls within the handshake.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/TlsPeer.h"
#include "net/LinkState.h"

namespace {

using fuzzsupport::Fail;

const std::string OTHER_CERTIFICATE = "The host presented another certificate during the session";
const std::string CLOSED_IN_HANDSHAKE = "The host closed the connection during the TLS handshake";

bool Prefix(const std::string& part, const std::string& whole) { return whole.compare(0, part.size(), part) == 0; }

void CheckWords(const char* after) {
    const std::string title = fake::Rec().title;
    const std::string status = LinkText(fake::App().connection.link);
    for (const std::string* text : {&title, &status, static_cast<const std::string*>(&fake::App().passingMessage)})
        if (text->find("uccess") != std::string::npos) Fail("\"" + *text + "\" after " + after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const tlspeer::Keys& keys = tlspeer::TheKeys();
    tlspeer::StartApplication(data[0] & 2 ? "tls.example" : "127.0.0.1");
    tlspeer::Server server(data[0] & 1 ? TLS1_3_VERSION : TLS1_2_VERSION, keys.host, keys.hostKey);
    std::string typed;        // what the application took to send
    bool broken = false;      // the stream was changed, cut, closed or ended by this end
    std::size_t at = 1;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    auto bytes = [&](int low, int high) {
        std::string s;
        for (int n = next(); n > 0 && at < size; --n) s += static_cast<char>(low + next() % (high - low + 1));
        return s;
    };
    const char* steps[] = {"data",        "typing",      "raw bytes", "a change", "a renegotiation", "another certificate",
                           "close notice", "end", "a stall", "going on", "Disconnect"};
    while (at < size) {
        const int code = next();
        const int op = (code & 0x7F) % 11;
        const bool connected = fake::App().connection.connected == 1;
        const bool handshaking = fake::App().connection.handshaking;
        const bool wasBroken = broken;
        bool swapped = false, renewed = false, noticed = false;
        switch (op) {
        case 0: server.Send(bytes(0, 0xFE)); break;
        case 1: {
            const std::string keysTyped = bytes(0x20, 0x7E);
            if (connected && !keysTyped.empty() && fake::App().sending.SendText(keysTyped.data(), static_cast<int>(keysTyped.size())))
                typed += keysTyped;
            break;
        }
        case 2: {
            const std::string raw = bytes(0, 0xFF);
            server.Inject(raw);
            broken = broken || !raw.empty();
            break;
        }
        case 3: {
            const int offset = next();
            server.Tamper(static_cast<std::size_t>(offset), static_cast<std::uint8_t>(next()));
            broken = true;
            break;
        }
        case 4: renewed = server.Version() == TLS1_2_VERSION ? server.Renegotiate(keys.host, keys.hostKey) : server.KeyUpdate(); break;
        case 5:
            swapped = server.Renegotiate(keys.other, keys.otherKey);
            broken = broken || swapped;
            break;
        case 6:
            noticed = server.CloseNotify();
            broken = true;
            break;
        case 7: server.Cut(); broken = true; break;
        case 8: server.Stall(true); break;
        case 9: server.Stall(false); break;
        default: fake::App().OnCommand(CMD_DISCONNECT); broken = true; break;
        }
        const char* step = steps[op];
        if (code & 0x80) {
            server.Pump();
            fake::PumpSockets(0);
            continue;
        }
        if (!tlspeer::Settle(server)) Fail(std::string("no rest after ") + step);
        CheckWords(step);
        if (tlspeer::WatchesWrites()) Fail(std::string("the application spins on room to write after ") + step);
        const std::string shown = tlspeer::LoggedData();
        if (!Prefix(shown, server.Sent())) Fail(std::string("data shown that the server did not send, after ") + step);
        if (!Prefix(server.Received(), typed)) Fail(std::string("the server got what was not typed, after ") + step);
        const std::string status = LinkText(fake::App().connection.link);
        if (swapped && connected && !wasBroken && !server.Stalled() && (fake::App().connection.connected || status.find(OTHER_CERTIFICATE) == std::string::npos))
            Fail("another certificate in the session: [" + status + "]");
        if (renewed && connected && !wasBroken && !server.Stalled() && !fake::App().connection.connected)
            Fail("a renegotiation with the same certificate or new keys ended the session: [" + status + "]");
        if (op == 7 && handshaking && !wasBroken && status.find(CLOSED_IN_HANDSHAKE) == std::string::npos)
            Fail("a close in the handshake reads [" + status + "]");
        if (((op == 6 && noticed) || op == 7) && connected && !wasBroken && fake::App().connection.link.state != LinkState::Closed &&
            !server.Stalled())
            Fail("a close after the handshake reads [" + status + "]");
    }
    if (!tlspeer::Settle(server)) Fail("no rest at the end");
    CheckWords("the end");
    // Nothing broke the stream: everything sent arrived, both ways.
    if (!broken && !server.Stalled() && fake::App().connection.connected == 1) {
        if (tlspeer::LoggedData() != server.Sent()) Fail("not all the server's data was shown");
        if (server.Received() != typed) Fail("not all that was typed reached the server");
    }
    fake::App().connection.Disconnect();
    return 0;
}
