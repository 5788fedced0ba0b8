// Windows' own DLLs found in System32 alone: functions looked up with their fallback, a DLL beside the
// test program that is no longer loaded once the search is limited, and DLLs of Windows' names beside
// pelorin.exe that it never loads, as it starts or as it opens the file dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/Commands.h"
#include "base/WideText.h"
#include "tests/win32/WinHome.h"
#include "base/SystemLibrary.h"

namespace {

constexpr const wchar_t* PLANTED = L"pelorin_planted.dll";  // built into the test program's folder

TEST(WinSystemLibrary, FunctionsOfSystemDllsOrNothing) {
    using TickCount = DWORD(WINAPI*)();
    const auto tickCount = winui::SystemFunction<TickCount>(L"kernel32.dll", "GetTickCount");
    ASSERT_NE(tickCount, nullptr);
    EXPECT_EQ(tickCount, reinterpret_cast<TickCount>(
                             reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount"))));
    EXPECT_NE(winui::SystemFunction<TickCount>(L"shcore.dll", "GetDpiForMonitor"), nullptr);
    EXPECT_EQ(winui::SystemFunction<TickCount>(L"kernel32.dll", "NoSuchFunctionOfKernel32"), nullptr);
    EXPECT_EQ(winui::SystemFunction<TickCount>(L"no-such-library.dll", "GetTickCount"), nullptr);
    // One that is only beside the program is no DLL of Windows.
    EXPECT_EQ(winui::SystemModule(PLANTED), nullptr);
}

// The test program's folder, where the build puts pelorin.exe and planted/ too.
std::filesystem::path BuildFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path();
}

// The planted DLL leaves its marker as it is loaded.
bool Marked(const std::filesystem::path& dll) {
    return std::filesystem::exists(std::filesystem::path(dll.wstring() + L".loaded"));
}

TEST(WinSystemLibrary, ADllBesideTheProgramIsNotLoadedOnceTheSearchIsLimited) {
    const std::filesystem::path planted = BuildFolder() / PLANTED;
    std::filesystem::remove(planted.wstring() + L".loaded");
    HMODULE before = LoadLibraryW(PLANTED);
    ASSERT_NE(before, nullptr) << "the planted DLL is not beside the test program";
    FreeLibrary(before);
    EXPECT_TRUE(Marked(planted));
    std::filesystem::remove(planted.wstring() + L".loaded");
    winui::LimitDllSearch();
    HMODULE after = LoadLibraryW(PLANTED);
    EXPECT_EQ(after, nullptr);
    if (after) FreeLibrary(after);
    EXPECT_NE(LoadLibraryW(L"comdlg32.dll"), nullptr);  // Windows' own are still found
}

// A visible window of the process with this caption, on the test's desktop; nullptr when none came
// within the deadline.
struct WindowSearch {
    DWORD process;
    const std::wstring& caption;
    HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->process || !IsWindowVisible(window) || WindowText(window) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

HWND WindowOf(DWORD process, const std::wstring& caption, DWORD deadlineMs = 10000) {
    WindowSearch search{process, caption};
    const DWORD started = GetTickCount();
    while (!search.found && GetTickCount() - started < deadlineMs) {
        EnumDesktopWindows(GetThreadDesktop(GetCurrentThreadId()), MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    return search.found;
}

// pelorin.exe copied into a folder of its own beside DLLs named as those that SHELL32 and COMDLG32 are
// and bring in, each of which leaves a marker when it is loaded: the program runs through its start-up
// (the version box, then the main window with the settings folder looked up) and the Save As dialog of
// File > Log to file..., and ends, without loading any of them.
TEST(WinSystemLibrary, DllsOfWindowsNamesBesidePelorinExeAreNeverLoaded) {
    WorkFolder home("pelorin-planted-");
    const std::filesystem::path folder = home.dir;
    const wchar_t* const NAMES[] = {L"shcore.dll", L"shlwapi.dll", L"comdlg32.dll", L"shell32.dll"};
    std::filesystem::copy_file(BuildFolder() / "pelorin.exe", folder / "pelorin.exe");
    for (const wchar_t* name : NAMES) std::filesystem::copy_file(BuildFolder() / "planted" / name, folder / name);

    wchar_t desktop[256] = L"";
    GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop, sizeof desktop, nullptr);
    struct Case {
        const char* name;
        std::wstring arguments;
        std::function<void(DWORD)> drive;  // brings the program to its end
    };
    const Case cases[] = {
        {"--version", L" --version",
         [](DWORD process) {
             HWND box = WindowOf(process, L"About pelorin");
             ASSERT_NE(box, nullptr) << "no version box";
             PostMessageW(box, WM_COMMAND, IDOK, 0);
         }},
        {"the log's file dialog", L"",
         [](DWORD process) {
             HWND window = WindowOf(process, L"pelorin");
             ASSERT_NE(window, nullptr) << "no main window";
             PostMessageW(window, WM_COMMAND, CMD_LOG_FILE, 0);
             HWND dialog = WindowOf(process, L"pelorin - log to file");
             EXPECT_NE(dialog, nullptr) << "no file dialog";
             if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
             EXPECT_TRUE(WindowOf(process, L"pelorin")) << "the dialog did not close";
             PostMessageW(window, WM_CLOSE, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring line = L"\"" + (folder / "pelorin.exe").wstring() + L"\"" + c.arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.lpDesktop = desktop;
        PROCESS_INFORMATION started{};
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                   &startup, &started))
            << "pelorin.exe did not start: " << GetLastError();
        c.drive(started.dwProcessId);
        const bool ended = WaitForSingleObject(started.hProcess, 10000) == WAIT_OBJECT_0;
        if (!ended) TerminateProcess(started.hProcess, 1);
        DWORD code = 1;
        GetExitCodeProcess(started.hProcess, &code);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        EXPECT_TRUE(ended) << "pelorin.exe did not end";
        EXPECT_EQ(code, 0u);
        for (const wchar_t* name : NAMES) EXPECT_FALSE(Marked(folder / name)) << ToUtf8(name) << " was loaded";
    }
}

}  // namespace
