// Windows' own DLLs found in System32 by their full path, and the DLL search limited to that folder.
#ifdef _WIN32

#include "base/SystemLibrary.h"

#include <map>
#include <string>

namespace winui {

namespace {

constexpr DWORD SEARCH_SYSTEM32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32, Windows 8 and 7 with KB2533623

std::wstring SystemFolder() {
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(path, length);
}

}  // namespace

void LimitDllSearch() {
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    const auto setDirectories = SystemFunction<SetDirectories>(L"kernel32.dll", "SetDefaultDllDirectories");
    if (!setDirectories || !setDirectories(SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

// A full path makes the loader take exactly that file; LOAD_WITH_ALTERED_SEARCH_PATH has it look for the
// DLL's own imports beside it, in System32, too.
HMODULE SystemModule(const wchar_t* fileName) {
    static std::map<std::wstring, HMODULE> loaded;
    auto found = loaded.find(fileName);
    if (found != loaded.end()) return found->second;
    const std::wstring folder = SystemFolder();
    HMODULE module = folder.empty() ? nullptr
                                    : LoadLibraryExW((folder + L"\\" + fileName).c_str(), nullptr,
                                                     LOAD_WITH_ALTERED_SEARCH_PATH);
    loaded.emplace(fileName, module);
    return module;
}

}  // namespace winui

#endif
