// The program's version text, the About box and the logic of the connect dialog.
#include "settings/Version.h"

#include <cstdio>

#include "net/Address.h"
#include "shell/PelorinApp.h"

char versionString[32];
const char* const windowTitle = "pelorin";
plat::WindowHandle hMainWnd = nullptr;
const char* const PROJECT_ADDRESS = "https://pelorin.example.org/";
const char* const BUILD_DATE = __DATE__;
const char* const BUILD_TIME = __TIME__;

namespace {
constexpr int VERSION_TEXT = 24;  // the smallest buffer GetVersionString is given
constexpr int ABOUT_TEXT = 1024;
constexpr int ABOUT_CAPTION = 256;
const char* const PROGRAM_NAME = "pelorin";

bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }
}  // namespace

// The file version the platform reads from the running program; empty when it carries none.
void GetVersionString(char* out) {
    out[0] = 0;
    int v[4];
    if (plat::ReadFileVersion(v)) std::snprintf(out, VERSION_TEXT, "%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
}

std::string VersionLine() {
    char line[ABOUT_TEXT];
    std::snprintf(line, sizeof line, "Version %s, compiled %s %s", versionString, BUILD_DATE, BUILD_TIME);
    return line;
}

void ShowAboutBox(plat::WindowHandle window) {
    char text[ABOUT_TEXT];
    std::snprintf(text, sizeof text,
                  "%s -- Screen-scraping text editor and terminal emulator for Morlane.\r\n"
                  "Published at %s\r\n"
                  "\r\n"
                  "%s\r\n"
                  "\r\n"
                  "Copyright (c) 2026 the pelorin developers; free software under the MIT licence.",
                  PROGRAM_NAME, PROJECT_ADDRESS, VersionLine().c_str());
    char caption[ABOUT_CAPTION];
    std::snprintf(caption, sizeof caption, "About %s", PROGRAM_NAME);
    plat::ShowMessageBox(window, text, caption, plat::BOX_ABOUT);
}

const char* const SECURE_TEXT = "&Secure (TLS)";
const char* const HOST_MISSING_TEXT = "Enter a host name or address";

std::string PortForTls(const std::string& port, bool tls) {
    return port == std::to_string(DefaultPort(!tls)) ? std::to_string(DefaultPort(tls)) : port;
}

ConnectProblem ConnectFieldsProblem(const std::string& host, const std::string& port) {
    std::string name;
    int typed = 0;
    const bool typedInRange = SplitHostPort(host, name, typed);
    if (Blank(name)) return {ConnectField::Host, HOST_MISSING_TEXT};
    if (!typedInRange) return {ConnectField::Host, PORT_RANGE_TEXT};
    if (typed != 0 || Blank(port) || ValidPort(atoiText(port.c_str()))) return {};
    return {ConnectField::Port, PORT_RANGE_TEXT};
}

int ConnectDialogProc(plat::WindowHandle owner) {
    ConnectionInfo start = pApp->settings.GetDefaultConnection();
    std::string host = start.host;
    std::string port = std::to_string(start.port == 0 ? DefaultPort(start.tls) : start.port);
    bool tls = start.tls;
    int result = plat::RunConnectDialog(owner, host, port, tls);
    if (result != 1) return result;
    if (ConnectFieldsProblem(host, port).field != ConnectField::None) return 2;
    int typed = 0;
    SplitHostPort(host, pApp->hostName, typed);
    pApp->hostPort = typed != 0 ? typed : Blank(port) ? DefaultPort(tls) : atoiText(port.c_str());
    pApp->secure = tls;
    pApp->settings.SetDefaultConnection(ConnectionInfo{pApp->hostName, pApp->hostPort, tls});
    return result;
}
