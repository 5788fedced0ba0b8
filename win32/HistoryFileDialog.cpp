// The history's file dialog on Win32: the seam's ChooseHistoryFile, the common Save As dialog, whose
// file types offer the line numbers.
#include "win32/Win32.h"

#include <commdlg.h>

namespace {
constexpr DWORD PATH_CHARS = MAX_PATH;
constexpr DWORD PLAIN = 1;  // the file types, counted from 1
constexpr DWORD NUMBERED = 2;
}  // namespace

bool plat::ChooseHistoryFile(WindowHandle owner, std::string& path, bool& numbered) {
    char file[PATH_CHARS] = "";
    lstrcpynA(file, path.c_str(), PATH_CHARS);
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = winui::ToHwnd(owner);
    dialog.lpstrFilter = "Text (*.txt)\0*.txt\0Text with line numbers (*.txt)\0*.txt\0";
    dialog.nFilterIndex = numbered ? NUMBERED : PLAIN;
    dialog.lpstrFile = file;
    dialog.nMaxFile = PATH_CHARS;
    dialog.lpstrTitle = "pelorin - save history";
    dialog.lpstrDefExt = "txt";
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameA(&dialog)) return false;
    path = file;
    numbered = dialog.nFilterIndex == NUMBERED;
    return true;
}
