// The file opener on every platform: each mode against a plain file, a missing one and a folder; a
// read-only file; a log held by one program at a time; the safe replace.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Files.h"
#include "base/Platform.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WholeFile.h"

namespace {

namespace fs = std::filesystem;

const std::string OLD = "old text\n";
const std::string NOT_PLAIN = "not a plain file";
const std::string HELD = "in use by another program";

struct Opened {
    std::FILE* file = nullptr;
    std::string reason;
    int error = 0;
};

Opened Open(const std::string& path, FileMode mode, FileLinks links = FileLinks::Refuse) {
    Opened o;
    errno = 0;
    o.file = OpenFileAs(path, mode, links, o.reason);
    o.error = o.file ? 0 : errno;
    return o;
}

// What a stream opened for reading reads; a stream opened for writing takes "new\n". Closes it.
std::string Use(Opened& o, FileMode mode) {
    std::string read;
    if (mode == FileMode::Read) {
        char buf[64];
        read.assign(buf, std::fread(buf, 1, sizeof buf, o.file));
    } else {
        EXPECT_GE(std::fputs("new\n", o.file), 0);
    }
    EXPECT_EQ(std::fclose(o.file), 0);
    return read;
}

std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FileOpener : public testing::Test {
protected:
    WorkFolder home{"pelorin-files"};
};

TEST_F(FileOpener, EachModeAgainstAPlainFileAMissingOneAndAFolder) {
    struct Case {
        const char* what;
        FileMode mode;
        std::string name;      // "plain" holds OLD, "missing" is not there, "folder" is a folder
        std::string reason;    // empty: opened
        int error;
        std::string after;     // what was read, or what the file holds afterwards
    };
    const std::string line = std::string("new") + plat::LINE_END;  // a fresh log is text
    const Case cases[] = {
        {"read a plain file", FileMode::Read, "plain", "", 0, OLD},
        {"append to a plain file", FileMode::Append, "plain", "", 0, OLD + "new\n"},
        {"a fresh log over a plain file", FileMode::Fresh, "plain", "", 0, line},
        {"a new file over a plain one", FileMode::CreateNew, "plain", std::strerror(EEXIST), EEXIST, OLD},
        {"read a missing file", FileMode::Read, "missing", std::strerror(ENOENT), ENOENT, ""},
        {"append to a missing file", FileMode::Append, "missing", "", 0, "new\n"},
        {"a fresh log", FileMode::Fresh, "missing", "", 0, line},
        {"a new file", FileMode::CreateNew, "missing", "", 0, "new\n"},
        {"read a folder", FileMode::Read, "folder", NOT_PLAIN, EINVAL, ""},
        {"append to a folder", FileMode::Append, "folder", NOT_PLAIN, EINVAL, ""},
        {"a fresh log on a folder", FileMode::Fresh, "folder", NOT_PLAIN, EINVAL, ""},
        {"a new file on a folder", FileMode::CreateNew, "folder", std::strerror(EEXIST), EEXIST, ""},
        {"a file in a missing folder", FileMode::Append, "nowhere/file", std::strerror(ENOENT), ENOENT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"plain", "missing", "folder"}) fs::remove_all(name);
        ASSERT_TRUE(WriteWholeFile("plain", OLD));
        fs::create_directory("folder");
        Opened o = Open(c.name, c.mode);
        EXPECT_EQ(o.reason, c.reason);
        EXPECT_EQ(o.error, c.error);
        const bool emptied = c.name == "plain" && c.mode == FileMode::Fresh;
        EXPECT_EQ(ReadWholeFile("plain").substr(0, OLD.size()), emptied ? "" : OLD);
        if (!o.file) {
            EXPECT_EQ(fs::exists(c.name), c.name == "plain" || c.name == "folder");
            continue;
        }
        const std::string read = Use(o, c.mode);
        EXPECT_EQ(c.mode == FileMode::Read ? read : ReadWholeFile(c.name), c.after);
    }
}

// A read-only file reads, and says so; the safe replace is the writer's to refuse.
TEST_F(FileOpener, AReadOnlyFileReadsAndSaysItIsReadOnly) {
    ASSERT_TRUE(WriteWholeFile("plain", OLD));
    Opened writable = Open("plain", FileMode::Read);
    ASSERT_NE(writable.file, nullptr);
    EXPECT_FALSE(IsReadOnly(writable.file));
    std::fclose(writable.file);
    fs::permissions("plain", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Opened o = Open("plain", FileMode::Read);
    ASSERT_NE(o.file, nullptr) << o.reason;
    EXPECT_TRUE(IsReadOnly(o.file));
    EXPECT_EQ(Use(o, FileMode::Read), OLD);
    fs::permissions("plain", fs::perms::owner_write, fs::perm_options::add);
}

// A log is held by the program that opened it: a second log on the same file, in either mode, is
// refused in words while the first is open, and taken once it is closed. Reading it is left free.
TEST_F(FileOpener, ALogIsHeldByOneOpenerAtATime) {
    for (FileMode first : {FileMode::Append, FileMode::Fresh}) {
        for (FileMode second : {FileMode::Append, FileMode::Fresh}) {
            SCOPED_TRACE(static_cast<int>(first) * 10 + static_cast<int>(second));
            Opened held = Open("log", first);
            ASSERT_NE(held.file, nullptr) << held.reason;
            EXPECT_GE(std::fputs("first\n", held.file), 0);
            std::fflush(held.file);
            Opened refused = Open("log", second);
            EXPECT_EQ(refused.file, nullptr);
            EXPECT_EQ(refused.reason, HELD);
            EXPECT_EQ(refused.error, EWOULDBLOCK);
            Opened reader = Open("log", FileMode::Read);
            ASSERT_NE(reader.file, nullptr) << reader.reason;
            std::fclose(reader.file);
            std::fclose(held.file);
            Opened after = Open("log", second);
            ASSERT_NE(after.file, nullptr) << after.reason;
            std::fclose(after.file);
            fs::remove("log");
        }
    }
}

// The safe replace puts the whole text in place of a plain file or a missing one (its folders made),
// and leaves a folder and whatever stands beside it alone; no temporary file is left either way.
TEST_F(FileOpener, TheSafeReplaceLeavesTheNewFileOrTheOldOne) {
    struct Case {
        const char* what;
        std::string name;
        bool replaced;
        std::string reason;
    };
    const Case cases[] = {
        {"a plain file", "plain", true, ""},
        {"a missing file", "missing", true, ""},
        {"a file in missing folders", "new/folders/file", true, ""},
        {"a folder", "folder", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"plain", "missing", "folder", "new"}) fs::remove_all(name);
        ASSERT_TRUE(WriteWholeFile("plain", OLD));
        fs::create_directory("folder");
        std::string reason;
        EXPECT_EQ(ReplaceWholeFile(c.name, "replaced\n", FileLinks::Refuse, reason), c.replaced) << reason;
        if (c.replaced) EXPECT_EQ(ReadWholeFile(c.name), "replaced\n");
        else EXPECT_FALSE(reason.empty());
        EXPECT_EQ(ReadWholeFile("plain"), c.name == "plain" ? "replaced\n" : OLD);
        EXPECT_TRUE(fs::is_directory("folder"));
        for (const std::string& name : Entries()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

}  // namespace
