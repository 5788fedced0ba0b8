// The seam's drawing operations on GDI: paint and window devices, fixed-pitch fonts, text, fills and lines.
#include "win32/Win32.h"
#include "win32/Dpi.h"

#include "base/WideText.h"

#include <map>
#include <vector>

struct plat::Device {
    HWND window = nullptr;
    HDC dc = nullptr;              // where the seam draws: the back buffer during a paint
    HDC target = nullptr;          // the paint's own device, which the back buffer is copied to
    PAINTSTRUCT paint{};
    plat::FontHandle font = 0;     // the seam's font selected last; 0: the device's own
    HGDIOBJ ownFont = nullptr;     // the font the device came with
};

namespace {

const char* const FALLBACK_FACE = "Courier New";

struct Candidate {
    const char* face;
    BYTE family;
};

// Pens are made once and kept for the run, fonts until the logic releases them; the seam's handle n is
// entry n - 1, and a released entry is taken again by the next font.
std::vector<HFONT>& Fonts() {
    static std::vector<HFONT> fonts;
    return fonts;
}

std::vector<HPEN>& Pens() {
    static std::vector<HPEN> pens;
    return pens;
}

template <typename Handle>
Handle Entry(const std::vector<Handle>& table, int handle) {
    return handle >= 1 && static_cast<std::size_t>(handle) <= table.size() ? table[static_cast<std::size_t>(handle) - 1]
                                                                           : nullptr;
}

template <typename Handle>
int Add(std::vector<Handle>& table, Handle h) {
    if (!h) return 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i]) continue;
        table[i] = h;
        return static_cast<int>(i) + 1;
    }
    table.push_back(h);
    return static_cast<int>(table.size());
}

plat::DeviceHandle Opened(plat::Device* d) {
    if (!d->dc) {
        delete d;
        return nullptr;
    }
    d->ownFont = GetCurrentObject(d->dc, OBJ_FONT);
    return d;
}

// The face's name is UTF-8, as the settings file gives it; the cells show the host's bytes in the ANSI
// character set.
HFONT CreateCellFont(int heightPx, const char* face, BYTE pitchAndFamily) {
    return CreateFontW(heightPx, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, ToUtf16(face).c_str());
}

// Whether the font the mapper chose for f has cells of one width. The flag TMPF_FIXED_PITCH, despite
// its name, is set for a variable pitch.
bool IsFixedPitch(HFONT f) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, f);
    TEXTMETRICA metrics{};
    bool fixed = GetTextMetricsA(dc, &metrics) && !(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return fixed;
}

// A solid brush for each colour asked for, kept for the run; the two stock brushes for theirs.
HBRUSH BrushFor(plat::Colour colour) {
    if (colour == plat::STOCK_BLACK_BRUSH) return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (colour == plat::STOCK_GRAY_BRUSH) return static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    static std::map<plat::Colour, HBRUSH> brushes;
    HBRUSH& brush = brushes[colour];
    if (!brush) brush = CreateSolidBrush(colour);
    return brush;
}

// A paint draws into a bitmap of the client area's size, kept for the run and made again when the size
// changes, which reaches the window in one copy at the paint's end: the window never shows half a frame.
struct BackBuffer {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ original = nullptr;  // the bitmap the memory device came with
    int width = 0;
    int height = 0;
};

// The back buffer for a paint of window on its device, or nullptr where none can be made (the paint then
// draws on the window itself).
HDC BackBufferFor(HWND window, HDC device) {
    static BackBuffer back;
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right > 1 ? client.right : 1;
    const int height = client.bottom > 1 ? client.bottom : 1;
    if (!back.dc) back.dc = CreateCompatibleDC(device);
    if (!back.dc) return nullptr;
    if (!back.bitmap || back.width != width || back.height != height) {
        HBITMAP bitmap = CreateCompatibleBitmap(device, width, height);
        if (!bitmap) return nullptr;
        HGDIOBJ previous = SelectObject(back.dc, bitmap);
        if (back.bitmap) DeleteObject(back.bitmap);
        else back.original = previous;
        back = BackBuffer{back.dc, bitmap, back.original, width, height};
    }
    return back.dc;
}

}  // namespace

