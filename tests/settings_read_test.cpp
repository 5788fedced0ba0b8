// The settings file reader: its text helpers, the settings path and the parsing rules of "pelorin.ini".
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "settings/AppSettings.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

using Macros = std::map<std::string, std::string>;

// What a settings object holds after reading.
struct Expected {
    // The initial values here are the defaults of a settings object that has read nothing, as the
    // test without a file checks. A case therefore states only what its text changes, and a
    // default changed in the program must be changed here too.
    std::string face = "Lucida Console";
    int size = 12;
    int blocks = 250;
    std::string host;
    int port = 0;
    Macros macros;
};

// Compares the untouched fields along with the changed ones, so a line that leaks into another
// setting fails the case as well. The checks are EXPECTs: one wrong field does not hide the next.
void ExpectSettings(const AppSettings& s, const Expected& e) {
    EXPECT_EQ(s.fontFace, e.face);
    EXPECT_EQ(s.fontSize, e.size);
    EXPECT_EQ(s.nTextblocks, e.blocks);
    EXPECT_EQ(s.defaultConnection.host, e.host);
    EXPECT_EQ(s.defaultConnection.port, e.port);
    EXPECT_EQ(s.macros, e.macros);
}

// Reads into a fresh object on each call, so a key missing from the text shows its default and not
// the value of an earlier read.
AppSettings ReadFrom(const TestHome& home, const std::string& ini) {
    home.WriteSettings(ini);
    AppSettings s;
    s.ReadSettings();
    return s;
}

// This helper and the four after it start from the defaults and change one setting, or host and
// port together. Cases that change more build on them or set the fields themselves.
Expected Face(const std::string& face) {
    Expected e;
    e.face = face;
    return e;
}
Expected Size(int size) {
    Expected e;
    e.size = size;
    return e;
}
Expected Blocks(int blocks) {
    Expected e;
    e.blocks = blocks;
    return e;
}
Expected Conn(const std::string& host, int port) {
    Expected e;
    e.host = host;
    e.port = port;
    return e;
}
Expected WithMacros(Macros m) {
    Expected e;
    e.macros = std::move(m);
    return e;
}

TEST(SettingsText, AtoiTextReadsLikeAtoiAndClampsToTheIntRange) {
    // The number ends at the first character that is no digit, and text without a leading number
    // gives 0. A sign must stand directly before its digits, so "- 5" and "--5" give 0. The values
    // next to INT_MAX and INT_MIN check both sides of the limit, since plain atoi promises nothing
    // beyond it.
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"42", 42},
        {"  -17", -17},
        {"\t\n\v\f\r 3", 3},
        {"+5", 5},
        {"0009", 9},
        {"7x", 7},
        {"x7", 0},
        {"- 5", 0},
        {"--5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999", INT_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(atoiText(text), value) << '"' << text << '"';
}

TEST(SettingsText, SplitAtMatchSectionAndLowerCase) {
    // Both strings start filled, so the checks also show that a split overwrites what they held.
    std::string key = "old", value = "old";
    // The split is at the first separator: the value keeps the second equals sign. Macro texts
    // such as "a=b = c" depend on this.
    EXPECT_TRUE(SplitAt("a=b=c", '=', key, value));
    EXPECT_EQ(key, "a");
    EXPECT_EQ(value, "b=c");
    EXPECT_TRUE(SplitAt("=x", '=', key, value));
    EXPECT_EQ(key, "");
    EXPECT_EQ(value, "x");
    // Blanks are not trimmed on either side, which is why "FontSize =9" does not set the font
    // size.
    EXPECT_TRUE(SplitAt(" k = v ", '=', key, value));
    EXPECT_EQ(key, " k ");
    EXPECT_EQ(value, " v ");
    // Without a separator the whole text becomes the key and the value is emptied, not left at " v
    // " from the call before.
    EXPECT_FALSE(SplitAt("nothing", '=', key, value));
    EXPECT_EQ(key, "nothing");
    EXPECT_EQ(value, "");

    // The line only has to begin with the header, in any case; text behind the closing bracket is
    // ignored.
    EXPECT_TRUE(MatchSection("[OPTIONS] and more", "[Options]"));
    EXPECT_TRUE(MatchSection("[macros]", "[Macros]"));
    EXPECT_FALSE(MatchSection(" [Options]", "[Options]"));
    EXPECT_FALSE(MatchSection("[Option", "[Options]"));
    EXPECT_FALSE(MatchSection("[Opt1ons]", "[Options]"));

    // Only A to Z change. The characters @ and [ lie just outside the capitals in ASCII, ` and {
    // just outside the small letters, and the two bytes above 127 must stay as they are whatever
    // the locale.
    EXPECT_EQ(LowerCase("AbZ@[`{\xC4\xE4"), "abz@[`{\xC4\xE4");
}

