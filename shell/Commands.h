// The command table: every menu item and command key of both programs, one row each, with when it is offered.
#pragma once

#include <span>
#include <string>

// Menu commands
constexpr int CMD_ABOUT = 104;
constexpr int CMD_EXIT = 105;
constexpr int CMD_DISCONNECT = 32771;
constexpr int CMD_CONNECT = 32772;
// Commands of keys alone.
constexpr int CMD_OLDEST_LINE = 32780;
constexpr int CMD_BOTTOM_LINE = 32781;
constexpr int CMD_LINE_HOME = 32782;
constexpr int CMD_LINE_END = 32783;
constexpr int CMD_ZOOM_IN = 32784;
constexpr int CMD_ZOOM_OUT = 32785;
constexpr int CMD_ZOOM_RESET = 32786;
constexpr int CMD_FULL_SCREEN = 32787;
// The Edit menu and the session log's items.
constexpr int CMD_COPY = 32790;
constexpr int CMD_PASTE = 32791;
constexpr int CMD_FIND = 32792;
constexpr int CMD_LOG_FILE = 32793;
constexpr int CMD_STOP_LOG = 32794;
constexpr int CMD_STOP_SENDING = 32795;
constexpr int CMD_SEND_LINES = 32796;
constexpr int CMD_SELECT_OLDER = 32797;  // Shift+Up: keys alone
constexpr int CMD_SELECT_NEWER = 32798;  // Shift+Down
constexpr int CMD_SAVE_HISTORY = 32799;
// Edit > Options...
constexpr int CMD_OPTIONS = 32800;
// File > Reconnect: the last connection again.
constexpr int CMD_RECONNECT = 32801;
// Send file.
constexpr int CMD_SEND_FILE = 32802;

// The menus of the menu bar, left to right.
enum CommandMenu { MENU_NONE = -1, MENU_FILE, MENU_EDIT, MENU_HELP, MENU_COUNT };
extern const char* const MENU_CAPTIONS[MENU_COUNT];

// When a command is offered; every other time its item is greyed out and its keys do nothing.
enum CommandCondition {
    WHEN_ALWAYS,
    WHEN_LINKED,    // a connection is up or under way, or a reconnect waits
    WHEN_SELECTED,  // something is selected
    WHEN_LOGGING,   // a session log is open
    WHEN_SENDING,   // lines are being sent
    WHEN_LINES,     // whole stored lines are selected
    WHEN_SENDABLE,  // there is a connection to send to, and no lines are being sent
    // No connection is up or under way (a reconnect may wait), and a connection was made before.
    WHEN_RECONNECT,
};

// A key of a command: a Windows virtual-key code with modifiers, or with KEY_CHAR a typed character
// (as the character message carries it). A code of 0 marks no key.
constexpr int KEY_SHIFT = 1;
constexpr int KEY_CTRL = 2;
constexpr int KEY_ALT = 4;
constexpr int KEY_CHAR = 8;
struct CommandKey {
    int code = 0;
    int mods = 0;
};
constexpr int MAX_COMMAND_KEYS = 3;

struct Command {
    int id;
    CommandMenu menu;     // MENU_NONE for a command of keys alone
    const char* caption;  // the menu item, with "&" before its access letter; null for keys alone
    CommandKey keys[MAX_COMMAND_KEYS];
    CommandCondition when;
};

// Every command; a menu's items stand in its rows' order.
std::span<const Command> Commands();
const Command* FindCommand(int id);  // null for an id of no command
// The command of a key, its code and modifiers exactly as the table gives them; 0 for none.
int CommandOfKey(const CommandKey& key);
// "Ctrl+Shift+C": the key as menus name it.
std::string KeyText(const CommandKey& key);
// The caption and, after a tab, its first key unless that is a typed character: the item as the
// Windows menu shows it.
std::string MenuItemText(const Command& command);
