// The connect dialog on Win32: the seam's RunConnectDialog, which runs dialog template 130 modally.
#include "win32/Win32.h"
#include "base/WideText.h"

#include "resources/resource.h"
#include "shell/ConnectDialog.h"

namespace {

constexpr int FIELD_BUFFER = 256;  // texts of at most 255 characters
constexpr int RESULT_CLOSE = 0;
constexpr int RESULT_OK = 1;
constexpr int RESULT_CANCEL = 2;

struct Fields {
    std::string& host;
    std::string& port;
    bool& secure;
};

std::string FieldText(HWND dialog, int id) {
    wchar_t text[FIELD_BUFFER];
    GetDlgItemTextW(dialog, id, text, FIELD_BUFFER);
    return ToUtf8(text);
}

// A missing host or a port outside its range keeps the dialog open: the box says so and the field that
// holds it is selected.
void ShowProblem(HWND dialog, const ConnectProblem& problem) {
    MessageBoxW(dialog, ToUtf16(problem.text).c_str(), L"pelorin - connect", MB_OK | MB_ICONERROR);
    const int id = problem.field == ConnectField::Host ? IDC_HOST : IDC_PORT;
    SetFocus(GetDlgItem(dialog, id));
    SendDlgItemMessageW(dialog, id, EM_SETSEL, 0, -1);
}

INT_PTR OnCommand(HWND dialog, int id) {
    if (id == IDOK) {
        const std::string host = FieldText(dialog, IDC_HOST);
        const std::string port = FieldText(dialog, IDC_PORT);
        const ConnectProblem problem = ConnectFieldsProblem(host, port);
        if (problem.field != ConnectField::None) {
            ShowProblem(dialog, problem);
            return TRUE;
        }
        auto* fields = reinterpret_cast<Fields*>(GetWindowLongPtrW(dialog, DWLP_USER));
        fields->host = host;
        fields->port = port;
        fields->secure = IsDlgButtonChecked(dialog, IDC_SECURE) == BST_CHECKED;
        EndDialog(dialog, RESULT_OK);
        return TRUE;
    }
    if (id == IDC_SECURE) {
        const bool on = IsDlgButtonChecked(dialog, IDC_SECURE) == BST_CHECKED;
        SetDlgItemTextW(dialog, IDC_PORT, ToUtf16(PortForTls(FieldText(dialog, IDC_PORT), on)).c_str());
        return TRUE;
    }
    if (id == IDCANCEL) {  // the button and Escape
        EndDialog(dialog, RESULT_CANCEL);
        return TRUE;
    }
    return FALSE;
}

// Returns FALSE for the initialisation, so that the focus stays where it is put.
INT_PTR CALLBACK ConnectDialogBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* fields = reinterpret_cast<Fields*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetDlgItemTextW(dialog, IDC_HOST, ToUtf16(fields->host).c_str());
        SetDlgItemTextW(dialog, IDC_PORT, ToUtf16(fields->port).c_str());
        CheckDlgButton(dialog, IDC_SECURE, fields->secure ? BST_CHECKED : BST_UNCHECKED);
        // The host is selected, so that what is typed replaces it.
        SetFocus(GetDlgItem(dialog, IDC_HOST));
        SendDlgItemMessageW(dialog, IDC_HOST, EM_SETSEL, 0, -1);
        return FALSE;
    }
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam));
    case WM_CLOSE: EndDialog(dialog, RESULT_CLOSE); return TRUE;  // the close box
    default: return FALSE;
    }
}

}  // namespace

int plat::RunConnectDialog(WindowHandle owner, std::string& host, std::string& port, bool& secure) {
    Fields fields{host, port, secure};
    INT_PTR result = DialogBoxParamW(winui::hInst, MAKEINTRESOURCEW(IDD_CONNECT), winui::ToHwnd(owner),
                                     ConnectDialogBoxProc, reinterpret_cast<LPARAM>(&fields));
    return result == -1 ? RESULT_CLOSE : static_cast<int>(result);  // -1: the dialog could not be made
}
