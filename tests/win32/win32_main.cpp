// The Windows layer's tests' entry: GoogleTest with Windows Sockets started, as WinMain starts them, on a
// desktop of the process's own, so that tests run side by side do not take the focus from each other.
#include <gtest/gtest.h>

#include <string>

#include "net/Sockets.h"
#include "win32/Win32.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::wstring name = L"pelorin-tests-" + std::to_wstring(GetCurrentProcessId());
    HDESK desktop = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop || !SetThreadDesktop(desktop)) return 2;
    if (!StartSockets()) return 2;
    return RUN_ALL_TESTS();
}
