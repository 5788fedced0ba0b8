// The scroll bar over the history: its state from the store and the view, told to the layer when it
// changed; the user's scrolls are PelorinApp::OnScrollBar's.
#include "shell/ScrollBar.h"

#include "editor/Editor.h"

plat::ScrollBarState ScrollBar::StateOf(Editor& editor) const {
    if (!visible) return {false, 0, 0, 0};
    return {true, editor.store.termLineCount, SCR_ROWS, editor.topplace()};
}

void ScrollBar::Follow(plat::WindowHandle window, Editor& editor) {
    const plat::ScrollBarState now = StateOf(editor);
    if (told && now == last) return;
    plat::SetScrollBar(window, now);
    last = now;
    told = true;
}
