// The debug log and the internal-error box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;

// The log's bytes as another reader sees them, without flushing or closing the program's stream; it is
// written in text mode, so its lines end in CR LF on Windows.
std::string LogOnDisk(const TestHome& home) { return home.ReadFile(home.LogPath()); }

TEST(DebugLog, ConstructionCreatesOrEmptiesTheLog) {
    TestHome home;
    std::fclose(debugLog.logFile);  // the program's own log gives the file up
    // After fclose the pointer is stale, so it is cleared before anything can write or close
    // through it.
    debugLog.logFile = nullptr;
    { std::ofstream(home.dir + "/pelorin.log") << "from an earlier run\n"; }
    // The stream that wrote the old text was a temporary and is already closed, so the constructor
    // meets a finished file with content to empty.
    DebugLog log;
    EXPECT_EQ(log.level, 0);
    // Stops the test on null, as the fclose at the end needs a real stream.
    ASSERT_NE(log.logFile, nullptr);
    EXPECT_TRUE(fs::exists(home.dir + "/pelorin.log"));
    EXPECT_EQ(LogOnDisk(home), "");
    std::fclose(log.logFile);
}

TEST(DebugLog, LevelZeroOrBelowWritesNothing) {
    for (int level : {0, -1}) {
        // A new home for each level, so that the second round does not see what the first one
        // left.
        TestHome home;
        debugLog.level = level;
        LogPrintf("trrlf called");
        debugLog.LogPrintf("delblk called for block %d", 3);
        // The file is there even though nothing is logged: opening it does not depend on the
        // level.
        EXPECT_TRUE(fs::exists(home.dir + "/pelorin.log"));
        EXPECT_EQ(home.LogText(), "");
    }
}

TEST(DebugLog, AnyPositiveLevelWritesOneFlushedLinePerCall) {
    for (int level : {1, 60}) {
        SCOPED_TRACE(level);
        TestHome home;
        debugLog.level = level;
        LogPrintf("delblk called for block %d", 3);
        // The program's stream is still open here, so the line can be on disk only if the call
        // flushed it.
        EXPECT_EQ(LogOnDisk(home), WithPlatformLineEnds("delblk called for block 3\n"));
        debugLog.LogPrintf("Got %d bytes: %s (%s)", 2, "ok", "6f6b");
        EXPECT_EQ(LogOnDisk(home), WithPlatformLineEnds("delblk called for block 3\nGot 2 bytes: ok (6f6b)\n"));
    }
}

TEST(DebugLog, LinesAreCutAt11998Characters) {
    // One below the limit, the limit, one above and far above: 11997 and 11998 come out whole,
    // 11999 loses one character.
    for (std::size_t length : {11997u, 11998u, 11999u, 20000u}) {
        SCOPED_TRACE(length);
        TestHome home;
        debugLog.level = 1;
        const std::string text(length, 'x');
        LogPrintf("%s", text.c_str());
        // The line feed is added after the cut and does not count towards the 11998, so a
        // shortened line still ends properly.
        EXPECT_EQ(LogOnDisk(home), WithPlatformLineEnds(text.substr(0, 11998) + "\n"));
    }
}

TEST(DebugLog, AFormatWithItsOwnLineFeedGivesAnEmptyLine) {
    TestHome home;
    debugLog.level = 1;
    // The logger adds its line feed without looking for one, so "first\n" becomes "first\n\n".
    LogPrintf("first\n");
    LogPrintf("second");
    EXPECT_EQ(LogOnDisk(home), WithPlatformLineEnds("first\n\nsecond\n"));
}

TEST(DebugLog, WithoutALogFileLinesGoToTheDebuggerOutput) {
    TestHome home;
    std::fclose(debugLog.logFile);
    debugLog.logFile = nullptr;
    // The file has to go first, since a directory cannot be created under a name that is taken.
    fs::remove(home.dir + "/pelorin.log");
    fs::create_directory(home.dir + "/pelorin.log");  // cannot be opened as a file, even by root
    // The failed open leaves logFile null, and that is what sends the lines below to the debugger.
    debugLog.OpenFile();
    EXPECT_EQ(debugLog.logFile, nullptr);
    debugLog.level = 1;
    LogPrintf("trrcr: fg_cobl=%d fg_dnds=%d", 1, 0);
    // The same cut holds on this path: of 12005 characters 11998 are kept, then the line feed.
    debugLog.LogPrintf("%s", std::string(12005, 'y').c_str());
    EXPECT_EQ(fake::Rec().debugOutput,
              (std::vector<std::string>{"trrcr: fg_cobl=1 fg_dnds=0\n", std::string(11998, 'y') + "\n"}));
    debugLog.level = 0;
    // The level is checked on this path too, so the count stays at two.
    LogPrintf("silent");
    EXPECT_EQ(fake::Rec().debugOutput.size(), 2u);
}

