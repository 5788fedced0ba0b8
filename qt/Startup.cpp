// Creation of the main window in the order the program starts up; the logic sizes it to the terminal.
#include "qt/Desktop.h"
#include "qt/MainWindow.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"

namespace qtui {

std::unique_ptr<MainWindow> CreateMainWindow() {
    auto window = std::make_unique<MainWindow>();
    pApp->OnCreate(window->Handle());
    hMainWnd = window->Handle();
    window->show();
    return window;
}

}  // namespace qtui
