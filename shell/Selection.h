// The selection of the screen's text: anchored to stored lines and columns, so that it stays on its text
// while the host's output scrolls it.
#pragma once

#include "store/LineNumber.h"

// A column (0 to 139) of a stored line.
struct TextSpot {
    LineNumber line;
    int col;
};

enum class SelectUnit { Cells, Words, Lines };  // a drag, a double click, a triple click

struct Selection {
    bool pressed = false;  // the left button is down: moving it extends the selection
    bool shown = false;    // something is selected
    SelectUnit unit = SelectUnit::Cells;
    TextSpot anchor{};  // where the press was
    TextSpot end{};     // where the pointer is, or was let go
};

// Spots in reading order: the earlier line first, then the smaller column.
bool Before(const TextSpot& a, const TextSpot& b);
