// The file opener on POSIX: pipes and devices refused without waiting, the link rule of each use over
// links to a file, to a folder and to nothing, a write past the file-size limit, and the safe replace
// of a link and of what is no plain file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WholeFile.h"

namespace {

// A socket bound to name in the current folder, as a program that listens there leaves it.
bool BindSocketAt(const char* name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return bound;
}

namespace fs = std::filesystem;

const std::string OLD = "old text\n";
const std::string NOT_PLAIN = "not a plain file";
const std::string A_LINK = "a symbolic link";
constexpr FileMode MODES[] = {FileMode::Read, FileMode::Append, FileMode::Fresh, FileMode::CreateNew};

class FileOpenerPosix : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteWholeFile("target", OLD));
        fs::create_directory("folder");
        fs::create_symlink("target", "to-file");
        fs::create_symlink("folder", "to-folder");
        fs::create_symlink("gone", "to-nothing");
        ASSERT_EQ(mkfifo("pipe", 0600), 0);
    }
    WorkFolder home{"pelorin-files-posix"};
};

// Each case in every mode, under both link rules; a pipe nobody reads would hold an open that waits.
TEST_F(FileOpenerPosix, PipesDevicesAndLinksUnderEitherRule) {
    struct Case {
        const char* name;
        FileLinks links;
        const char* reason[4];  // by mode: Read, Append, Fresh, CreateNew; "" when it opens
    };
    const std::string exists = std::strerror(EEXIST), missing = std::strerror(ENOENT);
    const Case cases[] = {
        {"pipe", FileLinks::Follow, {NOT_PLAIN.c_str(), NOT_PLAIN.c_str(), NOT_PLAIN.c_str(), exists.c_str()}},
        {"/dev/null", FileLinks::Follow, {NOT_PLAIN.c_str(), NOT_PLAIN.c_str(), NOT_PLAIN.c_str(), exists.c_str()}},
        {"to-file", FileLinks::Follow, {"", "", "", exists.c_str()}},
        {"to-file", FileLinks::Refuse, {A_LINK.c_str(), A_LINK.c_str(), A_LINK.c_str(), exists.c_str()}},
        {"to-folder", FileLinks::Follow, {NOT_PLAIN.c_str(), NOT_PLAIN.c_str(), NOT_PLAIN.c_str(), exists.c_str()}},
        {"to-folder", FileLinks::Refuse, {A_LINK.c_str(), A_LINK.c_str(), A_LINK.c_str(), exists.c_str()}},
        {"to-nothing", FileLinks::Follow, {missing.c_str(), "", "", exists.c_str()}},
        {"to-nothing", FileLinks::Refuse, {A_LINK.c_str(), A_LINK.c_str(), A_LINK.c_str(), exists.c_str()}},
    };
    for (const Case& c : cases) {
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE(std::string(c.name) + (c.links == FileLinks::Follow ? " followed" : " refused") +
                         ", mode " + std::to_string(m));
            std::string reason;
            std::FILE* f = OpenFileAs(c.name, MODES[m], c.links, reason);
            EXPECT_EQ(f ? "" : reason, c.reason[m]);
            if (f) std::fclose(f);
            fs::remove("gone");
            ASSERT_TRUE(WriteWholeFile("target", OLD));
        }
    }
}

// A followed link is the file it names: appending through it writes there, and a link to nothing makes
// the file it names; a refused one leaves that file alone.
TEST_F(FileOpenerPosix, AFollowedLinkWritesTheFileItNames) {
    std::string reason;
    std::FILE* f = OpenFileAs("to-file", FileMode::Append, FileLinks::Follow, reason);
    ASSERT_NE(f, nullptr) << reason;
    std::fputs("more\n", f);
    std::fclose(f);
    EXPECT_EQ(ReadWholeFile("target"), OLD + "more\n");
    EXPECT_TRUE(fs::is_symlink("to-file"));
    f = OpenFileAs("to-nothing", FileMode::Append, FileLinks::Follow, reason);
    ASSERT_NE(f, nullptr) << reason;
    std::fclose(f);
    EXPECT_TRUE(fs::is_regular_file("gone"));
    EXPECT_EQ(OpenFileAs("to-file", FileMode::Fresh, FileLinks::Refuse, reason), nullptr);
    EXPECT_EQ(ReadWholeFile("target"), OLD + "more\n");
}

// Past the file-size limit a write fails with its error, and the program goes on.
TEST_F(FileOpenerPosix, AWritePastTheSizeLimitFails) {
    std::string reason;
    std::FILE* f = OpenFileAs("log", FileMode::Append, FileLinks::Follow, reason);
    ASSERT_NE(f, nullptr) << reason;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    errno = 0;
    const bool written = std::fputs("longer than four\n", f) >= 0 && std::fflush(f) == 0;
    const int error = errno;
    setrlimit(RLIMIT_FSIZE, &saved);
    std::fclose(f);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadWholeFile("log"), "long");
}

// A followed link keeps pointing at the file it names, which is replaced with its permissions; a
// refused one is not replaced, and neither is its file.
TEST_F(FileOpenerPosix, TheSafeReplaceOfALink) {
    ASSERT_EQ(chmod("target", 0640), 0);
    std::string reason;
    ASSERT_TRUE(ReplaceWholeFile("to-file", "new\n", FileLinks::Follow, reason)) << reason;
    EXPECT_TRUE(fs::is_symlink("to-file"));
    EXPECT_EQ(ReadWholeFile("target"), "new\n");
    struct stat st {};
    ASSERT_EQ(stat("target", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    EXPECT_FALSE(ReplaceWholeFile("to-file", "other\n", FileLinks::Refuse, reason));
    EXPECT_EQ(reason, A_LINK);
    EXPECT_TRUE(fs::is_symlink("to-file"));
    EXPECT_EQ(ReadWholeFile("target"), "new\n");

    ASSERT_TRUE(ReplaceWholeFile("to-nothing", "made\n", FileLinks::Follow, reason)) << reason;
    EXPECT_TRUE(fs::is_symlink("to-nothing"));
    EXPECT_EQ(ReadWholeFile("gone"), "made\n");
}

// A pipe, a socket or a folder, named or behind a followed link, is never written over: it stays what
// it was, of the same mode, and no temporary file is left beside it. (Devices take the same check; a
// test of one would replace a device of the system where the check failed.)
TEST_F(FileOpenerPosix, TheSafeReplaceTakesOnlyAPlainFile) {
    ASSERT_TRUE(BindSocketAt("socket"));
    fs::create_symlink("pipe", "to-pipe");
    const char* names[] = {"pipe", "socket", "folder", "to-pipe", "to-folder"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        struct stat before {};
        ASSERT_EQ(stat(name, &before), 0);
        std::string reason;
        errno = 0;
        EXPECT_FALSE(ReplaceWholeFile(name, "replaced\n", FileLinks::Follow, reason));
        EXPECT_EQ(reason, NOT_PLAIN);
        EXPECT_EQ(errno, EINVAL);
        struct stat after {};
        ASSERT_EQ(stat(name, &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
