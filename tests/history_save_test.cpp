// File > Save history...: every stored line, oldest first, as text with the platform's line ends,
// with or without its line number as the dialog chose; the file replaced whole, a failure in a box, and
// what is no plain file left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"
#include "tests/support/WholeFile.h"

namespace {

class SaveHistory : public testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().OnCreate(fake::MainWindow());
        for (char c : std::string("first line\r\n\r\n  indented   \r\nlast\r\n> "))
            fake::App().editor.OnHostChar(static_cast<unsigned char>(c));
    }
    static void Save(const std::string& path, bool numbered) {
        fake::Rec().historyFileAnswers.push_back({path, numbered});
        fake::App().OnCommand(CMD_SAVE_HISTORY);
    }

    TestHome home;
};

TEST_F(SaveHistory, EveryStoredLineOldestFirstWithOrWithoutItsNumber) {
    const std::string end = plat::LINE_END;
    Save("plain.txt", false);
    const std::string plain = ReadWholeFile("plain.txt");  // after the start-up's version line
    EXPECT_EQ(plain.substr(plain.find(end) + end.size()),
              "first line" + end + end + "  indented" + end + "last" + end + ">" + end);
    EXPECT_EQ(fake::App().StatusText(), "History saved: 6 lines to plain.txt");

    Save("plain.txt", true);  // replaced whole
    const std::string numbered = ReadWholeFile("plain.txt");
    const std::string n = "[ 0-9]{6}\\.[0-9]{6} ";
    const std::regex lines(n + "pelorin .*" + end + n + "first line" + end + n + end + n + "  indented" + end + n +
                           "last" + end + n + ">" + end);
    EXPECT_TRUE(std::regex_match(numbered, lines)) << numbered;
    // The dialog offers what was chosen last.
    fake::App().OnCommand(CMD_SAVE_HISTORY);
    EXPECT_EQ(fake::Rec().calls.back(), "ChooseHistoryFile plain.txt numbered");
    EXPECT_TRUE(fake::Rec().boxes.empty());
}

// Only a plain file is written over: a folder, a FIFO (on POSIX) or a device (NUL on Windows) stays as
// it was.
TEST_F(SaveHistory, CancelWritesNothingAndAFailureSaysWhy) {
    Save("", false);
    EXPECT_FALSE(std::filesystem::exists("plain.txt"));
    std::filesystem::create_directory("folder");
#ifdef _WIN32
    const std::vector<std::string> names = {"folder", "NUL"};
#else
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const std::vector<std::string> names = {"folder", "fifo"};
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        fake::Rec().boxes.clear();
        Save(name, false);
        ASSERT_EQ(fake::Rec().boxes.size(), 1u);
        EXPECT_EQ(fake::Rec().boxes[0].caption, "pelorin - save history");
        EXPECT_EQ(fake::Rec().boxes[0].text, "History not saved: " + name + ": not a plain file");
    }
    EXPECT_TRUE(std::filesystem::is_directory("folder"));
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
#endif
    EXPECT_NE(fake::App().StatusText().rfind("History saved", 0), 0u);
}

}  // namespace
