// The scroll bar over the history: where the view stands among the stored lines, as the layer is told
// it, and the kinds of the user's scrolls that come back.
#pragma once

#include "base/Platform.h"

class Editor;

// What the user did with the bar: dragged the thumb (the place of its top line), an arrow, the track
// above or below the thumb, or its ends.
enum ScrollKind {
    SCROLL_TO = 0,
    SCROLL_LINE_UP,
    SCROLL_LINE_DOWN,
    SCROLL_PAGE_UP,
    SCROLL_PAGE_DOWN,
    SCROLL_TOP,
    SCROLL_BOTTOM,
};

class ScrollBar {
public:
    // The bar for the editor's view now: its range the stored lines, its thumb the rows shown, the thumb
    // from the top line's place on.
    plat::ScrollBarState StateOf(Editor& editor) const;
    // The layer told when the bar changed since it was last told.
    void Follow(plat::WindowHandle window, Editor& editor);
    void Show(bool shown) { visible = shown; }
    bool Shown() const { return visible; }

private:
    bool visible = true;
    bool told = false;
    plat::ScrollBarState last{};
};