// A second pelorin started in the same folder neither empties the first one's log nor writes into it.
TEST(DebugLog, ASecondProgramLeavesTheLogOfTheFirstAlone) {
    TestHome home;
    debugLog.level = 1;
    LogPrintf("first line");
    // Constructed while debugLog still holds the file open; it must end up without a stream
    // instead of emptying the log.
    DebugLog second;
    EXPECT_EQ(second.logFile, nullptr);
    // Goes through the first log again, to show that its stream still works and its earlier line
    // survived.
    LogPrintf("second line");
    EXPECT_EQ(LogOnDisk(home), WithPlatformLineEnds("first line\nsecond line\n"));
    std::fclose(debugLog.logFile);
    debugLog.logFile = nullptr;
    DebugLog third;  // once the first has let go, the next one takes the log afresh
    ASSERT_NE(third.logFile, nullptr);
    EXPECT_EQ(LogOnDisk(home), "");
    std::fclose(third.logFile);
}

TEST(InternalError, OkShowsTheBoxAndReturns) {
    TestHome home;
    fake::App().hwnd = fake::MainWindow();
    // No answer is queued for the box, so the recorder's default one applies, and the call comes
    // back.
    fake::App().InternalError("findln: bad line length", SRC_FILE, 1234);
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    const fake::MessageBoxCall& box = fake::Rec().boxes[0];
    EXPECT_EQ(box.text, "pelorin detected an error:\r\n\r\nfindln: bad line length\r\n\r\nin PelorinApp at line 1234");
    EXPECT_EQ(box.caption, "pelorin internal error - press Cancel to quit");
    EXPECT_EQ(box.style, plat::BOX_INTERNAL_ERROR);
    // The flag stays at 1 after the box has been answered.
    EXPECT_EQ(fake::App().inErrorBox, 1);
    EXPECT_TRUE(fake::Rec().exitCodes.empty());
    // The flag being set does not suppress a further error: a second box is shown.
    fake::App().InternalError("addln: bad program mode", SRC_FILE, 1);  // a second one: still set
    EXPECT_EQ(fake::App().inErrorBox, 1);
    EXPECT_EQ(fake::Rec().boxes.size(), 2u);
}

TEST(InternalError, CancelEndsTheProcessWith666) {
    TestHome home;
    // The answer is queued before the call because InternalError asks and acts on it in one go.
    fake::Rec().boxAnswers.push_back(plat::BOX_CANCEL);
    fake::App().InternalError("addblk: freeblk could not free a block", SRC_FILE, 7);
    // The fake records the exit code instead of ending the process, which lets the checks below
    // run.
    EXPECT_EQ(fake::Rec().exitCodes, std::vector<int>{666});
    // Guards the size() - 2 index below, which would wrap round with fewer than two calls.
    ASSERT_GE(fake::Rec().calls.size(), 2u);
    EXPECT_EQ(fake::Rec().calls[fake::Rec().calls.size() - 2],
              "ShowMessageBox pelorin internal error - press Cancel to quit");
    EXPECT_EQ(fake::Rec().calls.back(), "ExitProcess 666");
}

TEST(InternalError, LongTextsAreCutTo1023Characters) {
    TestHome home;
    const std::string message(2000, 'm');
    fake::App().InternalError(message.c_str(), SRC_FILE, 5);
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    const std::string full = "pelorin detected an error:\r\n\r\n" + message + "\r\n\r\nin PelorinApp at line 5";
    // The limit covers the whole text: the opening takes 30 characters, so 993 of the 2000 m's
    // remain and the place and line number are lost.
    EXPECT_EQ(fake::Rec().boxes[0].text, full.substr(0, 1023));
}

}  // namespace
