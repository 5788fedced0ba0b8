// The options dialog's part: the check of its fields in order with their sentences, and Edit > Options...
// on the recording platform: the fields in force, a refused OK, what an OK applies, the changed keys
// alone written, Cancel, and a settings file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "shell/Options.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

constexpr FontSizes SIZES{9, 200};

plat::OptionTexts Good() {
    AppSettings defaults;
    return OptionsInForce(defaults);
}

// Each field with a text it cannot take, and its sentence; and texts at the ends of the ranges taken.
TEST(OptionsCheck, EachFieldOutOfItsRangeIsNamedWithTheRange) {
    struct Case {
        int field;
        const char* text;
        const char* said;  // "" when taken
    };
    const Case cases[] = {
        {plat::OPTION_FONT_SIZE, "8", "Font size must be a number from 9 to 200 points"},
        {plat::OPTION_FONT_SIZE, "201", "Font size must be a number from 9 to 200 points"},
        {plat::OPTION_FONT_SIZE, "9", ""},
        {plat::OPTION_FONT_SIZE, " 200 ", ""},
        {plat::OPTION_TEXTBLOCKS, "4", "History size must be a number from 5 to 250 textblocks"},
        {plat::OPTION_TEXTBLOCKS, "251", "History size must be a number from 5 to 250 textblocks"},
        {plat::OPTION_TEXTBLOCKS, "5", ""},
        {plat::OPTION_CONNECT_TIMEOUT, "0", "Connect timeout must be a number from 1 to 3600 seconds"},
        {plat::OPTION_CONNECT_TIMEOUT, "3601", "Connect timeout must be a number from 1 to 3600 seconds"},
        {plat::OPTION_CONNECT_TIMEOUT, "3600", ""},
        {plat::OPTION_KEEPALIVE, "86401", "Keepalive must be a number from 0 to 86400 seconds"},
        {plat::OPTION_KEEPALIVE, "0", ""},
        {plat::OPTION_PASTE_QUIET, "60001", "Paste quiet must be a number from 0 to 60000 ms"},
        {plat::OPTION_PASTE_QUIET, "0", ""},
        {plat::OPTION_PASTE_WAIT, "0", "Paste wait must be a number from 1 to 60000 ms"},
        {plat::OPTION_PASTE_WAIT, "60000", ""},
        {plat::OPTION_PASTE_DELAY, "99999999999", "Paste delay must be a number from 0 to 60000 ms"},
        // Not numbers: nothing, blanks, a sign, letters, digits with a letter.
        {plat::OPTION_PASTE_DELAY, "", "Paste delay must be a number from 0 to 60000 ms"},
        {plat::OPTION_PASTE_DELAY, "  ", "Paste delay must be a number from 0 to 60000 ms"},
        {plat::OPTION_KEEPALIVE, "-1", "Keepalive must be a number from 0 to 86400 seconds"},
        {plat::OPTION_KEEPALIVE, "+5", "Keepalive must be a number from 0 to 86400 seconds"},
        {plat::OPTION_KEEPALIVE, "abc", "Keepalive must be a number from 0 to 86400 seconds"},
        {plat::OPTION_KEEPALIVE, "5s", "Keepalive must be a number from 0 to 86400 seconds"},
        {plat::OPTION_PASTE_MODE, "fast", "Paste mode must be prompt, delay or none"},
        {plat::OPTION_PASTE_MODE, "none", ""},
        {plat::OPTION_LOG_MODE, "Text", "Log mode must be raw or text"},
        {plat::OPTION_LOG_MODE, "text", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " [" + c.text + "]");
        plat::OptionTexts fields = Good();
        fields[static_cast<std::size_t>(c.field)] = c.text;
        const plat::OptionProblem problem = CheckOptions(fields, SIZES);
        EXPECT_EQ(problem.text, c.said);
        EXPECT_EQ(problem.field, *c.said ? c.field : plat::OPTION_NONE);
    }
}

