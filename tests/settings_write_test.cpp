// The default-connection writer: the file after the write, byte for byte, and failed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "settings/AppSettings.h"
#include "settings/ProfileFile.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"
#include "tests/support/WholeFile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Looks at the path itself and does not follow a link, so a link with a missing target still
// counts as existing. With the error code passed in, a path that cannot be examined gives false
// and does not throw.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Temporary files of the writer left in the settings folder.
std::vector<std::string> TemporaryFiles(const TestHome& home) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(home.config)) {
        const std::string name = e.path().filename().string();
        // Everything except the settings file is reported, so a left-over file is found whatever
        // name the writer chose for it. A test that puts files of its own into this folder sees
        // them in the list too.
        if (name != "pelorin.ini") names.push_back(name);
    }
    // A directory iterator gives entries in no fixed order, so the names are sorted before they
    // are compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads through a new AppSettings object, so the result comes from the stored settings and not
// from what an earlier object still holds in memory.
ConnectionInfo ReadBack() {
    AppSettings s;
    s.ReadSettings();
    return s.defaultConnection;
}

struct WriteCase {
    const char* what;
    std::optional<std::string> before;  // no file when empty
    std::string after;
};

TEST(WriteSettings, ChangesOnlyTheDefaultLineOfConnections) {
    // The cases fix where the value goes. The last Default line of any Connections section is
    // replaced. Without one, a line is added to the first such section, after its last line that
    // is not blank. Without the section, header and line go to the end of the file. A replaced
    // line keeps its own line end or the lack of one, and an added line follows the line ends of
    // the file. Only a missing or empty file takes those of the platform.
    const WriteCase cases[] = {
        {"missing file", std::nullopt, WithPlatformLineEnds("[Connections]\nDefault=myhost|23\n")},
        {"empty file", "", WithPlatformLineEnds("[Connections]\nDefault=myhost|23\n")},
        {"other sections only", "[Options]\nFontSize=9\n[Macros]\nm=x\n",
         "[Options]\nFontSize=9\n[Macros]\nm=x\n[Connections]\nDefault=myhost|23\n"},
        {"no line end at the end", "[Options]\nFontSize=9", "[Options]\nFontSize=9\n[Connections]\nDefault=myhost|23\n"},
        {"CR LF file without the section", "[Options]\r\nFontSize=9\r\n",
         "[Options]\r\nFontSize=9\r\n[Connections]\r\nDefault=myhost|23\r\n"},
        {"Default replaced, CR LF kept",
         "[Options]\r\nFontSize=9\r\n[Connections]\r\nDefault=old|1\r\nOther=x\r\n[Macros]\r\nm=a=b\r\n",
         "[Options]\r\nFontSize=9\r\n[Connections]\r\nDefault=myhost|23\r\nOther=x\r\n[Macros]\r\nm=a=b\r\n"},
        {"a replaced line keeps its own line end", "[Connections]\nDefault=old|1\r\nX=1\n",
         "[Connections]\nDefault=myhost|23\r\nX=1\n"},
        {"section and key in any case", "[CONNECTIONS]\ndefault=old|1\n", "[CONNECTIONS]\nDefault=myhost|23\n"},
        {"Default without a value", "[Connections]\nDefault\n", "[Connections]\nDefault=myhost|23\n"},
        {"added after the last line of the section", "[Connections]\nOther=1\n\n[Macros]\nm=x\n",
         "[Connections]\nOther=1\nDefault=myhost|23\n\n[Macros]\nm=x\n"},
        {"added right after the header", "[Connections]\r\n[Macros]\r\nm=x\r\n",
         "[Connections]\r\nDefault=myhost|23\r\n[Macros]\r\nm=x\r\n"},
        {"added after an unterminated last line", "[Connections]\nOther=1", "[Connections]\nOther=1\nDefault=myhost|23\n"},
        {"replaced at the end without line end", "[Connections]\nDefault=old|1", "[Connections]\nDefault=myhost|23"},
        {"a key with a blank is another key", "[Connections]\nDefault =x\n",
         "[Connections]\nDefault =x\nDefault=myhost|23\n"},
        {"Default of another section stays", "[Macros]\nDefault=m\n",
         "[Macros]\nDefault=m\n[Connections]\nDefault=myhost|23\n"},
        {"the last of two Default lines is replaced", "[Connections]\nDefault=a|1\nDefault=b|2\nX=3\n",
         "[Connections]\nDefault=a|1\nDefault=myhost|23\nX=3\n"},
        {"a later section with Default wins", "[Connections]\nDefault=a|1\n[Options]\n[connections]\nDefault=b|2\n",
         "[Connections]\nDefault=a|1\n[Options]\n[connections]\nDefault=myhost|23\n"},
        {"added to the first of two sections", "[Connections]\nX=1\n[Options]\nFontSize=1\n[Connections]\nY=2\n",
         "[Connections]\nX=1\nDefault=myhost|23\n[Options]\nFontSize=1\n[Connections]\nY=2\n"},
        {"unknown section ends it", "[Connections]\n[Other]\nDefault=a|1\n",
         "[Connections]\nDefault=myhost|23\n[Other]\nDefault=a|1\n"},
        {"binary bytes kept", "\0\xff[junk\n[Connections]\nDefault=a|1\n\x1a\0\xfe"s,
         "\0\xff[junk\n[Connections]\nDefault=myhost|23\n\x1a\0\xfe"s},
    };
    TestHome home;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One home serves all cases, so the file of the previous case has to go first; otherwise
        // the missing-file case would depend on its place in the table. Removing a file that is
        // not there is no error.
        fs::remove(home.SettingsPath());
        // No value leaves the file missing, while an empty string creates a file of zero bytes.
        // Both have to end in the same text.
        if (c.before) home.WriteSettings(*c.before);
        EXPECT_TRUE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "myhost|23"));
        EXPECT_EQ(home.ReadFile(home.SettingsPath()), c.after);
        EXPECT_EQ(TemporaryFiles(home), std::vector<std::string>{});
        // Shows that reader and writer agree on which line counts. With Default=a|1 followed by
        // Default=b|2, the reader takes the last one, so a writer that changed the first would
        // still read back as b and 2.
        ConnectionInfo back = ReadBack();
        EXPECT_EQ(back.host, "myhost");
        EXPECT_EQ(back.port, 23);
    }
}

