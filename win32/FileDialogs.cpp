// The file dialogs on Win32: the seam's ChooseLogFile and ChooseHistoryFile, both the common Save As
// dialog, and the common Open dialog, for ChooseFileToSend and the options' CA file.
#include "win32/Win32.h"
#include "base/SystemLibrary.h"

#include "base/WideText.h"

#include <commdlg.h>

namespace {

constexpr DWORD PATH_CHARS = MAX_PATH;
constexpr DWORD PLAIN = 1;  // the history's file types, counted from 1
constexpr DWORD NUMBERED = 2;

// The Save As dialog offering path first; after OK, path is the file chosen and type the file type.
// The current folder stays as it is.
bool SaveDialog(plat::WindowHandle owner, std::string& path, const wchar_t* filter, DWORD& type,
                const wchar_t* title, const wchar_t* extension, DWORD flags) {
    wchar_t file[PATH_CHARS] = L"";
    lstrcpynW(file, ToUtf16(path).c_str(), PATH_CHARS);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = winui::ToHwnd(owner);
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = type;
    dialog.lpstrFile = file;
    dialog.nMaxFile = PATH_CHARS;
    dialog.lpstrTitle = title;
    dialog.lpstrDefExt = extension;
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | flags;
    // COMDLG32 is taken from System32 as the program runs, so that it loads after the DLL search is
    // limited, it and the DLLs it brings in.
    using GetSaveFileName = BOOL(WINAPI*)(OPENFILENAMEW*);
    static const auto getSaveFileName = winui::SystemFunction<GetSaveFileName>(L"comdlg32.dll", "GetSaveFileNameW");
    if (!getSaveFileName || !getSaveFileName(&dialog)) return false;
    path = ToUtf8(file);
    type = dialog.nFilterIndex;
    return true;
}

}  // namespace

// The Open dialog offering path first; after OK, path is the file chosen, which exists. The current
// folder stays as it is.
bool winui::OpenDialog(HWND owner, std::string& path, const wchar_t* filter, const wchar_t* title) {
    wchar_t file[PATH_CHARS] = L"";
    lstrcpynW(file, ToUtf16(path).c_str(), PATH_CHARS);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = PATH_CHARS;
    dialog.lpstrTitle = title;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // Taken from System32 as the program runs, as the Save As dialog is.
    using GetOpenFileName = BOOL(WINAPI*)(OPENFILENAMEW*);
    static const auto getOpenFileName = winui::SystemFunction<GetOpenFileName>(L"comdlg32.dll", "GetOpenFileNameW");
    if (!getOpenFileName || !getOpenFileName(&dialog)) return false;
    path = ToUtf8(file);
    return true;
}

// No question about a file that exists: the log appends to it.
bool plat::ChooseLogFile(WindowHandle owner, std::string& path) {
    DWORD type = 1;
    return SaveDialog(owner, path, L"All files (*.*)\0*.*\0", type, L"pelorin - log to file", nullptr, 0);
}

// The file types offer the line numbers; a file that exists is replaced only when the user agrees.
bool plat::ChooseHistoryFile(WindowHandle owner, std::string& path, bool& numbered) {
    DWORD type = numbered ? NUMBERED : PLAIN;
    if (!SaveDialog(owner, path, L"Text (*.txt)\0*.txt\0Text with line numbers (*.txt)\0*.txt\0", type,
                    L"pelorin - save history", L"txt", OFN_OVERWRITEPROMPT))
        return false;
    numbered = type == NUMBERED;
    return true;
}

bool plat::ChooseFileToSend(WindowHandle owner, std::string& path) {
    return winui::OpenDialog(winui::ToHwnd(owner), path, L"Text (*.txt)\0*.txt\0All files (*.*)\0*.*\0",
                             L"pelorin - send file");
}