// The fields are checked in the dialog's order: the first one refused is the one named. The font size's
// range is the one given, as the zoom keys allow it at the display's DPI.
TEST(OptionsCheck, TheFirstFieldRefusedInOrderIsNamedAndTheFontRangeIsTheZooms) {
    plat::OptionTexts fields = Good();
    fields[plat::OPTION_PASTE_DELAY] = "x";
    fields[plat::OPTION_CONNECT_TIMEOUT] = "0";
    EXPECT_EQ(CheckOptions(fields, SIZES).field, plat::OPTION_CONNECT_TIMEOUT);
    fields[plat::OPTION_CONNECT_TIMEOUT] = "10";
    EXPECT_EQ(CheckOptions(fields, SIZES).field, plat::OPTION_PASTE_DELAY);
    fields = Good();
    fields[plat::OPTION_FONT_SIZE] = "9";
    EXPECT_EQ(CheckOptions(fields, FontSizes{14, 200}).text, "Font size must be a number from 14 to 200 points");
    // The table is in field order, each field once with its key.
    const auto& rows = OptionRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(plat::OPTION_COUNT));
    for (int i = 0; i < plat::OPTION_COUNT; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)].field, i);
}

class OptionsCommand : public testing::Test {
protected:
    void SetUp() override {
        fake::Rec().metricsOf = [](int heightPx) { return plat::FontMetrics{heightPx / 2, heightPx, 0}; };
    }
    void Start(const std::string& settingsText) {
        home.WriteSettings(settingsText);
        app.Init();
        app.OnCreate(fake::MainWindow());
    }
    // One OK with these fields set.
    static void Ok(std::map<int, std::string> set) { fake::Rec().optionsAnswers.push_back({1, std::move(set)}); }

    TestHome home;
    PelorinApp& app = fake::App();
};

// The file written by hand: a comment-like line, keys in odd case, other sections. The dialog opens
// with the values in force; a paste wait of 0 keeps it open with its sentence; the next OK applies
// what it changed and writes those keys alone: a key the file has is replaced where it stands, one it
// lacks is added to [Options], and every other byte stays.
TEST_F(OptionsCommand, OkAppliesWhatChangedAndWritesOnlyThoseKeys) {
    const std::string before =
        "; my settings\r\n[options]\r\nfontsize=12\r\nPasteWait=1500\r\nPasteQuiet=050\r\nOdd line\r\n"
        "[Connections]\r\nDefault=h|23\r\n[Macros]\r\nm=x\r\n";
    Start(before);
    const int widthBefore = fake::Rec().clientWidth;
    Ok({{plat::OPTION_PASTE_WAIT, "0"}});
    Ok({{plat::OPTION_PASTE_WAIT, "2000"}, {plat::OPTION_FONT_SIZE, "14"}, {plat::OPTION_LOG_MODE, "text"},
        {plat::OPTION_PASTE_MODE, "delay"}, {plat::OPTION_SCROLL_BAR, "0"}, {plat::OPTION_TEXTBLOCKS, "100"}});
    app.OnCommand(CMD_OPTIONS);

    ASSERT_EQ(fake::Rec().optionsDialogs.size(), 1u);
    const plat::OptionTexts& shown = fake::Rec().optionsDialogs[0];
    EXPECT_EQ(shown[plat::OPTION_FONT_FACE], "Lucida Console");
    EXPECT_EQ(shown[plat::OPTION_FONT_SIZE], "12");
    EXPECT_EQ(shown[plat::OPTION_PASTE_QUIET], "50");
    EXPECT_EQ(shown[plat::OPTION_PASTE_MODE], "prompt");
    EXPECT_EQ(shown[plat::OPTION_LOG_MODE], "raw");
    EXPECT_EQ(shown[plat::OPTION_SCROLL_BAR], "1");
    ASSERT_EQ(fake::Rec().optionProblems.size(), 1u);
    EXPECT_EQ(fake::Rec().optionProblems[0].field, plat::OPTION_PASTE_WAIT);
    EXPECT_EQ(fake::Rec().optionProblems[0].text, "Paste wait must be a number from 1 to 60000 ms");

    EXPECT_EQ(app.settings.pasteWait, 2000);
    EXPECT_EQ(app.settings.pasteMode, PasteMode::Delay);
    EXPECT_TRUE(app.settings.logText);
    EXPECT_FALSE(app.settings.scrollBar);
    EXPECT_FALSE(fake::Rec().scrollBar.shown) << "the scroll bar hidden at once";
    EXPECT_EQ(app.settings.nTextblocks, 100);
    EXPECT_EQ(app.store.nTextblocks, 250);  // from the next start
    // The font and the window as the zoom keys make them: 14 points are 19 pixels at 96 DPI.
    EXPECT_EQ(app.settings.fontSize, 14);
    EXPECT_GT(fake::Rec().clientWidth, widthBefore);
    EXPECT_EQ(app.geometry.cellHeightPx, 19);
    EXPECT_TRUE(fake::Rec().boxes.empty());

    const std::string after = home.ReadFile(home.SettingsPath());
    EXPECT_EQ(after,
              "; my settings\r\n[options]\r\nFontSize=14\r\nPasteWait=2000\r\nPasteQuiet=050\r\nOdd line\r\n"
              "NTextblocks=100\r\nScrollBar=0\r\nPasteMode=delay\r\nLogMode=text\r\n"
              "[Connections]\r\nDefault=h|23\r\n[Macros]\r\nm=x\r\n");
    AppSettings readBack;
    readBack.ReadSettings();
    EXPECT_EQ(OptionsInForce(readBack), OptionsInForce(app.settings));
}

