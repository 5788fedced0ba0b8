// The settings writer on POSIX only: file modes, links, pipes and devices, a read-only folder, a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <vector>

#include "settings/AppSettings.h"
#include "settings/ProfileFile.h"
#include "base/DebugLog.h"
#include "tests/support/TestHome.h"
#include "tests/support/WholeFile.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ConnectionInfo ReadBack() {
    AppSettings s;
    s.ReadSettings();
    return s.defaultConnection;
}

TEST(WriteSettingsPosix, KeepsTheFileModeAndLinks) {
    TestHome home;
    home.WriteSettings("[Options]\nFontSize=9\n");
    ASSERT_EQ(chmod(home.SettingsPath().c_str(), 0640), 0);
    ASSERT_TRUE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "h|1"));
    EXPECT_EQ(fs::status(home.SettingsPath()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A settings file that is a link: the file it points to is replaced, the link stays.
    std::string real = home.dir + "/real.ini";
    fs::rename(home.SettingsPath(), real);
    fs::create_symlink(real, home.SettingsPath());
    ASSERT_TRUE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "h|2"));
    EXPECT_TRUE(fs::is_symlink(home.SettingsPath()));
    EXPECT_EQ(home.ReadFile(real), "[Options]\nFontSize=9\n[Connections]\nDefault=h|2\n");

}

const std::string OLD_FILE = "[Options]\r\nFontSize=9\r\n[Connections]\r\nDefault=old|1\r\n";

void ExpectOldFileKept(const TestHome& home) {
    EXPECT_EQ(home.ReadFile(home.SettingsPath()), OLD_FILE);
    ConnectionInfo back = ReadBack();
    EXPECT_EQ(back.host, "old");
    EXPECT_EQ(back.port, 1);
}

// A read-only folder, where the temporary file cannot be made.
TEST(WriteSettingsPosix, ReadOnlyFolderLeavesTheOldFile) {
    TestHome home;
    home.WriteSettings(OLD_FILE);
    ASSERT_EQ(chmod(home.config.c_str(), 0555), 0);
    if (access(home.config.c_str(), W_OK) == 0) {
        chmod(home.config.c_str(), 0755);
        GTEST_SKIP() << "this user writes into read-only folders; the full-disk test makes a write fail";
    }
    EXPECT_FALSE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "new|2"));
    chmod(home.config.c_str(), 0755);
    ExpectOldFileKept(home);
    EXPECT_EQ(FolderEntries(home.config), std::vector<std::string>{"pelorin.ini"});
}

// A full disk, made with the file-size limit: the write of the temporary file fails part way.
TEST(WriteSettingsPosix, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
    TestHome home;
    home.WriteSettings(OLD_FILE);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 16;
    auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = WriteProfileString(home.SettingsPath(), "Connections", "Default", "new|2");
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    ExpectOldFileKept(home);
    EXPECT_EQ(FolderEntries(home.config), std::vector<std::string>{"pelorin.ini"});
}

// Links under the fixed temporary name of earlier writers, hard or soft, lead to a file that must not
// take the settings text.
TEST(WriteSettingsPosix, LinksUnderATemporaryNameAreNotFollowed) {
    TestHome home;
    home.WriteSettings(OLD_FILE);
    const std::string victim = home.dir + "/victim.txt";
    WriteWholeFile(victim, "unrelated\n");
    fs::create_hard_link(victim, home.SettingsPath() + ".tmp");
    fs::create_symlink(victim, home.SettingsPath() + ".tmp.tmp");
    ASSERT_TRUE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "new|2"));
    EXPECT_EQ(home.ReadFile(victim), "unrelated\n");
    EXPECT_EQ(ReadBack().host, "new");
}

// A pipe or a device as the settings file is no file to read or replace: start-up goes on with the
// defaults at once, and a save leaves it as it is.
TEST(WriteSettingsPosix, APipeOrADeviceIsNoSettingsFile) {
    TestHome home;
    debugLog.level = 1;
    ASSERT_EQ(mkfifo(home.SettingsPath().c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [] { return ReadBack().port; });
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        int unblock = open(home.SettingsPath().c_str(), O_WRONLY);  // lets the stuck reader go
        close(unblock);
        FAIL() << "reading the settings waits on the pipe";
    }
    EXPECT_EQ(reading.get(), 0);
    EXPECT_FALSE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "new|2"));
    EXPECT_TRUE(fs::is_fifo(home.SettingsPath()));
    EXPECT_NE(home.LogText().find("Settings not saved: " + home.SettingsPath() + " (not a plain file)\n"),
              std::string::npos)
        << home.LogText();

    fs::remove(home.SettingsPath());
    fs::create_symlink("/dev/zero", home.SettingsPath());
    auto zeros = std::async(std::launch::async, [] { return ReadBack().port; });
    ASSERT_EQ(zeros.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "reading /dev/zero";
    EXPECT_EQ(zeros.get(), 0);
}

// A settings file that is a link whose target does not exist yet: the target is made and the link
// stays; a target whose folder does not exist cannot be made, and the save says so.
TEST(WriteSettingsPosix, ALinkToAMissingFileKeepsTheLink) {
    TestHome home;
    debugLog.level = 1;
    fs::create_directory(home.dir + "/real");
    fs::create_symlink("../real/pelorin.ini", home.SettingsPath());  // relative to the link's folder
    ASSERT_TRUE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "h|1"));
    EXPECT_TRUE(fs::is_symlink(home.SettingsPath()));
    EXPECT_EQ(home.ReadFile(home.dir + "/real/pelorin.ini"), "[Connections]\nDefault=h|1\n");

    fs::remove(home.SettingsPath());
    fs::create_symlink(home.dir + "/nowhere/pelorin.ini", home.SettingsPath());
    EXPECT_FALSE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "h|2"));
    EXPECT_TRUE(fs::is_symlink(home.SettingsPath()));
    EXPECT_FALSE(fs::exists(home.dir + "/nowhere"));
    EXPECT_NE(home.LogText().find("Settings not saved: " + home.SettingsPath() + " (No such file or directory)\n"),
              std::string::npos)
        << home.LogText();
}

}  // namespace
