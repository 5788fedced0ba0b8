// The debug log on POSIX only: a link or a pipe under the log's name is left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/DebugLog.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"
#include "tests/support/WholeFile.h"

namespace {

namespace fs = std::filesystem;

TEST(DebugLogPosix, ALinkOrAPipeUnderTheNameIsLeftAlone) {
    TestHome home;
    std::fclose(debugLog.logFile);
    debugLog.logFile = nullptr;
    const std::string target = home.dir + "/precious.txt";
    WriteWholeFile(target, "keep me\n");
    fs::remove(home.LogPath());
    fs::create_symlink(target, home.LogPath());
    debugLog.OpenFile();
    EXPECT_EQ(debugLog.logFile, nullptr);
    EXPECT_EQ(home.ReadFile(target), "keep me\n");

    fs::remove(home.LogPath());
    ASSERT_EQ(mkfifo(home.LogPath().c_str(), 0600), 0);
    debugLog.OpenFile();  // must not wait for a reader of the pipe
    EXPECT_EQ(debugLog.logFile, nullptr);

    debugLog.level = 1;
    LogPrintf("to the debugger");
    EXPECT_EQ(fake::Rec().debugOutput, std::vector<std::string>{"to the debugger\n"});
    debugLog.level = 0;
}

}  // namespace
