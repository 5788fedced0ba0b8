// Version, About box, connect dialog. (to be built)
#include "settings/Version.h"
char versionString[32];
const char* const windowTitle = "pelorin";
plat::WindowHandle hMainWnd = nullptr;
const char* const PROJECT_ADDRESS = "https://pelorin.example.org/";
void GetVersionString(char* out) { out[0] = 0; }
void ShowAboutBox(plat::WindowHandle) {}
int ConnectDialogProc(plat::WindowHandle) { return 0; }
