// The screen font fitted to the window: the cell that the window's size holds, the window sized to the
// cell of the font size, the smallest cell at the display's DPI, and the zoom keys that step that size.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "shell/PelorinApp.h"

namespace {

constexpr int POINTS_PER_INCH = 72;
constexpr int BASE_DPI = 96;  // the smallest cell's pixels are those of a display of 96 dots per inch
constexpr int MIN_CELL_WIDTH = 6;
constexpr int MIN_CELL_HEIGHT = 12;
constexpr int MAX_CELL_HEIGHT = 1024;
constexpr int MAX_FONT_SIZE = 200;

// number * numerator / denominator, rounded to the nearest integer with halves away from zero;
// -1 when the denominator is 0 or the result does not fit an int.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    std::int64_t product = std::int64_t{number} * numerator;
    bool negative = (product < 0) != (denominator < 0);
    std::int64_t magnitude = product < 0 ? -product : product;
    std::int64_t divisor = denominator < 0 ? -std::int64_t{denominator} : denominator;
    std::int64_t quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > INT_MAX) return -1;
    return static_cast<int>(negative ? -quotient : quotient);
}

// The measures a cell font gives the terminal.
struct Measures {
    int charWidth, lineHeight, leftMarginPx, topMargin, textWidthPx;
};

// The selected font's measures, as the first paint takes them.
Measures MeasureSelected(plat::DeviceHandle d, int cols) {
    const plat::FontMetrics metrics = plat::GetFontMetrics(d);
    Measures c{};
    c.charWidth = metrics.avgCharWidth;
    c.lineHeight = metrics.height + metrics.externalLeading;
    c.leftMarginPx = (2 * c.charWidth) / 3;
    c.topMargin = c.lineHeight / 2;
    const std::string ws(static_cast<std::size_t>(cols), 'W');
    c.textWidthPx = plat::TextWidth(d, ws.data(), cols);
    return c;
}

// The client area the terminal takes in a cell: the frame around the grid, the status row under it,
// with a margin's width to spare on the right and below.
struct Area {
    int width, height;
};

Area TerminalArea(const Measures& c, int rows) {
    const int frameRight = c.textWidthPx + 2 * c.leftMarginPx;
    const int frameBottom = rows * c.lineHeight + 2 * c.topMargin;
    return {frameRight + 1 + c.leftMarginPx, frameBottom + 1 + c.topMargin + c.lineHeight + c.topMargin};
}

bool Fits(const Area& need, int width, int height) { return need.width <= width && need.height <= height; }

// The measures of a font of this cell height, made for the measuring and given back.
Measures MeasureHeight(const PelorinApp& app, plat::DeviceHandle d, int heightPx) {
    const plat::FontHandle f = plat::CreateFixedFont(heightPx, app.settings.fontFace);
    const plat::FontHandle previous = plat::SelectFont(d, f);
    const Measures c = MeasureSelected(d, app.geometry.screenCols);
    plat::SelectFont(d, previous);
    plat::ReleaseFont(f);
    return c;
}

// The terminal in the smallest cell: how small the window may become.
Area SmallestArea(PelorinApp& app, plat::DeviceHandle d) {
    return TerminalArea(MeasureHeight(app, d, app.MinimumCellHeight(d)), app.geometry.screenRows);
}

}  // namespace

int PelorinApp::FontSizeHeight(plat::DeviceHandle d, int points) const {
    return MulDiv(points, plat::DisplayDpiY(d), POINTS_PER_INCH);
}

plat::FontHandle PelorinApp::UseCellHeight(plat::DeviceHandle d, int heightPx) {
    if (font != 0) plat::ReleaseFont(font);
    font = plat::CreateFixedFont(heightPx, settings.fontFace);
    geometry.cellHeightPx = heightPx;
    const plat::FontHandle previous = plat::SelectFont(d, font);
    const Measures c = MeasureSelected(d, geometry.screenCols);
    geometry.charWidth = c.charWidth;
    geometry.lineHeight = c.lineHeight;
    geometry.leftMarginPx = c.leftMarginPx;
    geometry.topMargin = c.topMargin;
    geometry.textWidthPx = c.textWidthPx;
    return previous;
}

