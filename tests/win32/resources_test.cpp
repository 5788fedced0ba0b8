// The program's resources, read from the test program, which carries the same ones: the manifest, the
// title, the icons and the version information.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "settings/Version.h"
#include "tests/win32/WinHome.h"

#include <winver.h>  // after windows.h, which it needs

namespace {

// A null name gives the module of the running executable, so each lookup below reads the test
// program itself; the handle is not counted and needs no release.
HINSTANCE Self() { return GetModuleHandleW(nullptr); }

// The version information of the running program's file.
std::vector<char> VersionBlock() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    // The size is asked for first, and it is 0 when the file has no version information. That case
    // and a failed read both end in an empty block, which callers must rule out before querying
    // it.
    std::vector<char> block(GetFileVersionInfoSizeW(path, &ignored));
    if (block.empty() || !GetFileVersionInfoW(path, 0, static_cast<DWORD>(block.size()), block.data())) block.clear();
    return block;
}

// Resource 1 of type RT_MANIFEST, the one Windows reads for a program, asks for what the program is made for.
TEST(WinResources, ManifestIsResourceOne) {
    HRSRC found = FindResourceW(Self(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(Self(), found)));
    // A resource carries no terminating NUL, so its length has to come from SizeofResource.
    const std::string manifest(bytes, SizeofResource(Self(), found));
    // These are plain substring searches: a change of spacing or attribute order in the manifest
    // fails them even where the XML means the same.
    for (const char* entry : {
             R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
             ">PerMonitorV2, PerMonitor</dpiAwareness>",
             ">true/pm</dpiAware>",  // per monitor on 8.1 and on 10 before 1607 too
             R"(<requestedExecutionLevel level="asInvoker")",
             R"(name="pelorin" version="0.4.5.0")",
             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
         })
        EXPECT_NE(manifest.find(entry), std::string::npos) << entry;
    // With position 0, rfind matches at the very start or not at all, so nothing may stand before
    // the XML declaration.
    EXPECT_EQ(manifest.rfind("<?xml ", 0), 0u);
}

TEST(WinResources, TitleString) {
    wchar_t title[100] = L"";
    // LoadStringW returns the length without the NUL, 7 for "pelorin", and 0 when the string is
    // missing.
    EXPECT_EQ(LoadStringW(Self(), 103, title, 100), 7);
    EXPECT_EQ(std::wstring(title), L"pelorin");
}

// Every size of the icon file, for both icons.
TEST(WinResources, IconsCarry16To256Pixels) {
    for (int id : {107, 108}) {
        HRSRC found = FindResourceW(Self(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
        ASSERT_NE(found, nullptr) << id;
        const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(Self(), found)));
        // The group starts with three WORDs, the last of them the count; entries of 14 bytes
        // follow from offset 6, so the third entry's width is at 6 + 14 * 2 = 34.
        const WORD count = *reinterpret_cast<const WORD*>(group + 4);
        // A set, so a size present in several colour depths counts once.
        std::set<int> sizes;
        for (WORD i = 0; i < count; ++i) {
            const BYTE width = group[6 + 14 * i];  // 0 for 256
            sizes.insert(width == 0 ? 256 : width);
        }
        EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 256})) << id;
        // The group is only a directory; loading shows that there is an image behind it.
        EXPECT_NE(LoadImageW(Self(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0), nullptr) << id;
    }
}

TEST(WinResources, VersionTextComesFromTheFileVersion) {
    char text[32];
    GetVersionString(text);
    EXPECT_STREQ(text, "0.4.5.0");
    // Starting from -1 makes a number left unwritten fail, where 0 would pass for the first and
    // last.
    int version[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(plat::ReadFileVersion(version));
    EXPECT_EQ(std::vector<int>(version, version + 4), (std::vector<int>{0, 4, 5, 0}));

    std::vector<char> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    void* found = nullptr;
    UINT size = 0;
    // The root path gives the fixed block; the pointer leads into the vector, which must outlive
    // it.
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
        // The middle part names the string table by language and code page in hex, so strings
        // under another language are not found.
        std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        ASSERT_TRUE(VerQueryValueW(block.data(), path.c_str(), &found, &size)) << name;
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(found)), value);
    }
    for (const wchar_t* chosen : {L"CompanyName", L"LegalCopyright"}) {
        void* found = nullptr;
        UINT size = 0;
        std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + chosen;
        // The size counts the terminating NUL, so more than 1 means text that is not empty; its
        // wording is left open.
        EXPECT_TRUE(VerQueryValueW(block.data(), path.c_str(), &found, &size) && size > 1) << chosen;
    }
}

}  // namespace
