// The command table: ids, access letters and keys each once, no key of the key map, the key texts, and
// when each command is offered.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Takes the character after the first '&' and lowers it, so that letters differing only in case
// count as the same: "S&top logging" gives 't' and "&Copy" gives 'c'. The result is 0 without an
// '&' or when it ends the caption; a null caption must not be passed.
char AccessLetter(const char* caption) {
    const char* amp = std::strchr(caption, '&');
    // The cast to unsigned char comes first because tolower is undefined for a negative char.
    return amp && amp[1] ? static_cast<char>(std::tolower(static_cast<unsigned char>(amp[1]))) : 0;
}

TEST(CommandTable, IdsCaptionsAndAccessLettersAreEachOnce) {
    std::set<int> ids;
    std::set<std::pair<int, char>> letters;
    std::set<char> menuLetters;
    for (const char* caption : MENU_CAPTIONS) EXPECT_TRUE(menuLetters.insert(AccessLetter(caption)).second) << caption;
    for (const Command& c : Commands()) {
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        // Compares addresses: the lookup has to return the table's own entry, and a repeated id
        // would make it miss one of the two.
        EXPECT_EQ(FindCommand(c.id), &c);
        EXPECT_EQ(c.menu == MENU_NONE, c.caption == nullptr) << c.id;
        // A command outside the menus has a null caption, which AccessLetter could not search.
        if (c.menu == MENU_NONE) continue;
        const char letter = AccessLetter(c.caption);
        EXPECT_NE(letter, 0) << c.caption;
        // The menu is part of the key, so two menus may use the same letter but one menu may not.
        EXPECT_TRUE(letters.emplace(c.menu, letter).second) << c.caption << ": its letter is taken in its menu";
    }
    EXPECT_EQ(FindCommand(1), nullptr);
}

// No key gives two commands, and no key the terminal's key map acts on is a command's: such a key would
// never reach the terminal.
TEST(CommandTable, NoKeyTwiceAndNoneTheKeyMapMaps) {
    TestHome home;
    fake::App().Init();
    std::set<std::pair<int, int>> keys;
    for (const Command& c : Commands()) {
        for (const CommandKey& k : c.keys) {
            // A code of 0 marks an unused slot in the command's keys.
            if (k.code == 0) continue;
            SCOPED_TRACE(KeyText(k));
            // The modifiers, KEY_CHAR among them, belong to the key, so a character and a key code
            // with the same number do not clash.
            EXPECT_TRUE(keys.emplace(k.code, k.mods).second) << "a key twice";
            const int shift = k.mods & KEY_SHIFT ? 1 : 0, ctrl = k.mods & KEY_CTRL ? 1 : 0;
            const int alt = k.mods & KEY_ALT ? 1 : 0;
            EXPECT_EQ(CommandOfKey(k), c.id);
            // A character is looked up with Alt alone and 0 as the fourth argument, other keys
            // with all three modifiers and 1; 0 back means that the key map has nothing for it.
            if (k.mods & KEY_CHAR) EXPECT_EQ(fake::App().editor.LookupKey(0, 0, alt, 0, k.code), 0);
            else EXPECT_EQ(fake::App().editor.LookupKey(shift, ctrl, alt, 1, k.code), 0);
        }
    }
    EXPECT_EQ(CommandOfKey({'?', KEY_CHAR}), 0);  // without Alt, "?" is typed
    EXPECT_EQ(CommandOfKey({'C', KEY_CTRL}), 0);   // Ctrl+C is the terminal's
}

TEST(CommandTable, MenuItemTextsCarryTheFirstKeyUnlessItIsACharacter) {
    const std::pair<int, std::string> cases[] = {
        {CMD_COPY, "&Copy\tCtrl+Shift+C"},
        {CMD_PASTE, "&Paste\tCtrl+Shift+V"},
        {CMD_FIND, "&Find...\tCtrl+Shift+F"},
        {CMD_ABOUT, "&About ..."},
        {CMD_STOP_LOG, "S&top logging"},
        {CMD_CONNECT, "&Connect..."},
        {CMD_SEND_LINES, "Send selected &lines\tCtrl+Shift+Enter"},
        {CMD_STOP_SENDING, "Stop &sending\tCtrl+Shift+X"},
        {CMD_OPTIONS, "&Options..."},
    };
    // The lookup is dereferenced unchecked, so each id listed above must be in the table.
    for (const auto& [id, text] : cases) EXPECT_EQ(MenuItemText(*FindCommand(id)), text);
    const std::pair<CommandKey, std::string> keys[] = {
        {{0x24, KEY_CTRL}, "Ctrl+Home"},
        {{0x7A, 0}, "F11"},
        {{0x6B, KEY_CTRL}, "Ctrl+Num +"},
        {{0x60, KEY_CTRL}, "Ctrl+Num 0"},
        {{0xBB, KEY_CTRL | KEY_SHIFT}, "Ctrl+Shift+="},
        {{0x2D, KEY_SHIFT}, "Shift+Ins"},
        {{'/', KEY_CHAR | KEY_ALT}, "Alt+/"},
    };
    // Ctrl is named before Shift, and a KEY_CHAR key shows its character as it is, as in "Alt+/".
    for (const auto& [key, text] : keys) EXPECT_EQ(KeyText(key), text);
}

// Disconnect while a connection is up or under way, Copy with a selection, Stop logging with a log
// open; the rest always.
TEST(CommandTable, EachCommandIsOfferedAsItsConditionSays) {
    TestHome home;
    fake::App().Init();
    fake::App().OnCreate(fake::MainWindow());
    struct Case {
        const char* what;
        LinkState link;
        bool selected;
        bool logging;
        // Ids missing from this set must be refused, so an empty set means that none of the three
        // is offered.
        std::set<int> offered;  // of the three with a condition
    };
    const Case cases[] = {
        {"nothing", LinkState::None, false, false, {}},
        {"connecting", LinkState::Connecting, false, false, {CMD_DISCONNECT}},
        {"connected", LinkState::Connected, false, false, {CMD_DISCONNECT}},
        {"refused", LinkState::Refused, false, false, {}},
        {"closed by the host", LinkState::Closed, false, false, {}},
        {"a selection", LinkState::None, true, false, {CMD_COPY}},
        {"a log", LinkState::None, false, true, {CMD_STOP_LOG}},
        {"all", LinkState::Connected, true, true, {CMD_DISCONNECT, CMD_COPY, CMD_STOP_LOG}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state is written straight into the fields, so no host or mouse is needed and
        // CommandEnabled has to look at them afresh for each row.
        fake::App().connection.link.state = c.link;
        fake::App().selection.shown = c.selected;
        // The last two rows both want a log, so the second start comes while one is already open;
        // the earlier rows stop a log when none is.
        if (c.logging) fake::App().StartSessionLog("on.log");
        else fake::App().StopSessionLog();
        for (int id : {CMD_DISCONNECT, CMD_COPY, CMD_STOP_LOG})
            EXPECT_EQ(fake::App().CommandEnabled(id), c.offered.count(id) == 1) << id;
        // Commands with a condition pass here unasked; the others must be enabled in each of the
        // rows.
        for (const Command& cmd : Commands()) {
            EXPECT_TRUE(cmd.when != WHEN_ALWAYS || fake::App().CommandEnabled(cmd.id)) << cmd.id;
        }
    }
    // An id that is not in the table is answered with false.
    EXPECT_FALSE(fake::App().CommandEnabled(1));
}

}  // namespace
