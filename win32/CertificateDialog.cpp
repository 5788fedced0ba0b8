// The certificate box on Win32: the seam's AskCertificate, which runs dialog template 131 modally (a
// message box cannot name its buttons), its sentence's label as tall as the sentence needs.
#include "win32/Win32.h"
#include "base/WideText.h"

#include <string>

#include "resources/resource.h"

namespace {

// What AskCertificate hands to the dialog procedure. The strings are borrowed, which holds because
// the modal call returns before they go out of scope.
struct Question {
    bool changed;
    const std::string& sentence;
    const std::string& details;
};

// The edit control breaks lines at CR LF only.
std::string WithCrLf(const std::string& text) {
    // "a\nb" becomes "a\r\nb". Every line feed gains a carriage return, even one that already has
    // it, so the text must come with bare line feeds.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

RECT RectIn(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The sentence is measured as its label draws it (its font, its width, broken at words), so that it
// fits at whatever DPI the box was made for; when it needs more lines than the template gives, the
// label grows, what stands below it moves down and the box grows by as much.
void FitSentence(HWND dialog) {
    HWND label = GetDlgItem(dialog, IDC_CERT_SENTENCE);
    const RECT place = RectIn(dialog, label);
    const int width = place.right - place.left;
    const int length = GetWindowTextLengthW(label);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(label, text.data(), length + 1);
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), length, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    const int grow = needed.bottom - (place.bottom - place.top);
    if (grow <= 0) return;
    SetWindowPos(label, nullptr, 0, 0, width, needed.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT r = RectIn(dialog, child);
        if (child != label && r.top >= place.bottom)
            SetWindowPos(child, nullptr, r.left, r.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT frame;
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Cancel holds the focus, so that Enter and Escape both cancel.
INT_PTR CALLBACK CertificateBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto* q = reinterpret_cast<const Question*>(lParam);
        SetDlgItemTextW(dialog, IDC_CERT_SENTENCE, ToUtf16(q->sentence).c_str());
        FitSentence(dialog);
        SetDlgItemTextW(dialog, IDC_CERT_DETAILS, ToUtf16(WithCrLf(q->details)).c_str());
        ShowWindow(GetDlgItem(dialog, IDC_CERT_ONCE), q->changed ? SW_HIDE : SW_SHOW);
        ShowWindow(GetDlgItem(dialog, IDC_CERT_ALWAYS), q->changed ? SW_HIDE : SW_SHOW);
        ShowWindow(GetDlgItem(dialog, IDC_CERT_REPLACE), q->changed ? SW_SHOW : SW_HIDE);
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CERT_ONCE: EndDialog(dialog, plat::CERT_ONCE); return TRUE;
        case IDC_CERT_ALWAYS: EndDialog(dialog, plat::CERT_ALWAYS); return TRUE;
        case IDC_CERT_REPLACE: EndDialog(dialog, plat::CERT_REPLACE); return TRUE;
        case IDCANCEL:
        case IDOK: EndDialog(dialog, plat::CERT_CANCEL); return TRUE;
        default: return FALSE;
        }
    case WM_CLOSE: EndDialog(dialog, plat::CERT_CANCEL); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int plat::AskCertificate(WindowHandle owner, bool changed, const std::string& sentence, const std::string& details) {
    Question question{changed, sentence, details};
    const INT_PTR result = DialogBoxParamW(winui::hInst, MAKEINTRESOURCEW(IDD_CERTIFICATE), winui::ToHwnd(owner),
                                           CertificateBoxProc, reinterpret_cast<LPARAM>(&question));
    // DialogBoxParamW gives -1 when the dialog cannot be created; a question that was never shown
    // thus counts as cancelled, not as consent.
    return result < 0 ? plat::CERT_CANCEL : static_cast<int>(result);
}
