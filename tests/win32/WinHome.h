// A private temporary folder for one test of the Windows layer, with a fresh application object and its real main window.
#pragma once

#include "tests/support/TempFolder.h"
#include "win32/Win32.h"

#include <functional>
#include <optional>
#include <string>

class WinHome : public WorkFolder {
public:
    // Makes the folder, enters it, empties the log there and makes a fresh application object, which
    // becomes pApp.
    WinHome();
    // Destroys the window, closes the session's socket, drops what is left in the queue, leaves the
    // folder and removes it.
    ~WinHome();

    // Start-up as WinMain makes it: version text, class, Init, the command line, the shown window.
    HWND Start(const std::string& commandLine = "");

    HWND window = nullptr;
};

// Keeps the settings file of the application-data folder as it was: it is put aside while the test
// runs without one, and put back afterwards.
class SettingsGuard {
public:
    SettingsGuard();
    ~SettingsGuard();
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

    std::string Path() const;
    std::string Text() const;  // what the file holds now; empty when there is none

private:
    bool existed = false;
    std::string saved;
};

// Handles the messages of the thread until done() holds or the deadline passes; returns done(). A quit
// message met on the way is kept for PostedQuit.
bool PumpUntil(const std::function<bool()>& done, int deadlineMs = 5000);
// The code of a quit message posted since the last call, after handling what is in the queue.
std::optional<int> PostedQuit();

// From now on, a box of this thread that comes up while no WithModal waits for it fails the test with
// its words and is closed (checked in every message loop, a tenth of a second apart).
void CloseUnexpectedBoxes();
// Runs open(), which brings up a modal dialog or message box of this thread and returns when it
// closes; as soon as it is up, act(dialog) runs (from a timer of the modal loop) and must close it. A
// box still open after a generous deadline is ended and the test fails, so that a fault cannot hang the
// run. Returns whether act ran.
bool WithModal(const std::function<void()>& open, const std::function<void(HWND)>& act);

// The dialog's font at a DPI, and its dialog units as Windows takes them from it: a quarter of the
// average width of the letters, an eighth of the height.
struct DialogFont {
    HFONT font;
    int unitX, unitY;  // pixels in 4 and 8 dialog units
};
DialogFont DialogFontAt(HWND dialog, int dpi);

// The file name field of the common Open and Save As dialogs: the combo box of the dialogs of today,
// the edit field of the older ones.
HWND FileNameField(HWND dialog);

// Shift and Ctrl as GetKeyState reports them to the thread, the way the accelerators look at them.
void HoldKeys(bool shift, bool ctrl);
// A key down with Shift and Ctrl held as given, through the message loop and its accelerators, to the
// window that has the focus (the main window when none has); the keys are let go afterwards.
void PressKey(HWND window, HACCEL accelerators, WPARAM key, bool shift, bool ctrl);

// Whether the command's item is greyed out once its menu has opened, as the window offers it then.
bool Greyed(HWND window, UINT command);

std::wstring WindowText(HWND window);
// The text of a message box, or of the usage box.
std::wstring BoxText(HWND box);
std::wstring ClassOf(HWND window);
