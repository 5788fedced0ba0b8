// The session log's file dialog on Win32: the seam's ChooseLogFile, the common Save As dialog.
#include "win32/Win32.h"

#include "shell/WideText.h"

#include <commdlg.h>

namespace {
constexpr DWORD PATH_CHARS = MAX_PATH;
}  // namespace

// No question about a file that exists: the log appends to it. The current folder stays as it is.
bool plat::ChooseLogFile(WindowHandle owner, std::string& path) {
    wchar_t file[PATH_CHARS] = L"";
    lstrcpynW(file, ToUtf16(path).c_str(), PATH_CHARS);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = winui::ToHwnd(owner);
    dialog.lpstrFilter = L"All files (*.*)\0*.*\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = PATH_CHARS;
    dialog.lpstrTitle = L"pelorin - log to file";
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) return false;
    path = ToUtf8(file);
    return true;
}
