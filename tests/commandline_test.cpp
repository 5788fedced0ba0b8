// The command line read at window creation: hosts, ports, switches, the usage box and the timers.
#include <gtest/gtest.h>

#include "settings/Version.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Connections go to the loopback address only, so that no name has to be looked up.
const char* const HOST = "127.0.0.1";
// No row sets level 9 itself, so finding 9 after a run shows that the command line left the level
// alone.
const int LEVEL_BEFORE = 9;  // the debug level each case starts with

// The usage text; its last line names the settings file: its full path, or on Windows the folder's name.
std::string ExpectedUsage(const TestHome& home) {
#ifdef _WIN32
    // Here the expected text does not depend on the test's home, and the cast to void only keeps
    // the unused parameter from raising a warning.
    const std::string settings = "Application Data\\pelorin.ini";
    (void)home;
#else
    const std::string settings = home.SettingsPath();
#endif
    return std::string("pelorin - terminal emulator for Morlane\r\n") + PROJECT_ADDRESS +
           "\r\n"
           "\r\n"
           "Usage: pelorin [-s] [host [port]] [-d:dbglevel] [-m:macname] [-l:logfile]\r\n"
           "where:\r\n"
           "host      is a name, an IPv4 address or an IPv6 address, bare or in brackets ([::1])\r\n"
           "port      is a number from 1 to 65535; 23 when none is given\r\n"
           "dbglevel  is a debug level; 60 is highest\r\n"
           "macname   is a macro name to run at connect time\r\n"
           "logfile   is a file that records the host's output\r\n"
           "-s        connects over TLS (port 992 unless given)\r\n"
           "\r\n"
           "Settings are read from " + settings + "\r\n"
           "[Options] ConnectTimeout=seconds (10), KeepAlive=seconds (0, off), AutoReconnect=1 (0, off)\r\n"
           "[Options] PasteMode=prompt|delay|none (prompt), PasteQuiet=ms (50), PasteWait=ms (1500),\r\n"
           "          PasteDelay=ms (500), ConfirmPaste=0 (1, ask), LogTimestamps=1 (0), LogMode=raw|text (raw)\r\n";
}

// Keeps the recorded order, so callers can compare the sequence of calls and not just their
// presence. The rfind from position 0 can match only at the very start, which makes it a plain
// prefix test.
std::vector<std::string> CallsStarting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : fake::Rec().calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

// Runs OnCreate on a fresh application whose port is the start-up 23 and which has a macro "login".
int Create(const std::string& line) {
    fake::App().connection.hostPort = 23;
    // The value is four characters, m, e, a backslash and r, not a carriage return. The tests
    // expect the same four in macroText, so the escape is still unexpanded when OnCreate returns.
    fake::App().settings.macros["login"] = "me\\r";
    // debugLog is a global outside the application object, so the level is set anew here;
    // otherwise a -d switch of an earlier row could pass for the result of this one.
    debugLog.level = LEVEL_BEFORE;
    fake::App().commandLine = line;
    return fake::App().OnCreate(fake::MainWindow());
}

// A rejected command line: the usage box (after the reason, when there is one), the same on standard
// error too where there is a terminal, and the end with 1.
void ExpectUsageBox(const TestHome& home, const std::string& reason = "") {
    const std::string text = (reason.empty() ? "" : reason + "\r\n\r\n") + ExpectedUsage(home);
    // Fatal, because the lines below index boxes[0]. ASSERT_EQ returns only from this helper,
    // which must therefore return void; the calling test goes on with its next row.
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_EQ(fake::Rec().boxes[0].text, text);
    EXPECT_EQ(fake::Rec().printedError, text);
    EXPECT_EQ(fake::Rec().printedOut, "");
    EXPECT_EQ(fake::Rec().boxes[0].caption, "pelorin command line error");
    EXPECT_EQ(fake::Rec().boxes[0].style, plat::BOX_USAGE);
    // Comparing the whole list also proves that quitting was asked for exactly once, however many
    // bad tokens the line held.
    EXPECT_EQ(fake::Rec().quitCodes, std::vector<int>{1});
    EXPECT_TRUE(CallsStarting("StartTimer").empty());
    EXPECT_TRUE(CallsStarting("WatchSocket").empty()) << "no connection after an error";
    EXPECT_TRUE(fake::Rec().timers.empty());
}

