// The certificate box on Win32: the seam's AskCertificate, which runs dialog template 131 modally (a
// message box cannot name its buttons).
#include "win32/Win32.h"
#include "shell/WideText.h"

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

// Cancel holds the focus, so that Enter and Escape both cancel.
INT_PTR CALLBACK CertificateBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // lParam carries the pointer given to DialogBoxParamW in this message only; nothing later
        // needs it, so it is not stored.
        const auto* q = reinterpret_cast<const Question*>(lParam);
        SetDlgItemTextW(dialog, IDC_CERT_SENTENCE, ToUtf16(q->sentence).c_str());
        SetDlgItemTextW(dialog, IDC_CERT_DETAILS, ToUtf16(WithCrLf(q->details)).c_str());
        // The template holds all three accepting buttons. An unchanged certificate question shows
        // once and always; a changed one shows replace alone, so the two sets never appear
        // together.
        ShowWindow(GetDlgItem(dialog, IDC_CERT_ONCE), q->changed ? SW_HIDE : SW_SHOW);
        ShowWindow(GetDlgItem(dialog, IDC_CERT_ALWAYS), q->changed ? SW_HIDE : SW_SHOW);
        ShowWindow(GetDlgItem(dialog, IDC_CERT_REPLACE), q->changed ? SW_SHOW : SW_HIDE);
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        // TRUE would let the dialog manager move the focus to its own default control, undoing the
        // SetFocus above.
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CERT_ONCE: EndDialog(dialog, plat::CERT_ONCE); return TRUE;
        case IDC_CERT_ALWAYS: EndDialog(dialog, plat::CERT_ALWAYS); return TRUE;
        case IDC_CERT_REPLACE: EndDialog(dialog, plat::CERT_REPLACE); return TRUE;
        // Enter can arrive as IDOK when the dialog has no default button, so it is answered as a
        // cancel too.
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
