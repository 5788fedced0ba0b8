// The terminal view to assistive technology: the terminal role, the screen as text with its caret and
// selection, the status row as a label, and the notices of what each paint changed.
#pragma once

#include <QLabel>
#include <memory>

#include "shell/ScreenText.h"

namespace qtui {

class ScreenView;

// What the view last painted, as text, and the status row's label over the row it is drawn in.
class ScreenReading {
public:
    explicit ScreenReading(ScreenView* view);
    ~ScreenReading();

    // After a paint: the text, caret and selection taken from the screen; the new host output told as
    // inserted text (at most this once for the paint), the caret's and the selection's moves told.
    void Painted();
    const ScreenText& Shown() const;

private:
    ScreenView* view;
    QLabel* status;
    ScreenNotices notices;
};

// The factory of the view's accessible object; installed once, before the first window.
void InstallScreenAccessible();

}  // namespace qtui
