// The program's version text and the About box.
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