TEST(SettingsPath, IsTheFolderAndTheFileNameOrEmpty) {
    TestHome home;
    AppSettings s;
#ifdef _WIN32
    fake::Rec().appDataFolder = "C:\\Users\\someone\\AppData\\Roaming";
    EXPECT_EQ(s.GetSettingsPath(), "C:\\Users\\someone\\AppData\\Roaming\\pelorin.ini");
#else
    fake::Rec().appDataFolder = "/some/folder";
    EXPECT_EQ(s.GetSettingsPath(), "/some/folder/pelorin.ini");
#endif
    // An unknown folder gives an empty path, not the bare file name behind a separator, which
    // would point to the root folder.
    fake::Rec().appDataFolder = "";
    EXPECT_EQ(s.GetSettingsPath(), "");
}

TEST(ReadSettings, WithoutFileOrFolderTheDefaultsStay) {
    TestHome home;
    AppSettings s;
    s.ReadSettings();  // the folder exists, the file does not
    ExpectSettings(s, Expected());
    fake::Rec().appDataFolder = "";
    // A size of 9 in the object would betray that a file was read in spite of the missing folder.
    home.WriteSettings("[Options]\nFontSize=9\n");
    s.ReadSettings();  // no folder known: nothing is read
    ExpectSettings(s, Expected());
}

struct ReadCase {
    const char* what;
    std::string ini;
    Expected expected;
};

