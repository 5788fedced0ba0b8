// Windows' own DLLs and their newer functions, found at run time in the System32 folder and nowhere else.
#pragma once

#ifdef _WIN32

#include <windows.h>

namespace winui {

// Before anything loads a DLL: libraries are looked for in System32 alone, never in the program's
// folder or the current one. Where Windows lacks SetDefaultDllDirectories, the current folder at least
// is taken out of the search.
void LimitDllSearch();

// A DLL of the System32 folder by its file name ("shcore.dll"), loaded by its full path once and kept
// for the run; nullptr where Windows has no such DLL.
HMODULE SystemModule(const wchar_t* fileName);

// A function of such a DLL, as the pointer type F; nullptr where the DLL or the function is missing (an
// older Windows), so that the caller takes its fallback.
template <typename F>
F SystemFunction(const wchar_t* fileName, const char* name) {
    HMODULE module = SystemModule(fileName);
    if (!module) return nullptr;
    // Through the generic function type, which any function pointer may be cast to and from.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace winui

#endif
