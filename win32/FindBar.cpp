// The find field on Windows: a child edit control under the status row, with its label and the word
// beside it; its text, Enter, Shift+Enter and Escape go to the logic's find.
#include "win32/Win32.h"
#include "win32/WideText.h"

#include <algorithm>
#include <string>

#include "shell/PelorinApp.h"

namespace winui {

namespace {

constexpr int FIELD_ID = 40;     // the edit control's child number
constexpr int LABEL_WIDTH = 40;  // "Find:"
constexpr int STATUS_WIDTH = 90;  // "Not found"
constexpr int MARGIN = 4;

struct Bar {
    HWND label = nullptr;
    HWND field = nullptr;
    HWND status = nullptr;
    WNDPROC editProc = nullptr;  // the edit control's own procedure
    bool shown = false;
} bar;

int BarHeight() {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(metrics.tmHeight) + 2 * MARGIN + 2;
}

// Enter, Shift+Enter and Escape are the field's own; a single-line edit would only beep at them.
LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        theApp.OnFindNext(GetKeyState(VK_SHIFT) >= 0);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        theApp.OnFindClose();
        return 0;
    }
    if (message == WM_CHAR && (wParam == '\r' || wParam == 0x1B)) return 0;
    return CallWindowProcW(bar.editProc, field, message, wParam, lParam);
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    HWND child = CreateWindowExW(0, cls, text, WS_CHILD | style, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), hInst, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return child;
}

void Make(HWND window) {
    if (bar.field) return;
    bar.label = Child(window, L"STATIC", L"Find:", SS_RIGHT, -1);
    bar.field = Child(window, L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, FIELD_ID);
    bar.status = Child(window, L"STATIC", L"", SS_LEFT, -1);
    bar.editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(bar.field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
}

void Show(int command) {
    for (HWND child : {bar.label, bar.field, bar.status}) ShowWindow(child, command);
}

}  // namespace

int FindBarHeight() { return bar.shown ? BarHeight() : 0; }

HWND FindField() { return bar.field; }

// The bar takes the bottom of the client area; the logic's grid fits the rest.
void PlaceFindBar(HWND window) {
    if (!bar.shown) return;
    RECT client{};
    GetClientRect(window, &client);
    const int h = BarHeight();
    const int top = client.bottom - h + MARGIN;
    const int inner = h - 2 * MARGIN;
    const int fieldWidth = std::max(0, static_cast<int>(client.right) - LABEL_WIDTH - STATUS_WIDTH - 4 * MARGIN);
    MoveWindow(bar.label, MARGIN, top + 2, LABEL_WIDTH, inner, TRUE);
    MoveWindow(bar.field, 2 * MARGIN + LABEL_WIDTH, top, fieldWidth, inner, TRUE);
    MoveWindow(bar.status, 3 * MARGIN + LABEL_WIDTH + fieldWidth, top + 2, STATUS_WIDTH, inner, TRUE);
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
    theApp.OnSize();  // the grid fits the room the bar leaves, or takes it back
}

// The label and the word beside the field in the colours of the status row above them.
LRESULT FindBarColours(HDC dc, HWND control) {
    if (!control || (control != bar.label && control != bar.status)) return 0;
    SetTextColor(dc, RGB(0, 255, 0));
    SetBkColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
}

void SetFindBarStatus(const std::string& text) {
    if (bar.status) SetWindowTextW(bar.status, Wide(text).c_str());
}

// A change of the field's text, as the edit control tells its parent.
bool FindFieldChanged(WPARAM wParam, LPARAM lParam) {
    if (!bar.field || reinterpret_cast<HWND>(lParam) != bar.field || HIWORD(wParam) != EN_CHANGE) return false;
    wchar_t text[LN_EDITCOLS + 1];
    GetWindowTextW(bar.field, text, LN_EDITCOLS + 1);
    theApp.OnFindText(Utf8(text));
    return true;
}

}  // namespace winui
