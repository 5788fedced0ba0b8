// The internal-error box (it names the failed check; OK carries on, Cancel ends the program with 666) and
// the debug log as the store and the editor write to it.
#include <cstdio>

#include "base/DebugLog.h"
#include "shell/PelorinApp.h"

namespace {
constexpr int ERROR_TEXT = 1024;
constexpr int EXIT_INTERNAL_ERROR = 666;
}  // namespace

void PelorinApp::InternalError(const char* message, const char* sourceFile, int line) {
    char text[ERROR_TEXT];
    std::snprintf(text, sizeof text, "pelorin detected an error:\r\n\r\n%s\r\n\r\nin %s at line %d", message,
                  sourceFile, line);
    inErrorBox = 1;
    int answer = plat::ShowMessageBox(hwnd, text, "pelorin internal error - press Cancel to quit",
                                      plat::BOX_INTERNAL_ERROR);
    if (answer == plat::BOX_CANCEL) plat::ExitProcess(EXIT_INTERNAL_ERROR);
}

void PelorinApp::Log(const char* format, std::va_list args) { debugLog.VLogPrintf(format, args); }
