// The file opener on Windows, under wine where it can make the case: devices refused, the read-only
// attribute, the link rule over a symbolic link (a reparse point), and a replace while another program
// reads the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "base/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WholeFile.h"
#include "tests/win32/WinHome.h"

namespace {

constexpr FileMode WRITES[] = {FileMode::Append, FileMode::Fresh};

std::string Refusal(const std::string& path, FileMode mode, FileLinks links) {
    std::string reason;
    std::FILE* f = OpenFileAs(path, mode, links, reason);
    if (!f) return reason;
    std::fclose(f);
    return "";
}

TEST(WinFileOpener, DevicesAreNoPlainFiles) {
    WorkFolder home("pelorin-winfiles");
    for (const char* device : {"NUL", "nul"}) {
        for (FileMode mode : {FileMode::Read, FileMode::Append, FileMode::Fresh}) {
            SCOPED_TRACE(std::string(device) + " mode " + std::to_string(static_cast<int>(mode)));
            EXPECT_EQ(Refusal(device, mode, FileLinks::Follow), "not a plain file");
        }
        // Nor is a device written over by the safe replace.
        std::string reason;
        EXPECT_FALSE(ReplaceWholeFile(device, "replaced\n", FileLinks::Follow, reason)) << device;
        EXPECT_EQ(reason, "not a plain file") << device;
    }
}

// The read-only attribute keeps every writer out, whoever runs the program.
TEST(WinFileOpener, TheReadOnlyAttributeRefusesTheWriters) {
    WorkFolder home("pelorin-winfiles");
    ASSERT_TRUE(WriteWholeFile("plain", "old\n"));
    ASSERT_TRUE(SetFileAttributesW(L"plain", FILE_ATTRIBUTE_READONLY));
    HANDLE probe = CreateFileW(L"plain", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        SetFileAttributesW(L"plain", FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system lets this user write a read-only file";
    }
    for (FileMode mode : WRITES) EXPECT_EQ(Refusal("plain", mode, FileLinks::Follow), std::strerror(EACCES));
    std::string reason;
    std::FILE* f = OpenFileAs("plain", FileMode::Read, FileLinks::Follow, reason);
    ASSERT_NE(f, nullptr) << reason;
    EXPECT_TRUE(IsReadOnly(f));
    std::fclose(f);
    SetFileAttributesW(L"plain", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadWholeFile("plain"), "old\n");
}

// A symbolic link is followed or refused as the use says; the safe replace of a followed one replaces
// the file it names and keeps the link.
TEST(WinFileOpener, ALinkIsFollowedOrRefusedAsTheUseSays) {
    WorkFolder home("pelorin-winfiles");
    ASSERT_TRUE(WriteWholeFile("target", "old\n"));
    wchar_t target[MAX_PATH];
    ASSERT_NE(GetFullPathNameW(L"target", MAX_PATH, target, nullptr), 0u);
    if (!CreateSymbolicLinkW(L"link", target, 0)) GTEST_SKIP() << "no symbolic links here";
    const DWORD attributes = GetFileAttributesW(L"link");
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "the link is no reparse point that leads to its file";
    for (FileMode mode : {FileMode::Read, FileMode::Append, FileMode::Fresh})
        EXPECT_EQ(Refusal("link", mode, FileLinks::Refuse), "a symbolic link") << static_cast<int>(mode);
    EXPECT_EQ(ReadWholeFile("target"), "old\n");
    EXPECT_EQ(Refusal("link", FileMode::Append, FileLinks::Follow), "");
    std::string reason;
    ASSERT_TRUE(ReplaceWholeFile("link", "new\n", FileLinks::Follow, reason)) << reason;
    EXPECT_TRUE(GetFileAttributesW(L"link") & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(ReadWholeFile("target"), "new\n");
    EXPECT_FALSE(ReplaceWholeFile("link", "other\n", FileLinks::Refuse, reason));
    EXPECT_EQ(ReadWholeFile("target"), "new\n");
}

// Windows replaces no file that is open, however it is shared: a replace while another program (a
// second pelorin starting) reads the file for a moment waits for it, and one held for good fails in
// words, leaving the old file.
TEST(WinFileOpener, AReplaceWaitsForAReaderThatHoldsTheFileAMoment) {
    WorkFolder home("pelorin-winfiles");
    ASSERT_TRUE(WriteWholeFile("settings", "old\n"));
    std::string reason;
    std::FILE* reader = OpenFileAs("settings", FileMode::Read, FileLinks::Follow, reason);
    ASSERT_NE(reader, nullptr) << reason;
    std::thread later([reader] {
        Sleep(300);
        std::fclose(reader);
    });
    const bool replaced = ReplaceWholeFile("settings", "new\n", FileLinks::Follow, reason);
    later.join();
    EXPECT_TRUE(replaced) << reason;
    EXPECT_EQ(ReadWholeFile("settings"), "new\n");

    reader = OpenFileAs("settings", FileMode::Read, FileLinks::Follow, reason);
    ASSERT_NE(reader, nullptr) << reason;
    EXPECT_FALSE(ReplaceWholeFile("settings", "other\n", FileLinks::Follow, reason));
    EXPECT_TRUE(reason == std::strerror(EACCES) || reason == "in use by another program") << reason;
    std::fclose(reader);
    EXPECT_EQ(ReadWholeFile("settings"), "new\n");
}

}  // namespace
