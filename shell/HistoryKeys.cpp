// Quick ways through the history beyond the key map: the mouse wheel, and the oldest and the bottom line.
#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "store/LineRecord.h"

namespace {

constexpr int WHEEL_STEP = 120;      // the wheel delta of one notch
constexpr int LINES_PER_STEP = 3;

// The cursor's place in the history: its line and whether it is on the bottom line.
struct Place {
    LineNumber line;
    bool bottom;
};

Place PlaceOf(const PelorinApp& app) {
    Place p{};
    cpyln(app.editor.editLine.number, p.line);
    p.bottom = app.editor.fg_cobl != 0;
    return p;
}

bool Same(const Place& a, const Place& b) { return a.bottom == b.bottom && cmpln(a.line, b.line) == 0; }

}  // namespace

// Each notch is three presses of Up (away from the user) or Down (towards); touchpads' smaller deltas
// add up to notches.
int PelorinApp::OnWheel(int delta) {
    wheelDelta += delta;
    for (; wheelDelta >= WHEEL_STEP; wheelDelta -= WHEEL_STEP)
        for (int i = 0; i < LINES_PER_STEP; ++i) OnKeyDown(0, 0, 0, VK_UP);
    for (; wheelDelta <= -WHEEL_STEP; wheelDelta += WHEEL_STEP)
        for (int i = 0; i < LINES_PER_STEP; ++i) OnKeyDown(0, 0, 0, VK_DOWN);
    return 0;
}

// Up until the cursor no longer moves: the state is that of as many presses.
void PelorinApp::GoOldestLine() {
    for (;;) {
        const Place before = PlaceOf(*this);
        OnKeyDown(0, 0, 0, VK_UP);
        if (Same(before, PlaceOf(*this))) return;
    }
}

void PelorinApp::GoBottomLine() {
    while (!editor.fg_cobl) {
        const Place before = PlaceOf(*this);
        OnKeyDown(0, 0, 0, VK_DOWN);
        if (Same(before, PlaceOf(*this))) return;
    }
}
