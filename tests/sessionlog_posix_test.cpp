// The session log on POSIX: a write error at the file-size limit, devices and pipes refused without
// waiting for a reader, and the header's time in the local time zone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/sessionlog_fixture.h"

namespace {

using sessionlog::LoggedSession;

bool ScreenShows(const std::string& text) {
    return std::string(fake::App().editor.screen, sizeof fake::App().editor.screen).find(text) != std::string::npos;
}

// The file-size limit of the process, for one test: the file stops growing there and writes fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
};

// One box with the reason, however much more the host sends; every byte still reaches the screen.
TEST_F(LoggedSession, AWriteErrorStopsTheLogWithOneBoxAndTheSessionGoesOn) {
    Connect();
    Choose("full.log");
    const std::size_t limit = Header().size() + 1000;
    FileSizeLimit fileSize(limit);
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + " of the host's output\r\n";
    Host(lines);
    EXPECT_TRUE(ScreenShows("line 99 of the host's output"));
    Host("more after the error\r\n");
    EXPECT_TRUE(ScreenShows("more after the error"));

    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_EQ(fake::Rec().boxes[0].text, std::string("Session log stopped: ") + std::strerror(EFBIG));
    EXPECT_EQ(fake::Rec().boxes[0].caption, "pelorin - session log");
    EXPECT_EQ(fake::Rec().boxes[0].style, plat::BOX_ERROR);
    EXPECT_FALSE(fake::App().sessionLog.IsOpen());
    EXPECT_FALSE(StopEnabled());
    EXPECT_EQ(fake::App().connection.connected, 1);
    const std::string text = File("full.log");
    EXPECT_EQ(text.size(), limit);
    EXPECT_EQ(text, (Header() + lines).substr(0, limit));
}

// A header that cannot be written is a write error too: the log chosen while the limit is reached.
TEST_F(LoggedSession, AHeaderThatCannotBeWrittenStopsTheLog) {
    FileSizeLimit fileSize(0);
    Connect();
    Choose("empty.log");
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_EQ(fake::Rec().boxes[0].text, std::string("Session log stopped: ") + std::strerror(EFBIG));
    EXPECT_FALSE(fake::App().sessionLog.IsOpen());
    EXPECT_FALSE(StopEnabled());
}

// A pipe nobody reads, one that is read, and a device: refused at once.
TEST_F(LoggedSession, DevicesAndPipesAreNoPlainFiles) {
    ASSERT_EQ(mkfifo("unread.fifo", 0600), 0);
    ASSERT_EQ(mkfifo("read.fifo", 0600), 0);
    const int reader = open("read.fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const std::string path : {"unread.fifo", "read.fifo", "/dev/null"}) {
        SCOPED_TRACE(path);
        fake::Rec().boxes.clear();
        Choose(path);
        ASSERT_EQ(fake::Rec().boxes.size(), 1u);
        EXPECT_EQ(fake::Rec().boxes[0].text, "Session log not started: " + path + ": not a plain file");
        EXPECT_FALSE(fake::App().sessionLog.IsOpen());
    }
    close(reader);
}

// The header's time is the local time, not the universal one.
TEST_F(LoggedSession, TheHeadersTimeIsLocal) {
    const char* zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    setenv("TZ", "<+0530>-5:30", 1);
    tzset();
    Connect();
    const std::time_t before = std::time(nullptr);
    Choose("zone.log");
    const std::time_t after = std::time(nullptr);
    std::string text;
    ASSERT_TRUE(ReadWholeFile("zone.log", text));
    auto stamp = [](std::time_t t, bool local) {
        char s[32];
        std::strftime(s, sizeof s, "%Y-%m-%d %H:%M:%S", local ? std::localtime(&t) : std::gmtime(&t));
        return std::string(s);
    };
    const std::string shown = text.substr(std::string("pelorin session log ").size(), 19);
    EXPECT_LE(stamp(before, true), shown);
    EXPECT_LE(shown, stamp(after, true));
    EXPECT_NE(shown.substr(11, 5), stamp(before, false).substr(11, 5)) << "universal time";
    if (zone) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