// An existing file is replaced by the next write, and the one after it.
TEST(WriteSettings, EverySaveReplacesTheFile) {
    TestHome home;
    home.WriteSettings("[Options]\nFontSize=9\n");
    // The first save adds the section and the next two replace its line. The expected text holds a
    // single Default line each time, so a save that appended again would fail here.
    for (const char* value : {"h|1", "h|2", "h|3"}) {
        ASSERT_TRUE(WriteProfileString(home.SettingsPath(), "Connections", "Default", value));
        EXPECT_EQ(home.ReadFile(home.SettingsPath()), std::string("[Options]\nFontSize=9\n[Connections]\nDefault=") + value + "\n");
        EXPECT_EQ(TemporaryFiles(home), std::vector<std::string>{});
    }
}

TEST(WriteSettings, MakesAMissingFolderAndRefusesAnEmptyPath) {
    TestHome home;
    // Two folder levels are missing, so making only the last one would not be enough.
    std::string nested = home.dir + "/new/folders/pelorin.ini";
    ASSERT_TRUE(WriteProfileString(nested, "Connections", "Default", "h|3"));
    EXPECT_EQ(home.ReadFile(nested), WithPlatformLineEnds("[Connections]\nDefault=h|3\n"));
    EXPECT_FALSE(WriteProfileString("", "Connections", "Default", "h|3"));
}

// Already has a Default line, so a save that goes through must change old|1, and a refused one can
// be compared byte for byte, CR LF included.
const std::string OLD_FILE = "[Options]\r\nFontSize=9\r\n[Connections]\r\nDefault=old|1\r\n";

// Whatever stands under a fixed temporary name is no part of a save: the writer's temporary file is
// made afresh under a name of its own.
TEST(WriteSettings, WhatStandsUnderATemporaryNameIsLeftAlone) {
    TestHome home;
    home.WriteSettings(OLD_FILE);
    const std::string folder = home.SettingsPath() + ".tmp";
    const std::string file = home.SettingsPath() + ".tmp.tmp";
    fs::create_directory(folder);
    WriteWholeFile(file, "someone else's\n");
    ASSERT_TRUE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "new|2"));
    EXPECT_EQ(ReadBack().host, "new");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(home.ReadFile(file), "someone else's\n");
    // Just the two entries made above remain, so the writer's own temporary file is gone. The
    // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(TemporaryFiles(home), (std::vector<std::string>{"pelorin.ini.tmp", "pelorin.ini.tmp.tmp"}));
}

