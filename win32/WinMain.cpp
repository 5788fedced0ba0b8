// The Windows program's entry: start-up in the program's order, then the message loop until the window ends.
#include "win32/Win32.h"
#include "base/SystemLibrary.h"

#include "net/Sockets.h"
#include "settings/Version.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showState) {
    winui::LimitDllSearch();
    if (!StartSockets()) LogPrintf("Cannot initialize WinSock");
    GetVersionString(versionString);
    winui::PrepareMainClass(instance);
    pApp->Init();
    pApp->SetCommandLine(winui::CommandArguments(GetCommandLineW()));
    if (!winui::CreateMainWindow(instance, showState)) return 0;
    return winui::RunMessageLoop(winui::BuildAccelerators());
}
