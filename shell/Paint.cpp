// Painting of the screen buffer, the margins, the status row and the frame, the cursor blink, and the
// window title.
#include <cstdint>
#include <string>

#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "shell/ScreenText.h"

namespace {

constexpr plat::Colour CONNECTED_BACK = 0x000000;
constexpr plat::Colour UNCONNECTED_BACK = 0x7F7F7F;
constexpr int FAR_EDGE = 9999;  // past the far edge of any window
constexpr int STATUS_LEN = 512;
constexpr const char* WORD_GAP = "  ";  // between the parts of the status row as it is read
constexpr int LOG_POS = 61;  // while the session log is on
constexpr const char* LOG_TEXT = "Log";
constexpr int INSERT_POS = 67;
constexpr const char* INSERT_TEXT = "Insert";

// The cursor cell is on screen: a row of the buffer and a column below 80.
bool CursorShown(const PelorinApp& app) {
    return app.editor.cursorRow >= 0 && app.editor.cursorRow < SCR_ROWS && app.editor.cursorCol >= 0 &&
           app.editor.cursorCol < SCR_COLS;
}

void DrawRun(const PelorinApp& app, plat::DeviceHandle d, int row, int col, int n, plat::Colour fg,
             plat::Colour bg) {
    if (n <= 0) return;
    const PixelRect cells = app.geometry.CellsRect({row, col}, n);
    plat::DrawCells(d, cells.x, cells.y, &app.editor.screen[row * SCR_COLS + col], n, fg, bg);
}

// Each row in runs of cells of one kind: normal, or in swapped colours (the selection, and the cursor
// cell while the blink is on; the cursor inside the selection is drawn normal, so it stays visible).
void DrawRows(PelorinApp& app, plat::DeviceHandle d) {
    int from[SCR_ROWS], to[SCR_ROWS];
    app.SelectedCells(from, to);
    for (int r = 0; r < app.geometry.screenRows && r < SCR_ROWS; ++r) {
        const bool cursor = r == app.editor.cursorRow && app.cursorBlinkOn == 1 && CursorShown(app);
        auto swapped = [&](int c) { return (c >= from[r] && c < to[r]) != (cursor && c == app.editor.cursorCol); };
        for (int start = 0; start < SCR_COLS;) {
            int end = start + 1;
            while (end < SCR_COLS && swapped(end) == swapped(start)) ++end;
            if (swapped(start))
                DrawRun(app, d, r, start, end - start, app.backColor, app.textColor);
            else
                DrawRun(app, d, r, start, end - start, app.textColor, app.backColor);
            start = end;
        }
    }
}

void FillMargins(const PelorinApp& app, plat::DeviceHandle d, plat::Colour brush) {
    int w = app.geometry.FrameRight();
    int h = app.geometry.FrameBottom();
    plat::FillRect(d, 0, 0, app.geometry.leftMarginPx, h, brush);
    plat::FillRect(d, app.geometry.leftMarginPx + app.geometry.textWidthPx, 0, w, h, brush);
    plat::FillRect(d, w + 1, 0, FAR_EDGE, h + 1, brush);
    plat::FillRect(d, 0, 0, w - 1, app.geometry.topMargin, brush);
    plat::FillRect(d, 0, app.geometry.topMargin + app.geometry.screenRows * app.geometry.lineHeight, w - 1, h, brush);
    plat::FillRect(d, 0, h + 1, FAR_EDGE, h + 1 + app.geometry.topMargin, brush);
}

// The status row's columns, built in the buffer given: the message in the room that "Log" and "Insert"
// leave it, which never covers them.
void BuildStatusRow(const PelorinApp& app, std::string& status) {
    status.assign(STATUS_LEN, ' ');
    const std::size_t room = app.sessionLog.On() || app.editor.fg_insert ? MESSAGE_COLS_BESIDE : SCR_COLS;
    const std::string message = Fitted(app.StatusMessage(), room);
    status.replace(0, message.size(), message);
    if (app.sessionLog.On()) status.replace(LOG_POS, std::string(LOG_TEXT).size(), LOG_TEXT);
    if (app.editor.fg_insert) status.replace(INSERT_POS, std::string(INSERT_TEXT).size(), INSERT_TEXT);
}

// The row is built in the application's buffer, kept from paint to paint.
void DrawStatusRow(PelorinApp& app, plat::DeviceHandle d, int statusY) {
    std::string& status = app.statusRow;
    BuildStatusRow(app, status);
    plat::DrawCells(d, 0, statusY, " ", 1, app.textColor, app.backColor);
    plat::DrawCells(d, app.geometry.leftMarginPx, statusY, status.data(), STATUS_LEN, app.textColor, app.backColor);
}

void DrawFrame(const PelorinApp& app, plat::DeviceHandle d) {
    int w = app.geometry.FrameRight();
    int h = app.geometry.FrameBottom();
    plat::DrawLine(d, app.borderPen, 0, h, w, h);
    plat::DrawLine(d, app.borderPen, w, h, w, 0);
}

}  // namespace