// A read-only settings file (no write bit for the owner; the read-only attribute on Windows) is kept,
// also for a user whom the system would let write it.
TEST(WriteSettings, AReadOnlyFileIsLeftUnchanged) {
    TestHome home;
    // Logging is on because the reason for the refusal is looked up in the log at the end.
    debugLog.level = 1;
    home.WriteSettings(OLD_FILE);
    fs::permissions(home.SettingsPath(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "new|2"));
    // The write bit comes back as soon as the save has been refused, because Windows does not
    // delete a read-only file.
    fs::permissions(home.SettingsPath(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(home.ReadFile(home.SettingsPath()), OLD_FILE);
    EXPECT_EQ(TemporaryFiles(home), std::vector<std::string>{});
    EXPECT_NE(home.LogText().find("Settings not saved: " + home.SettingsPath() + " is read-only\n"),
              std::string::npos)
        << home.LogText();
}

TEST(WriteSettings, ASettingsPathThatIsNoFileIsLeftAlone) {
    TestHome home;
    fs::create_directory(home.SettingsPath());
    // The inner folder is the evidence: if the writer cleared or replaced the outer one, it would
    // be gone.
    fs::create_directory(home.SettingsPath() + "/inside");
    EXPECT_FALSE(WriteProfileString(home.SettingsPath(), "Connections", "Default", "new|2"));
    EXPECT_TRUE(fs::is_directory(home.SettingsPath() + "/inside"));
    EXPECT_EQ(TemporaryFiles(home), std::vector<std::string>{});
}

TEST(DefaultConnection, IsStoredAndWrittenAndReadBack) {
    TestHome home;
    // The macro ends in a backslash and the letter r, two characters in the file and not a
    // carriage return. They must pass through the save and the reading unchanged.
    home.WriteSettings("[Macros]\nlogin=user\\r\n");
    // This one call changes the value in memory and also writes the file; no separate save follows
    // before the file is compared.
    fake::App().settings.SetDefaultConnection({"myhost", 23});
    EXPECT_EQ(fake::App().settings.GetDefaultConnection().host, "myhost");
    EXPECT_EQ(fake::App().settings.GetDefaultConnection().port, 23);
    EXPECT_EQ(home.ReadFile(home.SettingsPath()), "[Macros]\nlogin=user\\r\n[Connections]\nDefault=myhost|23\n");
    AppSettings again;
    again.ReadSettings();
    EXPECT_EQ(again.defaultConnection.host, "myhost");
    EXPECT_EQ(again.defaultConnection.port, 23);
    EXPECT_EQ(again.macros.at("login"), "user\\r");
}

TEST(DefaultConnection, WithoutAFolderIsKeptInMemoryOnly) {
    TestHome home;
    // With no application data folder there is no place for the file, so the connection is held by
    // the settings object alone.
    fake::Rec().appDataFolder = "";
    fake::App().settings.SetDefaultConnection({"h", 7});
    EXPECT_EQ(fake::App().settings.GetDefaultConnection().host, "h");
    EXPECT_EQ(fake::App().settings.GetDefaultConnection().port, 7);
    EXPECT_FALSE(Exists(home.SettingsPath()));
}

TEST(DefaultConnection, LineEndsInTheHostCannotAddLines) {
    TestHome home;
    const std::string host = "evil\r\n[Options]\r\nFontSize=99\n";
    fake::App().settings.SetDefaultConnection({host, 1});
    EXPECT_EQ(fake::App().settings.GetDefaultConnection().host, host);  // memory keeps what was given
    // Each CR and LF is dropped from the host when it is written, so its three lines join into
    // evil[Options]FontSize=99 before the bar and port 1 are added. The value stays on one line
    // and cannot open a section.
    EXPECT_EQ(home.ReadFile(home.SettingsPath()), WithPlatformLineEnds("[Connections]\nDefault=evil[Options]FontSize=99|1\n"));
    AppSettings again;
    again.ReadSettings();
    // 12 is the size left when no FontSize entry is read; 99 would mean that part of the host had
    // been taken for a setting.
    EXPECT_EQ(again.fontSize, 12);
    EXPECT_EQ(again.defaultConnection.host, "evil[Options]FontSize=99");
}

// The connection text is whole and its port follows the last bar: a long host keeps its port, and a
// host with a bar in it (the connect dialog takes any text) reads back as it was written.
TEST(DefaultConnection, FormatIsHostBarPortWholeAndReadsBack) {
    TestHome home;
    AppSettings s;
    EXPECT_EQ(s.FormatConnection({"myhost", 2323}), "myhost|2323");
    EXPECT_EQ(s.FormatConnection({"", 0}), "|0");
    EXPECT_EQ(s.FormatConnection({"h", -5}), "h|-5");
    EXPECT_EQ(s.FormatConnection({std::string(300, 'h'), 23}), std::string(300, 'h') + "|23");

    // Filled beforehand to show that a text without a bar returns false and leaves both fields as
    // they were.
    ConnectionInfo c{"keep", 9};
    EXPECT_FALSE(s.ParseConnection("nobar", c));
    EXPECT_EQ(c.host, "keep");
    EXPECT_EQ(c.port, 9);
    // The split is at the last bar: a|b|3 gives host a|b and port 3. A split at the first would
    // leave b|3 as the port.
    EXPECT_TRUE(s.ParseConnection("a|b|3", c));
    EXPECT_EQ(c.host, "a|b");
    EXPECT_EQ(c.port, 3);

    for (const ConnectionInfo& written : {ConnectionInfo{std::string(250, 'h'), 65535}, ConnectionInfo{"a|b", 2323}}) {
        SCOPED_TRACE(written.host);
        fake::App().settings.SetDefaultConnection(written);
        AppSettings again;
        again.ReadSettings();
        EXPECT_EQ(again.defaultConnection.host, written.host);
        EXPECT_EQ(again.defaultConnection.port, written.port);
    }
}

}  // namespace
