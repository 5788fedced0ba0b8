// The default-connection writer on POSIX only: file modes, links, a read-only folder and a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "settings/AppSettings.h"
#include "settings/ProfileFile.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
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

// A read-only folder; as root, where permissions do not stop writes, a folder in the temporary file's
// place makes the write fail instead.
TEST(WriteSettingsPosix, ReadOnlyFolderLeavesTheOldFile) {
    TestHome home;
    home.WriteSettings(OLD_FILE);
    ASSERT_EQ(chmod(home.config.c_str(), 0555), 0);
    bool rootCanWrite = access(home.config.c_str(), W_OK) == 0;
    if (rootCanWrite) {
        ASSERT_EQ(chmod(home.config.c_str(), 0755), 0);
        fs::create_directory(home.SettingsPath() + ".tmp");
    }
    EXPECT_FALSE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "new|2"));
    chmod(home.config.c_str(), 0755);
    ExpectOldFileKept(home);
    // Nothing but the obstacle the test made is left behind.
    EXPECT_EQ(Exists(home.SettingsPath() + ".tmp"), rootCanWrite);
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
    EXPECT_FALSE(Exists(home.SettingsPath() + ".tmp"));
}

}  // namespace