// One command line and the state expected after it; macro says whether the text of "login" must be
// waiting in macroText.
struct LineCase {
    std::string line;
    std::string host;
    int port;
    int level;
    bool macro;
};

TEST(CommandLine, SetsHostPortLevelAndMacro) {
    const std::string h = HOST;
    // Numbers are read up to the first other character, so "80x" gives port 80 and "-d:7x" level
    // 7, and a bare "-d" gives 0. The first plain token is the host, the second the port, and
    // later ones are ignored. Of repeated switches the last one counts, even when it names
    // nothing: "-m:login -m:" leaves no macro, while "-m:x -m:login" has one. Macro names match
    // without regard to case, but quotes are taken as part of the name.
    const LineCase cases[] = {
        {h + " 2323 -d:20 -m:login", h, 2323, 20, true},
        {"-d:20 " + h, h, 23, 20, false},
        {h + " -d:20", h, 23, 20, false},
        {h, h, 23, LEVEL_BEFORE, false},
        {h + " 24 extra 99", h, 24, LEVEL_BEFORE, false},
        {h + " 80x", h, 80, LEVEL_BEFORE, false},
        {h + " 65535", h, 65535, LEVEL_BEFORE, false},
        {h + " 1", h, 1, LEVEL_BEFORE, false},
        {"[::1] 2323", "::1", 2323, LEVEL_BEFORE, false},
        {"::1", "::1", 23, LEVEL_BEFORE, false},
        {"   " + h + "    2323   ", h, 2323, LEVEL_BEFORE, false},
        {"-d", "", 23, 0, false},
        {"-d:", "", 23, 0, false},
        {"-d:7x", "", 23, 7, false},
        {"-d:-3", "", 23, -3, false},
        {"-d:5\t7", "", 23, 5, false},  // a tab does not separate tokens
        {"-d:5 -d:6", "", 23, 6, false},
        {"-d:99999999999999999999", "", 23, 2147483647, false},
        {"-m:", "", 23, LEVEL_BEFORE, false},
        {"-m", "", 23, LEVEL_BEFORE, false},
        {"-m:LOGIN", "", 23, LEVEL_BEFORE, true},
        {"-m:nosuch", "", 23, LEVEL_BEFORE, false},
        {"-m:\"login\"", "", 23, LEVEL_BEFORE, false},
        {"-m:login -m:", "", 23, LEVEL_BEFORE, false},
        {"-m:x -m:login", "", 23, LEVEL_BEFORE, true},
        {"-m:login:x", "", 23, LEVEL_BEFORE, false},
        {"", "", 23, LEVEL_BEFORE, false},
        {"     ", "", 23, LEVEL_BEFORE, false},
    };
    for (const LineCase& c : cases) {
        // The brackets make blanks visible, which tells the empty line from the one of five blanks
        // in a failure message.
        SCOPED_TRACE("command line [" + c.line + "]");
        TestHome home;
        EXPECT_EQ(Create(c.line), 0);
        EXPECT_EQ(fake::App().hwnd, fake::MainWindow());
        EXPECT_EQ(fake::App().connection.hostName, c.host);
        EXPECT_EQ(fake::App().connection.hostPort, c.port);
        EXPECT_EQ(debugLog.level, c.level);
        EXPECT_EQ(fake::App().sending.macroText, c.macro ? "me\\r" : "");
        // This also covers the rows with an unknown macro name: it is passed over silently and is
        // no command line error.
        EXPECT_TRUE(fake::Rec().boxes.empty());
        EXPECT_TRUE(fake::Rec().quitCodes.empty());
        // Built in the expected starting order, as the vectors are compared element by element.
        // The first row, with host and macro, gives timers 2, 1, 5; a row with neither gives timer
        // 1 alone.
        std::vector<std::string> timers{"StartTimer 1 400"};
        if (c.macro) timers.insert(timers.begin(), "StartTimer 2 2500");
        if (!c.host.empty()) timers.push_back("StartTimer 5 250");  // the ticks of the connect attempts
        EXPECT_EQ(CallsStarting("StartTimer"), timers) << "the macro timer starts before the blink timer";
    }
}

