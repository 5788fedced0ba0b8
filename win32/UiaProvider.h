// The screen to assistive technology on Windows: the UI Automation provider of the main window with its
// Text pattern, the notices each paint raises, and the system caret that follows the cursor.
#pragma once

#include "win32/UiaDefinitions.h"

namespace winui {

// WM_GETOBJECT: true, with the answer, for UI Automation's root object id while UI Automation is there;
// false for every other object, which the default handling answers.
bool AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& answer);
// After a paint: the screen's text taken from what was painted, the system caret put on the cursor's
// cell, and, at most this once for the paint, the new host output and the caret's move raised.
void ScreenPainted(HWND window);
// WM_SETFOCUS and WM_KILLFOCUS: the thread's one caret made for the screen (hidden: the screen draws
// its own cursor) and destroyed, as the find field's edit control takes it while it has the focus.
void ScreenFocused(HWND window, bool focused);
// WM_DESTROY: clients let go of the provider, whose calls fail from then on.
void ScreenGone(HWND window);
// The window's provider, a reference of the caller's own; null without UI Automation.
uia::IRawElementProviderSimple* ScreenProvider(HWND window);

}  // namespace winui
