// The options dialog on Win32: the seam's RunOptionsDialog, which runs dialog template 133 modally with
// the system's fixed-pitch faces, its OK checked before it closes, and the CA file's chooser.
#include "win32/Win32.h"
#include "base/WideText.h"

#include <string>

#include "resources/resource.h"
#include "shell/Options.h"

namespace {

constexpr int RESULT_OK = 1;
constexpr int RESULT_CANCEL = 2;
constexpr int TEXT_BUFFER = 1024;  // a face, a number or a file's name
constexpr int NUMBER_CHARS = 9;    // as many digits as a range's check reads

static_assert(IDC_OPTION_READ_NEW_LINES == IDC_OPTION_FIRST + plat::OPTION_READ_NEW_LINES,
              "a control for each field, in the fields' order");

struct Dialog {
    plat::OptionTexts& fields;
    const plat::OptionsCheck& check;
};

int ControlOf(int field) { return IDC_OPTION_FIRST + field; }

// Each fixed-pitch face once; vertical faces ("@...") are not for the screen.
int CALLBACK AddFixedFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM lParam) {
    HWND combo = reinterpret_cast<HWND>(lParam);
    if ((font->lfPitchAndFamily & 0x3) != FIXED_PITCH || font->lfFaceName[0] == L'@') return 1;
    if (SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(font->lfFaceName)) ==
        CB_ERR)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
    return 1;
}

void FillFaces(HWND dialog, HWND combo) {
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    HDC dc = GetDC(dialog);
    EnumFontFamiliesExW(dc, &all, AddFixedFace, reinterpret_cast<LPARAM>(combo), 0);
    ReleaseDC(dialog, dc);
}

// The item of that text chosen; one the list lacks (a face the system does not have) is added first.
void Choose(HWND combo, const std::wstring& text) {
    LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (at == CB_ERR) at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

std::string ControlText(HWND control) {
    wchar_t text[TEXT_BUFFER];
    GetWindowTextW(control, text, TEXT_BUFFER);
    return ToUtf8(text);
}

void Fill(HWND dialog, const plat::OptionTexts& fields) {
    for (const OptionRow& row : OptionRows()) {
        HWND control = GetDlgItem(dialog, ControlOf(row.field));
        const std::string& text = fields[static_cast<std::size_t>(row.field)];
        switch (row.kind) {
        case OptionKind::Check: CheckDlgButton(dialog, ControlOf(row.field), text == "1" ? BST_CHECKED : BST_UNCHECKED); break;
        case OptionKind::Face:
            FillFaces(dialog, control);
            Choose(control, ToUtf16(text));
            break;
        case OptionKind::Choice:
            for (const char* word : row.choices)
                if (word) SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToUtf16(word).c_str()));
            Choose(control, ToUtf16(text));
            break;
        case OptionKind::Number:
            SendMessageW(control, EM_SETLIMITTEXT, NUMBER_CHARS, 0);
            SetWindowTextW(control, ToUtf16(text).c_str());
            break;
        case OptionKind::File: SetWindowTextW(control, ToUtf16(text).c_str()); break;
        }
    }
}

plat::OptionTexts Read(HWND dialog) {
    plat::OptionTexts fields;
    for (const OptionRow& row : OptionRows()) {
        const bool checked = IsDlgButtonChecked(dialog, ControlOf(row.field)) == BST_CHECKED;
        fields[static_cast<std::size_t>(row.field)] = row.kind == OptionKind::Check
                                                           ? std::string(checked ? "1" : "0")
                                                           : ControlText(GetDlgItem(dialog, ControlOf(row.field)));
    }
    return fields;
}

// A field the check cannot take keeps the dialog open: the box says so and the field is selected.
void ShowProblem(HWND dialog, const plat::OptionProblem& problem) {
    MessageBoxW(dialog, ToUtf16(problem.text).c_str(), ToUtf16(OPTIONS_CAPTION).c_str(), MB_OK | MB_ICONERROR);
    HWND field = GetDlgItem(dialog, ControlOf(problem.field));
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    SendMessageW(field, EM_SETSEL, 0, -1);
}

void BrowseCaFile(HWND dialog) {
    HWND field = GetDlgItem(dialog, IDC_OPTION_CA_FILE);
    std::string path = ControlText(field);
    if (!winui::OpenDialog(dialog, path, L"PEM certificates (*.pem;*.crt;*.cer)\0*.pem;*.crt;*.cer\0All files (*.*)\0*.*\0",
                           ToUtf16(OPTIONS_CA_FILE_TITLE).c_str()))
        return;
    SetWindowTextW(field, ToUtf16(path).c_str());
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
}

INT_PTR OnCommand(HWND dialog, int id) {
    auto* state = reinterpret_cast<Dialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (id == IDOK) {
        const plat::OptionTexts fields = Read(dialog);
        const plat::OptionProblem problem = state->check(fields);
        if (problem.field != plat::OPTION_NONE) {
            ShowProblem(dialog, problem);
            return TRUE;
        }
        state->fields = fields;
        EndDialog(dialog, RESULT_OK);
        return TRUE;
    }
    if (id == IDC_OPTION_BROWSE) {
        BrowseCaFile(dialog);
        return TRUE;
    }
    if (id == IDCANCEL) {  // the button and Escape
        EndDialog(dialog, RESULT_CANCEL);
        return TRUE;
    }
    return FALSE;
}

// Returns FALSE for the initialisation, so that the focus stays on the face where it is put.
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Fill(dialog, reinterpret_cast<Dialog*>(lParam)->fields);
        SetFocus(GetDlgItem(dialog, IDC_OPTION_FONT_FACE));
        return FALSE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam));
    case WM_CLOSE: EndDialog(dialog, RESULT_CANCEL); return TRUE;  // the close box
    default: return FALSE;
    }
}

}  // namespace

int plat::RunOptionsDialog(WindowHandle owner, OptionTexts& fields, const OptionsCheck& check) {
    Dialog state{fields, check};
    const INT_PTR result = DialogBoxParamW(winui::hInst, MAKEINTRESOURCEW(IDD_OPTIONS), winui::ToHwnd(owner),
                                           OptionsDialogProc, reinterpret_cast<LPARAM>(&state));
    return result == RESULT_OK ? RESULT_OK : RESULT_CANCEL;  // -1: the dialog could not be made
}