TEST(ReadSettings, FollowsTheParsingRules) {
    const ReadCase cases[] = {
        {"all options", "[Options]\nFontFace=Courier New\nFontSize=9\nNTextblocks=100\n",
         [] {
             Expected e;
             e.face = "Courier New";
             e.size = 9;
             e.blocks = 100;
             return e;
         }()},
        {"NTextblocks 3 is raised", "[Options]\nNTextblocks=3\n", Blocks(5)},
        {"NTextblocks 1000 is lowered", "[Options]\nNTextblocks=1000\n", Blocks(250)},
        {"NTextblocks without digits", "[Options]\nNTextblocks=many\n", Blocks(5)},
        {"NTextblocks read like atoi", "[Options]\nNTextblocks=  42 blocks\n", Blocks(42)},
        {"NTextblocks far beyond int", "[Options]\nNTextblocks=99999999999999999999\n", Blocks(250)},
        {"keys in lower case", "[Options]\nfontsize=9\n", Size(9)},
        {"keys in capitals", "[Options]\nFONTFACE=Mono\n", Face("Mono")},
        {"blank before the equals sign", "[Options]\nFontSize =9\nFontFace =x\n", Expected()},
        {"blank after the equals sign", "[Options]\nFontFace= Mono \n", Face(" Mono ")},
        {"key alone empties the face", "[Options]\nFontFace\n", Face("")},
        {"negative font size", "[Options]\nFontSize=-4\n", Size(-4)},
        {"font size 0", "[Options]\nFontSize=\n", Size(0)},
        {"header in lower case", "[options]\nFontSize=9\n", Size(9)},
        {"header with text behind it", "[OPTIONS] of the font\nFontSize=9\n", Size(9)},
        {"blank before the bracket is no header", " [Options]\nFontSize=9\n", Expected()},
        {"unlisted section ends the section", "[Options]\nFontSize=9\n[Colours]\nFontSize=10\nNTextblocks=7\n",
         Size(9)},
        {"known header after an unlisted one", "[Colours]\nFontSize=10\n[Options]\nNTextblocks=7\n", Blocks(7)},
        {"line before any header", "FontSize=9\n[Options]\n", Expected()},
        {"empty lines keep the section", "[Options]\n\n\nFontSize=9\n", Size(9)},
        {"the last of repeated keys wins", "[Options]\nFontSize=9\nFontSize=11\n", Size(11)},
        {"no line end at the end", "[Options]\nFontSize=9", Size(9)},
        {"CR LF line ends", "[Options]\r\nFontFace=Courier New\r\n", Face("Courier New")},
        {"a lone CR stays in the value", "[Options]\nFontFace=a\rb\n", Face("a\rb")},
        {"only one CR goes with the line feed", "[Options]\nFontFace=a\r\r\n", Face("a\r")},
        {"no comment syntax", "[Options]\n;FontSize=9\n#FontSize=10\n", Expected()},
        {"Default host and port", "[Connections]\nDefault=myhost|2323\n", Conn("myhost", 2323)},
        {"Default key in any case", "[CONNECTIONS]\ndefault=myhost|2323\n", Conn("myhost", 2323)},
        {"Default without a bar", "[Connections]\nDefault=myhost\n", Expected()},
        {"Default alone", "[Connections]\nDefault\n", Expected()},
        {"Default with an empty host", "[Connections]\nDefault=|99\n", Conn("", 99)},
        {"Default with an empty port", "[Connections]\nDefault=h|\n", Conn("h", 0)},
        {"Default port read like atoi", "[Connections]\nDefault=h|23x\n", Conn("h", 23)},
        {"Default's port after the last bar", "[Connections]\nDefault=h|23x|5\n", Conn("h|23x", 5)},
        {"a later Default without bar changes nothing", "[Connections]\nDefault=a|1\nDefault=b\n", Conn("a", 1)},
        {"other Connections keys", "[Connections]\nBackup=b|2\n", Expected()},
        {"macro names fold, the later text wins", "[Macros]\nLogin=abc\nLOGIN=def\n",
         WithMacros({{"login", "def"}})},
        {"macro line without equals sign", "[Macros]\njust text\n", Expected()},
        {"equals sign at line start", "[Macros]\n=text\n", WithMacros({{"", "text"}})},
        {"macro text keeps later equals signs", "[Macros]\nm=a=b = c\n", WithMacros({{"m", "a=b = c"}})},
        {"semicolon is part of the name", "[Macros]\n;c=x\n", WithMacros({{";c", "x"}})},
        {"blanks are part of the name", "[Macros]\n A b =v\n", WithMacros({{" a b ", "v"}})},
        {"empty macro text", "[Macros]\nm=\n", WithMacros({{"m", ""}})},
        {"sections mixed",
         "[Macros]\nm=x\n[Connections]\nDefault=h|1\n[Options]\nFontSize=9\n[Macros]\nn=y\n",
         [] {
             Expected e = Conn("h", 1);
             e.size = 9;
             e.macros = {{"m", "x"}, {"n", "y"}};
             return e;
         }()},
    };
    TestHome home;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSettings(ReadFrom(home, c.ini), c.expected);
    }
}

