// A private temporary folder for one desktop test, with a fresh application object and its main window.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/MainWindow.h"
#include "tests/support/TempFolder.h"

class DesktopHome : public WorkFolder {
public:
    // Makes the folder, enters it, empties the log there, points the settings folder into it and
    // makes a fresh application object, which becomes pApp.
    DesktopHome();
    ~DesktopHome();  // closes the window, leaves the folder and removes it

    // Start-up as the program makes it: version text, Init, the command line, the window.
    qtui::MainWindow& Start(const std::string& commandLine = "");

    void WriteSettings(const std::string& text) const;
    std::string ReadFile(const std::string& path) const;

    std::string config;
    std::unique_ptr<qtui::MainWindow> window;
};

// Runs open(), which brings up a modal widget and returns when it closes; as soon as the widget is up,
// act(widget) runs and must close it. A widget still open after a generous deadline is closed and the
// test fails, so a fault cannot hang the run. Returns whether act ran.
bool WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act);

// Typed texts beyond ASCII, each of which must make no character: č, ă, Ł, š, Cyrillic а, 中, €, é and
// a character outside the 16-bit range (a surrogate pair).
std::vector<QString> BeyondAscii();

// Whether the command's action is enabled once the menus have opened, as the window offers it then.
bool Offered(qtui::MainWindow& window, int command);

// Lets the event loop run until done() holds or the deadline passes; returns done().
bool WaitFor(const std::function<bool()>& done, int deadlineMs = 5000);

// The dialog's control of that object name; a test that does not find it fails.
template <typename T>
T* Control(QWidget* dialog, const char* name) {
    T* control = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}