int PelorinApp::OnPaint(plat::WindowHandle window) {
    plat::DeviceHandle d = plat::BeginPaint(window);
    backColor = CONNECTED_BACK;
    // The first paint makes the font of the font size, unless the window's size has made one already.
    plat::FontHandle previousFont =
        font == 0 ? UseCellHeight(d, FontSizeHeight(d, settings.fontSize)) : plat::SelectFont(d, font);
    if (borderPen == 0) borderPen = plat::CreatePen(borderColor, 1);
    plat::Colour brush = plat::STOCK_BLACK_BRUSH;
    if (connection.connected != 1) {
        brush = plat::STOCK_GRAY_BRUSH;
        backColor = UNCONNECTED_BACK;
    }
    DrawRows(*this, d);
    FillMargins(*this, d, brush);
    const int statusY = geometry.StatusRowY();
    DrawStatusRow(*this, d, statusY);
    plat::FillRect(d, 0, statusY + geometry.lineHeight, FAR_EDGE, FAR_EDGE, brush);
    DrawFrame(*this, d);
    plat::SelectFont(d, previousFont);
    plat::EndPaint(window, d);
    scrollBar.Follow(window, editor);  // every move of the view asks for a paint
    return 0;
}

std::string StatusRowText(const PelorinApp& app) {
    std::string status;
    BuildStatusRow(app, status);
    status.erase(status.find_last_not_of(' ') + 1);
    return status;
}

std::string StatusRowReading(const PelorinApp& app) {
    std::string reading = app.StatusText();
    if (app.sessionLog.On()) reading += std::string(WORD_GAP) + LOG_TEXT;
    if (app.editor.fg_insert) reading += std::string(WORD_GAP) + INSERT_TEXT;
    return reading;
}

StatusWords PelorinApp::StatusMessage() const {
    if (!passingMessage.empty()) return MessageWords(passingMessage);
    const Pacer& pacer = sending.pacer;
    if (pacer.Active())
        return MessageWords("Sending line " + std::to_string(pacer.Current()) + " of " + std::to_string(pacer.Total()));
    return LinkWords(connection.link);
}

std::string PelorinApp::StatusText() const { return StatusMessage().Whole(); }

std::string PelorinApp::WindowTitle() const {
    const std::string title = LinkTitle(connection.link);
    if (!sending.Active()) return title;
    const Pacer& pacer = sending.pacer;
    return title + " - sending " + std::to_string(pacer.Current()) + " of " + std::to_string(pacer.Total());
}

// A message that the status row may show shortened goes to the debug log whole.
void PelorinApp::ShowPassingMessage(const std::string& text) {
    LogPrintf("%s", text.c_str());  // whole, however much of it the row has room for
    passingMessage = text;
    plat::StartTimer(hwnd, TIMER_MESSAGE, MESSAGE_PERIOD);
    Repaint();
}

void PelorinApp::BlinkStep(plat::WindowHandle window) {
    cursorBlinkOn = cursorBlinkOn == 0 ? 1 : 0;
    if (!CursorShown(*this)) return;
    plat::DeviceHandle d = plat::GetDevice(window);
    plat::FontHandle previousFont = plat::SelectFont(d, font);
    const bool swapped = (cursorBlinkOn == 1) != CellSelected(editor.cursorRow, editor.cursorCol);
    plat::Colour fg = swapped ? backColor : textColor;
    plat::Colour bg = swapped ? textColor : backColor;
    DrawRun(*this, d, editor.cursorRow, editor.cursorCol, 1, fg, bg);
    plat::SelectFont(d, previousFont);
    plat::ReleaseDevice(window, d);
}
