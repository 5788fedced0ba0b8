// The seam's drawing operations on Qt: devices on the view's backing image, cell fonts, text, fills, lines.
#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "qt/CellFont.h"
#include "qt/MainWindow.h"

struct plat::Device {
    QPainter painter;
    qtui::ScreenView* view = nullptr;  // null: a scratch surface, for drawing without a window
    plat::FontHandle font = 0;
    int width = 0;  // of the surface, in pixels of the logic
    QRect touched;
};

namespace {

constexpr int DEFAULT_DPI = 96;
constexpr int REGION_SLACK = 2;  // glyphs may reach a little past their cell
constexpr int MAX_RUN = 512;     // glyphs drawn in one run: the widest row, the status row

QColor ToQColor(plat::Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A pen and a brush of each colour asked for, kept for the run: a painter shares them instead of making
// its own at every run of cells.
struct Paints {
    QPen pen;
    QBrush brush;
};

const Paints& PaintsOf(plat::Colour c) {
    static std::map<plat::Colour, Paints> made;
    auto found = made.find(c);
    if (found == made.end()) found = made.emplace(c, Paints{QPen(ToQColor(c)), QBrush(ToQColor(c))}).first;
    return found->second;
}

std::vector<QPen>& Pens() {
    static std::vector<QPen> pens;
    return pens;
}

QImage& Scratch() {
    static QImage scratch(1, 1, QImage::Format_RGB32);
    return scratch;
}

plat::DeviceHandle Open(plat::WindowHandle w) {
    auto* d = new plat::Device;
    d->view = w && w->main ? w->main->View() : nullptr;
    QImage& image = d->view ? d->view->Backing() : Scratch();
    d->width = static_cast<int>(image.deviceIndependentSize().width());
    d->painter.begin(&image);
    return d;
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

namespace plat {

DeviceHandle BeginPaint(WindowHandle w) { return Open(w); }

void EndPaint(WindowHandle, DeviceHandle d) {
    if (!d) return;
    d->painter.end();
    delete d;
}

DeviceHandle GetDevice(WindowHandle w) { return Open(w); }

void ReleaseDevice(WindowHandle, DeviceHandle d) {
    if (!d) return;
    d->painter.end();
    if (d->view && !d->touched.isEmpty()) d->view->ShowRegion(d->touched);
    delete d;
}

int DisplayDpiY(DeviceHandle d) { return d && d->view ? d->view->logicalDpiY() : DEFAULT_DPI; }

FontHandle CreateFixedFont(int heightPx, const std::string& face) {
    return qtui::AddFont(qtui::MakeCellFont(heightPx, face));
}

void ReleaseFont(FontHandle f) { qtui::ReleaseFont(f); }

FontHandle SelectFont(DeviceHandle d, FontHandle f) {
    if (!d) return 0;
    FontHandle previous = d->font;
    d->font = f;
    return previous;
}

FontMetrics GetFontMetrics(DeviceHandle d) {
    const qtui::CellFont& f = qtui::FontOf(d ? d->font : 0);
    return {f.cellWidth, f.cellHeight, f.leading};
}

int TextWidth(DeviceHandle d, const char*, int n) {
    return n > 0 ? n * qtui::FontOf(d ? d->font : 0).cellWidth : 0;
}

// A run is drawn as one glyph run of buffers kept for the program, so that drawing it allocates nothing.
void DrawCells(DeviceHandle d, int x, int y, const char* text, int n, Colour fg, Colour bg) {
    if (!d || n <= 0) return;
    const qtui::CellFont& f = qtui::FontOf(d->font);
    int visible = std::clamp((d->width - x) / f.cellWidth + 1, 0, n);
    QRect cells(x, y, visible * f.cellWidth, f.cellHeight);
    d->painter.fillRect(cells, PaintsOf(bg).brush);
    static std::array<quint32, MAX_RUN> glyphs;
    static std::array<QPointF, MAX_RUN> positions;
    int count = 0;
    d->painter.setPen(PaintsOf(fg).pen);
    for (int i = 0; i < visible; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte != ' ') {
            glyphs[static_cast<std::size_t>(count)] = f.glyphs[byte];
            positions[static_cast<std::size_t>(count)] = QPointF(x + i * f.cellWidth, y + f.baseline);
            ++count;
        }
        if (count == MAX_RUN || (i == visible - 1 && count > 0)) {
            static QGlyphRun run;
            if (run.rawFont() != f.raw) run.setRawFont(f.raw);
            run.setRawData(glyphs.data(), positions.data(), count);
            d->painter.drawGlyphRun(QPointF(0, 0), run);
            count = 0;
        }
    }
    d->touched |= cells.adjusted(-REGION_SLACK, -REGION_SLACK, REGION_SLACK, REGION_SLACK);
}

void FillRect(DeviceHandle d, int left, int top, int right, int bottom, Colour brush) {
    if (!d || right <= left || bottom <= top) return;
    QRect area(left, top, right - left, bottom - top);
    d->painter.fillRect(area, PaintsOf(brush).brush);
    d->touched |= area;
}

PenHandle CreatePen(Colour colour, int width) {
    Pens().emplace_back(ToQColor(colour), std::max(1, width));
    return static_cast<PenHandle>(Pens().size());
}

void DrawLine(DeviceHandle d, PenHandle p, int x0, int y0, int x1, int y1) {
    if (!d || p < 1 || static_cast<std::size_t>(p) > Pens().size()) return;
    int dx = x1 - x0;
    int dy = y1 - y0;
    if (dx == 0 && dy == 0) return;
    // The end point is not drawn: stop one step short of it along the longer axis.
    if (std::abs(dx) >= std::abs(dy)) {
        int last = x1 - Sign(dx);
        y1 = y0 + static_cast<int>(std::lround(static_cast<double>(last - x0) * dy / dx));
        x1 = last;
    } else {
        int last = y1 - Sign(dy);
        x1 = x0 + static_cast<int>(std::lround(static_cast<double>(last - y0) * dx / dy));
        y1 = last;
    }
    d->painter.setPen(Pens()[static_cast<std::size_t>(p) - 1]);
    d->painter.drawLine(x0, y0, x1, y1);
    d->touched |= QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)));
}

}  // namespace plat
