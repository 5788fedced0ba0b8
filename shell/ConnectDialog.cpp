// The logic of the connect dialog: the port that follows the TLS check box, the fields it refuses, and
// the connection its OK chooses.
#include "shell/ConnectDialog.h"

#include "net/Address.h"
#include "net/Connection.h"

namespace {

bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

plat::ConnectChoice Choice(const ConnectionInfo& c) {
    return {RecentText(c), c.host, std::to_string(c.port), c.tls};
}

}  // namespace

const char* const SECURE_TEXT = "&Secure (TLS)";
const char* const HOST_MISSING_TEXT = "Enter a host name or address";

std::string PortForTls(const std::string& port, bool tls) {
    // The field is compared as text with the default of the state just left: "23" becomes "992"
    // when TLS goes on, while "2323" or "023" stays as typed.
    return port == std::to_string(DefaultPort(!tls)) ? std::to_string(DefaultPort(tls)) : port;
}

ConnectProblem ConnectFieldsProblem(const std::string& host, const std::string& port) {
    std::string name;
    int typed = 0;
    const bool typedInRange = SplitHostPort(host, name, typed);
    // The host is judged before the port field, so when both are wrong the host is the one
    // reported.
    if (Blank(name)) return {ConnectField::Host, HOST_MISSING_TEXT};
    if (!typedInRange) return {ConnectField::Host, PORT_RANGE_TEXT};
    // A port typed after the host leaves the port field unread: "name:2323" passes even with "abc"
    // there.
    if (typed != 0 || Blank(port) || ValidPort(atoiText(port.c_str()))) return {};
    return {ConnectField::Port, PORT_RANGE_TEXT};
}

std::vector<plat::ConnectChoice> ConnectChoices(const AppSettings& settings) {
    ConnectionInfo first = settings.GetDefaultConnection();
    // Port 0 means none is set; it is filled in before the comparison below, which needs the port
    // in full.
    if (first.port == 0) first.port = DefaultPort(first.tls);
    std::vector<plat::ConnectChoice> choices;
    if (!Blank(first.host)) choices.push_back(Choice(first));
    // Only repeats of the default are dropped here; with a blank default host the recent
    // connections stand alone.
    for (const ConnectionInfo& c : settings.recent.List())
        if (choices.empty() || !SameConnection(c, first)) choices.push_back(Choice(c));
    return choices;
}

int ChoiceOfFields(const std::vector<plat::ConnectChoice>& choices, const std::string& host, const std::string& port,
                   bool secure) {
    // All three must match exactly, the port as text, so "023" does not find "23".
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].host == host && choices[i].port == port && choices[i].secure == secure) return static_cast<int>(i);
    return -1;
}

int ConnectDialogProc(plat::WindowHandle owner, AppSettings& settings, Connection& connection) {
    const std::vector<plat::ConnectChoice> choices = ConnectChoices(settings);
    // Without a list, the default connection's port, or the default port, beside its empty host.
    ConnectionInfo none = settings.GetDefaultConnection();
    if (none.port == 0) none.port = DefaultPort(none.tls);
    const plat::ConnectChoice start = choices.empty() ? Choice(none) : choices[0];
    std::string host = start.host;
    std::string port = start.port;
    bool tls = start.secure;
    int result = plat::RunConnectDialog(owner, host, port, tls, choices);
    if (result != 1) return result;
    // Checked before the connection is touched, so a refusal leaves it and the settings unchanged.
    if (ConnectFieldsProblem(host, port).field != ConnectField::None) return 2;
    int typed = 0;
    SplitHostPort(host, connection.hostName, typed);
    // The check above has already passed, so atoiText gives a valid port here. With TLS,
    // "[::1]:2323" gives 2323 whatever the field holds, and a blank field gives 992.
    connection.hostPort = typed != 0 ? typed : Blank(port) ? DefaultPort(tls) : atoiText(port.c_str());
    connection.secure = tls;
    // Saved after the split, so the default keeps host and port apart.
    settings.SetDefaultConnection(ConnectionInfo{connection.hostName, connection.hostPort, tls});
    return result;
}
