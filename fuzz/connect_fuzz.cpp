// Fuzz target for the connect dialog's fields: any host and port texts, answered with any button and
// either state of the TLS check box. What the dialog takes must be a connection that can be taken
// again: a port in range, the same host and port when its own host:port form is typed in again, the
// dialog offering it the next time, and the settings file giving it back to a fresh reader.
//
// Input: byte 0 has the button in bits 0 and 1 (0 the close box, 1 and 3 OK, 2 Cancel) and the check
// box in bit 2; the rest is the host field, a NUL, the port field (bytes after a second NUL are not
// used). Each field is cut to the 255 characters the dialog takes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "net/Address.h"
#include "settings/AppSettings.h"
#include "settings/Version.h"
#include "shell/ConnectDialog.h"

namespace {

using fuzzsupport::Fail;
using fuzzsupport::ReadNumber;

constexpr std::size_t FIELD = 255;

std::string SettingsPath() { return fuzzsupport::Get().config + "/pelorin.ini"; }

// The host field that names the connection taken: an address with colons in brackets.
std::string HostField(const std::string& host, int port) {
    const bool colons = host.find(':') != std::string::npos;
    return (colons ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string WithoutLineEnds(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// What the application holds of the connection to make.
struct Chosen {
    std::string host;
    int port;
    bool secure;
    bool operator==(const Chosen&) const = default;
};

Chosen Now() { return Chosen{fake::App().connection.hostName, fake::App().connection.hostPort, fake::App().connection.secure}; }

std::string Show(const Chosen& c) {
    return "[" + c.host + "] port " + std::to_string(c.port) + (c.secure ? " TLS" : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int button = data[0] & 3;
    const bool tls = (data[0] & 4) != 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    std::string host = rest.substr(0, nul);
    std::string port = nul == std::string::npos ? "" : rest.substr(nul + 1);
    port = port.substr(0, port.find('\0'));
    host.resize(std::min(host.size(), FIELD));
    port.resize(std::min(port.size(), FIELD));

    std::remove(SettingsPath().c_str());
    fuzzsupport::FreshApp();
    hMainWnd = fake::MainWindow();
    const Chosen before = Now();
    fake::Rec().dialogAnswers.push_back({button == 3 ? 1 : button, host, port, tls});
    const int result = ConnectDialogProc(hMainWnd, fake::App().settings, fake::App().connection);
    const fake::Recorder& r = fake::Rec();
    if (r.dialogs.size() != 1 || r.dialogs[0].host != "" || r.dialogs[0].port != "23" || r.dialogs[0].secure)
        Fail("the first dialog does not offer the defaults");
    // OK takes the fields (1) or refuses them (2); the other buttons give themselves.
    const bool taken = (button & 1) != 0 && result == 1;
    if (!taken) {
        if (result != (button & 1 ? 2 : button)) Fail("the dialog's result " + std::to_string(result));
        if (!(Now() == before)) Fail("fields not taken changed the connection to " + Show(Now()));
        if (std::FILE* f = std::fopen(SettingsPath().c_str(), "rb")) {
            std::fclose(f);
            Fail("fields not taken were saved");
        }
        return 0;
    }
    const Chosen chosen = Now();
    const std::string what = " for the fields [" + host + "] [" + port + "]: " + Show(chosen);
    if (!ValidPort(chosen.port)) Fail("a port out of range" + what);
    if (chosen.secure != tls) Fail("the check box is not taken" + what);
    // A host field without a colon or a bracket is the host as typed, and the port field's number
    // its port (the default port for a field without one).
    if (host.find_first_of(":[") == std::string::npos) {
        const int number = ReadNumber(port);
        if (chosen.host != host || chosen.port != (number == 0 ? DefaultPort(tls) : number))
            Fail("a plain host and the port field are not taken as they are" + what);
    }
    // The settings file gives the connection back, but for the line ends the writer leaves out.
    AppSettings fresh;
    fresh.ReadSettings();
    const ConnectionInfo saved = fresh.GetDefaultConnection();
    if (saved.host != WithoutLineEnds(chosen.host) || saved.port != chosen.port || saved.tls != chosen.secure)
        Fail("the saved connection reads back as [" + saved.host + "] port " + std::to_string(saved.port) +
             (saved.tls ? " TLS" : "") + what);
    // The connection's own host:port form, typed again, is taken as the same connection, and the
    // dialog offers the connection taken. (A host with a bracket in it has no such form, and is no
    // name or address either; nor does a form longer than the field takes.)
    const std::string form = HostField(chosen.host, chosen.port);
    if (chosen.host.find_first_of("[]") != std::string::npos || form.size() > FIELD) return 0;
    fake::Rec().dialogAnswers.push_back({1, form, "", tls});
    if (ConnectDialogProc(hMainWnd, fake::App().settings, fake::App().connection) != 1) Fail("the connection's own form is not taken" + what);
    const fake::DialogCall& offered = fake::Rec().dialogs.back();
    if (offered.host != chosen.host || offered.port != std::to_string(chosen.port) || offered.secure != tls)
        Fail("the next dialog offers [" + offered.host + "] [" + offered.port + "]" + what);
    if (!(Now() == chosen)) Fail("the connection's own form gives " + Show(Now()) + what);
    return 0;
}
