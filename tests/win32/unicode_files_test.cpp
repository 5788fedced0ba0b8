// File names beyond the ANSI code page in the Windows program: a session log named on the command line,
// and a settings folder whose name no ANSI code page can spell.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/PelorinApp.h"
#include "tests/win32/WinHome.h"
#include "base/WideText.h"

namespace {

// "Łódź 東京" in UTF-8 and in UTF-16.
const std::string NAME = "\xc5\x81\xc3\xb3\x64\xc5\xba \xe6\x9d\xb1\xe4\xba\xac";
const std::wstring WIDE_NAME = L"\u0141\u00f3d\u017a \u6771\u4eac";

// The names in a folder that match the pattern, as Windows lists them.
std::vector<std::wstring> Listed(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string WholeFileW(const std::wstring& path) {
    std::string text;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// -l: on a command line that Windows gives as UTF-16, the log's file made with exactly that name.
TEST(WinUnicodeFiles, ASessionLogNamedOnTheCommandLine) {
    EXPECT_EQ(winui::CommandArguments((L"pelorin.exe -l:C:\\pl\\" + WIDE_NAME.substr(0, 4) + L".txt").c_str()),
              "-l:C:\\pl\\" + NAME.substr(0, 7) + ".txt");
    WinHome home;
    const std::string name = NAME.substr(0, 7) + ".txt";  // "Łódź.txt": the command line splits at blanks
    home.Start("-l:" + name);
    ASSERT_TRUE(pApp->sessionLog.IsOpen());
    EXPECT_EQ(Listed(L"*.txt"), std::vector<std::wstring>{WIDE_NAME.substr(0, 4) + L".txt"});
    pApp->StopSessionLog();
}

// The application-data folder moved for the test, as a user name beyond the ANSI code page moves it:
// the shell's folder setting of the user, put back afterwards.
class AppDataMovedTo {
public:
    explicit AppDataMovedTo(const std::wstring& folder) {
        RegOpenKeyExW(HKEY_CURRENT_USER, KEY, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
        wchar_t value[MAX_PATH] = L"";
        DWORD size = sizeof value;
        had = RegQueryValueExW(key, L"AppData", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS;
        saved = value;
        Set(REG_SZ, folder);
    }
    ~AppDataMovedTo() {
        if (had) Set(type, saved);
        else RegDeleteValueW(key, L"AppData");
        RegCloseKey(key);
    }
    AppDataMovedTo(const AppDataMovedTo&) = delete;
    AppDataMovedTo& operator=(const AppDataMovedTo&) = delete;

private:
    static constexpr const wchar_t* KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    void Set(DWORD kind, const std::wstring& value) {
        RegSetValueExW(key, L"AppData", 0, kind, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    HKEY key = nullptr;
    bool had = false;
    DWORD type = REG_EXPAND_SZ;
    std::wstring saved;
};

// The settings file in a folder beyond the ANSI code page: found, written with its own bytes, read back.
TEST(WinUnicodeSettings, ASettingsFolderBeyondTheAnsiCodePage) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"pelorin " + WIDE_NAME + L" " + std::to_wstring(GetTickCount());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    {
        AppDataMovedTo moved(folder);
        EXPECT_EQ(plat::AppDataFolder(), ToUtf8(folder.c_str()));
        WinHome home;
        pApp->settings.SetDefaultConnection(ConnectionInfo{"127.0.0.1", 2323});
        EXPECT_EQ(WholeFileW(folder + L"\\pelorin.ini"), "[Connections]\r\nDefault=127.0.0.1|2323\r\n");
        AppSettings again;
        again.ReadSettings();
        EXPECT_EQ(again.GetDefaultConnection().port, 2323);
    }
    DeleteFileW((folder + L"\\pelorin.ini").c_str());
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

}  // namespace