namespace winui {

HFONT MakeFixedFont(int heightPx, const std::string& face) {
    const Candidate candidates[] = {{face.c_str(), FIXED_PITCH}, {FALLBACK_FACE, FIXED_PITCH},
                                    {"", FF_MODERN | FIXED_PITCH}};
    HFONT closest = nullptr;  // the first font made, for a system without any fixed-pitch face
    for (const Candidate& c : candidates) {
        HFONT font = CreateCellFont(heightPx, c.face, c.family);
        if (!font) continue;
        if (IsFixedPitch(font)) {
            if (closest) DeleteObject(closest);
            return font;
        }
        if (closest) {
            DeleteObject(font);
        } else {
            closest = font;
        }
    }
    return closest;
}

}  // namespace winui

namespace plat {

DeviceHandle BeginPaint(WindowHandle w) {
    auto* d = new Device;
    d->window = winui::ToHwnd(w);
    d->target = ::BeginPaint(d->window, &d->paint);
    if (!d->target) {
        delete d;
        return nullptr;
    }
    HDC back = BackBufferFor(d->window, d->target);
    d->dc = back ? back : d->target;
    return Opened(d);
}

void EndPaint(WindowHandle, DeviceHandle d) {
    if (!d) return;
    SelectObject(d->dc, d->ownFont);
    if (d->dc != d->target) {
        const RECT& area = d->paint.rcPaint;
        BitBlt(d->target, area.left, area.top, area.right - area.left, area.bottom - area.top, d->dc, area.left,
               area.top, SRCCOPY);
    }
    ::EndPaint(d->window, &d->paint);
    delete d;
}

DeviceHandle GetDevice(WindowHandle w) {
    auto* d = new Device;
    d->window = winui::ToHwnd(w);
    d->dc = GetDC(d->window);
    return Opened(d);
}

void ReleaseDevice(WindowHandle, DeviceHandle d) {
    if (!d) return;
    SelectObject(d->dc, d->ownFont);
    ReleaseDC(d->window, d->dc);
    delete d;
}

// The DPI of the window's display: a device's LOGPIXELSY is the system's, that of the display the
// program started on.
int DisplayDpiY(DeviceHandle d) { return d ? winui::WindowDpi(d->window) : 0; }

FontHandle CreateFixedFont(int heightPx, const std::string& face) {
    return Add(Fonts(), winui::MakeFixedFont(heightPx, face));
}

void ReleaseFont(FontHandle f) {
    HFONT font = Entry(Fonts(), f);
    if (!font) return;
    DeleteObject(font);
    Fonts()[static_cast<std::size_t>(f) - 1] = nullptr;
}

FontHandle SelectFont(DeviceHandle d, FontHandle f) {
    if (!d) return 0;
    HFONT font = Entry(Fonts(), f);
    SelectObject(d->dc, font ? static_cast<HGDIOBJ>(font) : d->ownFont);
    FontHandle previous = d->font;
    d->font = font ? f : 0;
    return previous;
}

FontMetrics GetFontMetrics(DeviceHandle d) {
    TEXTMETRICA metrics{};
    if (!d || !GetTextMetricsA(d->dc, &metrics)) return {0, 0, 0};
    return {static_cast<int>(metrics.tmAveCharWidth), static_cast<int>(metrics.tmHeight),
            static_cast<int>(metrics.tmExternalLeading)};
}

int TextWidth(DeviceHandle d, const char* text, int n) {
    SIZE size{};
    if (!d || n <= 0 || !GetTextExtentPoint32A(d->dc, text, n, &size)) return 0;
    return static_cast<int>(size.cx);
}

void DrawCells(DeviceHandle d, int x, int y, const char* text, int n, Colour fg, Colour bg) {
    if (!d || n <= 0) return;
    SetTextColor(d->dc, fg);
    SetBkColor(d->dc, bg);
    TextOutA(d->dc, x, y, text, n);
}

void FillRect(DeviceHandle d, int left, int top, int right, int bottom, Colour brush) {
    if (!d) return;
    RECT area{left, top, right, bottom};
    ::FillRect(d->dc, &area, BrushFor(brush));
}

PenHandle CreatePen(Colour colour, int width) { return Add(Pens(), ::CreatePen(PS_SOLID, width, colour)); }

void DrawLine(DeviceHandle d, PenHandle p, int x0, int y0, int x1, int y1) {
    HPEN pen = Entry(Pens(), p);
    if (!d || !pen) return;
    HGDIOBJ previous = SelectObject(d->dc, pen);
    MoveToEx(d->dc, x0, y0, nullptr);
    LineTo(d->dc, x1, y1);
    SelectObject(d->dc, previous);
}

}  // namespace plat