// The smallest cell a window may have: 6 pixels wide and 12 high at least at 96 dots per inch, as many
// more as the display has more. The face changes only with the options, and the display's DPI only
// with OnDpiChanged, so it is measured once for each.
int PelorinApp::MinimumCellHeight(plat::DeviceHandle d) {
    if (minCellHeightPx != 0) return minCellHeightPx;
    const int dpi = plat::DisplayDpiY(d);
    const int minWidth = std::max(MIN_CELL_WIDTH, MulDiv(MIN_CELL_WIDTH, dpi, BASE_DPI));
    const int minHeight = std::max(MIN_CELL_HEIGHT, MulDiv(MIN_CELL_HEIGHT, dpi, BASE_DPI));
    int h = minHeight;
    for (; h < MAX_CELL_HEIGHT; ++h) {
        const Measures c = MeasureHeight(*this, d, h);  // a font may come out a little smaller than asked for
        if (c.charWidth >= minWidth && c.lineHeight >= minHeight) break;
    }
    minCellHeightPx = h;
    return h;
}

// The largest cell whose terminal fits, found by halving: a larger cell never needs less room.
int PelorinApp::FitCellHeight(plat::DeviceHandle d, int width, int height) {
    int fits = MinimumCellHeight(d);
    int tooLarge = MAX_CELL_HEIGHT + 1;
    while (tooLarge - fits > 1) {
        const int mid = fits + (tooLarge - fits) / 2;
        if (Fits(TerminalArea(MeasureHeight(*this, d, mid), geometry.screenRows), width, height))
            fits = mid;
        else
            tooLarge = mid;
    }
    return fits;
}

// The window's normal size is the terminal's at the font size (a maximised or full-screen window takes
// it when it is restored), and it may not become smaller than the smallest cell's terminal.
void PelorinApp::SizeWindow() {
    plat::DeviceHandle d = plat::GetDevice(hwnd);
    const int wanted = std::clamp(FontSizeHeight(d, settings.fontSize), MinimumCellHeight(d), MAX_CELL_HEIGHT);
    const Area normal = TerminalArea(MeasureHeight(*this, d, wanted), geometry.screenRows);
    const Area smallest = SmallestArea(*this, d);
    plat::ReleaseDevice(hwnd, d);
    plat::SetMinimumClientArea(hwnd, smallest.width, smallest.height);
    plat::SizeClientArea(hwnd, normal.width, normal.height);
}

// The window is on a display of another DPI: the smallest cell is measured again, and the window may not
// become smaller than its terminal. The platform gives the window its size for the new DPI (which calls
// OnSize); the cell that fits the window now is taken at once all the same.
int PelorinApp::OnDpiChanged() {
    minCellHeightPx = 0;
    plat::DeviceHandle d = plat::GetDevice(hwnd);
    const Area smallest = SmallestArea(*this, d);
    plat::ReleaseDevice(hwnd, d);
    plat::SetMinimumClientArea(hwnd, smallest.width, smallest.height);
    FitToWindow();
    Repaint();
    return 0;
}

// A new size of the window: the font and its measures are made again for the cell that fits it.
void PelorinApp::FitToWindow() {
    const plat::ClientArea area = plat::GetClientArea(hwnd);
    if (area.width <= 0 || area.height <= 0) return;
    plat::DeviceHandle d = plat::GetDevice(hwnd);
    const int fitted = FitCellHeight(d, area.width, area.height);
    if (font == 0 || fitted != geometry.cellHeightPx) plat::SelectFont(d, UseCellHeight(d, fitted));
    plat::ReleaseDevice(hwnd, d);
}

// Zoom steps the font size by a point, within the sizes whose cell is at least the smallest, saves it
// and sizes the window to it.
void PelorinApp::Zoom(int points) {
    const FontSizes sizes = ZoomSizes();
    const int size = std::clamp(points, sizes.smallest, sizes.largest);
    if (size == settings.fontSize) return;
    settings.SetFontSize(size);
    FontChanged();
}

// The sizes from the smallest whose cell is at least the smallest cell, at the display's DPI and in the
// face, to MAX_FONT_SIZE.
FontSizes PelorinApp::ZoomSizes() {
    plat::DeviceHandle d = plat::GetDevice(hwnd);
    int smallest = 1;
    while (smallest < MAX_FONT_SIZE && FontSizeHeight(d, smallest) < MinimumCellHeight(d)) ++smallest;
    plat::ReleaseDevice(hwnd, d);
    return {smallest, MAX_FONT_SIZE};
}

// The font size or the face in force changed: the window is sized to it, the cell fitted to the window.
void PelorinApp::FontChanged() {
    SizeWindow();
    FitToWindow();
    Repaint();
}
