// The logic of the connect dialog: its fields, what keeps it open on OK, and what its OK chooses.
#pragma once

#include <string>
#include <vector>

#include "base/Platform.h"
#include "settings/AppSettings.h"

class Connection;

// What the host field lists: the default connection first, then the recent connections (the default
// once).
std::vector<plat::ConnectChoice> ConnectChoices(const AppSettings& settings);
// The list's connection that the fields hold, the current one as the dialog opens (the arrow keys go
// on from it); -1 for none.
int ChoiceOfFields(const std::vector<plat::ConnectChoice>& choices, const std::string& host, const std::string& port,
                   bool secure);
// Runs the connect dialog modally: fields from the first of its list (an empty host and 23 without
// one), and on OK the chosen host, port and TLS given to the connection (to connect to next) and saved
// as the default connection. A port typed after the host ("[::1]:2323", "name:2323") wins over the
// port field; an empty port field is 23 (992 with TLS). Returns 1 (OK), 2 or 0; fields that the
// dialog would not have taken are 2, and change nothing.
int ConnectDialogProc(plat::WindowHandle owner, AppSettings& settings, Connection& connection);
extern const char* const SECURE_TEXT;  // the dialog's check box: "&Secure (TLS)"
extern const char* const HOST_MISSING_TEXT;  // "Enter a host name or address"
// The port field once the check box turns TLS on or off: the other default port where it holds one
// default, else the field as it is.
std::string PortForTls(const std::string& port, bool tls);
// What keeps the connect dialog open on OK, with the field it selects and the words of its box
// (titled "pelorin - connect"): a host that is empty or only blanks (HOST_MISSING_TEXT), a port after
// the host or in the port field that is not a number from 1 to 65535, read as the command line reads
// one (PORT_RANGE_TEXT). An empty port field is the default port. None and no text when OK can close.
enum class ConnectField { None, Host, Port };
struct ConnectProblem {
    ConnectField field = ConnectField::None;
    const char* text = "";
};
ConnectProblem ConnectFieldsProblem(const std::string& host, const std::string& port);