// -s connects over TLS, on port 992 unless a port is given.
TEST(CommandLine, SecureSwitchTurnsTlsOnWithItsDefaultPort) {
    // Create sets port 23 first, so 992 can only come from handling the switch. It does so before
    // or after the host and even without one, but a port on the line wins, as 2323 shows.
    const struct {
        std::string line;
        bool secure;
        int port;
    } cases[] = {{"-s h", true, 992}, {"h -s", true, 992}, {"-s h 2323", true, 2323}, {"h", false, 23}, {"-s", true, 992}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TestHome home;
        EXPECT_EQ(Create(c.line), 0);
        EXPECT_EQ(fake::App().connection.secure, c.secure);
        EXPECT_EQ(fake::App().connection.hostPort, c.port);
        EXPECT_TRUE(fake::Rec().boxes.empty());
    }
}

// A port token whose number (leading digits, as atoi reads them) lies outside 1 to 65535 is a rejected
// command line that says so; nothing is connected.
TEST(CommandLine, PortsOutsideTheRangeShowTheUsageBoxWithTheReason) {
    // 65536 and 65559 would become 0 and 23 if cut to 16 bits, and 23 is a valid port, so the
    // range check has to see the full number. "abc" has no leading digits and counts as 0.
    const std::string h = HOST;
    const struct {
        std::string line;
        int port;
    } cases[] = {
        {h + " abc", 0},    {h + " 0", 0},          {h + " 65536", 65536}, {h + " 99999", 99999},
        {h + " 2147483647", 2147483647}, {h + " 65559x -d:3", 65559},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("command line [" + c.line + "]");
        TestHome home;
        EXPECT_EQ(Create(c.line), 1);
        // The rejected number stays in hostPort; what prevents a connection is the return of 1,
        // not a port put back to 23.
        EXPECT_EQ(fake::App().connection.hostPort, c.port);
        ExpectUsageBox(home, "Port must be a number from 1 to 65535");
    }
}

TEST(CommandLine, UnknownSwitchesShowTheUsageBoxAndQuitWith1) {
    // Switch letters are case-sensitive, unlike macro names, and a longer word such as "-debug:5"
    // does not pass as -d.
    const std::vector<std::string> lines = {"-D:5", "-debug:5", "-x", "-", "--", "-M:login", "-d:1 -x -m:login",
                                            "-L:s.log", "-log:s.log", std::string(HOST) + " -x"};
    for (const std::string& line : lines) {
        SCOPED_TRACE("command line [" + line + "]");
        TestHome home;
        EXPECT_EQ(Create(line), 1);
        ExpectUsageBox(home);
        // Matters for the row with "-m:login" after "-x": the macro exists, yet its text must not
        // be waiting once the line is rejected.
        EXPECT_EQ(fake::App().sending.macroText, "");
    }
}

