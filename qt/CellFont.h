// Fixed-pitch fonts measured as character cells, and the table behind the logic's font handles.
#pragma once

#include <QFont>
#include <QRawFont>
#include <array>
#include <string>

#include "base/Platform.h"

namespace qtui {

// A font drawn on a grid: every character takes cellWidth pixels, every row cellHeight.
struct CellFont {
    QFont font;
    QRawFont raw;
    int cellWidth = 1;
    int cellHeight = 1;
    int baseline = 0;  // from the top of the cell
    int leading = 0;
    std::array<quint32, 256> glyphs{};  // glyph of each byte, read as Latin-1
};

constexpr int DEFAULT_CELL_HEIGHT = 16;  // used for a height of 0 or less
constexpr int MAX_CELL_HEIGHT = 1024;

// The face when it exists and is fixed-pitch, else the system's fixed font, at the toolkit's size.
QFont FixedFace(const std::string& face);
// That face at its largest size whose ascent and descent fit heightPx.
CellFont MakeCellFont(int heightPx, const std::string& face);

plat::FontHandle AddFont(CellFont font);
void ReleaseFont(plat::FontHandle handle);  // its handle then names the default cell font
// The font of a handle; handle 0 (and an unknown one) is the default cell font.
const CellFont& FontOf(plat::FontHandle handle);

}  // namespace qtui
