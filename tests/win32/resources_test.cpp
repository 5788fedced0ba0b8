// The program's resources, read from the test program, which carries the same ones: the manifest, the
// title, the menu, the accelerators, the icons and the version information.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "settings/Version.h"
#include "tests/win32/WinHome.h"

#include <winver.h>  // after windows.h, which it needs

namespace {

using Items = std::vector<std::pair<std::wstring, UINT>>;

HINSTANCE Self() { return GetModuleHandleW(nullptr); }

Items MenuItems(HMENU menu) {
    Items items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = L"";
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        items.emplace_back(text, GetMenuItemID(menu, i));
    }
    return items;
}

// The version information of the running program's file.
std::vector<char> VersionBlock() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(path, &ignored));
    if (block.empty() || !GetFileVersionInfoW(path, 0, static_cast<DWORD>(block.size()), block.data())) block.clear();
    return block;
}

// Resource 1 of type RT_MANIFEST, the one Windows reads for a program, asks for what the program is made for.
TEST(WinResources, ManifestIsResourceOne) {
    HRSRC found = FindResourceW(Self(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(Self(), found)));
    const std::string manifest(bytes, SizeofResource(Self(), found));
    for (const char* entry : {
             R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
             ">PerMonitorV2, PerMonitor</dpiAwareness>",
             ">true</dpiAware>",
             R"(<requestedExecutionLevel level="asInvoker")",
             R"(name="pelorin" version="0.4.5.0")",
             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
         })
        EXPECT_NE(manifest.find(entry), std::string::npos) << entry;
    EXPECT_EQ(manifest.rfind("<?xml ", 0), 0u);
}

TEST(WinResources, TitleString) {
    wchar_t title[100] = L"";
    EXPECT_EQ(LoadStringW(Self(), 103, title, 100), 7);
    EXPECT_EQ(std::wstring(title), L"pelorin");
}

TEST(WinResources, MainMenuItemsAndCommands) {
    HMENU menu = LoadMenuW(Self(), MAKEINTRESOURCEW(109));
    ASSERT_NE(menu, nullptr);
    Items bar = MenuItems(menu);
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0].first, L"&File");
    EXPECT_EQ(bar[1].first, L"&Edit");
    EXPECT_EQ(bar[2].first, L"&Help");
    EXPECT_EQ(MenuItems(GetSubMenu(menu, 0)), (Items{{L"&Connect...", 32772},
                                                     {L"&Disconnect", 32771},
                                                     {L"&Log to file...", 32793},
                                                     {L"Stop &logging", 32794},
                                                     {L"E&xit", 105}}));
    EXPECT_EQ(MenuItems(GetSubMenu(menu, 1)), (Items{{L"&Copy\tCtrl+Shift+C", 32790},
                                                    {L"&Paste\tCtrl+Shift+V", 32791},
                                                    {L"&Find...\tCtrl+Shift+F", 32792}}));
    EXPECT_EQ(MenuItems(GetSubMenu(menu, 2)), (Items{{L"&About ...", 104}}));
    DestroyMenu(menu);
}

// Alt with "?" and "/" give About; the keys that are commands of their own give theirs: the history
// keys, the zoom and full screen, copy, paste and find.
TEST(WinResources, AcceleratorsGiveAboutAndTheKeyCommands) {
    HACCEL table = LoadAcceleratorsW(Self(), MAKEINTRESOURCEW(109));
    ASSERT_NE(table, nullptr);
    ACCEL entries[32];
    const int n = CopyAcceleratorTableW(table, entries, 32);
    std::set<std::tuple<int, WORD, WORD>> keys;
    for (int i = 0; i < n; ++i)
        keys.emplace(entries[i].fVirt & (FALT | FVIRTKEY | FSHIFT | FCONTROL), entries[i].key, entries[i].cmd);
    const std::set<std::tuple<int, WORD, WORD>> expected = {
        {FALT, '?', 104},
        {FALT, '/', 104},
        {FVIRTKEY | FCONTROL, VK_HOME, 32780},
        {FVIRTKEY | FCONTROL, VK_END, 32781},
        {FVIRTKEY, VK_HOME, 32782},
        {FVIRTKEY, VK_END, 32783},
        {FVIRTKEY | FCONTROL, VK_OEM_PLUS, 32784},
        {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, 32784},
        {FVIRTKEY | FCONTROL, VK_ADD, 32784},
        {FVIRTKEY | FCONTROL, VK_OEM_MINUS, 32785},
        {FVIRTKEY | FCONTROL, VK_SUBTRACT, 32785},
        {FVIRTKEY | FCONTROL, '0', 32786},
        {FVIRTKEY | FCONTROL, VK_NUMPAD0, 32786},
        {FVIRTKEY, VK_F11, 32787},
        {FVIRTKEY | FCONTROL | FSHIFT, 'C', 32790},
        {FVIRTKEY | FCONTROL, VK_INSERT, 32790},
        {FVIRTKEY | FCONTROL | FSHIFT, 'V', 32791},
        {FVIRTKEY | FSHIFT, VK_INSERT, 32791},
        {FVIRTKEY | FCONTROL | FSHIFT, 'F', 32792},
    };
    EXPECT_EQ(n, static_cast<int>(expected.size()));
    EXPECT_EQ(keys, expected);
}

// Every size of the icon file, for both icons.
TEST(WinResources, IconsCarry16To256Pixels) {
    for (int id : {107, 108}) {
        HRSRC found = FindResourceW(Self(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
        ASSERT_NE(found, nullptr) << id;
        const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(Self(), found)));
        const WORD count = *reinterpret_cast<const WORD*>(group + 4);
        std::set<int> sizes;
        for (WORD i = 0; i < count; ++i) {
            const BYTE width = group[6 + 14 * i];  // 0 for 256
            sizes.insert(width == 0 ? 256 : width);
        }
        EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 256})) << id;
        EXPECT_NE(LoadImageW(Self(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0), nullptr) << id;
    }
}

TEST(WinResources, VersionTextComesFromTheFileVersion) {
    char text[32];
    GetVersionString(text);
    EXPECT_STREQ(text, "0.4.5.0");
    int version[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(plat::ReadFileVersion(version));
    EXPECT_EQ(std::vector<int>(version, version + 4), (std::vector<int>{0, 4, 5, 0}));

    std::vector<char> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    void* found = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &found, &size));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(WinResources, VersionStrings) {
    const std::pair<const wchar_t*, const wchar_t*> entries[] = {
        {L"Comments", L"Screen-scraping text editor and terminal emulator for Morlane"},
        {L"FileDescription", L"pelorin"},
        {L"InternalName", L"pelorin"},
        {L"ProductName", L"  pelorin"},
        {L"OriginalFilename", L"pelorin.exe"},
        {L"FileVersion", L"0, 4, 5, 0"},
        {L"ProductVersion", L"0, 4, 5, 0"},
    };
    std::vector<char> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    for (const auto& [name, value] : entries) {
        void* found = nullptr;
        UINT size = 0;
        std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        ASSERT_TRUE(VerQueryValueW(block.data(), path.c_str(), &found, &size)) << name;
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(found)), value);
    }
    for (const wchar_t* chosen : {L"CompanyName", L"LegalCopyright"}) {
        void* found = nullptr;
        UINT size = 0;
        std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + chosen;
        EXPECT_TRUE(VerQueryValueW(block.data(), path.c_str(), &found, &size) && size > 1) << chosen;
    }
}

}  // namespace