// "--help", "-h" and "--version" are answered, on the terminal or, without one, in a box, and the
// program ends with 0 before it does anything else.
TEST(CommandLine, HelpAndVersionAreAnsweredAndEndWith0) {
    const std::string version = std::string("Version 0.4.5.0, compiled ") + BUILD_DATE + " " + BUILD_TIME + "\r\n";
    struct Case {
        std::string line;
        bool terminal;
        bool help;  // else the version
    };
    // Help wins over an unknown switch before it and over --version, so the whole line has to be
    // searched before any token is judged.
    const Case cases[] = {
        {"--help", true, true},          {"-h", true, true},           {"127.0.0.1 -h -d:3", true, true},
        {"-x --help", true, true},       {"--version", true, false},   {"--version --help", true, true},
        {"--help", false, true},         {"--version", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command line [" + c.line + "]" + (c.terminal ? " on a terminal" : " without one"));
        TestHome home;
        GetVersionString(versionString);
        fake::Rec().hasTerminal = c.terminal;
        // The return value is 1 as for a rejected line; the quit code checked below, 0 instead of
        // 1, marks this as a normal end.
        EXPECT_EQ(Create(c.line), 1);
        const std::string text = c.help ? ExpectedUsage(home) : version;
        EXPECT_EQ(fake::Rec().printedOut, c.terminal ? text : "");
        EXPECT_EQ(fake::Rec().printedError, "");
        if (c.terminal) {
            EXPECT_TRUE(fake::Rec().boxes.empty());
        } else {
            // Here the assertion stands in the test body itself, so a failure ends the test and
            // skips the remaining rows.
            ASSERT_EQ(fake::Rec().boxes.size(), 1u);
            EXPECT_EQ(fake::Rec().boxes[0].text, text);
            EXPECT_EQ(fake::Rec().boxes[0].caption, c.help ? "pelorin" : "About pelorin");
            EXPECT_EQ(fake::Rec().boxes[0].style, c.help ? plat::BOX_INFORMATION : plat::BOX_ABOUT);
        }
        EXPECT_EQ(fake::Rec().quitCodes, std::vector<int>{0});
        EXPECT_TRUE(CallsStarting("StartTimer").empty());
        EXPECT_TRUE(CallsStarting("WatchSocket").empty());
        // The row with "-d:3" shows that a line asking for help has none of its switches applied.
        EXPECT_EQ(debugLog.level, LEVEL_BEFORE);
    }
}

TEST(CommandLine, TokensBeforeAndAfterAnErrorAreStillApplied) {
    TestHome home;
    // The bad switch does not count as a plain token, so 2323 is still the second one and becomes
    // the port.
    EXPECT_EQ(Create(std::string(HOST) + " -bad 2323 -d:4"), 1);
    EXPECT_EQ(fake::App().connection.hostName, HOST);
    EXPECT_EQ(fake::App().connection.hostPort, 2323);
    EXPECT_EQ(debugLog.level, 4);
    ExpectUsageBox(home);
}

TEST(CommandLine, AbsurdLinesDoNotCrash) {
    {
        TestHome home;
        std::string line = std::string(HOST) + " 2323";
        // Each round adds two tokens: 2 + 2 * 2499 = 5000. The x tokens come after host and port
        // and must not replace them.
        for (int i = 0; i < 2499; ++i) line += " -d:3 x";
        EXPECT_EQ(Create(line), 0);  // 5000 tokens
        EXPECT_EQ(fake::App().connection.hostName, HOST);
        EXPECT_EQ(fake::App().connection.hostPort, 2323);
        EXPECT_EQ(debugLog.level, 3);
    }
    {
        TestHome home;
        std::string line;
        for (int i = 0; i < 5000; ++i) line += "-x ";
        EXPECT_EQ(Create(line), 1);
        ExpectUsageBox(home);  // one box for all of them
    }
    {
        TestHome home;
        const std::string huge(100 * 1024, 'a');
        EXPECT_EQ(Create("-m:" + huge + " -d:" + std::string(100 * 1024, '9')), 0);
        EXPECT_EQ(fake::App().sending.macroText, "");
        EXPECT_EQ(debugLog.level, 2147483647);
    }
    {
        TestHome home;
        const std::string huge(100 * 1024, 'a');
        // Two errors in one line, a port clamped to the largest int and an unknown switch: there
        // is still a single box, and it gives the port reason.
        EXPECT_EQ(Create(huge + " " + std::string(100 * 1024, '7') + " -x"), 1);
        EXPECT_EQ(fake::App().connection.hostName, huge);
        EXPECT_EQ(fake::App().connection.hostPort, 2147483647);
        ExpectUsageBox(home, "Port must be a number from 1 to 65535");
    }
    {
        TestHome home;
        EXPECT_EQ(Create(std::string(100 * 1024, ' ')), 0);
        EXPECT_EQ(fake::App().connection.hostName, "");
    }
}

TEST(CommandLine, ArgumentsAreJoinedWithSingleBlanks) {
    // args is taken by value because argv needs writable characters that live until the call
    // returns. The closing null pointer is not counted in argc, as with the arguments of main.
    auto join = [](std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return JoinArguments(static_cast<int>(args.size()), argv.data());
    };
    EXPECT_EQ(join({"pelorin"}), "");
    EXPECT_EQ(join({"pelorin", "myhost", "2323", "-d:20", "-m:login"}), "myhost 2323 -d:20 -m:login");
    // No quotes are added, so an argument containing a blank can no longer be told from two
    // arguments.
    EXPECT_EQ(join({"pelorin", "two words"}), "two words");
    // An empty argument still gets its separating blank, hence the leading one here.
    EXPECT_EQ(join({"pelorin", "", "x"}), " x");
    // With a count of 0 there is not even a program name to skip, and the null argv must not be
    // read.
    EXPECT_EQ(JoinArguments(0, nullptr), "");
}

}  // namespace
