// The connect dialog on Win32: the seam's RunConnectDialog, which runs dialog template 130 modally, its
// host field a drop-down combo box of the connections it offers.
#include "win32/Win32.h"

#include <algorithm>
#include <vector>

#include "base/WideText.h"

#include "resources/resource.h"
#include "shell/ConnectDialog.h"

namespace {

constexpr int FIELD_BUFFER = 256;  // texts of at most 255 characters
constexpr int RESULT_CLOSE = 0;
constexpr int RESULT_OK = 1;
constexpr int RESULT_CANCEL = 2;
// Posted when a connection of the list is chosen: the combo box puts the item's text into its field
// after it tells of the choice, so the fields are filled once it is done.
constexpr UINT WM_FILL_CHOICE = WM_APP + 1;

struct Fields {
    std::string& host;
    std::string& port;
    bool& secure;
    const std::vector<plat::ConnectChoice>& choices;
};

Fields& FieldsOf(HWND dialog) { return *reinterpret_cast<Fields*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void SelectHost(HWND dialog) { SendDlgItemMessageW(dialog, IDC_HOST, CB_SETEDITSEL, 0, MAKELPARAM(0, -1)); }

// The list, as wide as its widest connection where the field is narrower.
void FillList(HWND dialog, const std::vector<plat::ConnectChoice>& choices) {
    HWND combo = GetDlgItem(dialog, IDC_HOST);
    SendMessageW(combo, CB_LIMITTEXT, FIELD_BUFFER - 1, 0);
    HDC dc = GetDC(combo);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (const plat::ConnectChoice& choice : choices) {
        const std::wstring text = ToUtf16(choice.text);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    RECT field;
    GetWindowRect(combo, &field);
    const int room = widest + GetSystemMetrics(SM_CXVSCROLL) + 4 * GetSystemMetrics(SM_CXEDGE);
    SendMessageW(combo, CB_SETDROPPEDWIDTH, std::max(room, static_cast<int>(field.right - field.left)), 0);
}

// The chosen connection's host, port and check box; the check box first, as the port follows it.
void FillChoice(HWND dialog) {
    const LRESULT index = SendDlgItemMessageW(dialog, IDC_HOST, CB_GETCURSEL, 0, 0);
    const std::vector<plat::ConnectChoice>& choices = FieldsOf(dialog).choices;
    if (index < 0 || index >= static_cast<LRESULT>(choices.size())) return;
    const plat::ConnectChoice& choice = choices[static_cast<std::size_t>(index)];
    SetDlgItemTextW(dialog, IDC_HOST, ToUtf16(choice.host).c_str());
    CheckDlgButton(dialog, IDC_SECURE, choice.secure ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextW(dialog, IDC_PORT, ToUtf16(choice.port).c_str());
    SelectHost(dialog);
}

std::string FieldText(HWND dialog, int id) {
    wchar_t text[FIELD_BUFFER];
    GetDlgItemTextW(dialog, id, text, FIELD_BUFFER);
    return ToUtf8(text);
}

// A missing host or a port outside its range keeps the dialog open: the box says so and the field that
// holds it is selected.
void ShowProblem(HWND dialog, const ConnectProblem& problem) {
    MessageBoxW(dialog, ToUtf16(problem.text).c_str(), L"pelorin - connect", MB_OK | MB_ICONERROR);
    if (problem.field == ConnectField::Host) {
        SetFocus(GetDlgItem(dialog, IDC_HOST));
        SelectHost(dialog);
        return;
    }
    SetFocus(GetDlgItem(dialog, IDC_PORT));
    SendDlgItemMessageW(dialog, IDC_PORT, EM_SETSEL, 0, -1);
}

// A choice is taken when the list closes on it, or at once when the arrow keys move it with the list
// closed.
INT_PTR OnCommand(HWND dialog, int id, int code) {
    if (id == IDC_HOST) {
        const bool dropped = SendDlgItemMessageW(dialog, IDC_HOST, CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (code == CBN_SELENDOK || (code == CBN_SELCHANGE && !dropped)) PostMessageW(dialog, WM_FILL_CHOICE, 0, 0);
        return TRUE;
    }
    if (id == IDOK) {
        const std::string host = FieldText(dialog, IDC_HOST);
        const std::string port = FieldText(dialog, IDC_PORT);
        const ConnectProblem problem = ConnectFieldsProblem(host, port);
        if (problem.field != ConnectField::None) {
            ShowProblem(dialog, problem);
            return TRUE;
        }
        Fields& fields = FieldsOf(dialog);
        fields.host = host;
        fields.port = port;
        fields.secure = IsDlgButtonChecked(dialog, IDC_SECURE) == BST_CHECKED;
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
        FillList(dialog, fields->choices);
        // The current connection of the list first, as it puts its own text into the field.
        const int current = ChoiceOfFields(fields->choices, fields->host, fields->port, fields->secure);
        SendDlgItemMessageW(dialog, IDC_HOST, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
        SetDlgItemTextW(dialog, IDC_HOST, ToUtf16(fields->host).c_str());
        SetDlgItemTextW(dialog, IDC_PORT, ToUtf16(fields->port).c_str());
        CheckDlgButton(dialog, IDC_SECURE, fields->secure ? BST_CHECKED : BST_UNCHECKED);
        // The host is selected, so that what is typed replaces it.
        SetFocus(GetDlgItem(dialog, IDC_HOST));
        SelectHost(dialog);
        return FALSE;
    }
    case WM_FILL_CHOICE: FillChoice(dialog); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE: EndDialog(dialog, RESULT_CLOSE); return TRUE;  // the close box
    default: return FALSE;
    }
}

}  // namespace

int plat::RunConnectDialog(WindowHandle owner, std::string& host, std::string& port, bool& secure,
                           const std::vector<ConnectChoice>& choices) {
    Fields fields{host, port, secure, choices};
    INT_PTR result = DialogBoxParamW(winui::hInst, MAKEINTRESOURCEW(IDD_CONNECT), winui::ToHwnd(owner),
                                     ConnectDialogBoxProc, reinterpret_cast<LPARAM>(&fields));
    return result == -1 ? RESULT_CLOSE : static_cast<int>(result);  // -1: the dialog could not be made
}
