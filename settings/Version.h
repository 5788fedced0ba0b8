// The program's version text, the About box and the logic of the connect dialog.
#pragma once

#include <string>

#include "base/Platform.h"

extern char versionString[32];
extern const char* const windowTitle;      // "pelorin"
extern plat::WindowHandle hMainWnd;       // the main window, owner of the connect dialog
extern const char* const PROJECT_ADDRESS;  // the project's web address
// When the program was built, as the compiler's date and time macros give it; one stamp for the
// banner and the About box alike.
extern const char* const BUILD_DATE;
extern const char* const BUILD_TIME;

void GetVersionString(char* out);
// "Version 0.4.5.0, compiled Dec 22 2026 08:00:03": the About box's version line.
std::string VersionLine();
void ShowAboutBox(plat::WindowHandle window);
// Runs the connect dialog modally: fields from the default connection, and on OK the chosen host and
// port stored in the application and saved as the default connection. A port typed after the host
// ("[::1]:2323", "name:2323") wins over the port field; an empty port field is 23 (992 with TLS).
// Returns 1 (OK), 2 or 0; fields that the dialog would not have taken are 2, and change nothing.
int ConnectDialogProc(plat::WindowHandle owner);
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
