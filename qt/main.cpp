// The desktop program: start-up in the program's order, then the event loop until the window ends.
#include <QApplication>
#include <QIcon>
#include <csignal>
#include <cstdio>

#include "qt/Desktop.h"
#include "qt/Display.h"
#include "qt/MainWindow.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"

namespace {
constexpr int EXIT_NO_DISPLAY = 2;
}  // namespace

// The help and the version need no window; without a display the toolkit could not start.
int main(int argc, char** argv) {
    // A send to a connection the host has closed fails instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    GetVersionString(versionString);
    const std::string commandLine = JoinArguments(argc, argv);
    pApp->SetCommandLine(commandLine);
    std::string answer;
    if (pApp->AnswerCommandLine(answer) != CommandAnswer::None) {
        plat::PrintToTerminal(answer, false);
        return 0;
    }
    if (!qtui::DisplayAvailable()) {
        std::fputs("pelorin: cannot open a display: run it inside a desktop session or set DISPLAY\n", stderr);
        return EXIT_NO_DISPLAY;
    }
    // The toolkit sees only the program's name: every argument belongs to the command line below.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication app(toolkitArgc, toolkitArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelorin.png")));
    QApplication::setDesktopFileName(QStringLiteral("pelorin"));
    pApp->Init();
    std::unique_ptr<qtui::MainWindow> window = qtui::CreateMainWindow();
    return qtui::RunEventLoop();
}
