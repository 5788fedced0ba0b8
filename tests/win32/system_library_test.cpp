// Windows' own DLLs found in System32 alone: functions looked up with their fallback, and a DLL beside
// the program that is no longer loaded once the search is limited.
#include <gtest/gtest.h>

#include "tests/win32/WinHome.h"
#include "win32/SystemLibrary.h"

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

TEST(WinSystemLibrary, ADllBesideTheProgramIsNotLoadedOnceTheSearchIsLimited) {
    HMODULE before = LoadLibraryW(PLANTED);
    ASSERT_NE(before, nullptr) << "the planted DLL is not beside the test program";
    FreeLibrary(before);
    winui::LimitDllSearch();
    HMODULE after = LoadLibraryW(PLANTED);
    EXPECT_EQ(after, nullptr);
    if (after) FreeLibrary(after);
    EXPECT_NE(LoadLibraryW(L"comdlg32.dll"), nullptr);  // Windows' own are still found
}

}  // namespace
