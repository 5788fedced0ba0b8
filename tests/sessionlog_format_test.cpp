// The session log's name fields, its timestamps on a set clock, and its text mode: lines as printed,
// with carriage returns, backspaces and tabs applied and control bytes and telnet commands left out,
// each ended by CR LF, the last one too, and none longer than 64 KiB of columns.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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
    fake::App().settings.logTimestamps = true;
    std::tm set{};
    set.tm_year = 2026 - 1900;
    set.tm_mon = 11;
    set.tm_mday = 24;
    set.tm_hour = 21;
    set.tm_min = 30;
    set.tm_isdst = -1;
    const auto base = std::chrono::system_clock::from_time_t(std::mktime(&set));
    auto at = base;
    fake::App().sessionLog.clock = [&at] { return at; };
    Choose("stamped.log");
    Host("first line\r\nsec");
    at = base + std::chrono::milliseconds(61250);
    Host("ond\r\n");
    Host("third\r\n");
    fake::App().sessionLog.clock = std::chrono::system_clock::now;
    EXPECT_EQ(File("stamped.log"), Header() +
                                       "[2026-12-24 21:30:00.000] first line\r\n"
                                       "[2026-12-24 21:30:00.000] second\r\n"
                                       "[2026-12-24 21:31:01.250] third\r\n");
}

TEST_F(LoggedSession, TheTextModeWritesTheLinesAsPrinted) {
    Connect();
    fake::App().settings.logText = true;
    Choose("text.log");
    Host("abcdef\rXY\r\n");           // a carriage return writes over the line
    Host("ab\bc\b\b\bz\r\n");         // backspaces move back, never before the first column
    Host("a\tb\tc\r\n");              // tabs to every eighth column
    Host("\xff\xfb\x01" "be\x07ll\x1b\r\n");  // telnet commands and control bytes leave nothing
    Host("trailing   \r\nunfinished  ");
    fake::App().connection.Disconnect();
    EXPECT_EQ(File("text.log"), Header() +
                                    "XYcdef\r\n"
                                    "zc\r\n"
                                    "a       b       c\r\n"
                                    "bell\r\n"
                                    "trailing\r\n"
                                    "unfinished\r\n");  // the last line ends as every line does
}

// A text log's line holds at most 64 KiB of columns, tabs expanded within it: what passes them goes on
// as a new line, however much the host sends without a line end. The raw log keeps every byte.
TEST(SessionLogText, ALineIsBoundedAt64KiBOfColumns) {
    TestHome home;
    const std::size_t limit = 64 * 1024;
    auto logged = [](bool text, const std::string& data) {
        SessionLog log;
        log.Format(false, text);
        std::string reason;
        EXPECT_TRUE(log.Open("bound.log", reason)) << reason;
        EXPECT_TRUE(log.Begin("h", 23, reason)) << reason;
        for (std::size_t at = 0; at < data.size(); at += 2048) {
            const std::string read = data.substr(at, 2048);  // as the host's reads come
            EXPECT_TRUE(log.Write(reinterpret_cast<const std::uint8_t*>(read.data()), static_cast<int>(read.size()), reason));
        }
        log.Close();
        std::string file = ReadWholeFile("bound.log");
        std::filesystem::remove("bound.log");
        return file.substr(file.find("\r\n") + 2);  // after the header
    };
    struct Case {
        const char* what;
        std::string data;
        std::string lines;
    };
    auto blankLines = [](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += "\r\n";
        return s;
    };
    const Case cases[] = {
        {"exactly the bound", std::string(limit, 'a') + "\r\n", std::string(limit, 'a') + "\r\n"},
        {"one character more", std::string(limit + 1, 'a') + "\r\n", std::string(limit, 'a') + "\r\na\r\n"},
        {"three lines' worth", std::string(2 * limit + 5, 'b') + "\r\n",
         std::string(limit, 'b') + "\r\n" + std::string(limit, 'b') + "\r\nbbbbb\r\n"},
        {"a tab that reaches the bound", "x" + std::string(limit / 8, '\t') + "y\r\n", "x\r\ny\r\n"},
        {"16 MiB of tabs", std::string(16u << 20, '\t') + "X\r\n", blankLines((16u << 20) * 8 / limit) + "X\r\n"},
        {"tabs beyond the bound and back", "ab" + std::string(limit, '\t') + "\rc\r\n", "cb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = logged(true, c.data);
        EXPECT_EQ(file.size(), c.lines.size());
        EXPECT_TRUE(file == c.lines);  // not printed: megabytes
    }
    const std::string tabs = std::string(1u << 20, '\t') + "X\r\n";
    EXPECT_TRUE(logged(false, tabs) == tabs);
}

TEST_F(LoggedSession, TheNameFieldsAreFilledWhenTheLogOpens) {
    Connect();
    Choose("log-&H-&P.txt");
    const std::string file = "log-127.0.0.1-" + std::to_string(port) + ".txt";
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(fake::App().sessionLog.Path(), file);
    AppSettings read;
    home.WriteSettings("[Options]\nLogTimestamps=1\nLogMode=text\n");
    read.ReadSettings();
    EXPECT_TRUE(read.logTimestamps);
    EXPECT_TRUE(read.logText);
}

}  // namespace
