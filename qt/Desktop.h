// Start-up and the event loop of the desktop program, as main and the desktop tests use them.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qtui {

class MainWindow;

// Makes the main window, runs OnCreate in it (which sizes it to hold the terminal), stores hMainWnd
// and shows the window. The application (pApp) must have run Init and hold its command line.
std::unique_ptr<MainWindow> CreateMainWindow();

// Runs the event loop until plat::PostQuit; returns its exit code. A quit posted before the loop
// starts (the rejected command line) ends it at once.
int RunEventLoop();

// The exit code of a posted quit, if there was one; for tests, which run no event loop of their own.
std::optional<int> PostedQuit();
void ForgetPostedQuit();

// PELORIN_AUTOCLOSE_BOXES=1 in the environment makes every message box press its OK button as soon as
// it is shown, so that a run under a test harness is never held by a modal box.
bool AutoCloseBoxes();

// The per-user folder of the settings file: $XDG_CONFIG_HOME, else $HOME/.config, else the password
// database's home folder + "/.config"; empty when none is known.
std::string ConfigFolderFromEnv();

}  // namespace qtui
