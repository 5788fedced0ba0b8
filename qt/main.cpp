// The desktop program: start-up in the program's order, then the event loop until the window ends.
#include <QApplication>
#include <QIcon>
#include <csignal>

#include "qt/Desktop.h"
#include "qt/MainWindow.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"

int main(int argc, char** argv) {
    // A send to a connection the host has closed fails instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    // The toolkit sees only the program's name: every argument belongs to the command line below.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication app(toolkitArgc, toolkitArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelorin.png")));
    QApplication::setDesktopFileName(QStringLiteral("pelorin"));
    GetVersionString(versionString);
    theApp.Init();
    theApp.commandLine = JoinArguments(argc, argv);
    std::unique_ptr<qtui::MainWindow> window = qtui::CreateMainWindow();
    return qtui::RunEventLoop();
}
