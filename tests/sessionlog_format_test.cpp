// The session log's name fields, its timestamps on a set clock, and its text mode: lines as printed,
// with carriage returns, backspaces and tabs applied and control bytes and telnet commands left out.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/sessionlog_fixture.h"

namespace {

using sessionlog::LoggedSession;

TEST(LogFileName, FieldsAreFilledAndUnsafeCharactersReplaced) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 3;
    struct Case {
        const char* name;
        const char* host;
        const char* file;
    };
    const Case cases[] = {
        {"log-&Y-&M-&D-&T.txt", "h", "log-2026-03-07-090503.txt"},
        {"&H_&P.log", "myhost", "myhost_2323.log"},
        {"&H.log", "::1", "__1.log"},
        {"&H.log", "a/b\\c*d?e\"f<g>h|i%j", "a_b_c_d_e_f_g_h_i_j.log"},
        {"R&&D &X &.log&", "h", "R&D &X &.log&"},
        {"plain/dir:name.log", "h", "plain/dir:name.log"},  // only the values are made safe
    };
    for (const Case& c : cases) EXPECT_EQ(LogFileName(c.name, when, c.host, 2323), c.file) << c.name;
}

// Each line starts with the moment its first byte came, also when it came in a read of its own.
TEST_F(LoggedSession, TimestampsStartEveryLineWithTheMomentItBegan) {
    Connect();
    theApp.settings.logTimestamps = true;
    std::tm set{};
    set.tm_year = 2026 - 1900;
    set.tm_mon = 11;
    set.tm_mday = 24;
    set.tm_hour = 21;
    set.tm_min = 30;
    set.tm_isdst = -1;
    const auto base = std::chrono::system_clock::from_time_t(std::mktime(&set));
    auto at = base;
    theApp.sessionLog.clock = [&at] { return at; };
    Choose("stamped.log");
    Host("first line\r\nsec");
    at = base + std::chrono::milliseconds(61250);
    Host("ond\r\n");
    Host("third\r\n");
    theApp.sessionLog.clock = std::chrono::system_clock::now;
    EXPECT_EQ(File("stamped.log"), Header() +
                                       "[2026-12-24 21:30:00.000] first line\r\n"
                                       "[2026-12-24 21:30:00.000] second\r\n"
                                       "[2026-12-24 21:31:01.250] third\r\n");
}

TEST_F(LoggedSession, TheTextModeWritesTheLinesAsPrinted) {
    Connect();
    theApp.settings.logText = true;
    Choose("text.log");
    Host("abcdef\rXY\r\n");           // a carriage return writes over the line
    Host("ab\bc\b\b\bz\r\n");         // backspaces move back, never before the first column
    Host("a\tb\tc\r\n");              // tabs to every eighth column
    Host("\xff\xfb\x01" "be\x07ll\x1b\r\n");  // telnet commands and control bytes leave nothing
    Host("trailing   \r\nunfinished");
    theApp.Disconnect();
    EXPECT_EQ(File("text.log"), Header() +
                                    "XYcdef\r\n"
                                    "zc\r\n"
                                    "a       b       c\r\n"
                                    "bell\r\n"
                                    "trailing\r\n"
                                    "unfinished");
}

TEST_F(LoggedSession, TheNameFieldsAreFilledWhenTheLogOpens) {
    Connect();
    Choose("log-&H-&P.txt");
    const std::string file = "log-127.0.0.1-" + std::to_string(port) + ".txt";
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(theApp.sessionLog.Path(), file);
    AppSettings read;
    home.WriteSettings("[Options]\nLogTimestamps=1\nLogMode=text\n");
    read.ReadSettings();
    EXPECT_TRUE(read.logTimestamps);
    EXPECT_TRUE(read.logText);
}

}  // namespace
