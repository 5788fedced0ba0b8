// The usage box on Win32: the seam's box of the usage and of the help, which runs dialog template 132
// modally (a message box has no choice of font), its text in the fixed font and the box sized to it.
#include "win32/Win32.h"

#include "resources/resource.h"
#include "shell/PelorinApp.h"
#include "base/WideText.h"

#include <algorithm>

namespace {

constexpr WORD ERROR_ICON = 32513;        // IDI_ERROR
constexpr WORD INFORMATION_ICON = 32516;  // IDI_INFORMATION

struct Usage {
    const std::wstring& text;
    const std::wstring& caption;
    LPCWSTR icon;          // the system's icon
    HFONT font = nullptr;  // the fixed font, made for the dialog's DPI
};

// A rectangle of dialog units as pixels of this dialog.
RECT Units(HWND dialog, int x, int y, int w, int h) {
    RECT r{x, y, x + w, y + h};
    MapDialogRect(dialog, &r);
    return r;
}

SIZE TextSize(HWND control, HFONT font, const std::wstring& text) {
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return {r.right - r.left, r.bottom - r.top};
}

// The text in the fixed face of the screen at the height of the dialog's own font; the icon before it,
// OK under it, margins of 7 units around them, and the box over the middle of its owner (of the screen
// when it has none), within the work area.
void Lay(HWND dialog, Usage& usage) {
    HWND text = GetDlgItem(dialog, IDC_USAGE_TEXT);
    HWND icon = GetDlgItem(dialog, IDC_USAGE_ICON);
    HWND ok = GetDlgItem(dialog, IDOK);
    HDC dc = GetDC(dialog);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    usage.font = winui::MakeFixedFont(metrics.tmHeight, pApp->FontFace());
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(usage.font), FALSE);
    SetWindowTextW(text, usage.text.c_str());

    const RECT margin = Units(dialog, 0, 0, 7, 7);
    const RECT iconBox = Units(dialog, 0, 0, 21, 20);
    const RECT button = Units(dialog, 0, 0, 50, 14);
    const SIZE words = TextSize(text, usage.font, usage.text);
    const int textLeft = margin.right + iconBox.right + margin.right;
    const int buttonTop = margin.bottom + std::max<int>(iconBox.bottom, words.cy) + margin.bottom;
    const int width = textLeft + words.cx + margin.right;
    const int height = buttonTop + button.bottom + margin.bottom;
    SetWindowPos(icon, nullptr, margin.right, margin.bottom, iconBox.right, iconBox.bottom, SWP_NOZORDER);
    SetWindowPos(text, nullptr, textLeft, margin.bottom, words.cx, words.cy, SWP_NOZORDER);
    SetWindowPos(ok, nullptr, (width - button.right) / 2, buttonTop, button.right, button.bottom, SWP_NOZORDER);

    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
    const int cx = frame.right - frame.left, cy = frame.bottom - frame.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    HWND owner = GetWindow(dialog, GW_OWNER);
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT around = monitor.rcWork;
    if (owner) GetWindowRect(owner, &around);
    const RECT& work = monitor.rcWork;
    const int x = std::clamp<int>((around.left + around.right - cx) / 2, work.left,
                                  std::max<int>(work.left, work.right - cx));
    const int y = std::clamp<int>((around.top + around.bottom - cy) / 2, work.top,
                                  std::max<int>(work.top, work.bottom - cy));
    SetWindowPos(dialog, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK UsageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* usage = reinterpret_cast<Usage*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, usage->caption.c_str());
        SendDlgItemMessageW(dialog, IDC_USAGE_ICON, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconW(nullptr, usage->icon)), 0);
        Lay(dialog, *usage);
        return TRUE;  // the focus on OK
    }
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
        EndDialog(dialog, IDOK);  // OK, Enter and Escape alike
        return TRUE;
    case WM_CLOSE: EndDialog(dialog, IDOK); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

namespace winui {

void ShowUsageBox(HWND owner, const std::string& text, const std::string& caption, bool error) {
    const std::wstring wideText = ToUtf16(text), wideCaption = ToUtf16(caption);
    Usage usage{wideText, wideCaption, MAKEINTRESOURCEW(error ? ERROR_ICON : INFORMATION_ICON)};
    const INT_PTR shown = DialogBoxParamW(hInst, MAKEINTRESOURCEW(IDD_USAGE), owner, UsageBoxProc,
                                          reinterpret_cast<LPARAM>(&usage));
    if (usage.font) DeleteObject(usage.font);
    // Without its dialog, the text is still said, in a message box.
    if (shown == -1)
        MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), (error ? MB_ICONERROR : MB_ICONINFORMATION) | MB_OK);
}

}  // namespace winui
