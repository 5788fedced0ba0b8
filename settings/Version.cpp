// The program's version text and the About box.
#include "settings/Version.h"

#include <cstdio>

// Holds the program's identity texts, builds the About box from them, and turns the connect
// dialog's fields into a host, a port and a TLS choice. VersionLine prints what versionString
// holds at that moment, so the buffer must be filled before the About box is shown. Dialog results
// are checked before they reach the application object and the saved default connection.
char versionString[32];
const char* const windowTitle = "pelorin";
plat::WindowHandle hMainWnd = nullptr;
const char* const PROJECT_ADDRESS = "https://pelorin.example.org/";
const char* const BUILD_DATE = __DATE__;
const char* const BUILD_TIME = __TIME__;

namespace {
// Four numbers of up to five digits and three dots make 23 characters, which with the terminator
// just fill it.
constexpr int VERSION_TEXT = 24;  // the smallest buffer GetVersionString is given
constexpr int ABOUT_TEXT = 1024;
constexpr int ABOUT_CAPTION = 256;
const char* const PROGRAM_NAME = "pelorin";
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