// A line is one line however long: nothing in it starts a key or a section. One longer than 64 KiB is
// skipped whole, the lines after it still read, and a note says which.
TEST(ReadSettings, ALineIsReadWholeAndOneOver64KiBIsSkipped) {
    const std::size_t limit = 64 * 1024;
    const std::string tail = "evil=echo from the tail\\r";
    struct Case {
        const char* what;
        std::string ini;
        Macros macros;
        int fontSize = 12;
        std::vector<std::string> notes = {};
    };
    const Case cases[] = {
        {"a key after 2047 characters", "[Macros]\nlong=" + std::string(2042, 'A') + tail + "\n",
         {{"long", std::string(2042, 'A') + tail}}},
        {"a header after 2047 characters", "[Macros]\nm=" + std::string(2045, 'a') + "[Options]\nFontSize=9\n",
         {{"m", std::string(2045, 'a') + "[Options]"}, {"fontsize", "9"}}},
        {"CR LF ends a long line", "[Macros]\r\nm=" + std::string(5000, 'a') + "\r\nn=1\r\n",
         {{"m", std::string(5000, 'a')}, {"n", "1"}}},
        {"exactly 64 KiB", "[Macros]\nm=" + std::string(limit - 2, 'a') + "\nn=1\n",
         {{"m", std::string(limit - 2, 'a')}, {"n", "1"}}},
        {"one character more", "[Macros]\nm=" + std::string(limit - 1, 'a') + "n=2\nn=1\r\n[Options]\nFontSize=9\n",
         {{"n", "1"}}, 9, {"Settings: line 2 is longer than 64 KiB and was skipped"}},
        {"a megabyte without a line end", "[Macros]\nn=1\n" + std::string(1u << 20, 'x') + "=v",
         {{"n", "1"}}, 12, {"Settings: line 3 is longer than 64 KiB and was skipped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        const AppSettings s = ReadFrom(home, c.ini);
        EXPECT_EQ(s.macros, c.macros);
        EXPECT_EQ(s.fontSize, c.fontSize);
        EXPECT_EQ(s.notes, c.notes);
    }
}

// The notes of the reading reach the debug log once the command line has turned it on.
TEST(ReadSettings, ASkippedLineIsNotedInTheDebugLog) {
    TestHome home;
    home.WriteSettings("[Macros]\nm=" + std::string(70000, 'a') + "\n");
    fake::App().Init();
    fake::App().commandLine = "-d:1";
    fake::App().OnCreate(fake::MainWindow());
    EXPECT_NE(home.LogText().find("Settings: line 2 is longer than 64 KiB and was skipped\n"), std::string::npos)
        << home.LogText().substr(0, 400);
    EXPECT_TRUE(fake::App().settings.macros.empty());
    debugLog.level = 0;
}

TEST(ReadSettings, BinaryBytesNeitherCrashNorStopTheReader) {
    TestHome home;
    using namespace std::string_literals;
    // The s suffix applies to the joined literals and keeps the NULs; a plain literal would end at
    // the first one when made into a string. The \x1a byte must not end the reading, as it does
    // for files in text mode on Windows.
    std::string ini = "[Options]\nFontFace=a\0b\nFontSize=\xff\n\x1a\n"
                      "[Macros]\nk=\0\x01\x02\n\0[Options]\nNTextblocks=9\n"s;
    AppSettings s = ReadFrom(home, ini);
    EXPECT_EQ(s.fontFace, "a\0b"s);
    // The default is 12, so 0 shows that the line was read and its value had no digits.
    EXPECT_EQ(s.fontSize, 0);
    EXPECT_EQ(s.nTextblocks, 250);  // the NUL before the bracket keeps the Macros section
    // Still in Macros, the NTextblocks line is taken as a macro with its name in lower case.
    EXPECT_EQ(s.macros, (Macros{{"k", "\0\x01\x02"s}, {"ntextblocks", "9"}}));

    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 200000; ++i) noise.push_back(static_cast<char>(random() & 0xFF));
    // The line feed ends the last noise line so that the header starts a line. FontSize comes last
    // and wins over whatever the noise may have set.
    s = ReadFrom(home, noise + "\n[Options]\nFontSize=33\n");
    EXPECT_EQ(s.fontSize, 33);
}

}  // namespace

namespace {

// The connection's options: seconds held within their ranges, the reconnect on or off.
TEST(ReadSettings, ConnectionOptions) {
    struct Case {
        std::string ini;
        int timeout, keepAlive;
        bool reconnect;
    };
    // The timeout is held within 1 to 3600 and KeepAlive within 0 to 86400. A value without digits
    // is not the same as a missing key: "abc" reads as 0 and is raised to 1, while the empty file
    // leaves 10. AutoReconnect is read as a number too, so "yes" is off and 2 is on.
    const Case cases[] = {
        {"", 10, 0, false},
        {"[Options]\nConnectTimeout=5\nKeepAlive=30\nAutoReconnect=1\n", 5, 30, true},
        {"[options]\nconnecttimeout=0\nkeepalive=-5\nautoreconnect=0\n", 1, 0, false},
        {"[Options]\nConnectTimeout=abc\nKeepAlive=90x\nAutoReconnect=yes\n", 1, 90, false},
        {"[Options]\nConnectTimeout=99999999\nKeepAlive=99999999\nAutoReconnect=2\n", 3600, 86400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // Home and settings are new for each case, so the first one, with its empty text, sees the
        // plain defaults.
        TestHome home;
        home.WriteSettings(c.ini);
        AppSettings s;
        s.ReadSettings();
        EXPECT_EQ(s.connectTimeout, c.timeout);
        EXPECT_EQ(s.keepAlive, c.keepAlive);
        EXPECT_EQ(s.autoReconnect, c.reconnect);
    }
}

}  // namespace
