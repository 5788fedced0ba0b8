// The screen's geometry: the pixels of cells and the cell at a point.
#include "shell/ScreenGeometry.h"

#include <algorithm>

PixelRect ScreenGeometry::CellsRect(Cell first, int cells) const {
    return {leftMarginPx + first.col * charWidth, topMargin + first.row * lineHeight, cells * charWidth, lineHeight};
}

bool ScreenGeometry::CellAt(int x, int y, Cell& cell) const {
    // The margins are tested before dividing because integer division truncates towards zero: with
    // topMargin 8 and lineHeight 16, y = 3 would give -5 / 16 = 0 and pass for row 0.
    if (!Measured() || y < topMargin || x < leftMarginPx) return false;
    const int row = (y - topMargin) / lineHeight;
    const int col = (x - leftMarginPx) / charWidth;
    if (row >= SCR_ROWS || col >= SCR_COLS) return false;
    cell = {row, col};
    return true;
}

Cell ScreenGeometry::NearestCell(int x, int y) const {
    if (!Measured()) return {0, 0};
    const int row = y < topMargin ? 0 : (y - topMargin) / lineHeight;
    const int col = x < leftMarginPx ? 0 : (x - leftMarginPx) / charWidth;
    // Only the upper edge needs holding here; points in the margins already became 0.
    return {std::min(row, SCR_ROWS - 1), std::min(col, SCR_COLS - 1)};
}