// Cancel after a refused OK, and an OK that changes nothing: the settings and the file stay as they
// were, and nothing is written.
TEST_F(OptionsCommand, CancelAndAnUnchangedOkChangeNothing) {
    const std::string before = "[Options]\nPasteWait=1500\n";
    Start(before);
    const AppSettings inForce = app.settings;
    const auto time = std::filesystem::last_write_time(home.SettingsPath());
    Ok({{plat::OPTION_KEEPALIVE, "-3"}, {plat::OPTION_PASTE_WAIT, "7"}});
    fake::Rec().optionsAnswers.push_back({2, {}});
    app.OnCommand(CMD_OPTIONS);
    Ok({});
    app.OnCommand(CMD_OPTIONS);
    EXPECT_EQ(fake::Rec().optionsDialogs.size(), 2u);
    EXPECT_EQ(fake::Rec().optionProblems.size(), 1u);
    EXPECT_EQ(OptionsInForce(app.settings), OptionsInForce(inForce));
    EXPECT_EQ(home.ReadFile(home.SettingsPath()), before);
    EXPECT_EQ(std::filesystem::last_write_time(home.SettingsPath()), time);
}

// A read-only settings file (the read-only attribute on Windows) cannot be written: the box says so and why; the options chosen are in force all
// the same, and the file is as it was.
TEST_F(OptionsCommand, AFileThatCannotBeWrittenIsToldInABox) {
    const std::string before = "[Options]\r\nPasteDelay=500\r\n";
    Start(before);
    namespace fs = std::filesystem;
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(home.SettingsPath(), writable, fs::perm_options::remove);
    Ok({{plat::OPTION_PASTE_DELAY, "800"}});
    app.OnCommand(CMD_OPTIONS);
    fs::permissions(home.SettingsPath(), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_EQ(fake::Rec().boxes[0].caption, "pelorin - options");
    EXPECT_EQ(fake::Rec().boxes[0].text, "Options not saved: " + home.SettingsPath() + ": read-only");
    EXPECT_EQ(fake::Rec().boxes[0].style, plat::BOX_ERROR);
    EXPECT_EQ(app.settings.pasteDelay, 800);
    EXPECT_EQ(home.ReadFile(home.SettingsPath()), before);
}

// A new face of the same cell: the screen's font is made again in it (the one before released), and
// the window is sized to it as a new font size sizes it.
TEST_F(OptionsCommand, ANewFaceIsMadeAgainEvenInTheSameCell) {
    Start("");
    app.OnSize();
    const plat::FontHandle before = app.font;
    const int cell = app.geometry.cellHeightPx;
    ASSERT_NE(before, 0);
    Ok({{plat::OPTION_FONT_FACE, "DejaVu Sans Mono"}});
    fake::Rec().draws.clear();
    app.OnCommand(CMD_OPTIONS);
    EXPECT_EQ(app.FontFace(), "DejaVu Sans Mono");
    EXPECT_EQ(app.geometry.cellHeightPx, cell);
    EXPECT_NE(app.font, before);
    EXPECT_EQ(fake::Rec().fontHeights.count(before), 0u);
    EXPECT_EQ(fake::Rec().fontHeights.count(app.font), 1u);
    EXPECT_NE(std::find(fake::Rec().draws.begin(), fake::Rec().draws.end(),
                        "CreateFixedFont " + std::to_string(cell) + " DejaVu Sans Mono"),
              fake::Rec().draws.end());
    EXPECT_NE(home.ReadFile(home.SettingsPath()).find("FontFace=DejaVu Sans Mono"), std::string::npos);
}

}  // namespace
