// The screen's geometry in the window's client area: the cell's size, the margins, the text's width,
// the cell height the font was made for; the pixels of cells and the cell at a pixel. Both desktop
// layers ask it, for their accessibility interfaces and the caret.
#pragma once

#include <cstdint>

#include "store/ScreenSize.h"

// A cell of the screen: its row and its column.
struct Cell {
    int row;
    int col;
};

// Pixels of the client area.
struct PixelRect {
    int x, y, width, height;
};

struct ScreenGeometry {
    // Whether the font has been measured: before the first paint or resize there are no cells.
    bool Measured() const { return charWidth > 0 && lineHeight > 0; }
    // The pixels of a run of cells along a row, from the cell given on.
    PixelRect CellsRect(Cell first, int cells = 1) const;
    // The cell under a point; false where there is none: in the margins, beyond the grid, no font yet.
    bool CellAt(int x, int y, Cell& cell) const;
    // The cell nearest a point: one in the margins or beyond the grid takes the cell at the grid's edge.
    Cell NearestCell(int x, int y) const;
    int RowHeight() const { return lineHeight; }
    int FrameRight() const { return textWidthPx + 2 * leftMarginPx; }  // the frame around the grid
    int FrameBottom() const { return screenRows * lineHeight + 2 * topMargin; }
    int StatusRowY() const { return FrameBottom() + 1 + topMargin; }  // the top of the status row's cells

    std::int32_t charWidth = 0;
    std::int32_t lineHeight = 0;
    std::int32_t topMargin = 0;
    std::int32_t leftMarginPx = 0;
    std::int32_t textWidthPx = 0;
    std::int32_t cellHeightPx = 0;  // the screen font's cell height, as the window's size chose it
    std::int32_t screenRows = 0;
    std::int32_t screenCols = 0;
};
