// The find field on Windows: a child edit control under the status row, with its label and the word
// beside it; its text, Enter, Shift+Enter and Escape go to the logic's find.
#include "win32/Win32.h"
#include "win32/Dpi.h"
#include "base/WideText.h"

#include <algorithm>
#include <string>

#include "shell/PelorinApp.h"

namespace winui {

namespace {

constexpr int FIELD_ID = 40;     // the edit control's child number
// Pixels at 96 DPI, scaled to the display's.
constexpr int LABEL_WIDTH = 40;  // "Find:"
constexpr int STATUS_WIDTH = 90;  // "Not found"
constexpr int MARGIN = 4;

struct Bar {
    HWND label = nullptr;
    HWND field = nullptr;
    HWND status = nullptr;
    WNDPROC editProc = nullptr;  // the edit control's own procedure
    bool shown = false;
    HFONT font = nullptr;  // the controls' font, made for the DPI of the window's display
    int dpi = 0;
} bar;

// The controls take a font made for the window's DPI, made again when that changes.
void KeepFontForDpi(HWND window) {
    const int dpi = WindowDpi(window);
    if (bar.font && dpi == bar.dpi) return;
    HFONT font = ControlFontForDpi(dpi);
    for (HWND child : {bar.label, bar.field, bar.status})
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (bar.font) DeleteObject(bar.font);
    bar.font = font;
    bar.dpi = dpi;
}

int Scaled(int pixelsAt96) { return ScaleForDpi(pixelsAt96, bar.dpi); }

int BarHeight() {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bar.font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(metrics.tmHeight) + Scaled(2 * MARGIN + 2);
}

// Enter, Shift+Enter and Escape are the field's own; a single-line edit would only beep at them.
LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        pApp->OnFindNext(GetKeyState(VK_SHIFT) >= 0);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        pApp->OnFindClose();
        return 0;
    }
    if (message == WM_CHAR && (wParam == '\r' || wParam == 0x1B)) return 0;
    return CallWindowProcW(bar.editProc, field, message, wParam, lParam);
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    return CreateWindowExW(0, cls, text, WS_CHILD | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), hInst, nullptr);
}

void Make(HWND window) {
    if (bar.field) return;
    bar.label = Child(window, L"STATIC", L"Find:", SS_RIGHT, -1);
    bar.field = Child(window, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, FIELD_ID);
    bar.status = Child(window, L"STATIC", L"", SS_LEFT, -1);
    bar.editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(bar.field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
    KeepFontForDpi(window);
}

void Show(int command) {
    for (HWND child : {bar.label, bar.field, bar.status}) ShowWindow(child, command);
}

}  // namespace

int FindBarHeight() {
    if (!bar.shown) return 0;
    KeepFontForDpi(GetParent(bar.field));
    return BarHeight();
}

HWND FindField() { return bar.field; }

// The bar takes the bottom of the client area; the logic's grid fits the rest.
void PlaceFindBar(HWND window) {
    if (!bar.shown) return;
    KeepFontForDpi(window);
    RECT client{};
    GetClientRect(window, &client);
    const int h = BarHeight();
    const int margin = Scaled(MARGIN), label = Scaled(LABEL_WIDTH), status = Scaled(STATUS_WIDTH), gap = Scaled(2);
    const int top = client.bottom - h + margin;
    const int inner = h - 2 * margin;
    const int fieldWidth = std::max(0, static_cast<int>(client.right) - label - status - 4 * margin);
    MoveWindow(bar.label, margin, top + gap, label, inner, TRUE);
    MoveWindow(bar.field, 2 * margin + label, top, fieldWidth, inner, TRUE);
    MoveWindow(bar.status, 3 * margin + label + fieldWidth, top + gap, status, inner, TRUE);
}

void ShowFindBar(HWND window, bool shown) {
    Make(window);
    if (bar.shown == shown) {
        if (shown) SetFocus(bar.field);
        return;
    }
    bar.shown = shown;
    Show(shown ? SW_SHOW : SW_HIDE);
    if (shown) {
        PlaceFindBar(window);
        SetFocus(bar.field);
        SendMessageW(bar.field, EM_SETSEL, 0, -1);
    } else {
        SetFocus(window);
    }
    pApp->OnSize();  // the grid fits the room the bar leaves, or takes it back
}

// The label and the word beside the field in the colours of the status row above them.
LRESULT FindBarColours(HDC dc, HWND control) {
    if (!control || (control != bar.label && control != bar.status)) return 0;
    SetTextColor(dc, RGB(0, 255, 0));
    SetBkColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
}

void SetFindBarStatus(const std::string& text) {
    if (bar.status) SetWindowTextW(bar.status, ToUtf16(text).c_str());
}

// A change of the field's text, as the edit control tells its parent.
bool FindFieldChanged(WPARAM wParam, LPARAM lParam) {
    if (!bar.field || reinterpret_cast<HWND>(lParam) != bar.field || HIWORD(wParam) != EN_CHANGE) return false;
    wchar_t text[LN_EDITCOLS + 1];
    GetWindowTextW(bar.field, text, LN_EDITCOLS + 1);
    pApp->OnFindText(ToUtf8(text));
    return true;
}

}  // namespace winui
