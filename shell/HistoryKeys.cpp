// Quick ways through the history beyond the key map: the mouse wheel, the oldest and the bottom line,
// and the scroll bar.
#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "store/LineRecord.h"

namespace {

constexpr int WHEEL_STEP = 120;      // the wheel delta of one notch
constexpr int LINES_PER_STEP = 3;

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

// A move through the history ends a selection of whole lines, as Up and Down do; the move's own
// repaint shows it, or one of its own when the cursor stays.
bool PelorinApp::EndLinesByMove() {
    if (movingLines != 0 || !linesSelected) return false;
    linesSelected = false;
    return true;
}

// In one step, as Up pressed until the cursor no longer moves.
void PelorinApp::GoOldestLine() {
    const bool ended = EndLinesByMove();
    if (!editor.gofirst() && ended) Repaint();
}

// In one step, as Down pressed until the cursor is on the bottom line.
void PelorinApp::GoBottomLine() {
    if (editor.fg_cobl) return;
    const bool ended = EndLinesByMove();
    if (!editor.golast() && ended) Repaint();
}

// The track pages as Page Up and Page Down do; the thumb and the arrows put the view's top on a line,
// the cursor keeping its row (the bottom end is the bottom line). The bar is told where the view went
// at once, so that it shows that rather than its own step.
int PelorinApp::OnScrollBar(int kind, int line) {
    int place = line;
    switch (kind) {
    case SCROLL_PAGE_UP: OnKeyDown(0, 0, 0, VK_PRIOR); break;
    case SCROLL_PAGE_DOWN: OnKeyDown(0, 0, 0, VK_NEXT); break;
    case SCROLL_BOTTOM: GoBottomLine(); break;
    case SCROLL_TOP: place = 0; [[fallthrough]];
    case SCROLL_TO:
    case SCROLL_LINE_UP:
    case SCROLL_LINE_DOWN: {
        if (kind == SCROLL_LINE_UP) place = editor.topplace() - 1;
        if (kind == SCROLL_LINE_DOWN) place = editor.topplace() + 1;
        const bool ended = EndLinesByMove();
        if (!editor.goview(place) && ended) Repaint();
        break;
    }
    default: return 0;
    }
    scrollBar.Follow(hwnd, editor);
    return 0;
}

void PelorinApp::ShowScrollBar(bool shown) {
    settings.scrollBar = shown;
    scrollBar.Show(shown);
    scrollBar.Follow(hwnd, editor);
    FitToWindow();
    Repaint();
}
